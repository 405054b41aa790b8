#pragma once
// Shared routines: conversions, data folder, URL parts, pictures, web fetch, window geometry.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

class QWidget;
class QPlainTextEdit;

namespace modUsefulFunctions {

// --- conversions and data folder ---
QDateTime Now();
// SQL date-time text "YYYY-MM-DD hh:mm:ss".
QString sqlDateTime(const QDateTime& d);
int cInt(const QString& s);
bool cBool(const QString& s);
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

// --- web fetch (blocking) ---
void getProxySettings(bool& useProxy, QString& server, int& port, bool& useAuth, QString& user, QString& password);
void outputToTextarea(const QString& text, QPlainTextEdit* area);
QString getURLSource(const QString& url, QPlainTextEdit* area = nullptr, int redirects = 0, int timeout = 30);
QImage getPictureSource(const QString& url, QPlainTextEdit* area = nullptr, int redirects = 0, int timeout = 30);

// --- window geometry ---
void SizeFormLoad(QWidget* w, const QString& formKey);
void SizeFormSave(QWidget* w, const QString& formKey, bool isMax, bool isMin);

} // namespace modUsefulFunctions
