/*
 * Implements TOzzLabel's behaviour. Each painting setter stores its value and repaints only when
 * the value changes. Paint draws the label in layers: the background, then the shadow, the caption
 * and the border with its selected frame. TextFlags builds one set of format flags, and both Paint
 * and heightForWidth use it, so a measured caption breaks as the drawn one does. SetSelected keeps
 * at most one selected TOzzLabel among a parent's children.
 */
#include "OzzControls.h"

#include "Components.h"
#include "DrawText.h"

#include <QPainter>
#include <QPen>

#include <utility>

namespace zelmora {

namespace {

// The window a control is created in: the component that owns it.
int OwnerComponentCount(const QWidget* label)
{
    const QWidget* parent = label->parentWidget();
    // A label created without a parent counts nothing, so its TabOrder starts at 0.
    if (!parent)
        return 0;
    return static_cast<int>(OwnedComponents(parent->window()).size());
}

// Outlines the rectangle with the painter's pen, centred on its edges; right
// and bottom are exclusive, so a 1-pixel pen covers exactly the rectangle's
// outermost pixels.
void Rectangle(QPainter& canvas, int left, int top, int right, int bottom)
{
    // With left 0 and right 10 the width is 9, so a 1-pixel outline runs from x 0 to x 9, the last
    // pixel inside the label.
    canvas.drawRect(QRect(left, top, right - 1 - left, bottom - 1 - top));
}

} // namespace

// ShadowColor, BorderColor and BorderWidth start as their fields are declared.
TOzzLabel::TOzzLabel(QWidget* parent) : QLabel(parent), FTabOrder(OwnerComponentCount(this)) {}

void TOzzLabel::SetShadowColor(TColor Value)
{
    if (Value == FShadowColor)
        return;
    FShadowColor = Value;
    Invalidate();
}

void TOzzLabel::SetBorderColor(TColor Value)
{
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    Invalidate();
}

void TOzzLabel::SetBorder(bool Value)
{
    if (Value == FBorder)
        return;
    FBorder = Value;
    Invalidate();
}

void TOzzLabel::SetBorderWidth(int Value)
{
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    Invalidate();
}

void TOzzLabel::SetVericalCenter(bool Value)
{
    if (Value == FVericalCenter)
        return;
    FVericalCenter = Value;
    Invalidate();
}

void TOzzLabel::SetShowAccelChar(bool Value)
{
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    Invalidate();
}

void TOzzLabel::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Invalidate();
}

void TOzzLabel::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    FSelected = Value;
    // Only selecting walks the siblings. Each cleared sibling calls SetSelected(false), which
    // skips this loop, so the calls never recurse further. A sibling that is already clear returns
    // at once.
    if (Value) {
        if (const QWidget* parent = parentWidget()) {
            // A copy: clearing a sibling must not disturb the walk.
            const QObjectList siblings = parent->children();
            for (QObject* child : siblings) {
                auto* label = qobject_cast<TOzzLabel*>(child);
                if (label && label != this)
                    label->SetSelected(false);
            }
        }
    }
    Invalidate();
}

void TOzzLabel::Invalidate()
{
    update();
}

void TOzzLabel::DoMouseLeave()
{
    if (FOnMouseLeave)
        FOnMouseLeave(this);
}

void TOzzLabel::leaveEvent(QEvent*)
{
    // Replaces the base label's handling of the mouse leaving.
    DoMouseLeave();
}

unsigned TOzzLabel::TextFlags() const
{
    unsigned flags = DT_NOCLIP;
    if (wordWrap())
        flags |= DT_WORDBREAK;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const bool right = horizontal & Qt::AlignRight;
    const bool centre = horizontal & Qt::AlignHCenter;
    // For example, AlignRight under right-to-left gives DT_LEFT, and AlignHCenter gives DT_CENTER
    // in either direction.
    if (layoutDirection() == Qt::RightToLeft) {
        // Mirrored: a left-justified caption stands against the right edge.
        flags |= DT_RTLREADING;
        flags |= centre ? DT_CENTER : right ? DT_LEFT : DT_RIGHT;
    } else {
        flags |= centre ? DT_CENTER : right ? DT_RIGHT : DT_LEFT;
    }
    return flags;
}

