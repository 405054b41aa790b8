// Reading damaged language and help files of a megabyte: the group scan alone, a whole
// language load, the help page build and key lookups in a group of very many short lines.
// Each must stay well under 50 ms.
// Run: wimblo_langscan_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "localization/LanguageFileText.h"
#include "languagefiles/modLanguagesFiles.h"
#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

QString header()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LOCALIZATION_FILE_VERSION>1.00"
                          "</LOCALIZATION_FILE_VERSION>\n");
}

QString germanGroup(const QString& items)
{
    return QStringLiteral("<LANGUAGE_GROUP xml:lang=\"de\">\n<LANGUAGE_NAME>German - Deutsch</LANGUAGE_NAME>\n"
                          "<TRANSLATION_ITEMS>\n")
        + items + QStringLiteral("</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n");
}

// The damaged shapes, each about a megabyte, with the wanted group at the very end.
QString damaged(int shape)
{
    const QString german = germanGroup(QStringLiteral("<MSG_USER>Benutzer</MSG_USER>\n<h1>Hilfe</h1>Text\n"));
    switch (shape) {
    case 0:   // stray closing tags
        return header() + QStringLiteral("</LANGUAGE_GROUP>\n").repeated(kMiB / 18) + german;
    case 1:   // unnamed groups, each followed by strays
        return header()
            + (QStringLiteral("<LANGUAGE_GROUP>x</LANGUAGE_GROUP>\n") + QStringLiteral("</LANGUAGE_GROUP>").repeated(10))
                  .repeated(kMiB / 205)
            + german;
    default:   // opening tags with no end and half tags
        return header() + QStringLiteral("<LANGUAGE_GROUP<LANGUAGE_NAME></LANGUAGE_GROU").repeated(kMiB / 44) + german;
    }
}

void writeData(const QString& name, const QString& text)
{
    QFile f(modLanguages::filetext::dataFolder() + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

void BM_ScanGroupsDamaged(benchmark::State& state)
{
    const QString text = damaged(int(state.range(0)));
    int groups = 0;
    for (auto _ : state) {
        groups = 0;
        modLanguages::filetext::scanGroups(text, [&](const QString&) {
            ++groups;
            return false;
        });
    }
    state.counters["groups"] = groups;
    state.counters["MiB"] = double(text.size()) / double(kMiB);
}
BENCHMARK(BM_ScanGroupsDamaged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LoadLangDamaged(benchmark::State& state)
{
    writeData(QStringLiteral("Localization.xml"), damaged(int(state.range(0))));
    QFile::remove(modLanguages::filetext::dataFolder() + QStringLiteral("/LocalizationGlobal.xml"));
    for (auto _ : state) {
        modLanguages::aLangData.clear();
        modLanguages::LoadLang(QStringLiteral("German"));
    }
    // The last shape is one group that swallows the whole file: no match, by the format's rules.
    const bool wantMatch = state.range(0) != 2;
    if ((modLanguages::getCaption(QStringLiteral("MSG_USER")) == QStringLiteral("Benutzer")) != wantMatch)
        state.SkipWithError("wrong answer");
}
BENCHMARK(BM_LoadLangDamaged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LoadHelpDamaged(benchmark::State& state)
{
    writeData(QStringLiteral("Help.xml"), damaged(int(state.range(0))));
    for (auto _ : state)
        modLanguages::LoadHelp(QStringLiteral("German - Deutsch"));
    const bool wantMatch = state.range(0) != 2;
    if (modLanguages::strHelpFile.contains(QStringLiteral("<h1>Hilfe</h1>Text")) != wantMatch)
        state.SkipWithError("wrong answer");
}
BENCHMARK(BM_LoadHelpDamaged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A help item of a megabyte made of placeholders and headings: the page build fills each
// placeholder and makes a link per heading.
void BM_LoadHelpManyPlaceholdersAndSections(benchmark::State& state)
{
    const QString items = (QStringLiteral("[Website][ProgramName]") + QStringLiteral("<h1>[WebsiteURL]</h1>"))
                              .repeated(kMiB / 43);
    writeData(QStringLiteral("Help.xml"), header() + germanGroup(items));
    for (auto _ : state)
        modLanguages::LoadHelp(QStringLiteral("German - Deutsch"));
    state.counters["pageMiB"] = double(modLanguages::strHelpFile.size()) / double(kMiB);
}
BENCHMARK(BM_LoadHelpManyPlaceholdersAndSections)->Unit(benchmark::kMillisecond);

// One key looked up in a loaded group of a megabyte of short lines (a window translation
// looks up every one of its controls this way).
void BM_GetCaptionManyLines(benchmark::State& state)
{
    writeData(QStringLiteral("Localization.xml"),
              header() + germanGroup(QStringLiteral("<A>b</A>\n").repeated(kMiB / 9)
                                     + QStringLiteral("<MSG_USER>Benutzer</MSG_USER>\n")));
    modLanguages::LoadLang(QStringLiteral("German"));
    for (auto _ : state)
        benchmark::DoNotOptimize(modLanguages::getCaption(QStringLiteral("MSG_USER")));
    state.counters["lines"] = double(modLanguages::aLangData.size());
}
BENCHMARK(BM_GetCaptionManyLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    modDoTessaro::doTessaro();
    modLanguages::initMessages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
