// Handlers of the "User Homepage" tab: placeholders until the tab's behaviour is written.
#include "settings/frmSettings.h"

void frmSettings::timTxtTextSize_Action() {}
void frmSettings::chkStretch_Action() {}
bool frmSettings::imgBkg_MouseDown(int, int, int) { return false; }
void frmSettings::rbBackground_Action(int) {}
void frmSettings::txtTextSize_TextChange() {}
void frmSettings::timTxtThumbSize_Action() {}
void frmSettings::cmdTextColor_Action() {}
void frmSettings::UpDownArrows1_Up() {}
void frmSettings::UpDownArrows1_Down() {}
void frmSettings::txtThumbSize_TextChange() {}
void frmSettings::cmdBrowse_Action() {}
void frmSettings::cmdColor_Action() {}
void frmSettings::UpDownArrows3_Up() {}
void frmSettings::UpDownArrows3_Down() {}
void frmSettings::loadBKG(int) {}
void frmSettings::updateTxtFontSize() {}
void frmSettings::updateTxtThumbSize() {}
