/*
 * Builds and runs the Add Website window. An opened window resets its controls through updateForm
 * to a proposal built from modKidBrowser's current page title and address. The three picture
 * sources each fill pThumb. The screenshot source fills it later, through frmScreenshot's
 * captureEnded signal and the modGlobals screenshot fields. On OK the picture is resized and
 * encoded as PNG, then written as a new file in the program folder, and the site is added for
 * m_user through siteList. If the add is not stored, the file is removed again. s_instance tracks
 * the one opened window and is cleared when that window closes.
 */
#include "sites/frmAdd.h"

#include "kidmode/SiteList.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/Seams.h"
#include "platform/PictureCanvas.h"
#include "platform/WriteAtomic.h"
#include "sites/SiteFields.h"
#include "sites/frmScreenshot.h"
#include "foundation/modGlobals.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using modLanguages::getCaption;

namespace {

// Side in pixels of the on-screen preview; the stored picture uses kPictureSize instead.
constexpr int kPreviewSize = 150;
constexpr int kPictureSize = 200;
// Also the cap on txtName, so a long proposal from ShortenText is cut by the field.
constexpr int kMaxNameLength = 50;
// Bytes of the address kept in a picture's file name: with the time, a number, ".png" and the
// writer's temporary suffix the name stays far below the file system's 255.
constexpr int kMaxFileNameStemBytes = 80;
// Upper bound on the numbered names savePicture tries, so a folder whose names are all taken ends
// the search instead of looping.
constexpr int kMaxPictureNames = 1000;

// Looks up a translated message by its key; the keys here are plain ASCII literals, so the Latin-1
// view of them is exact.
QString caption(const char* key)
{
    return getCaption(QLatin1String(key));
}

} // namespace

// With the default open=true the constructor stores the new window in s_instance, so the pointer
// returned is that window. closeEvent clears s_instance, so the next call builds a fresh window.
frmAdd* frmAdd::instance()
{
    if (!s_instance)
        new frmAdd;
    return s_instance;
}

// The caller owns the result: with open=false WA_DeleteOnClose is not set, so deleting it through
// the unique_ptr is its only end.
std::unique_ptr<frmAdd> frmAdd::buildHidden()
{
    return std::unique_ptr<frmAdd>(new frmAdd(false));
}

// The flags leave out the maximize button; with the fixed size set in Event_Open, the window
// cannot be enlarged.
frmAdd::frmAdd(bool open)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint),
      m_open(open)
{
    // Only an opened window becomes the instance and deletes itself when closed.
    if (open) {
        s_instance = this;
        setAttribute(Qt::WA_DeleteOnClose);
    }
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Add a website"));
    // The controls must exist before Event_Open or openingTexts run, since both act on them.
    createControls();
    // A hidden build gets translated texts only; it reads no user, page or address.
    if (open)
        Event_Open();
    else
        openingTexts();
}

