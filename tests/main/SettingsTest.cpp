// Setting.ini: the window as the file left it, the file as the window leaves
// it, and what a broken file or an unwritable place does.

#include "fMain.h"

#include "ErrorReport.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "TextView.h"
#include "WindowFrame.h"
#include "WindowPlacement.h"
#include "uLocal_Zelmora.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

namespace zelmora {
namespace {

using testing::TempDir;

// Fifteen lines as the program writes them, with CR LF.
std::string Lines(std::initializer_list<std::string> lines)
{
    // Appends CR LF after every line, the last included. An empty list gives an empty string.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Added to most files because a file without FontCharSet is reported as bad and the reading stops
// there.
const std::string FontCharSet178 = "FontCharSet=178\r\n";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every report is captured for the test to check. The reporter in force before is kept and
        // put back in TearDown.
        previous_ = SetErrorReporter([this](const QString& message) { reports.append(message); });
    }
    void TearDown() override
    {
        // The window is destroyed first, while the capturing reporter is still installed.
        window.reset();
        SetErrorReporter(previous_);
    }

    // The path set for the current test by the sandbox listener, inside that test's own temporary
    // folder.
    std::string File() const { return CurrentSettingsFile(); }

    void WriteFile(const std::string& bytes) const
    {
        // Binary mode keeps the CR LF and other bytes exactly as given.
        std::ofstream(File(), std::ios::binary) << bytes;
    }

