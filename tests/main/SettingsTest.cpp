// Setting.ini: the window as the file left it, the file as the window leaves
// it, and what a broken file or an unwritable place does.

#include "fMain.h"

#include "ErrorReport.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "TextView.h"
#include "WindowPlacement.h"
#include "uLocal_Zelmora.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace zelmora {
namespace {

using testing::TempDir;

// Fifteen lines as the program writes them, with CR LF.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

const std::string FontCharSet178 = "FontCharSet=178\r\n";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetErrorReporter([this](const QString& message) { reports.append(message); });
    }
    void TearDown() override
    {
        window.reset();
        SetErrorReporter(previous_);
    }

    std::string File() const { return CurrentSettingsFile(); }

    void WriteFile(const std::string& bytes) const
    {
        std::ofstream(File(), std::ios::binary) << bytes;
    }

    std::string ReadFile() const
    {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A fresh main window, shown as the program shows it at start.
    TfrmMain& Start()
    {
        window.reset();
        window = std::make_unique<TfrmMain>();
        window->show();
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
    EXPECT_EQ(w.pos(), QPoint(298, 112));
    EXPECT_EQ(w.width(), 731);
    EXPECT_EQ(w.height() - w.menuBar()->height(), 544);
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
    WriteFile("Language=2");
    EXPECT_EQ(Start().layoutDirection(), Qt::RightToLeft) << "any value but 0 is Arabic";
    reports.clear();
    WriteFile("Language=1");
    TfrmMain& w = Start();
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(w.mnuArabic->isChecked());
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 400, 400));
    EXPECT_FALSE(w.FWordWrap);
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.txt->rightToLeftReading()) << "a missing RightOrientation counts as 0";
    EXPECT_EQ(w.txt->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(w.txt->font().pointSize(), 11) << "the steps after the failing one are not applied";
    EXPECT_EQ(reports, QStringList{QStringLiteral("'' is not a valid integer value")});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SettingsTest, AFileWrittenByTheProgramReadsBackToTheSameWindow)
{
    TfrmMain& first = Start();
    first.mnuArabic->trigger();
    first.move(120, 90);
    first.resize(600, 450);
    first.txt->setRightToLeftReading(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    first.txt->setFont(font);
    const QRect place = first.frameGeometry();
    first.close();
    const std::string written = ReadFile();
    EXPECT_EQ(place.topLeft(), QPoint(120, 90));
    EXPECT_EQ(written, Lines({"WindowPositionX=120", "WindowPositionY=90",
                              "WindowWidth=" + std::to_string(place.width()),
                              "WindowHeight=" + std::to_string(place.height()), "Language=1", "StatusBar=0",
                              "Wrap=0", "RightOrientation=0",
                              "FontFaceName=DejaVu Sans", "FontCharSet=178", "FontPointSize=14", "FontItalic=1",
                              "FontStrikeOut=0", "FontUnderline=0", "FontBold=1"}));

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
    EXPECT_NE(ReadFile().find("\r\nStatusBar=1\r\nWrap=0\r\n"), std::string::npos);
}

TEST_F(SettingsTest, WrapWinsOverTheStatusBarAndTheNextSaveSaysSo)
{
    WriteFile("Wrap=1\r\nStatusBar=1\r\n" + FontCharSet178);
    TfrmMain& w = Start();
    EXPECT_TRUE(w.FWordWrap);
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.mnuStatusBar->isChecked());
    EXPECT_FALSE(w.mnuStatusBar->isEnabled());
    w.close();
    EXPECT_NE(ReadFile().find("\r\nStatusBar=0\r\nWrap=1\r\n"), std::string::npos);
}

TEST_F(SettingsTest, RightOrientationSetsTheViewApartFromTheWindow)
{
    struct Case {
        const char* file;
        Qt::LayoutDirection window;
        bool viewRightToLeft;
    };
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
    Start().mnuArabic->trigger();
    window->mnuEnglish->trigger();
    EXPECT_TRUE(window->txt->rightToLeftReading());
    WriteFile(FontCharSet178);
    Start().mnuArabic->trigger();
    EXPECT_TRUE(window->txt->rightToLeftReading());
    window->mnuEnglish->trigger();
    EXPECT_FALSE(window->txt->rightToLeftReading());
}

