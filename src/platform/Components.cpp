/*
 * Lists a window's components by walking its QObject children depth first: each child is appended
 * before its descendants, and the walk does not go into a child that IsForm accepts.
 */
#include "Components.h"

#include <QDialog>
#include <QMainWindow>

namespace zelmora {

namespace {

void Collect(const QObject* parent, QList<QObject*>& components)
{
    for (QObject* child : parent->children()) {
        components.append(child);
        if (!IsForm(child))
            Collect(child, components);
    }
}

} // namespace

bool IsForm(const QObject* object)
{
    return qobject_cast<const QMainWindow*>(object) || qobject_cast<const QDialog*>(object);
}

QList<QObject*> OwnedComponents(const QObject* form)
{
    QList<QObject*> components;
    // A null form gives an empty list.
    if (form)
        Collect(form, components);
    return components;
}

} // namespace zelmora
