/*
 * Tests that child widgets anchored to edges of their parent keep their distances to those edges
 * as the parent resizes. A child with no anchors keeps its place relative to the parent's centre.
 * PlaceAnchored takes the distances afresh, and auto-sized labels grow away from their anchored
 * edge. Each test builds a parent and child, sets anchors, resizes, and compares the resulting
 * geometry.
 */
#include "Anchors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <ostream>

// Declared in Qt's namespace so gtest finds it and prints a failed QRect as "x,y wxh".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace zelmora {
namespace {

TEST(Anchors, ChildrenKeepTheirDistancesToTheAnchoredEdges)
{
    struct Case {
        TAnchors anchors;
        QRect expected;  // after the parent grows from 200 x 100 to 300 x 160
    };
    // The parent grows by 100 wide and 60 high. A right anchor alone moves x from 20 to 120. Left
    // plus right stretches the width from 50 to 150. A bottom anchor moves y from 10 to 70. No
    // anchors moves the child by half the growth, to 70 and 40.
    const Case cases[] = {
        {akLeft | akTop, QRect(20, 10, 50, 30)},
        {akRight | akTop, QRect(120, 10, 50, 30)},
        {akLeft | akRight | akTop, QRect(20, 10, 150, 30)},
        {akLeft | akBottom, QRect(20, 70, 50, 30)},
        {akLeft | akTop | akRight | akBottom, QRect(20, 10, 150, 90)},
        {0, QRect(70, 40, 50, 30)},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(200, 100);
        auto* child = new QWidget(&parent);
        child->setGeometry(20, 10, 50, 30);
        SetAnchors(child, c.anchors);
        parent.show();
        EXPECT_EQ(Anchors(child), c.anchors);
        parent.resize(300, 160);
        EXPECT_EQ(child->geometry(), c.expected) << "anchors " << c.anchors;
        // Shrinking back must restore the original rectangle exactly, so distances are kept rather
        // than accumulated.
        parent.resize(200, 100);
        EXPECT_EQ(child->geometry(), QRect(20, 10, 50, 30)) << "anchors " << c.anchors;
    }
}

TEST(Anchors, PlacingByHandTakesTheDistancesAnew)
{
    QWidget parent;
    parent.resize(400, 50);
    parent.show();
    auto* child = new QWidget(&parent);
    EXPECT_EQ(Anchors(child), DefaultAnchors);
    // At x 300 with width 80 in a parent 400 wide, the right distance is 20.
    child->setGeometry(300, 0, 80, 20);
    SetAnchors(child, akRight | akTop);
    // Mirrored by hand and anchored to the left from now on.
    PlaceAnchored(child, QRect(20, 0, 80, 20));
    SetAnchors(child, akLeft | akTop);
    parent.resize(500, 50);
    // Anchored left after the manual placement, growing to 500 leaves x at 20.
    EXPECT_EQ(child->geometry(), QRect(20, 0, 80, 20));
    // Re-anchoring right takes the current distance, 500 - 100 = 400. Shrinking by 50 then moves x
    // from 20 to -30.
    SetAnchors(child, akRight | akTop);
    parent.resize(450, 50);
    EXPECT_EQ(child->geometry(), QRect(-30, 0, 80, 20));
}

TEST(Anchors, AnAutoSizeLabelFitsItsTextFromItsAnchoredEdge)
{
    QWidget parent;
    parent.resize(700, 21);
    parent.show();
    auto* rightLabel = new QLabel(QStringLiteral("Code Page:"), &parent);
    rightLabel->setGeometry(512, 5, 20, 13);
    SetAnchors(rightLabel, akTop | akRight);
    SetAutoSize(rightLabel, true);
    auto* leftLabel = new QLabel(QStringLiteral("Line Number:"), &parent);
    leftLabel->setGeometry(12, 5, 20, 13);
    SetAutoSize(leftLabel, true);
    rightLabel->show();
    leftLabel->show();

    EXPECT_EQ(rightLabel->size(), rightLabel->sizeHint());
    // QRect::right is inclusive: 512 + 20 - 1 = 531. The label keeps that edge while it widens to
    // the left.
    EXPECT_EQ(rightLabel->geometry().right(), 531);
    EXPECT_EQ(leftLabel->x(), 12);
    EXPECT_EQ(leftLabel->size(), leftLabel->sizeHint());

    // A longer text is fitted once the window system has had its turn; the
    // anchors then keep the new distances.
    rightLabel->setText(QString::fromUtf16(u"صفحة الترميز: وأكثر"));
    QApplication::processEvents();
    EXPECT_EQ(rightLabel->size(), rightLabel->sizeHint());
    EXPECT_EQ(rightLabel->geometry().right(), 531);
    parent.resize(800, 21);
    // The parent grows by 100 and the right-anchored label follows it, from 531 to 631.
    EXPECT_EQ(rightLabel->geometry().right(), 631);
}

} // namespace
} // namespace zelmora
