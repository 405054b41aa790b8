/*
 * The language window's body: an editable box of the offered language names, where a picked row or
 * a finished, matching name loads that language's program and help texts, retranslates this window
 * and the calling one, and refreshes the source line. OK stores the name in the preferences and
 * closes. instance() keeps at most one window: it builds, opens and shows one, and closing deletes
 * it. m_applied holds the box text the change steps last ran for, so a finished edit of the same
 * name loads nothing again. The update check compares version numbers with the service, then
 * downloads and reports the files left as they were.
 */
#include "languagefiles/frmLangs.h"
#include "foundation/PrefKeys.h"

#include "languagefiles/TranslationTemplates.h"
#include "languagefiles/modLanguagesFiles.h"
#include "languagefiles/modLanguagesDownload.h"
#include "localization/modLanguages.h"
#include "platform/LabelFit.h"
#include "platform/Seams.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// The only name for which cmbLang_Change skips createLanguageFiles; compared ignoring letter case.
const QString kEnglish = QStringLiteral("English - English");

// Sets the object name and geometry, then returns the same pointer with its own type so callers
// can keep using it.
template <class T>
T* place(T* control, const char* name, int x, int y, int w, int h)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, w, h);
    return control;
}

// Default and auto-default are both turned off, so no button takes the default role.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* b = place(new QPushButton(text, parent), name, x, y, w, h);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

frmLangs* frmLangs::instance()
{
    // s_instance is a QPointer and the window deletes itself on close, so after a close it reads
    // null and the next call builds a fresh window.
    if (!s_instance) {
        s_instance = new frmLangs();
        s_instance->Event_Open();
        s_instance->show();
    }
    return s_instance;
}