// Creates every control as a child of this window, with objectName equal to the member name. It
// then nests them in layouts and connects the handlers; it runs once, from the constructor.
void frmAdd::createControls()
{
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto field = [this](const char* name, const QString& text) {
        auto* f = new QLineEdit(text, this);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    // Takes a parent so that the rule boxes can sit inside grpFilters; disabling the group then
    // disables them all.
    auto check = [](QWidget* parent, const char* name, const char* text, bool on) {
        auto* c = new QCheckBox(QLatin1String(text), parent);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        return c;
    };

    lblName = label("lblName", "Name:");
    txtName = field("txtName", QString());
    txtName->setMaxLength(kMaxNameLength);
    lblURL = label("lblURL", "URL:");
    txtURL = field("txtURL", QString());
    sitefields::keepDelimitersOut(txtName);
    sitefields::keepDelimitersOut(txtURL);
    lblIcon = label("lblIcon", "Icon:");

    // The array order fixes the index rbIcon_Action receives: 0 screenshot, 1 file, 2 download.
    static const char* const sourceTexts[3] = {"Take a screenshot", "Browse for an image", "Download an image:"};
    for (int i = 0; i < 3; ++i) {
        rbIcon[i] = new QRadioButton(QLatin1String(sourceTexts[i]), this);
        // All three buttons share one object name and are told apart by the ctlIndex property.
        rbIcon[i]->setObjectName(QStringLiteral("rbIcon"));
        rbIcon[i]->setProperty("ctlIndex", i);
    }
    // The screenshot source is selected at start, matching cmdScreenshot as the only source button
    // left enabled.
    rbIcon[0]->setChecked(true);
    cmdScreenshot = button("cmdScreenshot", "Capture");
    cmdBrowse = button("cmdBrowse", "Browse");
    cmdBrowse->setEnabled(false);
    // Starts with the scheme prefix, so only the rest of the image address has to be typed.
    txtImgURL = field("txtImgURL", QStringLiteral("http://"));
    txtImgURL->setEnabled(false);
    cmdDownload = button("cmdDownload", "Download");
    cmdDownload->setEnabled(false);

    lblFiltering1 = label("lblFiltering1", "Preview:");
    lblFiltering1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Canvas1 = new platform::PictureCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setFixedSize(kPreviewSize, kPreviewSize);

    lblFiltering = label("lblFiltering", "Filtering:");
    // Starts checked with grpFilters disabled, the same state chkAllow_Action sets for a checked
    // box.
    chkAllow = check(this, "chkAllow", "Allow any page on this domain", true);
    grpFilters = new QGroupBox(QStringLiteral("Advanced Filtering"), this);
    grpFilters->setObjectName(QStringLiteral("grpFilters"));
    grpFilters->setEnabled(false);
    chkDir = check(grpFilters, "chkDir", "Allow pages in the same directory", true);
    chkParallel = check(grpFilters, "chkParallel", "Allow pages in parallel directories", true);
    chkSubDir = check(grpFilters, "chkSubDir", "Allow pages in sub directories", true);
    chkParentDir = check(grpFilters, "chkParentDir", "Allow pages in parent directories", true);
    chkSubDomain = check(grpFilters, "chkSubDomain", "Allow pages on subdomains", true);
    // Unlike the other rules this one starts off, and neither chkAllow_Action nor updateForm sets
    // it, so a reset keeps its last state.
    chkPopups = check(grpFilters, "chkPopups", "Allow popup windows for pages that match the above rules", false);

    cmdOK = button("cmdOK", "Ok");
    cmdCancel = button("cmdCancel", "Cancel");

    CanvasBlank = new platform::PictureCanvas(this);
    CanvasBlank->setObjectName(QStringLiteral("CanvasBlank"));
    CanvasBlank->hide();
    txtBrowse = field("txtBrowse", QString());
    txtBrowse->setEnabled(false);
    txtBrowse->hide();

    // Labels in a right-aligned column; the source rows with the preview at their right.
    auto* sources = new QGridLayout;
    sources->addWidget(rbIcon[0], 0, 0);
    sources->addWidget(cmdScreenshot, 0, 1);
    sources->addWidget(rbIcon[1], 1, 0);
    sources->addWidget(cmdBrowse, 1, 1);
    sources->addWidget(rbIcon[2], 2, 0);
    sources->addWidget(cmdDownload, 2, 1);
    // The image address field spans both columns, below the download row.
    sources->addWidget(txtImgURL, 3, 0, 1, 2);
    // The stretch on the empty row 4 keeps the source rows packed at the top when the preview
    // makes the section taller.
    sources->setRowStretch(4, 1);
    sources->setColumnStretch(0, 1);
    auto* preview = new QVBoxLayout;
    preview->addWidget(lblFiltering1);
    preview->addWidget(Canvas1);
    preview->addStretch(1);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addLayout(sources, 1);
    pictureRow->addSpacing(12);
    pictureRow->addLayout(preview);

    auto* filters = new QVBoxLayout(grpFilters);
    for (QCheckBox* c : {chkDir, chkParallel, chkSubDir, chkParentDir, chkSubDomain, chkPopups})
        filters->addWidget(c);

    auto* grid = new QGridLayout;
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lblURL, 1, 0);
    grid->addWidget(txtURL, 1, 1);
    grid->addWidget(lblIcon, 2, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addLayout(pictureRow, 2, 1);
    grid->addWidget(lblFiltering, 3, 0);
    grid->addWidget(chkAllow, 3, 1);
    grid->addWidget(grpFilters, 4, 1);
    grid->setColumnStretch(1, 1);
    // Gives the Icon label the height of one radio row, so that, aligned to the top, it lines up
    // with the first source.
    lblIcon->setMinimumHeight(rbIcon[0]->sizeHint().height());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addLayout(buttons);

    // toggled also fires for the button being turned off; only the one turned on calls the
    // handler, so each change runs it once.
    for (int i = 0; i < 3; ++i)
        connect(rbIcon[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                rbIcon_Action(i);
        });
    connect(chkAllow, &QCheckBox::toggled, this, &frmAdd::chkAllow_Action);
    connect(cmdScreenshot, &QPushButton::clicked, this, &frmAdd::cmdScreenshot_Action);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmAdd::cmdBrowse_Action);
    connect(cmdDownload, &QPushButton::clicked, this, &frmAdd::cmdDownload_Action);
    connect(cmdOK, &QPushButton::clicked, this, &frmAdd::cmdOK_Action);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAdd::cmdCancel_Action);
}

