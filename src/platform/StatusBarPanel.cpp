#include "StatusBarPanel.h"

#include <algorithm>

namespace zelmora {

StatusBarPanel::StatusBarPanel(QWidget* parent) : QLabel(parent)
{
    // At most the width asked for, and as narrow as the bar needs.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void StatusBarPanel::setPanelWidth(int width)
{
    width = std::max(0, width);
    if (width == panelWidth_)
        return;
    panelWidth_ = width;
    // A panel that keeps its text grows with it: its size hint is its most.
    setMaximumWidth(keepsText_ ? QWIDGETSIZE_MAX : width);
    updateGeometry();
}

void StatusBarPanel::setKeepsText(bool keeps)
{
    keepsText_ = keeps;
    setMaximumWidth(keepsText_ ? QWIDGETSIZE_MAX : panelWidth_);
    updateGeometry();
}

int StatusBarPanel::textWidth() const
{
    return text().isEmpty() ? 0 : QLabel::sizeHint().width();
}

QSize StatusBarPanel::sizeHint() const
{
    return {std::max(panelWidth_, keepsText_ ? textWidth() : 0), QLabel::sizeHint().height()};
}

QSize StatusBarPanel::minimumSizeHint() const
{
    return {keepsText_ ? textWidth() : 0, QLabel::minimumSizeHint().height()};
}

} // namespace zelmora
