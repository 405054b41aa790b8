#pragma once
// The parent's settings window: four tabs (users, program-wide preferences, the current user's
// home page, the current user's Kid Mode security). There is no OK or Cancel: every control
// stores its preference the moment the parent changes it, and the window fills its controls
// from the store when it opens and whenever another user is chosen. A change is stored for the
// user the window shows, only while that user is still the current one.
#include "foundation/modVaultmere.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace platform {
class ColorRectangle;
class PictureCanvas;
class UpDownArrows;
} // namespace platform

class frmSettings : public QWidget {
    Q_OBJECT
public:
    // The single instance; creating it shows it and runs its opening (both fills).
    static frmSettings* instance();
    // The window when it is open, without creating it.
    static frmSettings* existing();
    // Built hidden with the texts its opening sets and none of the opening's other effects (no
    // fill, not the instance); the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmSettings> buildHidden();

    // ---- window properties
    // Set while code fills controls; the handlers then neither store nor rebuild (filling shows
    // what the store holds and stores nothing).
    bool bLoadingSettings = false;
    int iTimTxtThumbSize = 0;
    int iTimTxtTextSize = 0;
    // Set by the instance's first fill (thumbnails loaded); later fills rebuild the home page.
    bool bLoadedSettings = false;
    // The parent was told that the store could not be read, and no read has worked since.
    bool m_toldUnread = false;

    // ---- controls (objectName = member name)
    QTabWidget* TabPanel1 = nullptr;
    // timers: off, 100 ms
    QTimer* timTxtTextSize = nullptr;
    QTimer* timTxtThumbSize = nullptr;
    // "User Homepage"
    platform::ColorRectangle* Rectangle1 = nullptr;  // background colour preview, 171 x 144
    platform::PictureCanvas* Canvas1 = nullptr;      // picture preview, hidden, over Rectangle1
    QLabel* lblTextSize = nullptr;
    QCheckBox* chkStretch = nullptr;
    QLabel* lblColor = nullptr;
    QLineEdit* txtTextSize = nullptr;
    QLabel* lblPX = nullptr;
    platform::ColorRectangle* Rectangle2 = nullptr;  // text colour preview, 20 x 20
    QPushButton* cmdTextColor = nullptr;
    platform::UpDownArrows* UpDownArrows1 = nullptr; // steps txtThumbSize
    QLineEdit* txtThumbSize = nullptr;
    QLabel* lblThumbSize = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdColor = nullptr;
    QLabel* lblTextColor = nullptr;
    platform::UpDownArrows* UpDownArrows3 = nullptr; // steps txtTextSize
    // "User Security"
    QCheckBox* chkPassword = nullptr;
    QCheckBox* chkTimeout = nullptr;
    QLineEdit* txtTimeout = nullptr;
    platform::UpDownArrows* UpDownArrows2 = nullptr; // steps txtTimeout
    QLabel* lblMinutes = nullptr;
    QCheckBox* chkKiosk = nullptr;
    QCheckBox* chkRunStart = nullptr;
    // "Preferences"
    QCheckBox* chkSound = nullptr;
    QCheckBox* chkLogBad = nullptr;
    QPushButton* cmdViewLog = nullptr;
    QPushButton* cmdDeleteLog = nullptr;
    QCheckBox* chkLogGood = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtSearch = nullptr;
    QLabel* Label2 = nullptr;
    platform::PictureCanvas* imgPass = nullptr;      // 21 x 22, right of txtPassword
    QLineEdit* txtPassword = nullptr;                // "Confirm Password:"
    QLabel* lblPass2 = nullptr;
    QLineEdit* txtPassword1 = nullptr;               // "Password:"
    QLabel* lblPass1 = nullptr;
    // "Users"
    QPushButton* cmdOK1 = nullptr;                   // Delete
    QPushButton* cmdOK = nullptr;                    // Add
    QLineEdit* txtAddUser = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* cmbUser = nullptr;
    // on no tab, hidden beyond the right edge
    QCheckBox* chkSound2 = nullptr;

