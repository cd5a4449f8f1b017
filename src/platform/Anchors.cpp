#include "Anchors.h"

#include <QEvent>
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

// Places one axis of a child for a parent that grew by delta.
void PlaceAxis(bool nearEdge, bool farEdge, int delta, int& start, int& length)
{
    if (nearEdge && farEdge)
        length = std::max(0, length + delta);
    else if (farEdge)
        start += delta;
    else if (!nearEdge)
        start += delta / 2;
}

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

// Watches one parent's size and moves its anchored children.
class AnchorKeeper : public QObject {
public:
    explicit AnchorKeeper(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent()) {
            auto* parentWidget = static_cast<QWidget*>(watched);
            for (QObject* object : parentWidget->children()) {
                auto* child = qobject_cast<QWidget*>(object);
                if (child && !child->isWindow() && child->property(OriginProperty).isValid())
                    child->setGeometry(AnchoredRect(child, parentWidget->size()));
            }
        }
        return false;
    }
};

void EnsureKeeper(QWidget* parent)
{
    if (!parent->property(KeeperProperty).toBool()) {
        new AnchorKeeper(parent);
        parent->setProperty(KeeperProperty, true);
    }
}

void TakeDistances(QWidget* child)
{
    QWidget* parent = child->parentWidget();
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
    child->setProperty(AnchorsProperty, anchors & (akLeft | akTop | akRight | akBottom));
    TakeDistances(child);
}

TAnchors Anchors(const QWidget* child)
{
    const QVariant value = child ? child->property(AnchorsProperty) : QVariant();
    return value.isValid() ? value.toUInt() : DefaultAnchors;
}

void PlaceAnchored(QWidget* child, const QRect& rect)
{
    if (!child)
        return;
    child->setGeometry(rect);
    TakeDistances(child);
}

} // namespace zelmora
