// TOzzLabel: where it draws its caption and shadow, its border and selected
// frame, the selection among siblings, and when it repaints.

#include "OzzControls.h"

#include "DrawText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace zelmora {
namespace {

// The expected rectangles and pixel positions below are all worked out from this 120 by 40 label
// size.
constexpr int W = 120;
constexpr int H = 40;

// Paints the label once and returns what it drew (measuring calls left out).
std::vector<DrawnText> DrawnBy(TOzzLabel& label)
{
    // The recorder is created before grab() so that the paint grab() forces happens while it is
    // collecting.
    DrawTextRecorder recorder;
    label.grab();
    return recorder.drawn();
}

// One drawing case: a border width and shadow colour, and the rectangles the caption and shadow
// should be drawn in.
struct PaintCase {
    int borderWidth;
    TColor shadow;
    QRect caption; // left, top, right, bottom (right and bottom exclusive)
    // Left as an empty QRect when the shadow colour is clNone, since no shadow is drawn then.
    QRect shadowRect;
};

TEST(OzzLabel, CaptionAndShadowRectanglesFollowTheBorderWidth)
{
    // With h = BorderWidth / 2 (0 for width 1, 2 for width 5), the caption spans h + 1 to W - h -
    // 3, e.g. 3 to 115 for width 5. The shadow is one pixel further right and down. Both run down
    // to H.
    const PaintCase cases[] = {
        {1, clSilver, RectLTRB(1, 1, W - 3, H), RectLTRB(2, 2, W - 2, H)},
        {5, clSilver, RectLTRB(3, 3, W - 5, H), RectLTRB(4, 4, W - 4, H)},
        {1, clNone, RectLTRB(1, 1, W - 3, H), QRect()},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.borderWidth);
        TOzzLabel label;
        label.resize(W, H);
        label.setText(QStringLiteral("Zelmora"));
        label.SetBorderWidth(c.borderWidth);
        label.SetShadowColor(c.shadow);
        const std::vector<DrawnText> drawn = DrawnBy(label);
        // Without a shadow there is a single draw call, so only the caption rectangle is checked
        // and the colour checks are skipped.
        if (c.shadow == clNone) {
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].rect, c.caption);
            continue;
        }
        ASSERT_EQ(drawn.size(), 2u);
        // The shadow goes first, so that the caption covers it.
        EXPECT_EQ(drawn[0].rect, c.shadowRect);
        EXPECT_EQ(drawn[0].color, ColorToQColor(c.shadow));
        EXPECT_EQ(drawn[1].rect, c.caption);
        // An enabled caption takes the palette's active WindowText colour.
        EXPECT_EQ(drawn[1].color, label.palette().color(QPalette::Active, QPalette::WindowText));
        EXPECT_EQ(drawn[1].text, QStringLiteral("Zelmora"));
    }
}

TEST(OzzLabel, DisabledLabelDrawsItsCaptionInGrayTextAndItsShadowInItsOwnColour)
{
    TOzzLabel label;
    label.resize(W, H);
    label.setText(QStringLiteral("Off"));
    label.SetShadowColor(clRed);
    label.setEnabled(false);
    const std::vector<DrawnText> drawn = DrawnBy(label);
    ASSERT_EQ(drawn.size(), 2u);
    // The shadow keeps its own colour when the label is disabled; clRed comes through as Qt::red.
    EXPECT_EQ(drawn[0].color, QColor(Qt::red));
    EXPECT_EQ(drawn[1].color, ColorToQColor(clGrayText));
    // Guards the case itself: if gray text matched the normal text colour, the disabled check
    // would prove nothing.
    EXPECT_NE(drawn[1].color, label.palette().color(QPalette::Active, QPalette::WindowText));
}

