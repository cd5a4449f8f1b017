#pragma once

// A push button of the message window. Its caption is drawn with the
// program's text drawing, so that the letter after "&" is underlined without
// breaking the joining of Arabic letters, and the "&" letter is no shortcut:
// the window's key handler decides what every key does.

#include <QPushButton>

namespace zelmora {

class MsgButton : public QPushButton {
    Q_OBJECT

public:
    explicit MsgButton(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zelmora