// Shared by opened and hidden builds: it applies the button adjustment and the FRMADD translation,
// and reads no user or page.
void frmAdd::openingTexts()
{
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMADD"));
}

void frmAdd::Event_Open()
{
    openingTexts();
    // The designed size, or more where a translation needs it; never resizable.
    setFixedSize(QSize(600, 558).expandedTo(sizeHint()));
    updateForm();
}

void frmAdd::updateForm()
{
    // Fixes the user for this proposal. cmdOK_Action adds the site for this user, not for whoever
    // is current at OK, unless this read failed.
    m_user = modVaultmere::readCurrentUser();
    const QString& url = modKidBrowser::currURL;
    txtURL->setText(url.contains(QLatin1String("kbhomepage"), Qt::CaseInsensitive) ? QStringLiteral("http://") : url);
    // Proposes the page title, cleaned and cut to fewer than 20 characters by ShortenText.
    txtName->setText(ShortenText(modKidBrowser::currPage, 20));
    // Drops any earlier picture, and the preview shows the blank canvas's empty backdrop.
    pThumb = QImage();
    Canvas1->setBackdrop(CanvasBlank->backdrop());
    // Handlers run on a change only, as when the parent clicks; run them anyway so that the
    // controls end in the reset state whatever was chosen before.
    chkAllow->setChecked(true);
    chkAllow_Action();
    rbIcon[0]->setChecked(true);
    rbIcon_Action(0);
    txtImgURL->setText(QStringLiteral("http://"));
    for (QCheckBox* c : {chkDir, chkParallel, chkParentDir, chkSubDir, chkSubDomain})
        c->setChecked(true);
}

QString frmAdd::ShortenText(const QString& text, int max)
{
    QString clean = text;
    // The program's own homepage title, compared without case, gives an empty proposal.
    if (clean.compare(modTessaro::rbProgName + QStringLiteral(" Homepage"), Qt::CaseInsensitive) == 0)
        clean.clear();
    // Removes each listed punctuation character, so "News - Today: Top" becomes "News  Today Top"
    // before the double blank is reduced.
    for (const QChar c : QStringLiteral(",-_:|[]*/{}()"))
        clean.remove(c);
    clean.replace(QStringLiteral("  "), QStringLiteral(" "));   // one pass: three blanks become two

    QString result;
    for (const QString& word : clean.split(QLatin1Char(' '))) {
        // A word is taken only while the result's length plus the word's length plus one stays
        // below max. With max 20 and "Science Kids Fun Facts" the sums are 8, 12 and 16, then 22
        // stops before "Facts", giving "Science Kids Fun".
        if (result.size() + word.size() + 1 >= max)
            break;
        result = result.isEmpty() ? word : result + QLatin1Char(' ') + word;
    }
    // If the first word alone reaches max, nothing was taken and the whole cleaned text comes back
    // uncut, so the result can exceed max.
    return result.isEmpty() ? clean : result;
}

// Leaves every source control disabled; rbIcon_Action then enables only those of the chosen
// source.
void frmAdd::disableAll()
{
    // The element type is spelled out because the list mixes buttons and line edits, which a
    // braced list cannot deduce to one type.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBrowse, cmdDownload, cmdScreenshot, txtBrowse, txtImgURL})
        w->setEnabled(false);
}

// Shows pThumb resized to the canvas size, or an empty backdrop when it is null; each change of
// pThumb in this file is followed by a call here.
void frmAdd::updatePreviewThumb()
{
    if (pThumb.isNull())
        Canvas1->setBackdrop(QImage());
    else
        Canvas1->setBackdrop(modUsefulFunctions::resizeImage(pThumb, Canvas1->width(), Canvas1->height(), true,
                                                             Canvas1->width(), Canvas1->height()));
}

