// Opening the settings window: layout, the fill of every control from the store, and what the
// fill writes back.
#include "localization/lang_EveryLanguage.h"
#include "settings_Fixture.h"

#include "kidmode/ExitPassword.h"
#include "mainwindow/frmMain.h"
#include "platform/ColorRectangle.h"
#include "platform/PictureCanvas.h"
#include "foundation/PackagedItems.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <climits>

TEST_F(SettingsTest, FreshStoreOpensWithEveryDefault)
{
    open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(612, 370));
    // A minimum size equal to the maximum size means the window cannot be resized, so every layout
    // check below can rely on the fixed 612x370 size.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->windowTitle(), "Preferences | User: Default");
    EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(w->TabPanel1->count(), 4);
    // Canvas1 lies exactly over Rectangle1. Moving or resizing one of them without the other
    // breaks this check.
    EXPECT_EQ(w->Canvas1->geometry(), w->Rectangle1->geometry());
    EXPECT_EQ(w->Rectangle1->size(), QSize(171, 144));

    EXPECT_EQ(rows(), QStringList{"Default"});
    EXPECT_EQ(w->cmbUser->currentText(), "Default");

    // Each entry pairs a check box with its default state, and SCOPED_TRACE names the box whose
    // state is wrong.
    struct Box { QCheckBox* box; bool on; };
    for (const Box& b : {Box{w->chkPassword, false}, Box{w->chkKiosk, true}, Box{w->chkTimeout, false},
                         Box{w->chkLogGood, false}, Box{w->chkLogBad, false}, Box{w->chkStretch, true},
                         Box{w->chkRunStart, false}, Box{w->chkSound, true}, Box{w->chkSound2, false}}) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        EXPECT_EQ(b.box->isChecked(), b.on);
    }
    // chkSound2 stays hidden even though the window itself is shown.
    EXPECT_FALSE(w->chkSound2->isVisible());
    EXPECT_TRUE(w->txtPassword->text().isEmpty());
    EXPECT_TRUE(w->txtPassword1->text().isEmpty());
    EXPECT_EQ(w->imgPass->backdrop(), v_1_0907());
    EXPECT_EQ(w->txtSearch->text(), frmMain::defaultSearchAddress());
    EXPECT_TRUE(w->txtSearch->text().endsWith("/search?q="));
    EXPECT_EQ(w->Rectangle1->fillColor(), QColor(0, 255, 0));
    EXPECT_EQ(w->Rectangle2->fillColor(), QColor(0, 0, 0));
    EXPECT_EQ(w->txtThumbSize->text(), "200");
    EXPECT_EQ(w->txtTextSize->text(), "14");
    EXPECT_EQ(w->txtTimeout->text(), "30");
    // The background choice defaults to radio button index 3.
    EXPECT_TRUE(w->rbBackground(3)->isChecked());
    EXPECT_FALSE(w->cmdColor->isEnabled());
    EXPECT_FALSE(w->cmdBrowse->isEnabled());
    EXPECT_FALSE(w->timTxtTextSize->isActive());
    EXPECT_FALSE(w->timTxtThumbSize->isActive());
    // The accessors return nullptr outside their range rather than failing. rbBackground stops at
    // 4, and imgBkg rejects both -1 and 12.
    EXPECT_EQ(w->rbBackground(4), nullptr);
    EXPECT_EQ(w->imgBkg(12), nullptr);
    EXPECT_EQ(w->imgBkg(-1), nullptr);
    for (int i = 0; i < frmSettings::kImgBkgCount; ++i)
        EXPECT_EQ(w->imgBkg(i)->size(), QSize(50, 30));

    // The first fill loads the thumbnails from their cache files.
    EXPECT_FALSE(w->imgBkg(0)->backdrop().isNull());
    // The cache file names count from 01, while imgBkg counts from 0, so imgBkg(0) belongs to
    // thbkgPic01.jpg and the last thumbnail belongs to thbkgPic12.jpg.
    EXPECT_TRUE(QFile::exists(dataFolder() + "/thbkgPic01.jpg"));
    EXPECT_TRUE(QFile::exists(dataFolder() + "/thbkgPic12.jpg"));

    // Filling shows the defaults and stores nothing.
    for (const char* key : {"currUser", "DefaultchkKiosk", "chkSound", "DefaultchkTimeout", "DefaultchkPassword", "DefaultchkRunStart", "DefaultchkStretch",
                            "Defaultbgtype", "DefaulttxtTimeout", "DefaulttxtTextSize", "DefaulttxtThumbSize",
                            "txtSearch", "txtPassword", "chkLogGood", "chkLogBad", "chkSound2"})
        EXPECT_EQ(pref(key), "<none>") << key;

    // Opening rebuilds the home page once.
    EXPECT_EQ(rebuilds, 1);
    // A fresh store opens without any message to the user.
    EXPECT_TRUE(seams->messages.isEmpty());
}

