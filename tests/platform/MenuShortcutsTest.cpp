/*
 * Tests MenuShortcuts, attached to a main window, which handles keys matching a menu item's
 * shortcut. A key of an enabled item runs that item once and goes no further; a key of a disabled
 * item is used up and does nothing; other keys reach the focused control; items of a dialog inside
 * the window are not matched. ShortcutWindow builds an active window with a focused CountingEdit
 * whose text is all selected, plus Copy, Select All and Find Next items, each with a shortcut and
 * a counter.
 */
#include "MenuShortcuts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace zelmora {
namespace {

// A line edit copies and selects on its own keys; here it stands for any
// focused control and counts the key presses that reach it (modifier keys,
// which the test sends on their own, apart).
class CountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
            ++presses;
        // The base handler keeps the edit's own copy, select and typing, so a key that gets
        // through shows its effect on the clipboard, selection or text.
        QLineEdit::keyPressEvent(event);
    }
};

struct ShortcutWindow {
    QMainWindow window;
    // Members are built in declaration order: window exists before the children it parents, and
    // shortcuts is built after the three items.
    CountingEdit* edit = new CountingEdit(QStringLiteral("selected text"), &window);
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Edit"));
    QAction* copy = menu->addAction(QStringLiteral("Copy"));
    QAction* selectAll = menu->addAction(QStringLiteral("Select All"));
    QAction* findNext = menu->addAction(QStringLiteral("Find Next"));
    MenuShortcuts shortcuts{&window};
    int copies = 0, selects = 0, finds = 0;

    ShortcutWindow()
    {
        copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        findNext->setShortcut(QKeySequence(Qt::Key_F3));
        QObject::connect(copy, &QAction::triggered, [this] { ++copies; });
        QObject::connect(selectAll, &QAction::triggered, [this] { ++selects; });
        QObject::connect(findNext, &QAction::triggered, [this] { ++finds; });
        window.setCentralWidget(edit);
        window.show();
        window.activateWindow();
        // EXPECT does not stop the constructor; an inactive window fails the test, and the later
        // checks still run.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // With the text selected, a Ctrl+C reaching the edit would change the clipboard.
        edit->selectAll();
    }
};

TEST(MenuShortcuts, AKeyOfADisabledItemIsUsedUpAndNeverReachesTheFocusedControl)
{
    ShortcutWindow w;
    // A known clipboard text, so any copy shows as a change.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (QAction* item : {w.copy, w.selectAll, w.findNext})
        item->setEnabled(false);
    // Selecting only "sel" means a Ctrl+A that got through would change the selected text.
    w.edit->setSelection(0, 3);
    QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.edit, Qt::Key_F3);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(w.edit->selectedText(), QStringLiteral("sel"));
    EXPECT_EQ(w.edit->presses, 0);
    EXPECT_EQ(w.copies + w.selects + w.finds, 0);
}

TEST(MenuShortcuts, AKeyOfAnEnabledItemRunsTheItemOnceAndOnlyTheItem)
{
    ShortcutWindow w;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier);
    // F3 goes to the window itself rather than the edit, and its item still runs once.
    QTest::keyClick(&w.window, Qt::Key_F3);
    EXPECT_EQ(w.copies, 1);
    EXPECT_EQ(w.finds, 1);
    // The clipboard keeps "before": Ctrl+C ran the item instead of the edit's own copy.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(w.edit->presses, 0);
}

TEST(MenuShortcuts, OtherKeysReachTheFocusedControl)
{
    ShortcutWindow w;
    w.edit->clear();
    QTest::keyClicks(w.edit, QStringLiteral("ac"));
    // Copy is Ctrl+C alone, so Ctrl+Shift+C matches no item and reaches the edit: three presses,
    // with no text added.
    QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.edit->text(), QStringLiteral("ac"));
    EXPECT_EQ(w.edit->presses, 3);
    EXPECT_EQ(w.copies, 0);
}

TEST(MenuShortcuts, ItemsOfAWindowInsideAreNotTheWindowsOwn)
{
    ShortcutWindow w;
    // The dialog is a child window with its own F5 action; itemForKey finds nothing for F5 but the
    // window's own Find Next for F3.
    auto* dialog = new QDialog(&w.window);
    QAction* inner = new QAction(QStringLiteral("Inner"), dialog);
    inner->setShortcut(QKeySequence(Qt::Key_F5));
    int inners = 0;
    QObject::connect(inner, &QAction::triggered, [&] { ++inners; });

    const QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    const QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(w.shortcuts.itemForKey(f5), nullptr);
    EXPECT_EQ(w.shortcuts.itemForKey(f3), w.findNext);
    w.edit->clear();
    // F5 reaches the edit as one press, and the dialog's action does not run.
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(inners, 0);
    EXPECT_EQ(w.edit->presses, 1);
}

} // namespace
} // namespace zelmora
