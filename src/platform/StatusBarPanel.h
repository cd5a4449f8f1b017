#pragma once

// A panel of a status bar: a label that asks its bar for a width and takes
// less when the bar is narrower. The width asked for never forces the bar,
// and so the window, to grow.

#include <QLabel>

namespace zelmora {

class StatusBarPanel : public QLabel {
public:
    explicit StatusBarPanel(QWidget* parent = nullptr);

    // The width the panel asks for; it shows at most this wide.
    void setPanelWidth(int width);
    int panelWidth() const { return panelWidth_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int panelWidth_ = 0;
};

} // namespace zelmora
