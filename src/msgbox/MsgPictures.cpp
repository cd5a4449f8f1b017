/*
 * Paints each picture on a transparent pixmap of size × pixelRatio device pixels, with an
 * antialiased painter working in logical pixels. Paint prepares the pixmap and painter and hands
 * the painter to a drawing lambda. The lambdas build on Square (largest centred square less a
 * margin), Disc (gradient ellipse), Glyph (bold text outline) and Cross (round-capped diagonals).
 * Every stroke and glyph size is a ratio of the square, so one drawing serves any size.
 */
#include "MsgPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmora {

namespace {

// A transparent picture of size logical pixels, made of size * pixelRatio
// device pixels.
QPixmap Blank(QSize size, qreal pixelRatio)
{
    // Both expansions keep the pixmap at least 1×1: the first for an empty size, the second for a
    // product that rounds to zero. For example, 53×53 at ratio 1.5 gives 80×80 device pixels,
    // because QSize scaling rounds.
    QPixmap pixmap((size.expandedTo(QSize(1, 1)) * pixelRatio).expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The largest centred square of the picture, less a margin.
QRectF Square(QSize size, qreal marginRatio)
{
    // Example: 53×52 with margin ratio 0.1 gives side 52 and margin 5.2, so the square starts at
    // (5.7, 5.2) with side 41.6.
    const qreal side = std::min(size.width(), size.height());
    const qreal margin = side * marginRatio;
    return QRectF((size.width() - side) / 2 + margin, (size.height() - side) / 2 + margin,
                  side - 2 * margin, side - 2 * margin);
}

void Disc(QPainter& p, const QRectF& r, QColor light, QColor dark)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    // The outline is a darker shade of the lower colour, a fortieth of the width wide but never
    // under one pixel.
    p.setPen(QPen(dark.darker(125), std::max<qreal>(1.0, r.width() / 40)));
    p.setBrush(gradient);
    p.drawEllipse(r);
}

// A glyph drawn as an outline path, centred in r and filled.
void Glyph(QPainter& p, const QRectF& r, const QString& text, qreal heightRatio, QColor color)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(r.height() * heightRatio)));
    QPainterPath path;
    // The text is laid out at the origin, then moved by the difference of the centres, so the
    // drawn ink is centred rather than the font's line box.
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    path.translate(r.center() - box.center());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void Cross(QPainter& p, const QPointF& centre, qreal half, qreal width, QColor color)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// A transparent picture of the given size, painted by draw (antialiased) in
// logical pixels at the device pixel ratio.
template <class Draw>
QPixmap Paint(QSize size, qreal pixelRatio, Draw draw)
{
    QPixmap pixmap = Blank(size, pixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return pixmap;
}

// A blue disc with a white glyph, filling the picture less a margin.
QPixmap BlueDiscPicture(QSize size, qreal pixelRatio, qreal marginRatio, const QString& glyph, qreal glyphRatio)
{
    return Paint(size, pixelRatio, [&](QPainter& p) {
        const QRectF r = Square(size, marginRatio);
        Disc(p, r, QColor(88, 150, 235), QColor(28, 86, 180));
        Glyph(p, r, glyph, glyphRatio, Qt::white);
    });
}

} // namespace

QPixmap InfoPicture(QSize size, qreal pixelRatio)
{
    return BlueDiscPicture(size, pixelRatio, 0.1, QStringLiteral("i"), 0.62);
}

QPixmap QuestionPicture(QSize size, qreal pixelRatio)
{
    return BlueDiscPicture(size, pixelRatio, 0.1, QStringLiteral("?"), 0.62);
}

QPixmap StopPicture(QSize size, qreal pixelRatio)
{
    return Paint(size, pixelRatio, [&](QPainter& p) {
        const QRectF r = Square(size, 0.1);
        Disc(p, r, QColor(238, 84, 76), QColor(180, 28, 28));
        Cross(p, r.center(), r.width() * 0.2, r.width() * 0.11, Qt::white);
    });
}

QPixmap WarningPicture(QSize size, qreal pixelRatio)
{
    return Paint(size, pixelRatio, [&](QPainter& p) {
        const QRectF r = Square(size, 0.08);
        QPainterPath triangle;
        const qreal top = r.top() + r.height() * 0.06;
        const qreal bottom = r.bottom() - r.height() * 0.08;
        triangle.moveTo(r.center().x(), top);
        triangle.lineTo(r.right(), bottom);
        triangle.lineTo(r.left(), bottom);
        triangle.closeSubpath();
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, QColor(255, 214, 72));
        gradient.setColorAt(1, QColor(240, 168, 0));
        const qreal edge = std::max<qreal>(1.0, r.width() / 14);
        p.setPen(QPen(QColor(196, 132, 0), edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(gradient);
        p.drawPath(triangle);
        // The glyph area starts 30% down the triangle's height and spans 62% of it, keeping the
        // "!" in the lower, wider part.
        const QRectF inner(r.left(), top + (bottom - top) * 0.3, r.width(), (bottom - top) * 0.62);
        Glyph(p, inner, QStringLiteral("!"), 0.95, QColor(40, 40, 40));
    });
}

QPixmap HelpPicture(QSize size, qreal pixelRatio)
{
    return BlueDiscPicture(size, pixelRatio, 0.04, QStringLiteral("?"), 0.7);
}

QPixmap ClosePicture(QSize size, QSize visible, bool highlighted, qreal pixelRatio)
{
    return Paint(size, pixelRatio, [&](QPainter& p) {
        // Only the visible top-left part, clipped to the picture, is drawn on; the rest of the
        // pixmap stays transparent.
        const QRectF area(0, 0, std::min(size.width(), visible.width()),
                          std::min(size.height(), visible.height()));
        if (highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(214, 48, 40));
            p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 3, 3);
        }
        // Example: a visible height of 26 gives a cross reaching 5.2 px from the centre each way,
        // with a stroke about 2.17 px wide.
        const qreal half = std::max<qreal>(2.0, area.height() * 0.2);
        Cross(p, area.center(), half, std::max<qreal>(1.5, area.height() / 12), Qt::white);
    });
}

} // namespace zelmora
