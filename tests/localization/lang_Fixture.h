/*
 * Gives localization tests a fixture on top of the temporary data folder: SetUp points the
 * packaged-resources lookup at a private temporary folder, sets the program identity values,
 * resets the messages and language globals to an English baseline, and TearDown undoes the
 * override and empties the loaded lines. Tests write packaged items with writeResource and data
 * files through the base fixture, and build language-file text with group and file in the
 * header-then-groups layout the loader scans. Because Resources keeps a cache, the override and
 * clearCache come before any read, and writeResource must run before an item's first read.
 */
#pragma once
// Language files for tests: a temporary data folder and packaged-items folder, and a
// builder of the language-file layout.
#include "support/TempDataHome.h"

#include "languagefiles/modLanguagesDownload.h"
#include "languagefiles/modLanguagesFiles.h"
#include "localization/modLanguages.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class LangFixture : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        // QTemporaryDir creates its folder when constructed; if that failed the override would
        // point nowhere, so the test stops here.
        ASSERT_TRUE(m_resources.isValid());
        Resources::setFolderOverride(m_resources.path());
        // Clearing after the override stops items cached from an earlier folder from being served
        // in this test.
        Resources::clearCache();
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modTessaro::rbCompany = QStringLiteral("Harrow Lane Studio");
        modTessaro::rbWebsiteCaption = QStringLiteral("www.wimblo.app");
        modTessaro::rbWebsiteURL = QStringLiteral("http://www.wimblo.app");
        using namespace modLanguages;
        setMessages();
        aLangData.clear();
        // The English baseline, with versions of "0", lets tests see whether a load replaced a
        // value, as the shared-file version check does.
        strLangShort = QStringLiteral("en");
        langTransSource = QStringLiteral("Human");
        langVersion = QStringLiteral("0");
        langVersionGlobal = QStringLiteral("0");
        helpVersion = QStringLiteral("1");
        strHelpFile.clear();
    }
    void TearDown() override
    {
        // Undo the override and the cache before the base fixture removes its data folder.
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        modLanguages::aLangData.clear();
        TempDataHome::TearDown();
    }

    // A packaged item in the Resources folder; call before the first read of that item.
    void writeResource(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(m_resources.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file gives an empty array, so a comparison against expected
        // bytes simply fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One language group in the template layout.
    static QString group(const QString& code, const QString& name, const QString& items,
                         const QString& source = QString())
    {
        // The code goes into the xml:lang attribute and the name is kept exactly as given, spaces
        // included; nothing is escaped, so markup in the arguments lands in the file as written.
        QString g = QStringLiteral("<LANGUAGE_GROUP xml:lang=\"") + code + QStringLiteral("\">\n<LANGUAGE_NAME>") + name
            + QStringLiteral("</LANGUAGE_NAME>\n");
        // An empty source leaves the element out, which lets tests check that such a group keeps
        // the previous source.
        if (!source.isEmpty())
            g += QStringLiteral("<TRANSLATION_SOURCE>") + source + QStringLiteral("</TRANSLATION_SOURCE>\n");
        g += QStringLiteral("<TRANSLATION_ITEMS>\n") + items + QStringLiteral("</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n");
        return g;
    }

    // A whole language file: header with version, then the groups.
    static QByteArray file(const QString& version, const QString& groups)
    {
        // The version sits inside LOCALIZATION_FILE_VERSION and the groups follow the header
        // block; encoding as UTF-8 keeps non-Latin names intact.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>\n<LOCALIZATION_FILE_INFO>\n"
                               "<LOCALIZATION_FILE_VERSION>")
                + version
                + QStringLiteral("</LOCALIZATION_FILE_VERSION>\n</LOCALIZATION_FILE_INFO>\n"
                                 "<DESCRIPTION>This file contains translations for Wimblo software</DESCRIPTION>\n"
                                 "</XML_DIZ_INFO>\n<VERSION_NOTES>1.0 Added English</VERSION_NOTES>\n")
                + groups)
            .toUtf8();
    }

    QString resourcesFolder() const { return m_resources.path(); }

private:
    // Deleted with the fixture, taking every written resource with it.
    QTemporaryDir m_resources;
};
