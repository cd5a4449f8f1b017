#pragma once

// The go-to dialog: asks for a line number. It is created once and kept;
// the main window shows it modally, then reads FAccepted and txtLineNo,
// whose text stays from one use to the next.

#include <QDialog>
#include <QSize>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace zelmora {

class TfrmGoTo : public QDialog {
public:
    // The dialog places itself against mainWindow (which owns it) each time it shows.
    explicit TfrmGoTo(QWidget* mainWindow);

    // Components. The dialog owns them all.
    QLineEdit* txtLineNo;
    QLabel* Label1;
    QPushButton* btOk;
    QPushButton* btCancel;

    // The dialog was closed with its OK button; False each time it is shown.
    bool FAccepted = false;

    void FormShow();
    void btOkClick();
    void btCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeepEditBesideLabel();

    QSize FDesignedSize; // the client size of the design at this screen and font
};

// The program's go-to dialog while it exists.
extern TfrmGoTo* frmGoTo;

} // namespace zelmora