TEST(OzzLabel, FormatFlagsMirrorTheAlignmentWhenReadingRightToLeft)
{
    struct FlagCase {
        Qt::Alignment alignment;
        bool rightToLeft;
        bool wordWrap;
        bool showAccelChar;
        unsigned flags;
    };
    // Right to left swaps AlignLeft and AlignRight into DT_RIGHT and DT_LEFT, keeps DT_CENTER, and
    // adds DT_RTLREADING. DT_NOPREFIX appears only when ShowAccelChar is off. DT_NOCLIP is in
    // every row.
    const FlagCase cases[] = {
        {Qt::AlignLeft, false, false, true, DT_LEFT | DT_NOCLIP},
        {Qt::AlignRight, false, true, true, DT_RIGHT | DT_WORDBREAK | DT_NOCLIP},
        {Qt::AlignHCenter, false, false, false, DT_CENTER | DT_NOPREFIX | DT_NOCLIP},
        {Qt::AlignLeft, true, false, true, DT_RIGHT | DT_RTLREADING | DT_NOCLIP},
        {Qt::AlignRight, true, false, true, DT_LEFT | DT_RTLREADING | DT_NOCLIP},
        {Qt::AlignHCenter, true, true, false, DT_CENTER | DT_RTLREADING | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.alignment) << (c.rightToLeft ? " rtl" : " ltr"));
        TOzzLabel label;
        label.resize(W, H);
        label.setText(QStringLiteral("Caption"));
        // AlignVCenter is added to every case, yet no expected format carries a vertical flag, so
        // vertical alignment never reaches the format.
        label.setAlignment(c.alignment | Qt::AlignVCenter);
        label.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        label.setWordWrap(c.wordWrap);
        label.SetShowAccelChar(c.showAccelChar);
        const std::vector<DrawnText> drawn = DrawnBy(label);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].format, c.flags);
    }

    // A left-justified caption of a right-to-left label stands against the
    // right edge of its rectangle.
    TOzzLabel label;
    label.resize(W, H);
    label.setText(QStringLiteral("زلمورا"));
    label.setAlignment(Qt::AlignLeft);
    label.setLayoutDirection(Qt::RightToLeft);
    const std::vector<DrawnText> drawn = DrawnBy(label);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].layout.lines.size(), 1u);
    const QRect line = drawn[0].layout.lines[0].rect;
    // With border width 1 the caption rectangle ends at W - 3, so the single line's exclusive
    // right edge must land exactly there.
    EXPECT_EQ(line.left() + line.width(), W - 3);
    // The line starts past the left inset of 1, so the short text is pushed right rather than
    // filling the rectangle.
    EXPECT_GT(line.left(), 1);
}

TEST(OzzLabel, VerticalCentringCentresAShortCaptionAndKeepsATallOneBelowTheInset)
{
    TOzzLabel label;
    label.resize(W, H);
    label.SetShadowColor(clSilver);
    label.SetVericalCenter(true);

    label.setText(QStringLiteral("One line"));
    std::vector<DrawnText> drawn = DrawnBy(label);
    ASSERT_EQ(drawn.size(), 2u);
    const int lineHeight = drawn[1].layout.height;
    ASSERT_GT(lineHeight, 0);
    // The line must be shorter than the label's inner height, or the centring branch would not be
    // the one tested.
    ASSERT_LT(lineHeight, H - 4);
    // For a 16-pixel line the caption top is (40 - 16) / 2 = 12, and the shadow sits one lower at
    // 13.
    EXPECT_EQ(drawn[1].rect.top(), (H - lineHeight) / 2);
    EXPECT_EQ(drawn[0].rect.top(), (H - lineHeight) / 2 + 1);

    // Taller than the label: the tops stay at h + 1 and h + 2 (h = 2 here).
    label.SetBorderWidth(5);
    label.setText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    drawn = DrawnBy(label);
    ASSERT_EQ(drawn.size(), 2u);
    // Six lines are taller than the label, which selects the branch where the tops are kept at the
    // inset instead of centred.
    ASSERT_GT(drawn[1].layout.height, H);
    EXPECT_EQ(drawn[1].rect.top(), 3);
    EXPECT_EQ(drawn[0].rect.top(), 4);
    EXPECT_EQ(drawn[1].rect.bottom(), H - 1); // the bottom edge stays the label's
}

