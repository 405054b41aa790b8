// The home-page tab's text and thumbnail sizes: stored after 15 quiet ticks, stepped by the
// arrows, and a running count completed for its own user before a switch and at closing.
// Ticks are driven by calling the timer handlers; nothing here waits.
#include "settings_Fixture.h"

#include "platform/UpDownArrows.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

class HomepageSizes : public SettingsTest {
protected:
    // Bundles one size field with its timer, timer handler, arrows and pref key, so each test runs
    // the same steps on both sizes.
    struct Pair {
        QLineEdit* field;
        QTimer* timer;
        void (frmSettings::*tick)();
        platform::UpDownArrows* arrows;
        QString key;
    };
    Pair text() const { return {w->txtTextSize, w->timTxtTextSize, &frmSettings::timTxtTextSize_Action, w->UpDownArrows3, "DefaulttxtTextSize"}; }
    Pair thumb() const { return {w->txtThumbSize, w->timTxtThumbSize, &frmSettings::timTxtThumbSize_Action, w->UpDownArrows1, "DefaulttxtThumbSize"}; }

    // Calls the timer handler directly n times, one tick each, so no real time passes.
    void ticks(const Pair& p, int n)
    {
        for (int i = 0; i < n; ++i)
            (w.data()->*p.tick)();
    }
    // A field counts as marked when its style sheet sets any colour.
    static bool markedRed(const QLineEdit* field) { return field->styleSheet().contains("color"); }
};

TEST_F(HomepageSizes, TypedSizeIsStoredOnceAfterFifteenQuietTicks)
{
    open();
    for (const Pair& p : {text(), thumb()}) {
        SCOPED_TRACE(p.key.toStdString());
        const int before = rebuilds;
        p.field->clear();
        p.field->insert("2");
        // Typing the 4 after 10 ticks starts the count again, so only 14 ticks have passed since
        // the last edit and the 15th stores "24".
        ticks(p, 10);
        p.field->insert("4");
        EXPECT_TRUE(p.timer->isActive());
        ticks(p, 14);
        EXPECT_EQ(pref(p.key), "<none>");
        EXPECT_EQ(rebuilds, before);
        ticks(p, 1);
        EXPECT_EQ(pref(p.key), "24");
        EXPECT_EQ(rebuilds, before + 1);
        EXPECT_FALSE(p.timer->isActive());
    }
}

TEST_F(HomepageSizes, TextThatIsNoNumberIsKeptMarkedAndNotStored)
{
    setPref("DefaulttxtTextSize", "16");
    open();
    const Pair p = text();
    const int before = rebuilds;
    // Unit text, empty text and letters are each marked, kept as typed and never stored, and they
    // stop the timer.
    for (const char* typed : {"12px", "", "abc"}) {
        SCOPED_TRACE(typed);
        p.field->setText(typed);
        EXPECT_TRUE(markedRed(p.field));
        ticks(p, 15);
        EXPECT_EQ(p.field->text(), typed);
        EXPECT_EQ(pref(p.key), "16");
        EXPECT_FALSE(p.timer->isActive());
    }
    EXPECT_EQ(rebuilds, before);
    // Numbers the test accepts are stored as typed; the pages clamp them.
    for (const char* typed : {"2.5", "-3", "0"}) {
        p.field->setText(typed);
        EXPECT_FALSE(markedRed(p.field));
        ticks(p, 15);
        EXPECT_EQ(pref(p.key), typed);
    }
}

TEST_F(HomepageSizes, ArrowsStepTheirOwnFieldAndCountOnce)
{
    open();
    const Pair p = thumb();
    const int before = rebuilds;
    // Each click restarts the count, so five ticks per click never reach fifteen, and the thumb
    // size goes from 200 to 205 with no store.
    for (int i = 0; i < 5; ++i) {
        p.arrows->upButton()->click();
        ticks(p, 5);
    }
    EXPECT_EQ(p.field->text(), "205");
    EXPECT_EQ(w->txtTextSize->text(), "14");
    // Nine more ticks make fourteen since the last click, and the next one stores 205 with one
    // rebuild.
    ticks(p, 9);
    EXPECT_EQ(pref(p.key), "<none>");
    ticks(p, 1);
    EXPECT_EQ(pref(p.key), "205");
    EXPECT_EQ(rebuilds, before + 1);

    struct Step {
        bool textSize;
        const char* from;
        bool up;
        const char* to;
    };
    // The text size never steps below 1 and ignores spaces around the number; the thumb size
    // leaves spaced or unit text alone but rounds 2.5 up to 3.
    const Step steps[] = {
        {true, "14", true, "15"},   {true, "1", false, "1"},    {true, "0", false, "1"},
        {true, "-5", false, "1"},   {true, "2", false, "1"},    {true, "abc", true, "abc"},
        {true, " 14 ", true, "15"}, {true, " 14 ", false, "13"}, {false, " 14 ", true, " 14 "},
        {false, "2.5", true, "3"},  {false, "12px", false, "12px"},
    };
    for (const Step& s : steps) {
        const Pair q = s.textSize ? text() : thumb();
        SCOPED_TRACE(q.key.toStdString() + " " + s.from + (s.up ? " up" : " down"));
        q.field->setText(s.from);
        (s.up ? q.arrows->upButton() : q.arrows->downButton())->click();
        EXPECT_EQ(q.field->text(), s.to);
    }
}

TEST_F(HomepageSizes, RunningCountIsKeptForItsUserAtASwitchAndAtClosing)
{
    setPref("Users", "Ben|");
    setPref("BentxtTextSize", "20");
    open();
    w->txtTextSize->setText("30");
    w->txtThumbSize->setText("x");
    const int before = rebuilds;
    w->cmbUser->setCurrentIndex(1);
    emit w->cmbUser->activated(1);
    // The switch stores Default's valid text size at once and drops the invalid thumb text, with
    // both timers stopped.
    EXPECT_EQ(pref("DefaulttxtTextSize"), "30");
    EXPECT_EQ(pref("DefaulttxtThumbSize"), "<none>");
    EXPECT_EQ(w->txtTextSize->text(), "20");
    EXPECT_FALSE(w->timTxtTextSize->isActive());
    EXPECT_FALSE(w->timTxtThumbSize->isActive());
    EXPECT_EQ(rebuilds, before + 1);  // the switch's own rebuild only
    EXPECT_EQ(pref("BentxtTextSize"), "20");

    // Closing completes the count at once, for the user shown.
    w->txtThumbSize->setText("300");
    w->txtTextSize->setText("18");
    closeWindow();
    EXPECT_EQ(pref("BentxtThumbSize"), "300");
    EXPECT_EQ(pref("BentxtTextSize"), "18");
    // Closing stores both of Ben's sizes with a single rebuild.
    EXPECT_EQ(rebuilds, before + 2);

    // Nothing counting: closing stores and rebuilds nothing.
    open();
    const int reopened = rebuilds;
    closeWindow();
    EXPECT_EQ(rebuilds, reopened);
}