void TOzzLabel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Paint(canvas);
}

int TOzzLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    // Half the border width: with a 3-pixel pen h is 1, so the caption starts 2 pixels in from the
    // top and left.
    const int h = FBorderWidth / 2;
    // The caption's rectangle in Paint, and two pixels below it for the shadow.
    QRect caption = RectLTRB(h + 1, h + 1, width - h - 3, h + 1);
    // The rectangle has zero height, so the measurement uses only its width. That width must match
    // Paint's caption width for the breaks to agree.
    const int textHeight = MeasureText(font(), text(), caption, TextFlags());
    // For example, with h 1 and 28 pixels of text the result is 1 + 1 + 28 + 2 = 32.
    return h + 1 + textHeight + 2;
}

void TOzzLabel::Paint(QPainter& Canvas)
{
    const QRect client = rect();
    const int left = client.left();
    const int top = client.top();
    const int right = client.left() + client.width(); // exclusive
    const int bottom = client.top() + client.height(); // exclusive
    const int h = FBorderWidth / 2;
    const unsigned flags = TextFlags();
    const QString caption = text();

    if (!FTransparent)
        Canvas.fillRect(client, palette().color(backgroundRole()));
    Canvas.setBrush(Qt::NoBrush);

    Canvas.setFont(font());
    const QColor fontColor = palette().color(QPalette::Active, foregroundRole());

    int textHeight = 0;
    if (FVericalCenter) {
        QRect measured = client;
        // Measures on a copy with DT_CALCRECT. The client rectangle is left as it was, and only
        // the returned height is used for centring.
        textHeight = DrawTextEx(Canvas, caption, measured, flags | DT_CALCRECT);
    }

    if (FShadowColor != clNone) {
        Canvas.setPen(ColorToQColor(FShadowColor));
        QRect shadow = RectLTRB(left + h + 2, top + h + 2, right - h - 2, bottom);
        if (FVericalCenter) {
            // The shadow sits one pixel below the centred caption. With a height of 30, 14 pixels
            // of text and h 0, the caption top is 8 and the shadow top is 9. The clamp keeps the
            // shadow from rising over the border.
            int shadowTop = (bottom - top - textHeight) / 2 + 1;
            if (shadowTop < h + 2)
                shadowTop = h + 2;
            shadow.setTop(shadowTop);
        }
        DrawTextEx(Canvas, caption, shadow, flags);
    }

    // A disabled label draws its caption in clGrayText whatever its palette holds.
    Canvas.setPen(isEnabled() ? fontColor : ColorToQColor(clGrayText));
    QRect captionRect = RectLTRB(left + h + 1, top + h + 1, right - h - 3, bottom);
    if (FVericalCenter) {
        int captionTop = (bottom - top - textHeight) / 2;
        if (captionTop < h + 1)
            captionTop = h + 1;
        captionRect.setTop(captionTop);
    }
    DrawTextEx(Canvas, caption, captionRect, flags);

    if (FBorder) {
        QPen pen(ColorToQColor(FBorderColor));
        pen.setWidth(FBorderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        Canvas.setPen(pen);
        Rectangle(Canvas, left, top, right, bottom);
        if (FSelected) {
            pen.setColor(ColorToQColor(clBlue));
            Canvas.setPen(pen);
            // The blue selected frame is inset by one border width, so it sits just inside the
            // outer border. It shows only while Border is on.
            Rectangle(Canvas, left + FBorderWidth, top + FBorderWidth, right - FBorderWidth,
                      bottom - FBorderWidth);
        }
    }
}

} // namespace zelmora
