// Runs the desktop program's tests headless: the offscreen platform, and the user's data folder in a
// temporary place so that nothing reaches the real one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "duvra/ui/ProgramFolder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    duvra::ui::SetProgramIdentity();
    return RUN_ALL_TESTS();
}