TEST(OzzLabel, BorderAndSelectedFrame)
{
    // grayEdge says whether the outermost pixels are the border colour; blueInside says whether
    // the selected frame shows BorderWidth pixels in.
    struct FrameCase {
        bool border;
        bool selected;
        int borderWidth;
        bool grayEdge;
        bool blueInside;
    };
    const FrameCase cases[] = {
        {true, false, 1, true, false},
        {true, true, 1, true, true},
        {true, true, 5, true, true},
        {false, true, 5, false, false}, // no border, no frame
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << c.selected << c.borderWidth);
        TOzzLabel label;
        label.resize(W, H);
        label.setAutoFillBackground(false);
        label.SetBorder(c.border);
        label.SetBorderWidth(c.borderWidth);
        label.SetSelected(c.selected);
        const QImage image = label.grab().toImage();
        const QColor gray = ColorToQColor(clGray);
        const QColor blue = ColorToQColor(clBlue);
        // Each probe samples the middle of an edge, at row 20 or column 60, away from the corners.
        const int mid = H / 2;
        const int bw = c.borderWidth;
        // The outer rectangle's pen is centred on the label's outermost pixels.
        EXPECT_EQ(image.pixelColor(0, mid) == gray, c.grayEdge);
        EXPECT_EQ(image.pixelColor(W - 1, mid) == gray, c.grayEdge);
        EXPECT_EQ(image.pixelColor(W / 2, 0) == gray, c.grayEdge);
        EXPECT_EQ(image.pixelColor(W / 2, H - 1) == gray, c.grayEdge);
        // The selected frame is BorderWidth pixels inside it.
        EXPECT_EQ(image.pixelColor(bw, mid) == blue, c.blueInside);
        EXPECT_EQ(image.pixelColor(W - 1 - bw, mid) == blue, c.blueInside);
        EXPECT_EQ(image.pixelColor(W / 2, bw) == blue, c.blueInside);
        // The centre is never blue: the selected frame is an outline, not a fill.
        EXPECT_NE(image.pixelColor(W / 2, mid), blue);
        if (bw == 5) { // the pen is 5 wide
            // A 5-wide pen centred on pixel 0 covers pixels -2 to 2, so pixel 2 is still border
            // gray.
            EXPECT_EQ(image.pixelColor(2, mid) == gray, c.grayEdge);
        }
    }
}

TEST(OzzLabel, SelectingClearsTheOtherLabelsOfTheSameParentOnly)
{
    QWidget window;
    QWidget left(&window);
    QWidget right(&window);
    TOzzLabel a(&left);
    TOzzLabel b(&left); // no border: selection still passes on
    // A plain QLabel sits among the siblings; the selections below still pass from label to label
    // with it there.
    QLabel plain(&left);
    TOzzLabel c(&left);
    TOzzLabel other(&right);
    a.SetBorder(true);

    // other has a different parent, so none of the selections under left may clear it.
    other.SetSelected(true);
    a.SetSelected(true);
    EXPECT_TRUE(a.Selected());
    b.SetSelected(true);
    EXPECT_FALSE(a.Selected());
    EXPECT_TRUE(b.Selected());
    c.SetSelected(true);
    EXPECT_FALSE(b.Selected());
    EXPECT_TRUE(c.Selected());
    EXPECT_TRUE(other.Selected());

    // Clearing one touches nobody else.
    c.SetSelected(false);
    EXPECT_FALSE(c.Selected());
    EXPECT_TRUE(other.Selected());

    // Without a parent there is nobody to clear.
    TOzzLabel alone;
    alone.SetSelected(true);
    EXPECT_TRUE(alone.Selected());
    EXPECT_TRUE(other.Selected());
}

// Counts the label's paintings.
class CountingLabel : public TOzzLabel {
public:
    using TOzzLabel::TOzzLabel;
    // Reset and read by the test around each property change.
    int paints = 0;

protected:
    void Paint(QPainter& canvas) override
    {
        ++paints;
        // Calls the base so the label still draws as usual while being counted.
        TOzzLabel::Paint(canvas);
    }
};

