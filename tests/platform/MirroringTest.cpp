/*
 * Tests FlipChildren and MirrorAnchors, used to turn a form right to left. FlipChildren mirrors
 * each placed child across its parent's width, with the new x equal to the parent's width minus
 * old x minus width. It leaves children placed by a layout, and the inner parts of Qt's compound
 * controls, where they were. In a scroll area it mirrors over the content's width. MirrorAnchors
 * swaps left and right anchors at every level and is undone by a second call, so anchored children
 * keep their new distances when the parent is resized.
 */
#include "Mirroring.h"

#include "Anchors.h"
#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWidget>

namespace zelmora {
namespace {

TEST(FlipChildren, MirrorsPlacedChildrenAtEveryLevelAndLeavesLaidOutOnesToTheirLayout)
{
    QWidget window;
    window.resize(400, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(10, 10, 200, 100);
    auto* inner = new QLabel(QStringLiteral("x"), panel);
    inner->setGeometry(20, 5, 50, 20);
    // A row laid out by Qt: the direction mirrors it, not FlipChildren.
    auto* row = new QWidget(&window);
    // This row is placed by hand and spans the whole width, so mirroring leaves it at x 0.
    row->setGeometry(0, 200, 400, 40);
    auto* rowLayout = new QHBoxLayout(row);
    auto* first = new QLabel(QStringLiteral("first"), row);
    rowLayout->addWidget(first);
    rowLayout->addWidget(new QLabel(QStringLiteral("second"), row));
    // Qt's own parts of a compound control are its business.
    auto* edit = new QPlainTextEdit(&window);
    edit->setGeometry(250, 10, 100, 100);
    const QRect viewport = edit->viewport()->geometry();
    // activate makes the layout place its labels now, so firstPlace is a real position to compare.
    rowLayout->activate();
    const QRect firstPlace = first->geometry();

    FlipChildren(&window, true);
    // 400 - 10 - 200 = 190 for the panel; inner, inside the 200-wide panel, gives 200 - 20 - 50 =
    // 130; the edit gives 400 - 250 - 100 = 50.
    EXPECT_EQ(panel->geometry(), QRect(190, 10, 200, 100));
    EXPECT_EQ(inner->geometry(), QRect(130, 5, 50, 20));
    EXPECT_EQ(edit->geometry(), QRect(50, 10, 100, 100));
    EXPECT_EQ(row->geometry(), QRect(0, 200, 400, 40));
    EXPECT_EQ(first->geometry(), firstPlace);
    EXPECT_EQ(edit->viewport()->geometry(), viewport);

    // With false the panel goes back (400 - 190 - 200 = 10), but inner keeps its mirrored 130.
    FlipChildren(&window, false);
    EXPECT_EQ(panel->geometry(), QRect(10, 10, 200, 100));
    EXPECT_EQ(inner->geometry(), QRect(130, 5, 50, 20)) << "one level only";
}

TEST(FlipChildren, TheContentOfAScrollAreaMirrorsOverItsScrollRange)
{
    QScrollArea area;
    area.resize(200, 150);
    auto* content = new QWidget;
    // The content is 600 wide inside a 200-wide area, so the mirror is taken over 600: 600 - 10 -
    // 100 = 490.
    content->resize(600, 100);
    auto* child = new QWidget(content);
    child->setGeometry(10, 0, 100, 20);
    area.setWidget(content);
    FlipChildren(&area, true);
    EXPECT_EQ(child->geometry(), QRect(490, 0, 100, 20));
}

TEST(FlipChildren, AnchoredChildrenKeepTheirNewDistances)
{
    QWidget parent;
    parent.resize(300, 100);
    parent.show();
    auto* child = new QWidget(&parent);
    PlaceAnchored(child, QRect(200, 10, 80, 20));
    // Pinned top and right, 20 from the right edge: 300 - 200 - 80.
    SetAnchors(child, akTop | akRight);
    FlipChildren(&parent, true);
    // Flipping puts the child 20 from the left, and MirrorAnchors turns its right anchor into a
    // left one, so widening the parent keeps x at 20.
    MirrorAnchors(&parent);
    EXPECT_EQ(child->geometry(), QRect(20, 10, 80, 20));
    parent.resize(400, 100);
    EXPECT_EQ(child->x(), 20) << "anchored left now";
}

TEST(MirrorAnchors, SwapsLeftAndRightAtAllLevels)
{
    const struct {
        TAnchors before, after;
    } cases[] = {
        {akLeft | akTop, akRight | akTop},
        {akRight | akTop, akLeft | akTop},
        {akRight | akBottom, akLeft | akBottom},
        {akLeft | akRight | akTop, akLeft | akRight | akTop},
        {akTop | akBottom, akTop | akBottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        QWidget window;
        auto* panel = new QWidget(&window);
        auto* child = new QWidget(panel);
        SetAnchors(panel, c.before);
        SetAnchors(child, c.before);
        // Called on the window, it changes the grandchild too, and a second call returns the
        // child's anchors as before.
        MirrorAnchors(&window);
        EXPECT_EQ(Anchors(panel), c.after);
        EXPECT_EQ(Anchors(child), c.after);
        MirrorAnchors(&window);
        EXPECT_EQ(Anchors(child), c.before);
    }
}

} // namespace
} // namespace zelmora
