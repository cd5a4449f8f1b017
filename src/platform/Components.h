#pragma once

// The components a window owns: its controls, menus and actions, down to any
// depth, but not what belongs to another window inside it (a dialog it holds
// is a window of its own).

#include <QList>

class QObject;

namespace zelmora {

// True for a window of its own: a main window or a dialog.
bool IsForm(const QObject* object);

// Everything form owns, parents before their children. A window inside it is
// listed, its own components are not.
QList<QObject*> OwnedComponents(const QObject* form);

} // namespace zelmora