frmLangs::frmLangs()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLangs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Languages"));
    modUsefulFunctions::designPlacement(this, 501, 150, 64, 64);

    lblLanguage = place(new QLabel(QStringLiteral("Language:"), this), "lblLanguage", 20, 85, 81, 20);
    lblLanguage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cmbLang = place(new QComboBox(this), "cmbLang", 113, 85, 195, 20);
    // Typed text never adds a row (no insert, no completer); only an offeredName match is ever
    // applied.
    cmbLang->setEditable(true);
    cmbLang->setCompleter(nullptr);
    cmbLang->setInsertPolicy(QComboBox::NoInsert);

    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"), 320, 83, 161, 22);
    cmdUpdates = makeButton(this, "cmdUpdates", QStringLiteral("Check for updates"), 334, 229, 161, 22);
    // cmdUpdates and cmdTrans stay hidden, but their click handlers are still connected below.
    cmdUpdates->setVisible(false);
    cmdTrans = makeButton(this, "cmdTrans", QStringLiteral("Add a translation"), 334, 184, 161, 22);
    cmdTrans->setVisible(false);

    imgBanner = place(new QLabel(this), "imgBanner", 0, 0, 501, 73);
    const QImage banner = programbanner();
    if (!banner.isNull())
        imgBanner->setPixmap(QPixmap::fromImage(banner));

    // A child of the banner label, so the program name is drawn over the picture.
    txtProgramName = place(new QLabel(QStringLiteral("Untitled"), imgBanner), "txtProgramName", 20, 0, 461, 73);
    platform::styleBannerTitle(txtProgramName);

    PushButton1 = makeButton(this, "PushButton1", QStringLiteral("Make File"), 0, 128, 89, 22);
    PushButton2 = makeButton(this, "PushButton2", QStringLiteral("List Langs"), 20, 173, 141, 22);
    lblSource = place(new QLabel(QStringLiteral("Translation Source: Human"), this), "lblSource", 113, 110, 195, 20);
    lblSource->setTextFormat(Qt::PlainText);
    lblSource->setVisible(false);

    setTabOrder(cmbLang, cmdOK);
    setTabOrder(cmdOK, PushButton1);
    setTabOrder(PushButton1, cmdUpdates);
    setTabOrder(cmdUpdates, PushButton2);
    setTabOrder(PushButton2, cmdTrans);

    // A language takes effect when a row is picked or a typed name is finished, never per keystroke.
    connect(cmbLang, &QComboBox::activated, this, [this] { cmbLang_Change(); });
    connect(cmbLang->lineEdit(), &QLineEdit::editingFinished, this, [this] { applyOfferedName(); });
    // OK is enabled only while the text spells an offered name.
    connect(cmbLang, &QComboBox::editTextChanged, this,
            [this](const QString& text) { cmdOK->setEnabled(!offeredName(text).isEmpty()); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Action(); });
    connect(cmdUpdates, &QPushButton::clicked, this, [this] { cmdUpdates_Action(); });
    connect(cmdTrans, &QPushButton::clicked, this, [this] { cmdTrans_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

QString frmLangs::offeredName(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Example: "english - english" returns "English - English", the row's own spelling.
    for (const QString& name : std::as_const(modLanguages::aLangList)) {
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

QString frmLangs::applyOfferedName()
{
    const QString name = offeredName(cmbLang->currentText());
    if (name.isEmpty())
        return name;
    // The box is rewritten in the offered spelling, so m_applied and the stored name never differ
    // only in letter case.
    if (cmbLang->currentText() != name)
        cmbLang->setEditText(name);
    // editingFinished fires on Enter and on focus loss; without this check a name already applied
    // through activated would be loaded a second time.
    if (name != m_applied)
        cmbLang_Change();
    return name;
}

QString frmLangs::translationSourceLine()
{
    using modLanguages::getCaption;
    const QString& source = modLanguages::langTransSource;
    // Any source other than "Computer" or "Human" (letter case ignored), an empty one included,
    // shows the unknown caption.
    QString kind = QStringLiteral("MSG_UNKNOWN");
    if (source.compare(QLatin1String("Computer"), Qt::CaseInsensitive) == 0)
        kind = QStringLiteral("MSG_COMPUTER");
    else if (source.compare(QLatin1String("Human"), Qt::CaseInsensitive) == 0)
        kind = QStringLiteral("MSG_HUMAN");
    return getCaption(QStringLiteral("MSG_TRANSSOURCE")) + QStringLiteral(": ") + getCaption(kind);
}

void frmLangs::Event_Open()
{
    sFormName = QStringLiteral("FRMLANGS");
    modUsefulFunctions::SizeFormLoad(this, sFormName);
    PushButton1->setVisible(false);
    PushButton2->setVisible(false);
    modUsefulFunctions::AdjustButtons(this);

    {
        // Blocking signals keeps the fill from firing activated or editTextChanged, which is why
        // OK's state is set by hand afterwards.
        const QSignalBlocker block(cmbLang);
        cmbLang->clear();
        cmbLang->addItems(modLanguages::aLangList);
        // Filling the list must not put its first row into the box.
        cmbLang->setCurrentIndex(-1);
        cmbLang->setEditText(modLanguages::strLang);
    }
    cmdOK->setEnabled(!offeredName(cmbLang->currentText()).isEmpty());
    // With a stored language, the window opens already showing it; with none, nothing is loaded.
    if (!modLanguages::strLang.isEmpty())
        cmbLang_Change();

    lblSource->setText(translationSourceLine());
    modLanguages::translateForm(this, sFormName);
    txtProgramName->setText(modTessaro::rbProgName);
}

void frmLangs::cmbLang_Change()
{
    const QString t = cmbLang->currentText();
    // Recorded before the empty check, so empty text is remembered as applied too.
    m_applied = t;
    if (t.isEmpty())
        return;
    // Every language except English first brings the data-folder language files up to date before
    // they are read.
    if (t.compare(kEnglish, Qt::CaseInsensitive) != 0)
        modLanguages::createLanguageFiles();
    modLanguages::LoadLang(t);
    modLanguages::LoadHelp(t);
    modLanguages::translateForm(this, QStringLiteral("FRMLANGS"));
    lblSource->setText(translationSourceLine());
    // The calling window is retranslated only while its name is set; OK and closing both clear it.
    if (!modLanguages::frmCallingName.isEmpty())
        modLanguages::translateForm(modLanguages::frmCalling, modLanguages::frmCallingName);
}

void frmLangs::cmdOK_Action()
{
    // A name typed and confirmed without leaving the box still takes effect before it is kept.
    const QString name = applyOfferedName();
    if (name.isEmpty())
        return;
    // Only an offered name reaches this point, so only such a name is ever stored.
    modVaultmere::savePrefsData(prefKeys::Language, name);
    modLanguages::strLang = name;
    modVaultmere::savePrefsData(prefKeys::ChoseLang, QStringLiteral("True"));
    modLanguages::frmCallingName.clear();
    close();
}

void frmLangs::cmdUpdates_Action()
{
    using modLanguages::getCaption;
    // False also covers an unreachable service, an invalid address or an unreadable reply, and all
    // of these show the no-updates message.
    if (!newLangVersion()) {
        platform::messageBox(getCaption(QStringLiteral("MSG_NOUPDATES")), platform::MsgButtons::Ok, this);
        return;
    }
    QStringList notReplaced;
    QStringList notWritten;
    if (!modLanguages::downloadLanguageFiles(&notReplaced, &notWritten)) {
        // The files named stay as they were: refused by their check, or taken but not written.
        QStringList lines;
        // Files refused by their check are the ones not replaced minus the ones not written.
        // Example: not replaced {Help.xml, Localization.xml} and not written {Localization.xml}
        // give a refused line naming Help.xml and a not-written line naming Localization.xml.
        QStringList refused = notReplaced;
        for (const QString& name : notWritten)
            refused.removeAll(name);
        if (!refused.isEmpty())
            lines << getCaption(QStringLiteral("MSG_UPDATEREFUSED")) + u' ' + refused.join(QStringLiteral(", "));
        if (!notWritten.isEmpty())
            lines << getCaption(QStringLiteral("MSG_FILENOTWRITTEN")) + u' ' + notWritten.join(QStringLiteral(", "));
        platform::messageBox(lines.join(u'\n'), platform::MsgButtons::Ok, this);
        return;
    }
    // After a full download both texts are reloaded, so the new files take effect at once.
    modLanguages::LoadLang(modLanguages::strLang);
    modLanguages::LoadHelp(modLanguages::strLang);
    platform::messageBox(getCaption(QStringLiteral("MSG_LANGUAGEUPDATE")) + u' ' + modLanguages::langVersion + u'.',
                         platform::MsgButtons::Ok, this);
}

void frmLangs::cmdTrans_Action()
{
    const QUrl base = modLanguages::languageServiceUrl(
        QStringLiteral("/addtrans.asp"), {{QStringLiteral("doc_id"), QString::number(modProgramSpecific::rbLanguageID)}});
    if (!base.isValid())
        return;
    // The language text is appended to the encoded address as it stands, not passed through QUrl's
    // query handling.
    platform::openExternal(QUrl(base.toString(QUrl::FullyEncoded) + modLanguages::googleLangString()));
}

void frmLangs::PushButton1_Action()
{
    // The destructor restores bNoTrans on every way out of this method, so translation resumes
    // after the templates are made.
    struct RestoreNoTrans {
        bool before = modLanguages::bNoTrans;
        ~RestoreNoTrans() { modLanguages::bNoTrans = before; }
    } restore;
    modLanguages::bNoTrans = true;
    modProgramSpecific::makeLanguageFile();
    modLanguages::makeTransTemplate();
    modLanguages::LaunchTransWindows();
}

void frmLangs::PushButton2_Action()
{
    QString text;
    for (const QString& name : std::as_const(modLanguages::aLangList))
        text += name + u'\n';
    modLanguages::writeAndOpen(modLanguages::templateFolder() + QStringLiteral("/langs.txt"), text);
}

namespace {

// Major and minor number of a version text "major.minor[...]"; false when either is not a number.
bool versionNumbers(const QString& text, int& major, int& minor)
{
    if (!text.contains(u'.'))
        return false;
    // The dot check above guarantees at least two pieces, so at(1) is always present. Example:
    // "3.12" gives 3 and 12, while "3.x" gives false.
    const QStringList pieces = text.split(u'.');
    if (!modUsefulFunctions::isNumericText(pieces.at(0)) || !modUsefulFunctions::isNumericText(pieces.at(1)))
        return false;
    major = modUsefulFunctions::cInt(pieces.at(0));
    minor = modUsefulFunctions::cInt(pieces.at(1));
    return true;
}

} // namespace

bool frmLangs::newLangVersion()
{
    const QUrl url = modLanguages::languageServiceUrl(
        QStringLiteral("/checkvers.asp"), {{QStringLiteral("doc_id"), QString::number(modProgramSpecific::rbLanguageID)},
                                           {QStringLiteral("vers"), modLanguages::langVersion}});
    if (!url.isValid())
        return false;
    const QString reply =
        modUsefulFunctions::fetchResultText(modUsefulFunctions::fetchURL(url.toString(QUrl::FullyEncoded), nullptr, 30));
    // Only the text before the first '|' is read as the service's version; anything after it is
    // ignored.
    const qsizetype bar = reply.indexOf(u'|');
    if (bar < 0)
        return false;
    int serviceMajor = 0, serviceMinor = 0, localMajor = 0, localMinor = 0;
    if (!versionNumbers(reply.left(bar), serviceMajor, serviceMinor))
        return false;
    if (!versionNumbers(modLanguages::langVersion, localMajor, localMinor))
        return false;
    // A local file newer than the service's is never an update.
    if (localMajor != serviceMajor)
        return localMajor < serviceMajor;
    return localMinor < serviceMinor;
}

void frmLangs::Event_Close()
{
    // This also runs when OK closes the window, so the calling window's name is cleared either
    // way.
    modLanguages::frmCallingName.clear();
    savePlacement(this);
}

void frmLangs::closeEvent(QCloseEvent* e)
{
    // Runs before the base handler while the window still has its geometry, so the saved placement
    // is the current one.
    Event_Close();
    QWidget::closeEvent(e);
}

void frmLangs::changeEvent(QEvent* e)
{
    windowStateChanged(this, e);
    QWidget::changeEvent(e);
}
