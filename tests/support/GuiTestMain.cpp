// Shared main of the GUI suites: one QApplication on the offscreen platform
// (unless a display platform was asked for explicitly), then every test. The
// desktop font is the design's 8 points, so that windows are built as
// designed; the tests of larger desktop fonts set theirs.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont desktopFont = QApplication::font();
    desktopFont.setPointSizeF(8);
    QApplication::setFont(desktopFont);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
