// The main window's place: what the settings keep, what a start gives back,
// and how a place no screen can show is brought back onto one.

#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelmora {
namespace {

TEST(WindowPlacement, APlaceNoScreenShowsWellIsBroughtWhollyOntoOne)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 1000), QRect(1280, 0, 1024, 768)};
    const struct {
        const char* name;
        QRect stored, placed;
    } cases[] = {
        {"on the screen", QRect(298, 112, 731, 570), QRect(298, 112, 731, 570)},
        {"on the second screen", QRect(1500, 100, 500, 400), QRect(1500, 100, 500, 400)},
        {"partly off to the left", QRect(-300, 100, 500, 400), QRect(0, 100, 500, 400)},
        {"title bar above the screen", QRect(0, -20, 400, 400), QRect(0, 0, 400, 400)},
        {"bottom below the screen", QRect(100, 900, 500, 400), QRect(100, 600, 500, 400)},
        {"far right", QRect(100000, 100, 500, 400), QRect(1804, 100, 500, 400)},
        {"above every screen", QRect(100, -5000, 500, 400), QRect(100, 0, 500, 400)},
        {"negative size", QRect(100, 100, -5, -5), QRect(100, 100, 200, 150)},
        {"huge size", QRect(10, 10, 100000, 100000), QRect(0, 0, 1280, 1000)},
        {"lowest numbers", QRect(INT_MIN, INT_MIN, 1, 1), QRect(0, 0, 200, 150)},
        {"highest numbers", QRect(INT_MAX - 500, INT_MAX - 500, 400, 400), QRect(1904, 368, 400, 400)},
        {"over both, mostly the second", QRect(1200, 100, 600, 400), QRect(1280, 100, 600, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepOnScreen(c.stored, screens), c.placed);
    }
    EXPECT_EQ(KeepOnScreen(QRect(5, 5, -1, -1), {}), QRect(5, 5, -1, -1)) << "no screen: as it is";
}

TEST(WindowPlacement, TheDesignedWindowFitsSmallScreens)
{
    // The designed outer frame, and the work areas of a 1024x600 netbook and
    // of a 1366x768 screen at 150 % (911x512 in the window's pixels), each
    // with a 24-pixel panel along the top.
    const QRect designed(298, 112, 733, 593);
    const struct {
        const char* name;
        QRect area, placed;
    } cases[] = {
        {"1366x768", QRect(0, 24, 1366, 744), designed},
        {"1024x600", QRect(0, 24, 1024, 576), QRect(291, 24, 733, 576)},
        {"1366x768 at 150 %", QRect(0, 16, 911, 496), QRect(178, 16, 733, 496)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepOnScreen(designed, {c.area}), c.placed);
    }
}

