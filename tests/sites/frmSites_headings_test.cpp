// The site-list editor's column headings read whole when it opens, in every packaged language.
#include "sites/sites_Fixture.h"

#include "localization/lang_EveryLanguage.h"
#include "sites/frmSites.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QTreeWidget>

namespace {

// The lines text takes when wrapped at width in font, as the header draws it.
QStringList wrapped(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

class SitesHeadings : public SitesTest {};

TEST_F(SitesHeadings, EveryHeadingReadsWholeAtTheDefaultSizeInEveryLanguage)
{
    inEveryPackagedLanguage([&](const QString&) {
        frmSites* w = frmSites::instance();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QHeaderView* head = w->lstWebsites->header();
        // The header draws its text between a margin on every side.
        const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
        const QFontMetrics fm = head->fontMetrics();
        const int lines = (head->height() - 2 * margin) / fm.lineSpacing();
        const int visible = head->viewport()->width();
        for (int c = 0; c < frmSites::kColumns; ++c) {
            if (c == frmSites::kPictureColumn)
                continue;
            const QString text = w->lstWebsites->headerItem()->text(c);
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(text, modLanguages::getCaption(QStringLiteral("MSG_SETTINGS0%1").arg(c == 8 ? 8 : c + 1)));
            // Every line of the heading, as wrapped in its column, fits across, and the lines
            // fit in the header's height.
            const QStringList shown = wrapped(text, head->font(), head->sectionSize(c) - 2 * margin);
            EXPECT_LE(shown.size(), lines) << shown.join(u'|').toStdString();
            for (const QString& line : shown)
                EXPECT_LE(fm.horizontalAdvance(line) + 2 * margin, head->sectionSize(c)) << line.toStdString();
            // The whole column lies in the list's width: there is no horizontal scroll bar.
            EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), visible);
        }
        // The name and the address keep a useful width, and the window its designed size.
        EXPECT_GE(head->sectionSize(0), visible / 10);
        EXPECT_GE(head->sectionSize(1), visible / 7);
        EXPECT_EQ(w->size(), QSize(750, 400));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

} // namespace
