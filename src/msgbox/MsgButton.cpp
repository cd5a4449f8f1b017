/*
 * Draws the button face through the style with the text taken out, then draws the caption with
 * DrawTextEx in the style's contents rectangle. The caption is centred on one line and read right
 * to left when the text is.
 */
#include "MsgButton.h"

#include "DrawText.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace zelmora {

MsgButton::MsgButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

void MsgButton::SetCaption(const QString& caption)
{
    setText(caption);
    // setText would give the "&" letter an Alt shortcut; the empty sequence removes it.
    setShortcut(QKeySequence());
}

void MsgButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A pressed button's caption shifts with its face by the style's offsets.
    if (isDown())
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
    const unsigned format = DT_CENTER | DT_VCENTER | DT_SINGLELINE
        | (text().isRightToLeft() ? DT_RTLREADING : 0u);
    DrawTextEx(painter, text(), contents, format);
}

} // namespace zelmora