// Checked: every rule except popups is forced on and the group is locked. Unchecked: the group and
// the rule boxes open for editing, keeping their current states.
void frmAdd::chkAllow_Action()
{
    QCheckBox* const rules[] = {chkDir, chkSubDir, chkSubDomain, chkParentDir, chkParallel};
    if (chkAllow->isChecked()) {
        for (QCheckBox* c : rules)
            c->setChecked(true);
        grpFilters->setEnabled(false);
    } else {
        grpFilters->setEnabled(true);
        for (QCheckBox* c : rules)
            c->setEnabled(true);
    }
}

void frmAdd::rbIcon_Action(int index)
{
    disableAll();
    // Switching source drops the previous source's picture, so OK needs a new picture from the
    // chosen one.
    pThumb = QImage();
    switch (index) {
    case 0:
        cmdScreenshot->setEnabled(true);
        break;
    case 1:
        cmdBrowse->setEnabled(true);
        break;
    case 2:
        cmdDownload->setEnabled(true);
        txtImgURL->setEnabled(true);
        break;
    default:
        break;
    }
    updatePreviewThumb();
}

void frmAdd::cmdScreenshot_Action()
{
    // Passes the typed address through modGlobals, from which frmScreenshot::Init loads the page.
    modGlobals::screenURL = txtURL->text();
    // Cleared first, so a true left by an earlier capture cannot count as this capture's result.
    modGlobals::screenCompleted = false;
    // instance() returns the capture window already open if there is one, so repeated clicks reuse
    // it. UniqueConnection then keeps captureEnded from being connected twice.
    frmScreenshot* capture = frmScreenshot::instance();
    // The capture window tells when it goes; no loop waits for it here.
    connect(capture, &frmScreenshot::captureEnded, this, &frmAdd::captureEnded, Qt::UniqueConnection);
    capture->show();
    capture->raise();
    capture->activateWindow();
    // Init runs after the window is shown and starts its countdown and the page load.
    capture->Init();
}

void frmAdd::captureEnded(bool delivered)
{
    // Without a picture (close box, empty capture) the earlier picture stays.
    if (!delivered || !modGlobals::screenCompleted)
        return;
    // frmScreenshot stores the picture before it sets the flag checked above, so the picture here
    // belongs to this capture.
    pThumb = modGlobals::screenshot;
    updatePreviewThumb();
}

void frmAdd::cmdBrowse_Action()
{
    const QString file = modUsefulFunctions::choosePictureFile(this);
    // A cancelled chooser keeps the current picture.
    if (file.isEmpty())
        return;
    pThumb = modUsefulFunctions::readPictureFile(file);
    updatePreviewThumb();
}

void frmAdd::cmdDownload_Action()
{
    // If the download yields a null image, the preview empties and OK reports the picture error.
    pThumb = modUsefulFunctions::getPictureSource(txtImgURL->text(), nullptr, 0, 5);
    updatePreviewThumb();
}

// Example: for urlText "ab_1.c" and number 2 the name is "ab_1c", then the 14 time digits, then
// "_2.png".
QString frmAdd::pictureFileName(const QString& urlText, const QDateTime& when, int number)
{
    QString stem;
    qsizetype bytes = 0;
    for (const QChar c : urlText) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            continue;
        // Each kept character counts with its encoded file-name bytes, so a non-ASCII letter can
        // use several of the 80. The stem ends at the first character that would pass the limit.
        const qsizetype size = QFile::encodeName(QString(c)).size();
        if (bytes + size > kMaxFileNameStemBytes)
            break;
        stem += c;
        bytes += size;
    }
    stem += when.toString(QStringLiteral("yyyyMMddhhmmss"));
    // Only later tries get a suffix, so the first name has none.
    if (number > 1)
        stem += QLatin1Char('_') + QString::number(number);
    return stem + QStringLiteral(".png");
}

