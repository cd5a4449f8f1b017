#include "fGoto.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "Anchors.h"
#include "DesignScale.h"
#include "ScreenFit.h"
#include "Tag.h"
#include "WindowFrame.h"

namespace zelmora {

TfrmGoTo* frmGoTo = nullptr;

namespace {

// Design values (pixels at 96 dots per inch).
constexpr int ClientWidth = 268;
constexpr int ClientHeight = 91;
constexpr int OffsetLeft = 3;   // from the main window's outer frame
constexpr int OffsetTop = 80;

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

TfrmGoTo::TfrmGoTo(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                              | Qt::WindowContextHelpButtonHint)
{
    setObjectName(QStringLiteral("frmGoTo"));
    setWindowTitle(QStringLiteral("Goto line"));
    SetTag(this, 121);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSizeF(ScaleFontFromDesign(8));
    setFont(formFont);
    FDesignedSize = ScaleFromPlainDesign(QSize(ClientWidth, ClientHeight));
    setFixedSize(FDesignedSize);

    txtLineNo = Named(new QLineEdit(QStringLiteral("1"), this), "txtLineNo");
    Label1 = Named(new QLabel(QStringLiteral("Line Number:"), this), "Label1");
    btOk = Named(new QPushButton(QStringLiteral("OK"), this), "btOk");
    btCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btCancel");

    Label1->setGeometry(ScaleFromPlainDesign(QRect(12, 15, 63, 13)));
    SetTag(Label1, 10204);
    Label1->setBuddy(txtLineNo);   // names the box for a screen reader
    SetAutoSize(Label1, true);
    txtLineNo->setGeometry(ScaleFromPlainDesign(QRect(79, 12, 86, 21)));
    // Typed digits only.
    txtLineNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtLineNo));
    btOk->setGeometry(ScaleFromPlainDesign(QRect(12, 48, 75, 25)));
    SetTag(btOk, 10103);
    btCancel->setGeometry(ScaleFromPlainDesign(QRect(120, 48, 75, 25)));
    SetTag(btCancel, 10104);
    // Neither button is the default or the cancel button (see keyPressEvent).
    for (QPushButton* button : {btOk, btCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Anchored where the design puts them, so that a mirrored (Arabic) dialog
    // keeps them against its right edge when it is narrowed to fit a screen.
    for (QWidget* control : {static_cast<QWidget*>(txtLineNo), static_cast<QWidget*>(btOk),
                             static_cast<QWidget*>(btCancel)})
        SetAnchors(control, akLeft | akTop);

    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
}

// The label takes the width its text needs in the font it is drawn with (its
// colon included): the edit box starts a small gap beyond it, on its right in
// English and on its left in the mirrored Arabic dialog, and gives up width
// rather than leave the dialog.
void TfrmGoTo::KeepEditBesideLabel()
{
    const int gap = ScaleFromPlainDesign(4);
    const int margin = ScaleFromPlainDesign(8);
    const QRect label = Label1->geometry();
    QRect edit = txtLineNo->geometry();
    if (!isRightToLeft()) {
        const int left = std::max(edit.left(), label.right() + 1 + gap);
        edit = QRect(left, edit.top(), std::min(edit.width(), width() - margin - left), edit.height());
    } else {
        const int right = std::min(edit.right(), label.left() - 1 - gap);
        const int left = std::max(margin, right - edit.width() + 1);
        edit = QRect(left, edit.top(), right - left + 1, edit.height());
    }
    txtLineNo->setGeometry(edit);
}

void TfrmGoTo::FormShow()
{
    FAccepted = false;
    const QWidget* owner = parentWidget();
    // Before its first showing the dialog's frame is taken to be as wide as its owner's.
    const QMargins frame = FrameMargins(this, owner);
    const QRect area = WorkAreaFor(this);
    // The designed size where the screen has room for it; on a small screen
    // with a large font, as much as fits, never less than the controls need.
    const QSize fitted = area.isEmpty() ? FDesignedSize
                                        : FitClientSize(FDesignedSize, ControlsExtent(this), area.size(), frame);
    if (fitted != size())
        setFixedSize(fitted);
    KeepEditBesideLabel();
    const QPoint corner = owner ? owner->frameGeometry().topLeft() : QPoint();
    const QSize outer = size().grownBy(frame);
    int left = corner.x() + ScaleFromPlainDesign(OffsetLeft);
    int top = corner.y() + ScaleFromPlainDesign(OffsetTop);
    if (!area.isEmpty()) {
        left = std::max(area.left(), std::min(left, area.left() + area.width() - outer.width()));
        top = std::max(area.top(), std::min(top, area.top() + area.height() - outer.height()));
    }
    MoveFrameTo(this, {left, top}, frame);
    // The number shown is selected, so that typing replaces it.
    txtLineNo->setFocus();
    txtLineNo->selectAll();
}

void TfrmGoTo::btOkClick()
{
    FAccepted = true;
    close();
}

void TfrmGoTo::btCancelClick()
{
    close();
}

void TfrmGoTo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown by the program, not restored by the window system.
    if (!event->spontaneous())
        FormShow();
}

void TfrmGoTo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Not a way to close this dialog.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Presses the button that has the focus; does nothing in the line box.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace zelmora
