// Handlers of the "User Homepage" tab: background type, colours, built-in and own pictures,
// stretch, and the text and thumbnail sizes with their pause before storing.
#include "settings/frmSettings.h"
#include "settings/frmSettings_p.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/ColorRectangle.h"
#include "platform/PictureCanvas.h"
#include "platform/Seams.h"
#include "foundation/modGlobals.h"
#include "foundation/PackagedItems.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <array>

using namespace settingsPrefs;

namespace {

// Ticks of 100 ms without a further change before a size is stored.
constexpr int kSizeTicks = 15;

QString caption(const char* key)
{
    return modLanguages::getCaption(QLatin1String(key));
}

// A picture fitted into the preview, proportions kept; a null picture stays null.
QImage fitted(const QImage& pic, const QWidget* preview)
{
    if (pic.isNull())
        return {};
    return modUsefulFunctions::resizeImage(pic, preview->width(), preview->height(), true, preview->width(),
                                           preview->height());
}

// A size field shows text it will not store in red.
void markSize(QLineEdit* field)
{
    field->setStyleSheet(modUsefulFunctions::isNumericText(field->text()) ? QString()
                                                                          : QStringLiteral("QLineEdit { color: #c00000; }"));
}

// One arrow step on a size field; text that is not a number is left alone.
void stepSize(QLineEdit* field, bool up, bool trim)
{
    const QString text = trim ? field->text().trimmed() : field->text();
    if (modUsefulFunctions::isNumericText(text))
        field->setText(modUsefulFunctions::arrowStep(text, up));
}

// A change of a size field starts its count again from zero.
void restartCount(QTimer* timer, int& count)
{
    timer->start();
    count = 0;
}

// Switches a count off; true when it was running.
bool stopCount(QTimer* timer, int& count)
{
    const bool running = timer->isActive();
    timer->stop();
    count = 0;
    return running;
}

// One tick of a count; true at the tick that ends it (the timer is then off).
bool countEnds(QTimer* timer, int& count)
{
    if (++count < kSizeTicks)
        return false;
    stopCount(timer, count);
    return true;
}

// Shows the colour picker started from the current user's colour under keys; a cancelled picker
// gives back the colour it started from. nullopt when the store could not give the colour.
std::optional<QColor> pickColor(QWidget* parent, const std::array<QLatin1StringView, 3>& keys,
                                const std::array<const char*, 3>& defaults)
{
    const std::optional<QColor> start = storedColor(keys[0], keys[1], keys[2], defaults[0], defaults[1], defaults[2]);
    if (!start)
        return std::nullopt;
    QColor chosen = *start;
    if (!platform::chooseColor(*start, chosen, QStringLiteral("Select a Color"), parent) || !chosen.isValid())
        chosen = *start;
    return chosen;
}

// A new data-folder name for a picture the parent picked: never the picked file's own name, so
// no file of the program or of another user can be overwritten or taken for it.
QString ownPictureName(const QString& folder, const QString& forUser)
{
    static const QString suffix = QStringLiteral("background.jpg");
    QString user = modKidBrowser::userBackgroundFileName(forUser);
    user.chop(suffix.size());
    const QString stem = user + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    QString name = stem + QStringLiteral(".jpg");
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg");
    return name;
}

} // namespace

// ------------------------------------------------------------------ background

