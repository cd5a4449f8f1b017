// Windows kept within the screen they open on: the size rules, and Qt's own
// file dialogs with a large desktop font.

#include "ScreenFit.h"

#include "CommonDialogs.h"
#include "DesktopFont.h"
#include "OnScreen.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(ScreenFit, TheDesignWhereItFitsElseTheRoomButNotLessThanTheControlsNeed)
{
    // The frame adds 4 to the width and 22 to the height, so an 800x600 room leaves exactly
    // 796x578.
    const QMargins frame(2, 20, 2, 2);
    const struct {
        const char* name;
        QSize designed, least, room, expected;
    } cases[] = {
        {"fits", {300, 100}, {200, 80}, {800, 600}, {300, 100}},
        {"fits exactly with its frame", {796, 578}, {200, 80}, {800, 600}, {796, 578}},
        {"too wide", {900, 100}, {500, 80}, {683, 384}, {679, 100}},
        {"too tall", {300, 500}, {200, 80}, {683, 384}, {300, 362}},
        {"the controls need more than there is", {900, 500}, {700, 400}, {683, 384}, {700, 400}},
        {"the controls never take it past the design", {300, 100}, {400, 200}, {200, 90}, {300, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitClientSize(c.designed, c.least, c.room, frame), c.expected) << c.name;
}

TEST(ScreenFit, TheControlsKeepTheirStartMarginsOnTheFarSides)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(500, 300);
        auto* first = new QWidget(&window);
        auto* second = new QWidget(&window);
        auto* hidden = new QWidget(&window);
        const bool rtl = direction == Qt::RightToLeft;
        // 10 from the start edge, 20 from the top; together 200 wide, 60 high.
        first->setGeometry(rtl ? 500 - 10 - 100 : 10, 20, 100, 30);
        second->setGeometry(rtl ? 500 - 10 - 200 : 110, 50, 100, 30);
        // Hidden, this 480x280 child must not count; the expected 220x100 is the visible
        // children's far edges, 210 and 80, plus the start margins, 10 and 20.
        hidden->setGeometry(0, 0, 480, 280);
        hidden->hide();
        EXPECT_EQ(ControlsExtent(&window), QSize(220, 100)) << (rtl ? "right to left" : "left to right");
    }
}

// Qt's Save, Open and Font dialogs with a 22-point desktop font keep to the
// work area, buttons on it, in English and in Arabic (Qt's translation turns
// the interface's direction). The suite runs this once more on a small
// scaled screen.
TEST(ScreenFit, QtDialogsFitTheScreenWithALargeFont)
{
    const testing::ScopedDesktopFont desktop(22);
    for (const bool arabic : {false, true}) {
        QTranslator translator;
        if (arabic) {
            ASSERT_TRUE(translator.load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            // Loading Qt's Arabic translation turns the application's layout direction to right to
            // left; processEvents lets the change arrive before it is checked.
            QCoreApplication::installTranslator(&translator);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
        }
        for (const char* kind : {"Save", "Open", "Font"}) {
            SCOPED_TRACE(std::string(kind) + (arabic ? ", Arabic" : ", English"));
            QWidget owner;
            // The owner covers the work area less 10 on each side.
            owner.setGeometry(WorkAreaFor(&owner).adjusted(10, 10, -10, -10));
            owner.show();
            bool looked = false;
            // A zero-delay timer fires once the dialog's own event loop runs: it checks the active
            // modal dialog is wholly on screen and rejects it, so execute returns false. looked
            // shows it ran.
            QTimer::singleShot(0, [&] {
                auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                looked = true;
                testing::ExpectWholeOnScreen(*shown);
                shown->reject();
            });
            // Comparing through std::string compares the text, not the pointer.
            if (kind == std::string("Save")) {
                SaveDialog dialog(&owner);
                // Pairs of a description and a pattern, separated by "|".
                dialog.setFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
                EXPECT_FALSE(dialog.execute());
            } else if (kind == std::string("Open")) {
                OpenDialog dialog(&owner);
                EXPECT_FALSE(dialog.execute());
            } else {
                FontDialog dialog(&owner);
                dialog.setFont(QApplication::font());
                EXPECT_FALSE(dialog.execute());
            }
            EXPECT_TRUE(looked);
        }
        if (arabic) {
            // Removing the translator turns the direction back; the last check shows left to right
            // again for later tests.
            QCoreApplication::removeTranslator(&translator);
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace zelmora
