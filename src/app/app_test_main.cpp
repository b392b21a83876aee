// The main of the window tests: Qt's offscreen platform (or the one QT_QPA_PLATFORM names: the
// Windows build's tests run on Windows' own, whose fonts are real), and the application set up as the
// program sets it up (title, style, font).
#include "startup.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    app::initialiseApplication(application);
    // Tests close windows without ending the test run.
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
