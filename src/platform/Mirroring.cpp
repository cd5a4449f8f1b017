#include "Mirroring.h"

#include "Anchors.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace zelmora {

namespace {

// Children this layer places itself: not windows, not placed by a layout,
// not one of Qt's internal parts (their names start with "qt_").
QList<QWidget*> PlacedChildren(QWidget* parent)
{
    QList<QWidget*> children;
    const QLayout* layout = parent->layout();
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        children.append(child);
    }
    if (layout) {
        // A window's menu bar belongs to its layout too, outside its items.
        children.removeIf(
            [layout](QWidget* child) { return layout->indexOf(child) >= 0 || layout->menuBar() == child; });
    }
    return children;
}

// Every child worth descending into: the placed ones, those a layout places
// (their own children may be placed by hand), and a scroll area's content.
QList<QWidget*> ContainedWidgets(QWidget* parent)
{
    QList<QWidget*> children;
    if (auto* area = qobject_cast<QScrollArea*>(parent)) {
        if (area->widget())
            children.append(area->widget());
        return children;
    }
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->objectName().startsWith(QLatin1String("qt_")))
            children.append(child);
    }
    return children;
}

bool IsAnchored(const QWidget* child)
{
    return child->property("zelmora.anchorOrigin").isValid();
}

} // namespace

void FlipChildren(QWidget* parent, bool allLevels)
{
    if (!parent)
        return;
    // Positions are read as the layouts place them now.
    if (QLayout* layout = parent->layout())
        layout->activate();
    const int width = parent->width();
    for (QWidget* child : PlacedChildren(parent)) {
        QRect rect = child->geometry();
        rect.moveLeft(width - rect.width() - rect.left());
        if (IsAnchored(child))
            PlaceAnchored(child, rect);
        else
            child->setGeometry(rect);
    }
    if (!allLevels)
        return;
    for (QWidget* child : ContainedWidgets(parent))
        FlipChildren(child, true);
}

void MirrorAnchors(QWidget* control)
{
    if (!control)
        return;
    for (QWidget* child : PlacedChildren(control)) {
        const TAnchors anchors = Anchors(child);
        const bool left = anchors & akLeft;
        const bool right = anchors & akRight;
        if (left && !right)
            SetAnchors(child, (anchors | akRight) & ~TAnchors(akLeft));
        else if (right && !left)
            SetAnchors(child, (anchors | akLeft) & ~TAnchors(akRight));
    }
    for (QWidget* child : ContainedWidgets(control))
        MirrorAnchors(child);
}

} // namespace zelmora
