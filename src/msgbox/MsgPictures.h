#pragma once

// The message window's pictures, drawn at start in the size asked for (in
// logical pixels) at a device pixel ratio, so that they stay sharp on a
// screen scaled by 1.5 or 2.

#include <QPixmap>
#include <QSize>

namespace zelmora {

QPixmap InfoPicture(QSize size, qreal pixelRatio);     // blue disc with an "i"
QPixmap QuestionPicture(QSize size, qreal pixelRatio); // blue disc with a "?"
QPixmap StopPicture(QSize size, qreal pixelRatio);     // red disc with a cross
QPixmap WarningPicture(QSize size, qreal pixelRatio);  // amber triangle with a "!"
QPixmap HelpPicture(QSize size, qreal pixelRatio);     // small blue disc with a "?"

// The close button of the title band, normal or highlighted. The cross is
// centred in the visible area, the top-left `visible` part of the picture.
QPixmap ClosePicture(QSize size, QSize visible, bool highlighted, qreal pixelRatio);

} // namespace zelmora