void frmSettings::rbBackground_Action(int index)
{
    switch (index) {
    case 0:
    case 1:
        if (index == 0) {
            modKidBrowser::cColor = modKidBrowser::randomColor();
        } else if (const auto stored = storedColor(prefKeys::r, prefKeys::g, prefKeys::b, "0", "255", "0")) {
            modKidBrowser::cColor = *stored;
        }
        Rectangle1->setFillColor(modKidBrowser::cColor);
        cmdColor->setEnabled(index == 1);
        cmdBrowse->setEnabled(false);
        Canvas1->hide();
        Rectangle1->show();
        break;
    case 2: {
        // The file the page shows, read only: saving it again at every fill would lose quality.
        const QString path = modKidBrowser::chosenBackgroundPath();
        Canvas1->setBackdrop(fitted(path.isEmpty() ? QImage() : QImage(path), Canvas1));
        cmdColor->setEnabled(false);
        cmdBrowse->setEnabled(true);
        Canvas1->show();
        Rectangle1->hide();
        break;
    }
    case 3:
        // A preset the store could not give leaves the preview as it is.
        if (const auto preset = modVaultmere::readUserPrefsData(prefKeys::preSetBKG, QStringLiteral("0")))
            loadBKG(modUsefulFunctions::cInt(*preset));
        cmdColor->setEnabled(false);
        cmdBrowse->setEnabled(false);
        Canvas1->show();
        Rectangle1->hide();
        break;
    default:
        return;
    }
    if (bLoadingSettings)
        return;
    if (saveUserPref(prefKeys::bgtype, QString::number(index))) {
        m_storedBgtype = index;
        rebuildHomePage();
    } else if (index != m_storedBgtype) {
        // The store kept the type last read from it: that one is shown again.
        showBackgroundType(m_storedBgtype);
    }
}

bool frmSettings::imgBkg_MouseDown(int index, int, int)
{
    if (index < 0 || index >= kImgBkgCount)
        return false;
    if (!m_shownUser) {
        userSaved(modVaultmere::UserWrite::NotStored, false);
        return false;
    }
    const QString user = *m_shownUser;
    const int storedType = m_storedBgtype;
    // One click, one transaction: the type, the preset and the picture's name are stored together
    // or not at all, and the picture file is replaced only with them.
    showBackgroundType(3);
    m_storedBgtype = storedType;
    loadBKG(index);
    modVaultmere::UserValues values{{prefKeys::bgtype, QStringLiteral("3")},
                                    {prefKeys::preSetBKG, QString::number(index)}};
    const QString folder = modUsefulFunctions::getProgramFolder();
    const modVaultmere::UserWrite result = folder.isEmpty()
        ? modVaultmere::saveUserPrefsData(user, values)
        : modKidBrowser::storeBackgroundPicture(
              user, folder + QLatin1Char('/') + modKidBrowser::userBackgroundFileName(user), index + 1, QString(),
              std::move(values));
    if (result == modVaultmere::UserWrite::Stored) {
        m_storedBgtype = 3;
        rebuildHomePage();
        return false;
    }
    // What is stored is shown again.
    showBackgroundType(storedType);
    userSaved(result, false);
    return false;
}