    std::string ReadFile() const
    {
        std::ifstream in(File(), std::ios::binary);
        // A missing or unreadable file gives an empty string, because the stream fails and its
        // iterator is already at the end.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A fresh main window, shown as the program shows it at start.
    TfrmMain& Start()
    {
        // The previous window is destroyed before the new one is built, so at most one window
        // exists at a time.
        window.reset();
        window = std::make_unique<TfrmMain>();
        window->show();
        // Waits until the window is actually exposed, so its geometry and visibility are final
        // when checked.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    QStringList reports;
    std::unique_ptr<TfrmMain> window;

private:
    ErrorReporter previous_;
};

TEST_F(SettingsTest, NoFileKeepsTheDesignedWindow)
{
    TfrmMain& w = Start();
    // The designed place and client size, brought onto the screen where it is too small.
    const QMargins frame = FrameMargins(&w, nullptr);
    // The designed outer frame: the top-left at 298,112 and a client area of 731 by 544 plus the
    // menu bar, grown by the frame margins.
    const QRect designed(QPoint(298, 112), QSize(731, 544 + w.menuBar()->height()).grownBy(frame));
    // The expected frame is that rectangle after KeepOnScreen fits it into the work areas.
    EXPECT_EQ(w.frameGeometry(), KeepOnScreen(designed, ScreenWorkAreas()));
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(w.FWordWrap);
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_EQ(w.txt->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(w.txt->font().pointSize(), 11);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsTest, OnlyLanguageGivesArabicAtTheDefaultsAndReportsTheMissingCharSet)
{
    // There is no line end after the value, so the last line is read without one.
    WriteFile("Language=2");
    EXPECT_EQ(Start().layoutDirection(), Qt::RightToLeft) << "any value but 0 is Arabic";
    // The first start also reported the missing FontCharSet. Clearing the reports leaves only the
    // second start's report to check.
    reports.clear();
    WriteFile("Language=1");
    TfrmMain& w = Start();
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(w.mnuArabic->isChecked());
    // The frame the test expects when the file stops short at FontCharSet.
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 400, 400));
    EXPECT_FALSE(w.FWordWrap);
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.txt->rightToLeftReading()) << "a missing RightOrientation counts as 0";
    EXPECT_EQ(w.txt->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(w.txt->font().pointSize(), 11) << "the steps after the failing one are not applied";
    EXPECT_EQ(reports, QStringList{QStringLiteral("Bad settings file \"%1\": FontCharSet is missing")
                                       .arg(QString::fromStdString(File()))});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SettingsTest, AFileWrittenByTheProgramReadsBackToTheSameWindow)
{
    TfrmMain& first = Start();
    first.mnuArabic->trigger();
    first.move(120, 90);
    first.resize(600, 450);
    // The view is set apart from the window's direction so that RightOrientation is written as 0
    // while Language is 1.
    first.txt->setRightToLeftReading(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    first.txt->setFont(font);
    // The frame is taken before closing; it must be exactly what the next start restores.
    const QRect place = first.frameGeometry();
    first.close();
    const std::string written = ReadFile();
    EXPECT_EQ(place.topLeft(), QPoint(120, 90));
    // Seventeen keys in a fixed order. FontCharSet is written as 178 even though the test never
    // set it.
    EXPECT_EQ(written, Lines({"WindowPositionX=120", "WindowPositionY=90",
                              "WindowWidth=" + std::to_string(place.width()),
                              "WindowHeight=" + std::to_string(place.height()), "Language=1", "StatusBar=0",
                              "Wrap=0", "ReadingOrder=0", "RightOrientation=0",
                              "FontFaceName=DejaVu Sans", "FontCharSet=178", "FontPointSize=14", "FontItalic=1",
                              "FontStrikeOut=0", "FontUnderline=0", "FontBold=1", "WindowMaximized=0"}));

    TfrmMain& w = Start();
    EXPECT_EQ(w.frameGeometry(), place);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.txt->rightToLeftReading());
    EXPECT_EQ(w.txt->font().family(), font.family());
    EXPECT_EQ(w.txt->font().pointSize(), 14);
    EXPECT_TRUE(w.txt->font().bold());
    EXPECT_TRUE(w.txt->font().italic());
    w.close();
    // The second close writes a file byte for byte the same as the first, so reading and writing
    // round-trip.
    EXPECT_EQ(ReadFile(), written);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Keys and lines as the reader takes them, each case a whole file.
TEST_F(SettingsTest, KeysIgnoreLetterCaseAndTheFirstMatchWins)
{
    struct Case {
        const char* name;
        std::string file;
        bool wrap;
    };
    // Whether Wrap ends up on for each file. A key with a blank before the '=' is a different key,
    // so Wrap counts as missing. A blank after the digit makes the value unreadable as a number,
    // yet nothing is reported, as checked below. A lone CR also ends a line.
    const Case cases[] = {
        {"lower-case key", "wrap=1\r\n" + FontCharSet178, true},
        {"blank before '=' names another key", "Wrap =1\r\n" + FontCharSet178, false},
        {"first match wins", "WRAP=1\nWrap=0\n" + FontCharSet178, true},
        {"a blank after the number is not a number", "Wrap=1 \r" + FontCharSet178, false},
        {"LF and CR line ends", "Wrap=1\rFontCharSet=178\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.file);
        TfrmMain& w = Start();
        EXPECT_EQ(w.FWordWrap, c.wrap);
        EXPECT_EQ(w.mnuWordWrap->isChecked(), c.wrap);
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(SettingsTest, AShownStatusBarIsRemembered)
{
    WriteFile("StatusBar=1\r\n" + FontCharSet178);
    TfrmMain& w = Start();
    EXPECT_FALSE(w.StatusBar1->isHidden());
    EXPECT_TRUE(w.mnuStatusBar->isChecked());
    w.close();
    // Only the position between the line before it and Wrap is checked, so the key's place in the
    // order is checked as well as its value.
    EXPECT_NE(ReadFile().find("\r\nStatusBar=1\r\nWrap=0\r\n"), std::string::npos);
}

TEST_F(SettingsTest, WrapWinsOverTheStatusBarAndTheNextSaveSaysSo)
{
    WriteFile("Wrap=1\r\nStatusBar=1\r\n" + FontCharSet178);
    TfrmMain& w = Start();
    EXPECT_TRUE(w.FWordWrap);
    // With wrapping on, the status bar is hidden and its menu item disabled, whatever the file
    // said.
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.mnuStatusBar->isChecked());
    EXPECT_FALSE(w.mnuStatusBar->isEnabled());
    w.close();
    EXPECT_NE(ReadFile().find("\r\nStatusBar=0\r\nWrap=1\r\n"), std::string::npos);
}

// The order list's choice: kept across runs; a file without the key, or
// with a figure that is not 1, gives reading order.
TEST_F(SettingsTest, TheReadingOrderChoiceIsRemembered)
{
    const struct {
        const char* name;
        std::string file;
        int order;
    } cases[] = {
        {"display order", "ReadingOrder=1\r\n" + FontCharSet178, 1},
        {"reading order", "ReadingOrder=0\r\n" + FontCharSet178, 0},
        {"an older file without the key", FontCharSet178, 0},
        {"another figure", "ReadingOrder=7\r\n" + FontCharSet178, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.file);
        TfrmMain& w = Start();
        EXPECT_EQ(w.cmpOrder->currentIndex(), c.order);
        w.close();
        EXPECT_NE(ReadFile().find("\r\nWrap=0\r\nReadingOrder=" + std::to_string(c.order) + "\r\n"),
                  std::string::npos);
    }
    // A choice made in the window is what the next run starts with.
    TfrmMain& w = Start();
    w.cmpOrder->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted to run the handler
    // that records the choice.
    emit w.cmpOrder->activated(1);
    w.close();
    EXPECT_EQ(Start().cmpOrder->currentIndex(), 1);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(SettingsTest, RightOrientationSetsTheViewApartFromTheWindow)
{
    struct Case {
        const char* file;
        Qt::LayoutDirection window;
        bool viewRightToLeft;
    };
    // Language sets the window's direction and RightOrientation sets the view's, so each of the
    // four combinations is tried.
    const Case cases[] = {
        {"RightOrientation=1\r\n", Qt::LeftToRight, true},
        {"Language=1\r\nRightOrientation=0\r\n", Qt::RightToLeft, false},
        {"Language=1\r\nRightOrientation=1\r\n", Qt::RightToLeft, true},
        {"Language=0\r\nRightOrientation=0\r\n", Qt::LeftToRight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file + FontCharSet178);
        TfrmMain& w = Start();
        EXPECT_EQ(w.layoutDirection(), c.window);
        EXPECT_EQ(w.txt->rightToLeftReading(), c.viewRightToLeft);
        EXPECT_EQ(w.menuBar()->layoutDirection(), c.window) << "menus follow the window, not the view";
    }
    // Set from the file, the view keeps its direction through later switches;
    // without it, the view follows the window.
    WriteFile("RightOrientation=1\r\n" + FontCharSet178);
    // The view was set to right-to-left by the file; switching to Arabic and back to English must
    // not reset it.
    Start().mnuArabic->trigger();
    window->mnuEnglish->trigger();
    EXPECT_TRUE(window->txt->rightToLeftReading());
    WriteFile(FontCharSet178);
    Start().mnuArabic->trigger();
    // Without the key, the view takes Arabic's right-to-left direction and then goes back to
    // left-to-right with English.
    EXPECT_TRUE(window->txt->rightToLeftReading());
    window->mnuEnglish->trigger();
    EXPECT_FALSE(window->txt->rightToLeftReading());
}

TEST_F(SettingsTest, FilesWithAByteOrderMarkAreReadInTheirEncoding)
{
    const std::u16string face = u"خط عربي";
    // The UTF-8 byte order mark followed by the face name in UTF-8.
    std::string utf8 = "\xEF\xBB\xBF" "FontFaceName=" + QString::fromStdU16String(face).toStdString() + "\r\n" + FontCharSet178;
    // FF FE marks UTF-16 little-endian. Each unit is then written low byte first; for example, '='
    // (0x003D) becomes 3D 00.
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : u"FontFaceName=" + face + u"\r\nFontCharSet=178\r\n") {
        if (unit == 0)
            break;
        utf16 += char(unit & 0xFF);
        utf16 += char(unit >> 8);
    }
    for (const std::string& file : {utf8, utf16}) {
        WriteFile(file);
        TfrmMain& w = Start();
        EXPECT_EQ(w.txt->font().family(), QString::fromStdU16String(face));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(SettingsTest, UnusableFilesAreReportedAndTheWindowStillShows)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* report;
    };
    const Case cases[] = {
        {"empty file", [](const std::string& path) { std::ofstream(path, std::ios::binary); },
         "Bad settings file \"%1\": FontCharSet is missing"},
        {"garbage bytes",
         [](const std::string& path) {
             std::string bytes;
             // 151 is odd, so i * 151 + 7 modulo 256 runs through all 256 byte values in every
             // stretch of 256 indices; 4096 bytes make 16 such rounds.
             for (int i = 0; i < 4096; ++i)
                 bytes += char((i * 151 + 7) & 0xFF);
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "Bad settings file \"%1\": FontCharSet is missing"},
        {"a folder of that name", [](const std::string& path) { std::filesystem::create_directory(path); },
         "Cannot read the settings file \"%1\""},
        {"bad FontCharSet", [](const std::string& path) { std::ofstream(path) << "FontCharSet=Arabic\r\n"; },
         "Bad settings file \"%1\": the value of FontCharSet, \"Arabic\", is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all is needed because the folder case leaves a directory at the settings path.
        std::filesystem::remove_all(File());
        c.make(File());
        reports.clear();
        TfrmMain& w = Start();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QString::fromUtf8(c.report).arg(QString::fromStdString(File()))))
            << reports[0].toStdString();
        // The title bar and the whole window on the screen.
        EXPECT_TRUE(ScreenWorkAreas().value(0).contains(w.frameGeometry())) << c.name;
    }
}

// A FIFO or device, or a link to one, is neither read nor written (opening
// one to write would wait for a reader for ever): both are refused with a
// message naming the file, and the window closes.
TEST_F(SettingsTest, AFifoOrDeviceIsRefusedAndNeverWaitedOn)
{
    // A separate folder holds the FIFO, so the link case points outside the settings folder.
    TempDir other;
    const std::string fifo = (other / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a FIFO", [&](const std::string& path) { std::filesystem::create_symlink(fifo, path); }},
        {"a link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        c.make(File());
        reports.clear();
        TfrmMain& w = Start();
        // close still succeeds even though the settings could not be written.
        EXPECT_TRUE(w.close());
        const QString file = QString::fromStdString(File());
        // One report when the file is read at start and one when it is written at close; neither
        // step waits on the FIFO.
        ASSERT_EQ(reports.size(), 2) << reports.join(u'\n').toStdString();
        EXPECT_EQ(reports[0], QStringLiteral("Cannot read the settings file \"%1\": It is not a regular file (a device or a pipe).").arg(file));
        EXPECT_EQ(reports[1], QStringLiteral("Cannot write the settings file \"%1\": It is not a regular file (a device or a pipe).").arg(file));
        // The FIFO or link is still at the path; it was not replaced by a regular file.
        EXPECT_FALSE(std::filesystem::is_regular_file(File())) << "left as it was";
    }
}

// A link to a regular file is followed both ways: the file it leads to is
// read and replaced, and the link stays.
TEST_F(SettingsTest, ALinkToARegularFileIsFollowed)
{
    TempDir other;
    const std::filesystem::path target = other / "real.ini";
    std::ofstream(target, std::ios::binary) << "Wrap=1\r\n" << FontCharSet178;
    // The settings path is a link, and the file with the values lives elsewhere.
    std::filesystem::create_symlink(target, File());
    TfrmMain& w = Start();
    EXPECT_TRUE(w.FWordWrap);
    EXPECT_TRUE(w.close());
    // Writing replaced the target's contents but kept the link.
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("\r\nWrap=1\r\n"), std::string::npos) << written;
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Starting and closing without touching anything writes back what was read,
// whatever place the file gave: ten runs, ten times the same file.
TEST_F(SettingsTest, RunsThatChangeNothingWriteTheSameFile)
{
    // The keys after the window's place, with the status bar shown, so every case carries
    // non-default values through each run.
    const std::string rest = "Language=0\r\nStatusBar=1\r\nWrap=0\r\nReadingOrder=0\r\nRightOrientation=0\r\nFontFaceName=DejaVu Sans\r\n"
                             "FontCharSet=178\r\nFontPointSize=11\r\nFontItalic=0\r\nFontStrikeOut=0\r\n"
                             "FontUnderline=0\r\nFontBold=0\r\n";
    const struct {
        const char* name;
        std::string file;
        bool maximized;
    } cases[] = {
        {"no file", "", false},
        {"a place on the screen", Lines({"WindowPositionX=40", "WindowPositionY=30", "WindowWidth=500",
                                         "WindowHeight=350"}) + rest + "WindowMaximized=0\r\n", false},
        {"maximised", Lines({"WindowPositionX=40", "WindowPositionY=30", "WindowWidth=500", "WindowHeight=350"})
                          + rest + "WindowMaximized=1\r\n", true},
        {"off the screen", Lines({"WindowPositionX=-9000", "WindowPositionY=90000", "WindowWidth=500",
                                  "WindowHeight=350"}) + rest, false},
        {"negative size", Lines({"WindowPositionX=10", "WindowPositionY=10", "WindowWidth=-500",
                                 "WindowHeight=-1"}) + rest, false},
        {"huge", Lines({"WindowPositionX=2147483647", "WindowPositionY=-2147483648", "WindowWidth=2147483647",
                        "WindowHeight=2147483647"}) + rest, false},
        {"corrupt", "\x01\xFE\x00\xFFWindowWidth=\x80\r\n\r\n==\n" + rest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        if (!c.file.empty())
            WriteFile(c.file);
        // The first run may move an off-screen, negative or huge place onto the screen. The file
        // it writes is the reference that all ten later runs must reproduce exactly.
        Start().close();
        const std::string first = ReadFile();
        for (int run = 0; run < 10; ++run) {
            TfrmMain& w = Start();
            EXPECT_EQ(w.isMaximized(), c.maximized);
            // Every restored frame, including the maximised one, must lie within the first work
            // area.
            EXPECT_TRUE(ScreenWorkAreas().value(0).contains(w.frameGeometry()));
            w.close();
            ASSERT_EQ(ReadFile(), first) << "run " << run;
        }
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Maximised and then closed: the file keeps the normal frame and says
// maximised; the next start opens maximised and restores to that frame.
TEST_F(SettingsTest, AMaximisedWindowKeepsItsNormalFrame)
{
    TfrmMain& first = Start();
    first.move(50, 40);
    first.resize(500, 300);
    const QRect normal = first.frameGeometry();
    first.showMaximized();
    // Gives the window time to take the maximised state before it is closed.
    QTest::qWait(10);
    first.close();
    const std::string written = ReadFile();
    // The written frame is the normal frame measured before maximising, not the maximised one.
    EXPECT_NE(written.find("WindowPositionX=50\r\nWindowPositionY=40\r\nWindowWidth=" + std::to_string(normal.width())
                           + "\r\nWindowHeight=" + std::to_string(normal.height()) + "\r\n"),
              std::string::npos) << written;
    EXPECT_TRUE(written.ends_with("WindowMaximized=1\r\n")) << written;

    // (Restoring it is tried under a window manager: the offscreen platform
    // restores a window opened maximised to no size at all.)
    TfrmMain& w = Start();
    EXPECT_TRUE(w.isMaximized());
    w.close();
    EXPECT_EQ(ReadFile(), written);
}

TEST_F(SettingsTest, ALargeFileIsReadWhole)
{
    std::string bytes = "Language=1\r\nFontCharSet=178\r\n";
    // Ten MiB of filler with no line end, between the first keys and Wrap.
    bytes += std::string(10 * 1024 * 1024, 'x');
    bytes += "\r\nWrap=1\r\n";
    WriteFile(bytes);
    TfrmMain& w = Start();
    EXPECT_EQ(CurrentLanguage, 1);
    // Wrap comes after the filler, so it is read only if the whole file is read.
    EXPECT_TRUE(w.FWordWrap);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(SettingsTest, AWindowFarOffEveryScreenComesBackUsable)
{
    const QRect screen = ScreenWorkAreas().value(0);
    struct Case {
        int x, y, width, height;
    };
    // One frame far off every screen, one with a negative size, and one far larger than any
    // screen.
    const Case cases[] = {{100000, -100000, 600, 400}, {-5000, 50, -5, -5}, {10, 10, 100000, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        WriteFile("WindowPositionX=" + std::to_string(c.x) + "\r\nWindowPositionY=" + std::to_string(c.y)
                  + "\r\nWindowWidth=" + std::to_string(c.width) + "\r\nWindowHeight=" + std::to_string(c.height)
                  + "\r\n" + FontCharSet178);
        TfrmMain& w = Start();
        const QRect outer = w.frameGeometry();
        EXPECT_TRUE(screen.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        // Too small a size is raised to at least 200 by 150.
        EXPECT_GE(outer.width(), 200);
        EXPECT_GE(outer.height(), 150);
        // However small the size stored, the code page list and its label show whole.
        QCoreApplication::processEvents();
        for (const QWidget* control : {static_cast<QWidget*>(w.Label1), static_cast<QWidget*>(w.cmpCodePage)}) {
            // The control's rectangle in the window's own coordinates, which must lie inside the
            // window.
            const QRect shown(control->mapTo(&w, QPoint(0, 0)), control->size());
            EXPECT_TRUE(w.rect().contains(shown)) << control->objectName().toStdString();
        }
    }
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndTheWindowCloses)
{
    // A regular file where the settings folder should be: nothing can be created below it.
    const std::filesystem::path blocker = std::filesystem::path(File()).parent_path() / "blocker";
    std::ofstream(blocker) << "x";
    SetSettingsFileForTesting((blocker / "zelmora" / "Setting.ini").string());
    TfrmMain& w = Start();
    // The write fails, yet the window still closes, and only the write failure is reported.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QLatin1String("Cannot write the settings file"))) << reports[0].toStdString();
}

TEST(SettingsPlace, BesideTheProgramFirstElseTheUsersFolder)
{
    TempDir dir;
    const SettingsPlaces places{(dir / "bin").string(), (dir / "config" / "zelmora").string()};
    std::filesystem::create_directories(places.ProgramFolder);
    const auto writable = [](const std::string&) { return true; };
    const auto readOnly = [](const std::string&) { return false; };
    const std::string beside = places.ProgramFolder + "/Setting.ini";
    const std::string users = places.UserFolder + "/Setting.ini";

    // A writable program folder holds the file beside the program, and a read-only one sends it to
    // the user's folder.
    EXPECT_EQ(SettingsFilePath(places, writable), beside);
    EXPECT_EQ(SettingsFilePath(places, readOnly), users);
    std::ofstream(beside) << "Language=1\r\n";
    // Once a file exists beside the program, it is used there even if the folder is read-only.
    EXPECT_EQ(SettingsFilePath(places, readOnly), beside) << "a file beside the program is read there";

    // An installed program's folder is never written to, even by root.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/opt/zelmora/bin", "/bin"}) {
        const SettingsPlaces installed{system, places.UserFolder};
        // For these system folders the user's folder is chosen even when the writability check
        // says yes.
        EXPECT_EQ(SettingsFilePath(installed, writable), users) << system;
    }

    // The user's folder is made when the file is first written there.
    WriteSettingsFile(users, "Wrap=1\r\n");
    const std::optional<SettingsText> read = ReadSettingsFile(users);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Integer(u"Wrap"), 1);
    // The created user folder is readable, writable and searchable by its owner alone, that is
    // 0700.
    EXPECT_EQ(std::filesystem::status(places.UserFolder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

} // namespace
} // namespace zelmora
