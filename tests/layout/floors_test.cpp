// The floor plan of src/: a folder includes its own floor and the floors below, never one above,
// and no two folders include each other. A lower floor reaches a higher one only through a hook
// the higher one sets at start-up. src/main.cpp and the tests are outside the plan.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Bottom to top; folders on the same line share a floor.
const QMap<QString, int>& floors()
{
    static const QMap<QString, int> f = {
        {"platform", 0},      {"foundation", 1},
        {"localization", 2},  {"kidmode", 3},
        {"languagefiles", 3}, {"sites", 4},
        {"settings", 4},      {"mainwindow", 5},
        {"startup", 6},
    };
    return f;
}

struct Include {
    QString file; // relative to src/
    int line;
    QString from;
    QString to;
};

QString srcDir()
{
    return QStringLiteral(WIMBLO_SOURCE_DIR "/src");
}

QStringList folders()
{
    QStringList out;
    QDirIterator it(srcDir(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext())
        out << QFileInfo(it.next()).fileName();
    out.sort();
    return out;
}

// Every `#include "<folder>/..."` of a src/ folder that names another folder of src/.
std::vector<Include> folderIncludes()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/)"));
    const QStringList known = folders();
    std::vector<Include> out;
    for (const QString& from : known) {
        QDirIterator it(srcDir() + u'/' + from, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            int n = 0;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine());
                ++n;
                const auto m = re.match(line);
                if (m.hasMatch() && known.contains(m.captured(1)) && m.captured(1) != from)
                    out.push_back({path.mid(srcDir().size() + 1), n, from, m.captured(1)});
            }
        }
    }
    return out;
}

TEST(Floors, EveryFolderOfSrcHasAFloor)
{
    const QStringList known = folders();
    ASSERT_FALSE(known.isEmpty()) << "no folders under " << srcDir().toStdString();
    for (const QString& d : known)
        EXPECT_TRUE(floors().contains(d)) << "src/" << d.toStdString() << " is on no floor: add it to this test";
}

TEST(Floors, NoIncludeClimbs)
{
    QStringList climbing;
    for (const Include& i : folderIncludes()) {
        if (floors().value(i.to, 99) > floors().value(i.from, -1))
            climbing << QStringLiteral("%1:%2 includes %3/").arg(i.file).arg(i.line).arg(i.to);
    }
    EXPECT_TRUE(climbing.isEmpty()) << climbing.size() << " includes climb the floors (use a hook set by the "
                                    << "higher floor at start-up):\n"
                                    << climbing.join(u'\n').toStdString();
}

TEST(Floors, NoTwoFoldersIncludeEachOther)
{
    QSet<QString> edges;
    for (const Include& i : folderIncludes())
        edges.insert(i.from + u'>' + i.to);
    QStringList pairs;
    for (const QString& e : std::as_const(edges)) {
        const QString from = e.section(u'>', 0, 0);
        const QString to = e.section(u'>', 1, 1);
        if (from < to && edges.contains(to + u'>' + from))
            pairs << from + QStringLiteral(" <-> ") + to;
    }
    pairs.sort();
    EXPECT_TRUE(pairs.isEmpty()) << pairs.size() << " folder pairs include each other:\n"
                                 << pairs.join(u'\n').toStdString();
}

} // namespace