// Stored values are not cleaned up on display. The text "big" shows as the thumbnail size, and
// "1", "true", "True" and "-1" all tick a box. Only the colour parts are pinned to 0..255: r=300
// shows as 255 and g=-4 as 0, giving (255, 0, 17).
TEST_F(SettingsTest, StoredValuesAreShownAsTheyStand)
{
    setPref("DefaultchkKiosk", "1");
    setPref("DefaultchkTimeout", "true");
    setPref("DefaulttxtTimeout", "45");
    setPref("DefaulttxtThumbSize", "big");
    setPref("Defaultr", "300");
    setPref("Defaultg", "-4");
    setPref("Defaultb", "17");
    setPref("Defaultr2", "255");
    setPref("Defaultbgtype", "7");
    setPref("chkLogGood", "-1");
    setPref("chkSound", "False");
    setPref("chkSound2", "True");
    setPref("txtSearch", "");
    ExitPassword::store("Secret");
    // The hash is kept so the end of the test can prove that opening the window did not rewrite
    // the stored password.
    const QString storedHash = modVaultmere::getPrefsData("txtPassword", "");

    open();
    EXPECT_TRUE(w->chkKiosk->isChecked());
    EXPECT_EQ(pref("DefaultchkKiosk"), "1");  // filling stores nothing
    EXPECT_TRUE(w->chkTimeout->isChecked());
    EXPECT_EQ(pref("DefaultchkTimeout"), "true");
    EXPECT_EQ(w->txtTimeout->text(), "45");
    EXPECT_EQ(w->txtThumbSize->text(), "big");
    EXPECT_EQ(pref("DefaulttxtThumbSize"), "big");
    EXPECT_EQ(w->Rectangle1->fillColor(), QColor(255, 0, 17));
    // Only r2 is stored, so the other two parts of Rectangle2 keep their default 0, giving (255,
    // 0, 0).
    EXPECT_EQ(w->Rectangle2->fillColor(), QColor(255, 0, 0));
    // A stored background type of 7 has no radio button, so button 3 stays checked and the stored
    // 7 is left as it is.
    EXPECT_TRUE(w->rbBackground(3)->isChecked());
    EXPECT_EQ(pref("Defaultbgtype"), "7");
    EXPECT_TRUE(w->chkLogGood->isChecked());
    EXPECT_EQ(pref("chkLogGood"), "-1");
    EXPECT_FALSE(w->chkSound->isChecked());
    EXPECT_TRUE(w->chkSound2->isChecked());
    EXPECT_EQ(pref("chkSound"), "False");
    EXPECT_EQ(pref("chkSound2"), "True");
    EXPECT_EQ(w->txtSearch->text(), "");

    // A stored password is never shown; the indicator says one is set.
    EXPECT_TRUE(w->txtPassword->text().isEmpty());
    EXPECT_TRUE(w->txtPassword1->text().isEmpty());
    EXPECT_EQ(w->imgPass->backdrop(), v_1_0906());
    EXPECT_EQ(modVaultmere::getPrefsData("txtPassword", ""), storedHash);
}

// Asking for the settings window while one is open brings that same instance forward. The "abc"
// typed before and the rebuild count of 1 show that it was not filled again.
TEST_F(SettingsTest, OpenWindowComesToTheFrontWithoutRefillAndANewOneFillsAgain)
{
    open();
    EXPECT_EQ(rebuilds, 1);
    w->TabPanel1->setCurrentIndex(2);
    w->txtTimeout->setText("abc");
    frmMain::Settings();
    EXPECT_EQ(frmSettings::instance(), w.data());
    EXPECT_EQ(w->txtTimeout->text(), "abc");
    EXPECT_EQ(rebuilds, 1);

    closeWindow();
    EXPECT_EQ(frmSettings::existing(), nullptr);
    // A cached thumbnail file is used as found.
    QImage marker(50, 30, QImage::Format_RGB32);
    // A red picture is written as a cache file so the next window can be seen using it instead of
    // making its own.
    marker.fill(Qt::red);
    QFile::remove(dataFolder() + "/thbkgPic02.jpg");
    ASSERT_TRUE(marker.save(dataFolder() + "/thbkgPic02.jpg", "JPG"));
    frmMain::Settings();
    w = frmSettings::existing();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(w->txtTimeout->text(), "30");
    EXPECT_EQ(rebuilds, 2);
    // Index 1 shows thbkgPic02.jpg. The test checks red above 200 rather than 255 because the JPEG
    // round trip does not keep exact colours.
    EXPECT_EQ(w->imgBkg(1)->backdrop().pixelColor(25, 15).red() > 200, true);
}

// Every control with text, on every tab and in every packaged language, must fit its own width and
// lie inside its page.
TEST_F(SettingsTest, EveryTextStaysWholeInEveryPackagedLanguage)
{
    inEveryPackagedLanguage([&](const QString&) {
        open();
        for (int tab = 0; tab < w->TabPanel1->count(); ++tab) {
            w->TabPanel1->setCurrentIndex(tab);
            // Events are processed so the newly shown tab is laid out before any size is measured.
            QCoreApplication::processEvents();
            QWidget* page = w->TabPanel1->widget(tab);
            for (QWidget* c : page->findChildren<QWidget*>()) {
                // Hidden widgets and widgets with no name are not checked.
                if (!c->isVisibleTo(w) || c->objectName().isEmpty())
                    continue;
                SCOPED_TRACE(c->objectName().toStdString());
                int needed = 0;
                if (auto* l = qobject_cast<QLabel*>(c)) {
                    // A word-wrapped label fits if its wrapped height fits its height. When it
                    // does not, INT_MAX forces the width check below to fail.
                    if (l->wordWrap())
                        needed = l->heightForWidth(l->width()) <= l->height() ? 0 : INT_MAX;
                    else
                        needed = l->fontMetrics().horizontalAdvance(l->text());
                } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
                    // For buttons, the size hint is used because it includes the indicator of a
                    // check box or radio button, not just the text.
                    needed = b->sizeHint().width();
                } else {
                    continue;
                }
                EXPECT_LE(needed, c->width()) << c->property("text").toString().toStdString();
                // Nothing reaches past the page.
                EXPECT_TRUE(page->rect().contains(QRect(c->mapTo(page, QPoint(0, 0)), c->size())));
            }
        }
        // Each language gets its own window, so the next open() fills a fresh one in that
        // language.
        closeWindow();
    });
}