void frmSettings::loadBKG(int index)
{
    QImage pic;
    if (index >= 0 && index < kImgBkgCount)
        pic = modUsefulFunctions::StringToPicture(PackagedItems::bkgPicNumber(index + 1),
                                                  QStringLiteral("bkgPic%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    Canvas1->setBackdrop(fitted(pic, Canvas1));
}

void frmSettings::cmdBrowse_Action()
{
    const QString chosen = modUsefulFunctions::choosePictureFile(this);
    if (!chosen.isEmpty()) {
        const QString folder = modUsefulFunctions::getProgramFolder();
        // The picture is named for its user: without one read, nothing is written.
        const std::optional<QString> user = m_shownUser;
        if (!user) {
            userSaved(modVaultmere::UserWrite::NotStored, false);
        } else if (!folder.isEmpty()) {
            const QString target = folder + QLatin1Char('/') + ownPictureName(folder, *user);
            const bool stored = modKidBrowser::makeDefaultPicture(*user, target, 0, chosen);
            const QImage pic(target);
            if (pic.isNull()) {
                platform::messageBox(caption("MSG_PICERROR"), platform::MsgButtons::Ok, this);
            } else if (!stored) {
                // Written, but the store kept the picture it had: that one stays in use and shown.
                QFile::remove(target);
                userChangeRefused();
            } else {
                Canvas1->setBackdrop(fitted(pic, Canvas1));
            }
        }
    }
    rebuildHomePage();
}

void frmSettings::chkStretch_Action()
{
    if (bLoadingSettings)
        return;
    saveSwitch(chkStretch, prefKeys::chkStretch, true);
    rebuildHomePage();
}

// ------------------------------------------------------------------ colours

std::optional<QColor> frmSettings::pickStoredColor(const std::array<QLatin1StringView, 3>& keys,
                                                   const std::array<const char*, 3>& defaults)
{
    const std::optional<QColor> c = pickColor(this, keys, defaults);
    if (!c) {
        sayNotSaved();
        return std::nullopt;
    }
    // The three channels in one transaction: never half a colour.
    if (!saveUserPrefs({{keys[0], QString::number(c->red())},
                        {keys[1], QString::number(c->green())},
                        {keys[2], QString::number(c->blue())}}))
        return std::nullopt;
    return c;
}

void frmSettings::cmdColor_Action()
{
    if (const auto c = pickStoredColor({prefKeys::r, prefKeys::g, prefKeys::b}, {"0", "255", "0"}))
        Rectangle1->setFillColor(*c);
    rebuildHomePage();
}

void frmSettings::cmdTextColor_Action()
{
    if (const auto c = pickStoredColor({prefKeys::r2, prefKeys::g2, prefKeys::b2}, {"0", "0", "0"}))
        Rectangle2->setFillColor(*c);
    if (!bLoadingSettings)
        rebuildHomePage();
}

// ------------------------------------------------------------------ sizes

void frmSettings::txtTextSize_TextChange()
{
    markSize(txtTextSize);
    if (!bLoadingSettings)
        restartCount(timTxtTextSize, iTimTxtTextSize);
}

void frmSettings::txtThumbSize_TextChange()
{
    markSize(txtThumbSize);
    if (!bLoadingSettings)
        restartCount(timTxtThumbSize, iTimTxtThumbSize);
}

void frmSettings::timTxtTextSize_Action()
{
    if (countEnds(timTxtTextSize, iTimTxtTextSize))
        updateTxtFontSize();
}

void frmSettings::timTxtThumbSize_Action()
{
    if (countEnds(timTxtThumbSize, iTimTxtThumbSize))
        updateTxtThumbSize();
}

void frmSettings::updateTxtFontSize()
{
    if (saveSize(txtTextSize, prefKeys::txtTextSize, "14") && !bLoadingSettings)
        rebuildHomePage();
}

void frmSettings::updateTxtThumbSize()
{
    if (saveSize(txtThumbSize, prefKeys::txtThumbSize, "200") && !bLoadingSettings)
        rebuildHomePage();
}

bool frmSettings::saveSize(QLineEdit* field, QLatin1StringView key, const char* def)
{
    if (!modUsefulFunctions::isNumericText(field->text()))
        return false;
    if (saveUserPref(key, field->text()))
        return true;
    // The field shows the stored size again; that is no new entry to count.
    if (const auto stored = modVaultmere::readUserPrefsData(key, QLatin1String(def))) {
        const QSignalBlocker block(field);
        field->setText(*stored);
        markSize(field);
    }
    return false;
}

void frmSettings::finishSizeCounts(bool rebuild)
{
    bool stored = false;
    if (stopCount(timTxtTextSize, iTimTxtTextSize))
        stored = saveSize(txtTextSize, prefKeys::txtTextSize, "14");
    if (stopCount(timTxtThumbSize, iTimTxtThumbSize))
        stored = saveSize(txtThumbSize, prefKeys::txtThumbSize, "200") || stored;
    if (stored && rebuild)
        rebuildHomePage();
}

void frmSettings::closeEvent(QCloseEvent* e)
{
    finishSizeCounts(true);
    finishPasswordHash();
    QWidget::closeEvent(e);
}

void frmSettings::UpDownArrows3_Up()
{
    stepSize(txtTextSize, true, true);
}

void frmSettings::UpDownArrows3_Down()
{
    stepSize(txtTextSize, false, true);
}

void frmSettings::UpDownArrows1_Up()
{
    stepSize(txtThumbSize, true, false);
}

void frmSettings::UpDownArrows1_Down()
{
    stepSize(txtThumbSize, false, false);
}