// A stored size smaller than the controls grows to hold them inside the
// window manager's frame before the frame is kept on the screen: the whole
// frame, title bar and bottom edge included, ends inside the work area.
TEST(WindowPlacement, AStartFrameHoldsTheControlsInsideItsFrameOnTheScreen)
{
    const QRect area(0, 0, 1366, 768);
    const QMargins frame(1, 22, 1, 5);
    const QSize least(256, 138);   // 258x165 with the frame
    const struct {
        const char* name;
        QRect stored, placed;
    } cases[] = {
        {"negative size", QRect(100, 100, -500, -300), QRect(100, 100, 258, 165)},
        {"negative size at the far corner", QRect(1300, 700, -500, -300), QRect(1108, 603, 258, 165)},
        {"negative size above the screen", QRect(0, -300, -500, -300), QRect(0, 0, 258, 165)},
        {"big enough for the controls alone", QRect(1200, 650, 256, 138), QRect(1108, 603, 258, 165)},
        {"room to spare", QRect(50, 40, 600, 400), QRect(50, 40, 600, 400)},
        {"lowest numbers", QRect(INT_MIN / 2, INT_MIN / 2, INT_MIN / 2, INT_MIN / 2), QRect(0, 0, 258, 165)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = StartFrame(c.stored, least, frame, {area});
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(area.contains(placed));
    }
    // A work area lower than the controls need: the title bar stays on it.
    const QRect low(0, 24, 683, 360);
    EXPECT_EQ(StartFrame(QRect(0, 300, -1, -1), QSize(700, 400), frame, {low}), low);
    // No frame known yet: the controls' size alone, never below the smallest window.
    EXPECT_EQ(StartFrame(QRect(10, 10, -5, -5), least, {}, {area}), QRect(10, 10, 256, 150));
}

TEST(WindowPlacement, TheSettingsKeepTheNormalFrameAndMaximisedApart)
{
    const WindowPlace places[] = {
        {QRect(298, 112, 733, 593), false},
        {QRect(-40, 7, 400, 300), true},
    };
    for (const WindowPlace& place : places) {
        std::vector<std::pair<std::u16string, std::u16string>> entries = WindowFrameEntries(place);
        entries.push_back(WindowMaximizedEntry(place));
        EXPECT_EQ(ReadWindowPlace(SettingsText::Parse(FormatSettings(entries))), place);
    }
    EXPECT_EQ(FormatSettings(WindowFrameEntries(places[1])),
              "WindowPositionX=-40\r\nWindowPositionY=7\r\nWindowWidth=400\r\nWindowHeight=300\r\n");
    // Missing or broken values take the defaults; any value but 1 is not maximised.
    EXPECT_EQ(ReadWindowPlace(SettingsText::Parse("WindowPositionX=12\r\nWindowWidth=wide\r\nWindowMaximized=2")),
              (WindowPlace{QRect(12, 0, 400, 400), false}));
    EXPECT_EQ(ReadWindowPlace(SettingsText::Parse("")), (WindowPlace{QRect(0, 0, 400, 400), false}));
    // The extremes of the file's numbers still make a rectangle, far off, that
    // is then brought back.
    const WindowPlace extreme = ReadWindowPlace(SettingsText::Parse(
        "WindowPositionX=2147483647\r\nWindowPositionY=-2147483648\r\nWindowWidth=2147483647\r\nWindowHeight=-2147483648"));
    EXPECT_GT(extreme.Normal.left(), 100000);
    EXPECT_LT(extreme.Normal.top(), -100000);
    EXPECT_EQ(KeepOnScreen(extreme.Normal, {QRect(0, 0, 1024, 600)}), QRect(0, 0, 1024, 150));
}

TEST(WindowPlacement, AWindowNotNormalKeepsItsLastNormalFrame)
{
    const QRect normal(100, 80, 700, 500);
    const QRect maximized(0, 0, 1366, 768);
    EXPECT_EQ(FrameToKeep(normal, true, QRect(1, 1, 5, 5)), normal);
    EXPECT_EQ(FrameToKeep(maximized, false, normal), normal);
    EXPECT_EQ(FrameToKeep(maximized, false, QRect()), maximized) << "no normal frame known";
}

TEST(WindowPlacement, BoxesAreCentredOnTheirOwnerAndKeptOnItsScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        const char* name;
        QSize box;
        QRect owner, placed;
    } cases[] = {
        {"on the owner", QSize(300, 150), QRect(1000, 500, 600, 400), QRect(1150, 625, 300, 150)},
        {"wider than the owner", QSize(900, 150), QRect(1000, 500, 600, 400), QRect(850, 625, 900, 150)},
        {"owner at the screen's edge", QSize(300, 150), QRect(1800, 0, 200, 100), QRect(1620, 0, 300, 150)},
        {"owner on the second screen", QSize(300, 150), QRect(2000, 100, 400, 300), QRect(2050, 175, 300, 150)},
        {"no owner: the first screen", QSize(300, 150), QRect(), QRect(810, 465, 300, 150)},
        {"larger than the screen", QSize(2500, 1200), QRect(100, 100, 400, 300), QRect(0, 0, 2500, 1200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentredOn(c.box, c.owner, screens), c.placed);
    }
}

} // namespace
} // namespace zelmora