TEST(OzzLabel, RepaintsOnlyWhenAPaintingPropertyChanges)
{
    QWidget window;
    window.resize(200, 100);
    auto* label = new CountingLabel(&window);
    label->setGeometry(10, 10, W, H);
    label->setText(QStringLiteral("Paint"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Flushes pending paints before zeroing the count. setProperty returns true only for a
    // declared property, so each name is also checked to be one. The second processEvents delivers
    // any repaint the change queued.
    auto paintsAfter = [&](const char* property, const QVariant& value) {
        QCoreApplication::processEvents();
        label->paints = 0;
        EXPECT_TRUE(label->setProperty(property, value)) << property;
        QCoreApplication::processEvents();
        return label->paints;
    };

    // Each value here equals the label's starting value, so setting it changes nothing and must
    // not repaint.
    EXPECT_EQ(paintsAfter("ShadowColor", clNone), 0);
    EXPECT_EQ(paintsAfter("BorderColor", clGray), 0);
    EXPECT_EQ(paintsAfter("BorderWidth", 1), 0);
    EXPECT_EQ(paintsAfter("Border", false), 0);
    EXPECT_EQ(paintsAfter("VericalCenter", false), 0);
    EXPECT_EQ(paintsAfter("Selected", false), 0);

    EXPECT_GT(paintsAfter("ShadowColor", clSilver), 0);
    // Setting the same shadow colour a second time is no change, so it paints nothing.
    EXPECT_EQ(paintsAfter("ShadowColor", clSilver), 0);
    EXPECT_GT(paintsAfter("BorderColor", clBlue), 0);
    EXPECT_GT(paintsAfter("BorderWidth", 3), 0);
    EXPECT_GT(paintsAfter("Border", true), 0);
    EXPECT_GT(paintsAfter("VericalCenter", true), 0);
    EXPECT_GT(paintsAfter("Selected", true), 0);

    // Stored only: kept under their names, never painted.
    const struct {
        const char* name;
        QVariant initial;
        QVariant value;
    } stored[] = {
        {"FieldName", QString(), QStringLiteral("NAME")},
        {"RecordSource", QString(), QStringLiteral("People")},
        {"FieldReadOnly", false, true},
        {"KeepLastValue", false, true},
        {"TabStop", false, true},
        {"CaptionA", QString(), QStringLiteral("اسم")},
        {"CaptionL", QString(), QStringLiteral("Name")},
        {"ReadOnly", false, true},
        {"Size", 0, 40},
        {"FieldType", 0, 3},
        {"LookupControl", QString(), QStringLiteral("cmp")},
        {"DefaultValue", QString(), QStringLiteral("-")},
        {"Title", QString(), QStringLiteral("T")},
        {"LookupSourceName", QString(), QStringLiteral("L")},
        {"Description", QString(), QStringLiteral("D")},
        {"NumberOnly", false, true},
        {"MaxNumber", 0, 99},
        {"TabOrder", 1, 7}, // the only component of its window
    };
    for (const auto& p : stored) {
        SCOPED_TRACE(p.name);
        // Checks the starting value first, so the later equality proves the new value was stored
        // rather than already present.
        EXPECT_EQ(label->property(p.name), p.initial);
        EXPECT_EQ(paintsAfter(p.name, p.value), 0);
        EXPECT_EQ(label->property(p.name), p.value);
    }
}

TEST(OzzLabel, StartsWithItsDesignDefaultsAndTheOwnersComponentCount)
{
    // A label with no owner starts at these values, with TabOrder 0 since nothing counts it.
    TOzzLabel alone;
    EXPECT_EQ(alone.ShadowColor(), clNone);
    EXPECT_EQ(alone.BorderColor(), clGray);
    EXPECT_EQ(alone.BorderWidth(), 1);
    EXPECT_FALSE(alone.Border());
    EXPECT_FALSE(alone.VericalCenter());
    EXPECT_FALSE(alone.Selected());
    EXPECT_EQ(alone.TabOrder(), 0);

    // The window owns a panel, a picture and then the labels, each counted.
    QWidget window;
    QWidget panel(&window);
    QLabel picture(&panel);
    TOzzLabel first(&panel);
    TOzzLabel second(&panel);
    EXPECT_EQ(first.TabOrder(), 3);
    EXPECT_EQ(second.TabOrder(), 4);
}

TEST(OzzLabel, MouseLeavingRaisesOnMouseLeaveWithTheLabelAsSender)
{
    TOzzLabel label;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave); // nothing assigned: nothing happens

    std::vector<QObject*> senders;
    label.SetOnMouseLeave([&](QObject* sender) { senders.push_back(sender); });
    QApplication::sendEvent(&label, &leave);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &label);

    // It is a property under its design name too.
    const QVariant handler = label.property("OnMouseLeave");
    // The handler set through SetOnMouseLeave comes back as a TNotifyEvent. Calling it with a null
    // sender appends a second entry, proving it is the same callback.
    ASSERT_TRUE(handler.canConvert<TNotifyEvent>());
    handler.value<TNotifyEvent>()(nullptr);
    EXPECT_EQ(senders.size(), 2u);
}

} // namespace
} // namespace zelmora