QString frmAdd::savePicture(const QString& folder, const QString& urlText, const QDateTime& when, const QByteArray& png)
{
    const QDir dir(folder);
    for (int n = 1; n <= kMaxPictureNames; ++n) {
        const QString path = dir.filePath(pictureFileName(urlText, when, n));
        // Only a name already in use moves on to the next number; the file is created new, never
        // written over an existing one.
        switch (platform::createAtomic(path, png)) {
        case platform::CreateResult::Created:
            return path;
        case platform::CreateResult::NameTaken:
            continue;
        case platform::CreateResult::Failed:
            // Any other failure ends the search at once with an empty path.
            return {};
        }
    }
    // When all 1000 names are taken, the result is also an empty path.
    return {};
}

void frmAdd::cmdOK_Action()
{
    // Both checks run before returning, so a missing picture and a missing name or address each
    // show their own message.
    bool ok = true;
    if (pThumb.isNull()) {
        platform::messageBox(caption("MSG_PICERROR"), platform::MsgButtons::Ok, this);
        ok = false;
    }
    if (txtName->text().isEmpty() || txtURL->text().isEmpty()) {
        platform::messageBox(caption("MSG_URLERROR"), platform::MsgButtons::Ok, this);
        ok = false;
    }
    if (!ok)
        return;

    // The picture is written only once everything else is in order, and never over a file.
    const QImage fitted = modUsefulFunctions::resizeImage(pThumb, kPictureSize, kPictureSize, true, kPictureSize,
                                                          kPictureSize);
    QByteArray png;
    QBuffer buffer(&png);
    // Encoding to PNG in memory first means nothing reaches the disk unless resizing and encoding
    // both worked.
    if (fitted.isNull() || !buffer.open(QIODevice::WriteOnly) || !fitted.save(&buffer, "PNG")) {
        platform::messageBox(caption("MSG_PICERROR"), platform::MsgButtons::Ok, this);
        return;
    }
    // The picture is good; a failure from here on (a full disk, no data folder) is the site
    // that could not be added, not a picture that could not be opened.
    const QString folder = modUsefulFunctions::getProgramFolder();
    // A missing program folder is handled as a failed save.
    const QString path = folder.isEmpty() ? QString() : savePicture(folder, txtURL->text(), modUsefulFunctions::Now(), png);
    if (path.isEmpty()) {
        platform::messageBox(caption("MSG_SITEADDERROR"), platform::MsgButtons::Ok, this);
        return;
    }

    // If the user could not be read when the form was made ready, the current one is tried now.
    if (!m_user)
        m_user = modVaultmere::readCurrentUser();
    // The rule flags go in this call's argument order, which differs from the order of the boxes
    // on screen. Without any user the add counts as NotStored.
    const modVaultmere::UserWrite added =
        m_user ? siteList::addWebsite(*m_user, txtName->text(), txtURL->text(), path, chkDir->isChecked(),
                                      chkParentDir->isChecked(), chkSubDir->isChecked(), chkSubDomain->isChecked(),
                                      chkParallel->isChecked(), chkPopups->isChecked())
               : modVaultmere::UserWrite::NotStored;
    // Any result other than Stored removes the file just written, so a failed add leaves no
    // picture behind.
    if (added != modVaultmere::UserWrite::Stored) {
        QFile::remove(path);
        if (added == modVaultmere::UserWrite::OtherUser) {
            // The next OK adds the site for the user now current, whom the parent is told of.
            m_user = modVaultmere::readCurrentUser();
            platform::messageBox(caption("MSG_USERCHANGED") + u' ' + m_user.value_or(QString()),
                                 platform::MsgButtons::Ok, this);
        } else {
            platform::messageBox(caption("MSG_SITEADDERROR"), platform::MsgButtons::Ok, this);
        }
        return;
    }
    pThumb = fitted;
    // The reload makes the new site show, and then the window closes.
    siteList::reloadSitesAndHomePage();
    KillFrmAdd();
}

void frmAdd::KillFrmAdd()
{
    // Only a window that exists is closed: asking the accessor would create one.
    if (frmAdd* w = existing())
        w->close();
}

void frmAdd::cmdCancel_Action()
{
    close();
}

void frmAdd::closeEvent(QCloseEvent* e)
{
    // A capture started here ends with this window; one never opened started none.
    if (frmScreenshot* capture = m_open ? frmScreenshot::existing() : nullptr)
        capture->close();
    if (s_instance == this)
        s_instance.clear();   // the next use opens a new window, even before this one is deleted
    // Accepting lets the close proceed; an opened window has WA_DeleteOnClose and is then deleted.
    e->accept();
}
