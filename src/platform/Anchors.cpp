/*
 * Keeps anchored children in place by storing each widget's anchors, its rect when placed and its
 * parent's size at that time as dynamic properties, and letting one AnchorKeeper per parent react
 * to that parent's events. Every placement goes through TakeDistances, which records the origin
 * and makes sure the parent has a keeper. On a resize the keeper recomputes each recorded child
 * from its origin and the parent's size change. On show, layout requests and font changes it
 * refits the auto-size labels, which records their new rects in turn.
 */
#include "Anchors.h"

#include <QEvent>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace zelmora {

namespace {

constexpr const char* AnchorsProperty = "zelmora.anchors";
constexpr const char* OriginProperty = "zelmora.anchorOrigin";         // child's rect when taken
constexpr const char* ParentSizeProperty = "zelmora.anchorParentSize";  // parent's size then
constexpr const char* KeeperProperty = "zelmora.anchorKeeper";
constexpr const char* AutoSizeProperty = "zelmora.autoSize";

// Places one axis of a child for a parent that grew by delta.
void PlaceAxis(bool nearEdge, bool farEdge, int delta, int& start, int& length)
{
    // Worked case, with the parent going from 400 to 500 wide so delta is 100: both edges turn a
    // width of 80 into 180, the far edge alone moves x from 300 to 400, and neither edge moves x
    // by 50. A shrink larger than the length clamps it at 0, and delta/2 truncates toward zero (-5
    // gives -2).
    if (nearEdge && farEdge)
        length = std::max(0, length + delta);
    else if (farEdge)
        start += delta;
    else if (!nearEdge)
        start += delta / 2;
}

// Works from the recorded origin and reference size, not the current geometry, so a series of
// resizes does not pile up the rounding of the halved moves.
QRect AnchoredRect(const QWidget* child, const QSize& parentSize)
{
    const TAnchors anchors = Anchors(child);
    const QRect origin = child->property(OriginProperty).toRect();
    const QSize reference = child->property(ParentSizeProperty).toSize();
    int x = origin.x(), width = origin.width();
    int y = origin.y(), height = origin.height();
    PlaceAxis(anchors & akLeft, anchors & akRight, parentSize.width() - reference.width(), x, width);
    PlaceAxis(anchors & akTop, anchors & akBottom, parentSize.height() - reference.height(), y, height);
    return QRect(x, y, width, height);
}

void TakeDistances(QWidget* child);

// Resizes an auto-size label to its text, keeping its anchored edge.
void FitToText(QLabel* label)
{
    const QSize wanted = label->sizeHint();
    QRect rect = label->geometry();
    if (rect.size() == wanted)
        return;
    const TAnchors anchors = Anchors(label);
    // Only a right anchor without a left one keeps the right edge: x 100, width 50 and a wanted
    // width of 80 give x 70, with the right edge still at 150.
    const bool keepRight = (anchors & akRight) && !(anchors & akLeft);
    const int right = rect.x() + rect.width();
    rect.setSize(wanted);
    if (keepRight)
        rect.moveLeft(right - wanted.width());
    label->setGeometry(rect);
    // Records the fitted rect as the new origin, so the next parent resize places the label from
    // its fitted size.
    TakeDistances(label);
}

// Watches one parent's size and moves its anchored children; fits its
// auto-size labels when their text may have changed.
class AnchorKeeper : public QObject {
public:
    // Parented to the watched widget, so it is deleted along with it.
    explicit AnchorKeeper(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* parentWidget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Resize:
            for (QWidget* child : Children(parentWidget)) {
                // Children never placed through TakeDistances have no recorded origin and are left
                // where they are.
                if (child->property(OriginProperty).isValid())
                    child->setGeometry(AnchoredRect(child, parentWidget->size()));
            }
            break;
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
            for (QWidget* child : Children(parentWidget)) {
                auto* label = qobject_cast<QLabel*>(child);
                if (label && label->property(AutoSizeProperty).toBool())
                    FitToText(label);
            }
            break;
        default:
            break;
        }
        // Never consumes the event, so the parent still handles it itself.
        return false;
    }

private:
    static QList<QWidget*> Children(QWidget* parent)
    {
        QList<QWidget*> children;
        for (QObject* object : parent->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Only direct widget children that are not separate windows are moved or fitted.
            if (child && !child->isWindow())
                children.append(child);
        }
        return children;
    }
};

void EnsureKeeper(QWidget* parent)
{
    // The flag limits each parent to one keeper, however many children are placed in it.
    if (!parent->property(KeeperProperty).toBool()) {
        new AnchorKeeper(parent);
        parent->setProperty(KeeperProperty, true);
    }
}

void TakeDistances(QWidget* child)
{
    QWidget* parent = child->parentWidget();
    // Without a parent nothing is recorded, so the child is not moved on resizes.
    if (!parent)
        return;
    child->setProperty(OriginProperty, child->geometry());
    child->setProperty(ParentSizeProperty, parent->size());
    EnsureKeeper(parent);
}

} // namespace

void SetAnchors(QWidget* child, TAnchors anchors)
{
    if (!child)
        return;
    // Bits outside the four edges are dropped.
    child->setProperty(AnchorsProperty, anchors & (akLeft | akTop | akRight | akBottom));
    TakeDistances(child);
}

TAnchors Anchors(const QWidget* child)
{
    const QVariant value = child ? child->property(AnchorsProperty) : QVariant();
    // A null child, or one never given anchors, reads as DefaultAnchors.
    return value.isValid() ? value.toUInt() : DefaultAnchors;
}

void SetAutoSize(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setProperty(AutoSizeProperty, on);
    // The keeper is made even for a label with no anchors, so later font and layout events reach
    // FitToText.
    if (label->parentWidget())
        EnsureKeeper(label->parentWidget());
    // Turning it off leaves the label at its current size.
    if (on)
        FitToText(label);
}

void PlaceAnchored(QWidget* child, const QRect& rect)
{
    if (!child)
        return;
    child->setGeometry(rect);
    TakeDistances(child);
}

} // namespace zelmora
