#include "WindowCaption.h"

#include <QString>
#include <QWidget>

namespace zelmora {

void SetWindowCaption(QWidget* window, const QString& caption)
{
    // Qt shows "[*][*]" as a plain "[*]".
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window->setWindowTitle(escaped);
}

} // namespace zelmora
