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
    // A panel that keeps its text asks for at least its text's width and
    // is never given less (the bar's other panels give way): a line and
    // column in a large font keep their figures.
    void setKeepsText(bool keeps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int textWidth() const;

    int panelWidth_ = 0;
    bool keepsText_ = false;
};

} // namespace zelmora