TEST_F(SettingsTest, FilesWithAByteOrderMarkAreReadInTheirEncoding)
{
    const std::u16string face = u"خط عربي";
    std::string utf8 = "\xEF\xBB\xBF" "FontFaceName=" + QString::fromStdU16String(face).toStdString() + "\r\n" + FontCharSet178;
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
         "'' is not a valid integer value"},
        {"garbage bytes",
         [](const std::string& path) {
             std::string bytes;
             for (int i = 0; i < 4096; ++i)
                 bytes += char((i * 151 + 7) & 0xFF);
             std::ofstream(path, std::ios::binary) << bytes;
         },
         nullptr},
        {"a folder of that name", [](const std::string& path) { std::filesystem::create_directory(path); },
         "Cannot read the settings file"},
        {"bad FontCharSet", [](const std::string& path) { std::ofstream(path) << "FontCharSet=Arabic\r\n"; },
         "'Arabic' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(File());
        c.make(File());
        reports.clear();
        TfrmMain& w = Start();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(reports.size(), 1);
        if (c.report) {
            EXPECT_TRUE(reports[0].startsWith(QLatin1String(c.report))) << reports[0].toStdString();
        }
    }
}

TEST_F(SettingsTest, ALargeFileIsReadWhole)
{
    std::string bytes = "Language=1\r\nFontCharSet=178\r\n";
    bytes += std::string(10 * 1024 * 1024, 'x');
    bytes += "\r\nWrap=1\r\n";
    WriteFile(bytes);
    TfrmMain& w = Start();
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_TRUE(w.FWordWrap);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(SettingsTest, AWindowFarOffEveryScreenComesBackUsable)
{
    const QRect screen = ScreenWorkAreas().value(0);
    struct Case {
        int x, y, width, height;
    };
    const Case cases[] = {{100000, -100000, 600, 400}, {-5000, 50, -5, -5}, {10, 10, 100000, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        WriteFile("WindowPositionX=" + std::to_string(c.x) + "\r\nWindowPositionY=" + std::to_string(c.y)
                  + "\r\nWindowWidth=" + std::to_string(c.width) + "\r\nWindowHeight=" + std::to_string(c.height)
                  + "\r\n" + FontCharSet178);
        TfrmMain& w = Start();
        const QRect outer = w.frameGeometry();
        EXPECT_GE(outer.intersected(screen).width(), 100);
        EXPECT_GE(outer.top(), screen.top());
        EXPECT_GE(outer.width(), 200);
        EXPECT_GE(outer.height(), 150);
        EXPECT_LE(outer.width(), screen.width());
        EXPECT_LE(outer.height(), screen.height());
    }
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndTheWindowCloses)
{
    // A regular file where the settings folder should be: nothing can be created below it.
    const std::filesystem::path blocker = std::filesystem::path(File()).parent_path() / "blocker";
    std::ofstream(blocker) << "x";
    SetSettingsFileForTesting((blocker / "zelmora" / "Setting.ini").string());
    TfrmMain& w = Start();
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

    EXPECT_EQ(SettingsFilePath(places, writable), beside);
    EXPECT_EQ(SettingsFilePath(places, readOnly), users);
    std::ofstream(beside) << "Language=1\r\n";
    EXPECT_EQ(SettingsFilePath(places, readOnly), beside) << "a file beside the program is read there";

    // An installed program's folder is never written to, even by root.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/opt/zelmora/bin", "/bin"}) {
        const SettingsPlaces installed{system, places.UserFolder};
        EXPECT_EQ(SettingsFilePath(installed, writable), users) << system;
    }

    // The user's folder is made when the file is first written there.
    WriteSettingsFile(users, "Wrap=1\r\n");
    const std::optional<SettingsText> read = ReadSettingsFile(users);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Integer(u"Wrap"), 1);
    EXPECT_EQ(std::filesystem::status(places.UserFolder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

} // namespace
} // namespace zelmora