    // Control arrays: member index, or nullptr outside the array.
    platform::PictureCanvas* imgBkg(int index) const;    // 0 to 11, 50 x 30 thumbnails
    QRadioButton* rbBackground(int index) const;         // 0 to 3, the background types
    static constexpr int kImgBkgCount = 12;
    static constexpr int kRbBackgroundCount = 4;

    // ---- handlers of the "User Homepage" tab (frmSettings_homepage.cpp)
    void timTxtTextSize_Action();
    void chkStretch_Action();
    // Returns false: the press is not consumed.
    bool imgBkg_MouseDown(int index, int x, int y);
    void rbBackground_Action(int index);
    void txtTextSize_TextChange();
    void timTxtThumbSize_Action();
    void cmdTextColor_Action();
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void txtThumbSize_TextChange();
    void cmdBrowse_Action();
    void cmdColor_Action();
    void UpDownArrows3_Up();
    void UpDownArrows3_Down();
    void loadBKG(int index);
    void updateTxtFontSize();
    void updateTxtThumbSize();

    // ---- handlers of the other tabs
    void chkPassword_Action();
    void chkTimeout_Action();
    void txtTimeout_TextChange();
    void UpDownArrows2_Up();
    void UpDownArrows2_Down();
    void chkSound_Action();
    void chkLogBad_Action();
    void cmdViewLog_Action();
    void cmdDeleteLog_Action();
    void chkLogGood_Action();
    void txtSearch_KeyUp();
    void chkKiosk_Action();
    void cmdOK1_Action();
    void cmdOK_Action();
    // Return adds the typed name; answers false so the key still reaches the field.
    bool txtAddUser_KeyDown(int key);
    void cmbUser_Change();
    void txtPassword_KeyUp();
    void txtPassword1_KeyUp();
    void chkRunStart_Action();
    void chkSound2_Action();

    // ---- routines
    void Event_Open();
    void valPass();
    // Adds or deletes one name in the stored list of users, which the box then shows; the
    // parent is told when the store did not take it.
    enum class UsersEdit { Add, Delete };
    enum class UsersSaved { Stored, InUse, NotStored };
    UsersSaved saveUsers(UsersEdit edit, const QString& name);
    // The box's rows: the built-in user, then the names of a stored "Users" text.
    void showUserRows(const QString& users);
    void refreshSettings();
    void refreshUsers();
    void addUser(const QString& name);
    // Stores at once the password whose hash is still running when it is still in both fields;
    // the running hash then counts no more. For the window's close and a stay about to begin.
    void finishPasswordHash();
    // Stores what the parent entered and is still pending (a size count, a running hash).
    ~frmSettings() override;

    // Rebuilds the current user's Kid Mode home page in the main window's viewer.
    static void rebuildHomePage();
    // A typed user name made fit to store: trimmed, without " ", "/", "\", ":" and "|", at most
    // 50 characters.
    static QString cleanUserName(const QString& name);
    // The caption of the built-in user in the current language.
    static QString defaultUserCaption();
    // Is name the built-in user (its caption or "Default", letter case ignored)?
    static bool isDefaultUserName(const QString& name);
    // Would name, followed by one of the per-user preference names, spell a global preference
    // name (letter case ignored)? Such a user would overwrite that preference.
    static bool spellsGlobalPreference(const QString& name);

