#pragma once
// A fake translation-file service on 127.0.0.1: the preference "sLangServiceHost" points at a
// local server (or at the one a web test already runs), with a preference database, no proxy
// and recording seams.
#include "localization/lang_Fixture.h"
#include "support/LocalHttpServer.h"
#include "support/SeamRecorder.h"

#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>

class LangServiceFixture : public LangFixture {
protected:
    // The server the service requests go to; a test process may share one.
    virtual LocalHttpServer& service() { return m_own; }

    void SetUp() override
    {
        LangFixture::SetUp();
        m_seams = std::make_unique<SeamRecorder>();
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
        modVaultmere::savePrefsData(QStringLiteral("iProxy"), QStringLiteral("0"));
        setServiceHost(service().hostPort());
        service().clearRequests();
        service().fallback([](const HttpRequest&) {
            HttpResponse r;
            r.status = 404;
            r.body = "not here";
            return r;
        });
        s_documents = [](const QString&) { return reply("no such document", 404); };
        // A shared server keeps its routes for the whole process: route it once.
        if (&service() == &m_own || !s_sharedRouted.exchange(true))
            service().route("/view.asp", [](const HttpRequest& req) { return s_documents(queryValue(req, "doc_id")); });
        modProgramSpecific::rbLanguageID = 108;
        modProgramSpecific::rbLanguageHelpID = 109;
        modLanguages::strLang = QStringLiteral("English - English");
        modLanguages::frmCalling = nullptr;
        modLanguages::frmCallingName.clear();
    }
    void TearDown() override
    {
        m_seams.reset();
        modVaultmere::prefsPath.clear();
        LangFixture::TearDown();
    }

    static void setServiceHost(const QString& hostPort)
    {
        modVaultmere::savePrefsData(QStringLiteral("sLangServiceHost"), hostPort);
    }

    // A whole language file with one group per name, each with the given items.
    static QByteArray languageFile(const QString& version, const QStringList& names = {QStringLiteral("German - Deutsch")},
                                   const QString& items = QStringLiteral("<MSG_X>x</MSG_X>\n"))
    {
        QString groups;
        for (const QString& n : names)
            groups += group(QStringLiteral("xx"), n, items, QStringLiteral("Human"));
        return file(version, groups);
    }

    // Answers "/view.asp" with the body that answer gives for the request's doc_id (the last
    // one set; the fetches are sequential, so no request sees it change).
    void serveDocuments(const std::function<HttpResponse(const QString& docId)>& answer) { s_documents = answer; }

    static HttpResponse reply(const QByteArray& body, int status = 200)
    {
        HttpResponse r;
        r.status = status;
        r.contentType = "text/xml";
        r.body = body;
        return r;
    }

    // A query value of the request, fully decoded; "<none>" when absent.
    static QString queryValue(const HttpRequest& req, const char* key)
    {
        const qsizetype q = req.path.indexOf('?');
        const QUrlQuery query(QString::fromLatin1(q < 0 ? QByteArray() : req.path.mid(q + 1)));
        const QString k = QString::fromLatin1(key);
        if (!query.hasQueryItem(k))
            return QStringLiteral("<none>");
        if (query.allQueryItemValues(k).size() != 1)
            return QStringLiteral("<repeated>");
        return query.queryItemValue(k, QUrl::FullyDecoded);
    }

    // Paths (with query) of the requests the service received, in order.
    QStringList requestPaths()
    {
        QStringList out;
        for (const HttpRequest& r : service().requests())
            out << QString::fromLatin1(r.path);
        return out;
    }

    QString dataPath(const char* name) const { return dataFolder() + u'/' + QString::fromLatin1(name); }
    SeamRecorder& seams() { return *m_seams; }

private:
    static inline std::function<HttpResponse(const QString&)> s_documents;
    static inline std::atomic<bool> s_sharedRouted{false};
    LocalHttpServer m_own;
    std::unique_ptr<SeamRecorder> m_seams;
};
