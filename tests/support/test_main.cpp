// GoogleTest entry point shared by every test executable: one offscreen QApplication.
#include "foundation/modUsefulFunctions.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "startup/Wiring.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

static platform::KeyringStatus noKeyring(platform::KeyringOp, const QString&, QString&)
{
    return platform::KeyringStatus::Unavailable;
}

// A keyring's answer belongs to the action that asked: a test's event loop may end without
// waiting again, so no answer carries into the next test.
class EndKeyringAction : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { modUsefulFunctions::endKeyringAction(); }
};

int main(int argc, char** argv)
{
    // Beside a real keyring, windows are real windows on the keyring's own display.
    if (const QByteArray display = qgetenv("WIMBLO_TEST_PROMPT_DISPLAY"); !display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::HTMLViewer::prepareRendering();
    // No test reaches the system keyring: it answers as a machine without one. A test that
    // needs one installs its own and puts this back.
    platform::hooks().keyring = noKeyring;
    // The hooks between the floors, as start-up sets them.
    startup::wireFloors();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndKeyringAction);
    return RUN_ALL_TESTS();
}
