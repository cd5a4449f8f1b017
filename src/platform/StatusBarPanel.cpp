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
    setMaximumWidth(width);
    updateGeometry();
}

QSize StatusBarPanel::sizeHint() const
{
    return {panelWidth_, QLabel::sizeHint().height()};
}

QSize StatusBarPanel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

} // namespace zelmora