    // Runs an exit-password hash away from the window's thread; a test may put its own runner
    // here to choose when each hash ends. Unset: the global thread pool.
    static inline std::function<void(std::function<void()> job)> passwordHashRunner;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Completes a running size count before the window goes.
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmSettings(bool open = true);
    void openingTexts();
    // "Preferences | User: " and user, in the loaded language; without a user read, no name.
    static QString captionText(const std::optional<QString>& user);
    void createControls();
    void createUsersTab(QWidget* page);
    void createPreferencesTab(QWidget* page);
    void createHomepageTab(QWidget* page);
    void createSecurityTab(QWidget* page);
    void connectHandlers();
    // Shows user in cmbUser without running its change handler; a user the store could not give
    // leaves the box as it is.
    void showCurrentUser(const std::optional<QString>& user);
    // Typing in cmbUser ended with Return.
    void cmbUser_ReturnPressed();
    // Marks the time limit red while it is not a whole number from 0.
    void markTimeout();
    // The stored time limit before the parent began the entry now in the field.
    void keepTimeoutBaseline();
    // A finished hash of text: stored when it is the newest one asked for and text is still in
    // both password fields.
    void passwordHashed(quint64 generation, const QString& text, const QString& hashed);
    // Ends the size counts still running and stores their fields at once; rebuild: rebuild the
    // home page when something was stored.
    void finishSizeCounts(bool rebuild);
    // Stores value under key; when the store does not take it, tells the parent and answers
    // false. typing: one message for a run of failed keys, until a save succeeds again.
    bool savePref(const QString& key, const QString& value, bool typing = false);
    // The same for a key of the user the window shows: stored only while that user is the current
    // one. Otherwise the parent is told and the window shows the current user.
    bool saveUserPref(QLatin1StringView key, const QString& value, bool typing = false);
    bool saveUserPrefs(const modVaultmere::UserValues& values);
    // Shows the colour picker started from the stored colour under keys and stores what it gives
    // back for the shown user; nullopt (the parent told) when the store did not give or take it.
    std::optional<QColor> pickStoredColor(const std::array<QLatin1StringView, 3>& keys,
                                          const std::array<const char*, 3>& defaults);
    // Tells the parent what became of a change of the shown user's values; answers whether it was
    // stored.
    bool userSaved(modVaultmere::UserWrite result, bool typing);
    // A change for the shown user the store did not take, without saying why: told as userSaved
    // does.
    void userChangeRefused();
    // Another user is current than the one shown (chosen meanwhile, by another copy too), or the
    // window could not tell whose values it shows: the window shows the current user again.
    void showCurrentUserAgain();
    // Tells the parent of a save the store did not take; answers saved.
    bool toldUnlessSaved(bool saved, bool typing);
    // Saves a switch, the current user's or a global one; when the store does not take it the
    // box shows the value last read from the store again.
    void saveSwitch(QCheckBox* box, QLatin1StringView key, bool perUser);
    // Shows a switch's value as read from the store, and keeps it as the one to go back to.
    static void showStored(QCheckBox* box, bool on);
    // Shows background type type (0 to 3) with its preview, storing nothing.
    void showBackgroundType(int type);
    // Tells the parent that a change was not stored.
    void sayNotSaved();
    // Stores a size field under the current user's key (a field that holds no number stores
    // nothing: false); when the store does not take it, the parent is told and the field shows
    // the stored size again.
    bool saveSize(QLineEdit* field, QLatin1StringView key, const char* def);
    // A new exit password the store did not take.
    void passwordNotStored();

    // Counts the hashes asked for; a result counts only while it is the newest.
    quint64 m_passGeneration = 0;
    // The text of the newest hash while it runs.
    QString m_passPending;
    bool m_passIsPending = false;
    // The user whose values the window shows: the current one at its last fill; nullopt when
    // that could not be read.
    std::optional<QString> m_shownUser;
    // The window is closing or going: nothing is filled again.
    bool m_ending = false;
    // The user whose time limit, and that stored value ("" when absent, with
    // m_timeoutBaselineSet false), were read before the entry now in the field.
    std::optional<QString> m_timeoutBaselineUser;
    QString m_timeoutBaseline;
    bool m_timeoutBaselineSet = false;
    // The background type last read from the store or stored.
    int m_storedBgtype = 3;
    // A failed save of a typed entry was told already.
    bool m_typingNotSavedTold = false;

    std::array<platform::PictureCanvas*, kImgBkgCount> m_imgBkg{};
    std::array<QRadioButton*, kRbBackgroundCount> m_rbBackground{};
    static inline QPointer<frmSettings> s_instance;
};
