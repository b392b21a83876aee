// The main of the window tests: they run on Qt's offscreen platform, with no display needed, or on
// the one QT_QPA_PLATFORM names (the Windows build's tests run on Windows' own, whose fonts are real).
#include "common/messages.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(messages::kAppTitle));
    return RUN_ALL_TESTS();
}
