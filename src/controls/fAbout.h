#pragma once

// TfrmAbout: the About box. A small borderless window with the program's
// picture, name (with a silver shadow), version, author and description and
// an OK button. It places itself centred over the main window each time it is
// shown, kept on the screen, and can be dragged by its surface, the picture
// and the name, version and author lines.

#include <QDialog>
#include <QSize>

class QEvent;
class QFrame;
class QLabel;
class QMouseEvent;
class QPushButton;
class QShowEvent;

namespace zelmora {

class TOzzLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    // mainForm is the window the box is centred over (and owned by); without
    // one the box is centred on the screen.
    explicit TfrmAbout(QWidget* mainForm = nullptr);
    ~TfrmAbout() override;

    // Components, in creation order.
    QFrame* Panel1;
    QLabel* Image1;
    TOzzLabel* XLabel1;
    TOzzLabel* lblVersion;
    TOzzLabel* XLabel4;
    TOzzLabel* OzzLabel1;
    QPushButton* Button1;

    // Events.
    void FormShow();
    void FormMouseDown(QMouseEvent* event);
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitInto(QSize room);
};

// The About box, created at start after the main window; null before and
// after its life.
inline TfrmAbout* frmAbout = nullptr;

} // namespace zelmora
