#pragma once

// A picture that reacts like a button: a click (press and release of the
// left button over it) and the mouse entering and leaving it.

#include <QLabel>

namespace zelmora {

class MsgImage : public QLabel {
    Q_OBJECT

public:
    explicit MsgImage(QWidget* parent = nullptr);

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool FPressed = false;
};

} // namespace zelmora
