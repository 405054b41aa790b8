#pragma once
// Shared routines: conversions, data folder, URL parts, pictures, web fetch, window geometry.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

class QEvent;
class QWidget;
class QPlainTextEdit;

namespace modUsefulFunctions {

// --- conversions and data folder ---
QDateTime Now();
// SQL date-time text "YYYY-MM-DD hh:mm:ss".
QString sqlDateTime(const QDateTime& d);
int cInt(const QString& s);
bool cBool(const QString& s);
// Whether the whole text reads as a decimal number: optional sign, digits, optional fraction;
// no blanks and no exponent.
bool isNumericText(const QString& s);
// One step of an up/down arrow on a numeric field's text: cInt(text) plus or minus 1,
// saturating at the Int32 ends; a step down never goes below floor.
QString arrowStep(const QString& text, bool up, int floor = 1);
QString lcase(const QString& s);
void AdjustButtons(QWidget* w);
// Folders are absolute paths; "" stands for "none".
QString getApplicationData();
QString getPreferences();
QString getProgramFolder();

// --- URL parts (plain text splitting, not a URL parser) ---
QString getURLBase(const QString& url);
QString getURLDirectory(const QString& url);
QString getURLFile(const QString& url);
QString getURLDomain(const QString& url);
QString getURLSubDomain(const QString& url);
QString getURLExtension(const QString& url);

// --- pictures ---
QImage resizeImage(const QImage& pic, int width, int height, bool keepAspect, int maxWidth, int maxHeight);
// Picture bytes through the cache file fileName in the data folder; null image for none.
QImage StringToPicture(const QByteArray& data, const QString& fileName);
// Pictures from outside (a chosen file, downloaded bytes), decoded only when their pixels fit
// in kPictureDecodeLimitMiB; a null image for anything else.
constexpr int kPictureDecodeLimitMiB = 128;
QImage readPictureFile(const QString& path);
QImage readPictureBytes(const QByteArray& bytes);
// Asks for a picture file, starting in the folder of the last one chosen, which it then
// remembers; "" when cancelled.
QString choosePictureFile(QWidget* parent);

// --- web fetch (blocking) ---
// Largest answer a fetch takes: a text and a picture. A larger one is a connection error.
inline constexpr qint64 kMaxTextBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;
// The time a fetch is given when its caller names none (a time-out of 0 or less), in seconds.
// The time-out is one budget for the request and every redirect it follows, counted from when
// the proxy settings are read: the parent's time in a keyring's prompt is not the server's.
inline constexpr int kDefaultFetchSeconds = 30;
// Brings up the connection settings window after a proxy asked for a password (407); set by
// start-up, as the window lives on a higher floor.
inline std::function<void()> showConnectionWindowHook;
// True while a Kid Mode stay runs: the keyring is not asked then, since a prompt of its own would
// open under Kid Mode's window. Set by start-up, as Kid Mode lives on a higher floor.
inline std::function<bool()> kidModeStayHook;
// The stored proxy settings, read from one state of the store, the password loaded first when
// memory holds none; false when the store or the password could not be read (the values are then
// those of no proxy, which no fetch may take for the stored ones).
bool getProxySettings(bool& useProxy, QString& server, int& port, bool& useAuth, QString& user, QString& password);
// getProxySettings in one value, starting from no proxy, no host and port 0.
struct ProxySettings {
    bool useProxy = false;
    QString server;
    int port = 0;
    bool useAuth = false;
    QString user;
    QString password;
    // Without the manual proxy: mode "1", the system's proxy (else none).
    bool automatic = false;
    // What the caller needs could be read: the store, and the password where it is needed. A
    // window shows and stores nothing else as the stored settings; a fetch sends nothing else.
    bool read = true;
    // The password is known (password holds it); else it is empty and never stands for the
    // stored one.
    bool passwordRead = true;
    // It is not known because the keyring did not give it (locked, its prompt cancelled, no
    // answer), not because the store could not be read.
    bool keyringUnread = false;
    // It is not known because the keyring is open and holds none, though the store says it does.
    bool keyringMissing = false;
    // It is not known because the store's mark of where it is kept is damaged.
    bool markDamaged = false;
};
// When the password is wanted: always (a window that shows it), or only where a fetch sends it
// (the manual proxy with authentication), so that a fetch without it never asks the keyring.
enum class PasswordNeed { Always, WhenSent };
ProxySettings readProxySettings(PasswordNeed need = PasswordNeed::Always);
void outputToTextarea(const QString& text, QPlainTextEdit* area);
QString getURLSource(const QString& url, QPlainTextEdit* area = nullptr, int redirects = 0, int timeout = 30);
QImage getPictureSource(const QString& url, QPlainTextEdit* area = nullptr, int redirects = 0, int timeout = 30);

// The same fetch with status and body apart, so that a failure is never taken for a page.
// getURLSource is fetchURL followed by fetchResultText.
struct FetchResult {
    enum class Outcome {
        Answer,                  // an answer arrived: status and body hold it
        ConnectionError,         // no connection, error, time-out, or a redirect that cannot be followed
        TooManyRedirects,        // a further redirect after 10
        InfiniteRedirects,       // a redirect back to the requested address
        AuthenticationRequired,  // the proxy answered 407
        FileError                // "temp.txt" could not be made or read
    };
    Outcome outcome = Outcome::ConnectionError;
    int status = 0;       // HTTP status of the final answer
    QByteArray body;      // its bytes, unchanged
    QString url;          // the address that gave the final answer
    bool isSuccess() const { return outcome == Outcome::Answer && status >= 200 && status < 300; }
};
// GET of url (blanks sent as "%20"), following up to 10 redirects (301/302), through the proxy
// settings; a 407 shows its message and the connection settings window. An answer over
// kMaxTextBytes (kMaxPictureBytes for getPictureSource), a chain that outlasts the time-out, or
// a manual proxy that cannot be used is a connection error. So is a fetch whose proxy settings
// could not be read: nothing goes out, and the area (else, unless tellUnread is false, a box)
// says why.
FetchResult fetchURL(const QString& url, QPlainTextEdit* area = nullptr, int timeout = 30, bool tellUnread = true);
// The text getURLSource answers for r: the body, or the error text.
QString fetchResultText(const FetchResult& r);
// The proxy password the fetch sends, from memory (safe on any thread).
QString getProxyPassword();
// Takes the proxy password into memory from where the store says it is: the keyring, or the
// preference "sProxyPass" where no keyring answered. A value found in the preferences moves into
// a keyring that takes it. False when it could not be read: the store could not, or the keyring
// did not give it (no answer, locked, a prompt cancelled) or, open, holds none (asked once an
// action, never during a Kid Mode stay). Nothing is taken then until a later load (or a store of
// the password) succeeds. The keyring may show a window of its own (a prompt to unlock it), so
// only what needs the password loads it: a fetch that sends it, the connection window.
bool loadProxyPassword();
// Memory holds the stored password (a load read it, or one was stored since).
bool proxyPasswordTaken();
// Loads the password unless memory holds it already; true when it does afterwards. One that waits
// in the preferences since the parent cancelled the keyring's prompt moves into the keyring once it
// gives its entry without a prompt, and an entry a cleared password left there is removed then.
// Where the store turns out to hold a newer password than memory (another copy stored one), that
// one is read first.
bool takeProxyPassword();
// The last load left the password unread because the keyring did not give it.
bool proxyPasswordKeyringUnread();
// The last load left it unread because the keyring is open and holds none.
bool proxyPasswordNotInKeyring();
// The last load left it unread because the store's mark of where it is kept is damaged.
bool proxyPasswordMarkDamaged();
// The proxy refused the password memory held (another copy may have stored a new one): the next
// need reads the stored one again.
void proxyPasswordRefused();
// Whether the parent is to be told now that the keyring did not give it, or that the mark is
// damaged: once an action.
bool tellKeyringUnread();
// Ends the action whose keyring answer later loads take (tests, between cases).
void endKeyringAction();
// Stores the proxy password in the keyring (counted only once the keyring gives it back), or
// where none takes it in the preferences (whose file is then made readable by its owner alone);
// an empty one removes it, or, where the keyring does not let it go, marks it left there for a later
// need to remove. Memory follows what was stored; false, and nothing changed, when the
// store could not take it. A keyring whose prompt the parent cancelled is asked again only where
// it gives its entry without one. Asked for while a store runs (from inside one of its waits), it
// is refused: false, and nothing changed.
bool storeProxyPassword(const QString& password);

// --- window geometry ---
void SizeFormLoad(QWidget* w, const QString& formKey);
void SizeFormSave(QWidget* w, const QString& formKey, bool isMax, bool isMin);
// A window's designed size and smallest size (largest 32000 by 32000), centred on the main screen.
void designPlacement(QWidget* w, int width, int height, int minWidth, int minHeight);

// What a window that remembers its placement keeps: its key (set by its open steps) and
// whether it was left maximized or minimized. Its Close event stores them (savePlacement).
struct FormPlacement {
    bool bMax = false;
    bool bMin = false;
    QString sFormName;

    void Event_Restore();
    void Event_Minimize();
    void Event_Maximize();
    // Runs Event_Restore, Event_Minimize or Event_Maximize for a state change e of window w.
    void windowStateChanged(const QWidget* w, const QEvent* e);
    void savePlacement(QWidget* w) const { SizeFormSave(w, sFormName, bMax, bMin); }
};

} // namespace modUsefulFunctions
