#pragma once

// The message window's pictures, drawn at start in the size asked for.

#include <QPixmap>
#include <QSize>

namespace zelmora {

QPixmap InfoPicture(QSize size);     // blue disc with an "i"
QPixmap QuestionPicture(QSize size); // blue disc with a "?"
QPixmap StopPicture(QSize size);     // red disc with a cross
QPixmap WarningPicture(QSize size);  // amber triangle with a "!"
QPixmap HelpPicture(QSize size);     // small blue disc with a "?"

// The close button of the title band, normal or highlighted. The cross is
// centred in the visible area, the top-left `visible` part of the picture.
QPixmap ClosePicture(QSize size, QSize visible, bool highlighted);

} // namespace zelmora
