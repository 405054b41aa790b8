#pragma once
// Runs a check once in each packaged language, with that language loaded (there are at least
// the four the program ships).
#include "localization/modLanguages.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

inline void inEveryPackagedLanguage(const std::function<void(const QString& language)>& check)
{
    const QStringList languages = modLanguages::ListLangs();
    ASSERT_GE(languages.size(), 4);
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        modLanguages::aLangData.clear();
        modLanguages::LoadLang(language);
        check(language);
    }
}
