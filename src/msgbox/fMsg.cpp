// The program's own message window: its controls, showing it, its results
// and its mouse. Its layout and drawing are in fMsgLayout.cpp, its keyboard
// in fMsgKeys.cpp.

#include "fMsg.h"

#include "MsgDesign.h"

#include "MsgAccessible.h"
#include "MsgButton.h"
#include "MsgImage.h"
#include "MsgPictures.h"

#include "DesignScale.h"
#include "DrawText.h"
#include "LetterKey.h"
#include "ProcessMessages.h"
#include "ScreenFit.h"
#include "WindowPlacement.h"
#include "WindowDrag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace zelmora {

using namespace msgdesign;

namespace {

// A function-local static holds the one test hook shared by all windows; it stays empty until
// SetShowHook sets it.
TfrmMsg::ShowHook& ShowHookSlot()
{
    static TfrmMsg::ShowHook hook;
    return hook;
}

} // namespace

// Patterns are tested widest first: 5 must be caught before bit 4 alone, and 3 before bit 2 or bit
// 1. Only the low three bits count, so icon and other bits never change the set. With those rules,
// 7 gives RetryCancel and 6 gives YesNo.
MsgButtonSet ButtonSetOf(std::uint32_t flags)
{
    if ((flags & 5) == 5)
        return MsgButtonSet::RetryCancel;
    if ((flags & 3) == 3)
        return MsgButtonSet::YesNoCancel;
    if (flags & 4)
        return MsgButtonSet::YesNo;
    if (flags & 2)
        return MsgButtonSet::AbortRetryIgnore;
    if (flags & 1)
        return MsgButtonSet::OkCancel;
    return MsgButtonSet::Ok;
}

// Builds every control hidden, sized from the design through ScaleFromDesign. The pictures are
// painted once here, at the screen's pixel ratio.
TfrmMsg::TfrmMsg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    InstallMsgAccessibility();
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("frmMsg"));
    setWindowOpacity(WindowAlpha / 255.0);
    QFont windowFont = Tahoma();
    windowFont.setPixelSize(ScaleFromDesign(14));
    setFont(windowFont);
    resize(ScaleFromDesign(QSize(430, 197)));

    const qreal pixelRatio = ScreenPixelRatio();
    // Makes a hidden fixed-size label that holds a picture. img_Close and img_Close_L below are
    // only read for their pixmaps.
    auto image = [this](const char* name, QSize designSize, const QPixmap& picture) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFixedSize(ScaleFromDesign(designSize));
        label->setPixmap(picture);
        label->hide();
        return label;
    };
    imgInfo = image("imgInfo", {53, 53}, InfoPicture(ScaleFromDesign(QSize(53, 53)), pixelRatio));
    imgAsc = image("imgAsc", {52, 52}, QuestionPicture(ScaleFromDesign(QSize(52, 52)), pixelRatio));
    imgStop = image("imgStop", {53, 52}, StopPicture(ScaleFromDesign(QSize(53, 52)), pixelRatio));
    imgWarning = image("imgWarning", {53, 52}, WarningPicture(ScaleFromDesign(QSize(53, 52)), pixelRatio));

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(ScaleFromDesign(QSize(53, 53)));
    imgIcon->setAlignment(Qt::AlignCenter);

    lblResult = new QLabel(QStringLiteral("0"), this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->hide();

    imgHelp = new MsgImage(this);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setFixedSize(ScaleFromDesign(QSize(16, 16)));
    imgHelp->setPixmap(HelpPicture(imgHelp->size(), pixelRatio));
    imgHelp->setCursor(Qt::PointingHandCursor);
    imgHelp->setToolTip(QStringLiteral("تعليمات"));
    imgHelp->hide();

    // The close button is the visible 40×26 part. The close pictures are larger, but they are
    // drawn only in that top-left part.
    const QSize closeVisible = ScaleFromDesign(QSize(40, 26));
    btClose = new MsgImage(this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setFixedSize(closeVisible);
    img_Close = image("img_Close", {43, 33},
                      ClosePicture(ScaleFromDesign(QSize(43, 33)), closeVisible, false, pixelRatio));
    img_Close_L = image("img_Close_L", {43, 32},
                        ClosePicture(ScaleFromDesign(QSize(43, 32)), closeVisible, true, pixelRatio));
    btClose->setPixmap(img_Close->pixmap());

    // Buttons are made in the Buttons table's order, which is also their tab order. Each is stored
    // through its member pointer, and its click goes to btClick, which maps it back to the table's
    // result id.
    for (const ButtonInfo& info : Buttons) {
        auto* b = new MsgButton(this);
        b->setObjectName(QLatin1String(info.name));
        b->setFixedSize(ScaleFromDesign(QSize(info.width, info.height)));
        b->setFocusPolicy(Qt::TabFocus);
        b->installEventFilter(this);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, b] { btClick(b); });
        this->*info.button = b;
    }

    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setObjectName(QStringLiteral("sbMessage"));
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    FScrollBar->hide();
    // The window paints the message itself, so a scroll only needs a repaint.
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this] { update(); });

    connect(imgHelp, &MsgImage::clicked, this, [this] { btClick(imgHelp); });
    connect(btClose, &MsgImage::clicked, this, [this] { btClick(btClose); });
    connect(btClose, &MsgImage::mouseEntered, this, [this] { btCloseMouseEnter(); });
    connect(btClose, &MsgImage::mouseLeft, this, [this] { btCloseMouseLeave(); });
}

TfrmMsg::~TfrmMsg()
{
    // Shown inside another message window that still shows: the parts are
    // that window's again. The last window's parts stay.
    if (!FOwnsGlobals)
        return;
    // Any other visible message window is enough to restore the saved parts; which one is found
    // does not matter.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && qobject_cast<TfrmMsg*>(window)) {
            MsgHeading = std::move(FOuterHeading);
            MsgDetail = std::move(FOuterDetail);
            return;
        }
    }
}

TfrmMsg::ShowHook TfrmMsg::SetShowHook(ShowHook hook)
{
    // std::exchange stores the new hook and returns the old one, so a test can put the previous
    // hook back when it is done.
    return std::exchange(ShowHookSlot(), std::move(hook));
}

std::vector<QPushButton*> TfrmMsg::ButtonOrder() const
{
    switch (ButtonSetOf(Flags)) {
    case MsgButtonSet::Ok:
        return {btOk};
    case MsgButtonSet::OkCancel:
        return {btOk, btCancel};
    case MsgButtonSet::AbortRetryIgnore:
        return {btAbort, btRetry, btIgnore};
    case MsgButtonSet::YesNoCancel:
        return {btYes, btNo, btCancel};
    case MsgButtonSet::YesNo:
        return {btYes, btNo};
    case MsgButtonSet::RetryCancel:
        return {btRetry, btCancel};
    }
    return {btOk};
}

std::vector<QPushButton*> TfrmMsg::ButtonRow() const
{
    // Example: MB_YESNOCANCEL | MB_RIGHT gives Cancel, No, Yes from left to right.
    std::vector<QPushButton*> row = ButtonOrder();
    if (Flags & MB_RIGHT)
        std::reverse(row.begin(), row.end());
    return row;
}

unsigned TfrmMsg::TextFormat() const
{
    // Example: MB_RIGHT | MB_RTLREADING on a window narrowed to the screen gives DT_RIGHT |
    // DT_RTLREADING | DT_WORDBREAK | DT_EDITCONTROL.
    unsigned format = 0;
    if (Flags & MB_RIGHT)
        format |= DT_RIGHT;
    if (Flags & MB_RTLREADING)
        format |= DT_RTLREADING;
    if (FWrapped)
        format |= DT_WORDBREAK | DT_EDITCONTROL;
    return format;
}

void TfrmMsg::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
    AnnounceMsg(*this);
    if (ShowHookSlot()) {
        // A zero timer defers the hook until the modal loop processes events. The hook is read
        // again then, and skipped if it was cleared or the window has already closed.
        QTimer::singleShot(0, this, [this] {
            if (ShowHook hook = ShowHookSlot(); hook && isVisible())
                hook(*this);
        });
    }
}

void TfrmMsg::btClick(QObject* sender)
{
    // Starting from the current result means an unknown sender leaves it unchanged.
    int id = ResultId;
    for (const ButtonInfo& info : Buttons)
        if (sender == this->*info.button)
            id = info.result;
    if (sender == imgHelp)
        id = IDHELP;
    else if (sender == btClose)
        id = ButtonSetOf(Flags) == MsgButtonSet::YesNo ? IDNO : IDCANCEL;
    SetResult(id);
}

// Records the result and closes the window, except for Help.
void TfrmMsg::SetResult(int id)
{
    ResultId = id;
    // The caller reads the result from lblResult as decimal text; it holds "0" until a button is
    // chosen.
    lblResult->setText(QString::number(id));
    if (id != IDHELP)
        close();
}
// The wheel scrolls a message too tall for the screen.
void TfrmMsg::wheelEvent(QWheelEvent* event)
{
    // While the scroll bar is hidden, the wheel takes Qt's usual path. Otherwise the event goes to
    // the bar, whose value change repaints the message.
    if (FScrollBar->isHidden())
        QDialog::wheelEvent(event);
    else
        QCoreApplication::sendEvent(FScrollBar, event);
}

void TfrmMsg::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event);
}

// A press on the window's own surface (not on a control) drags the window.
void TfrmMsg::FormMouseDown(QMouseEvent* event)
{
    if (!childAt(event->position().toPoint()))
        StartWindowDrag(this, event->globalPosition().toPoint());
}

void TfrmMsg::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Closing only ends the modal loop; the caller reads lblResult.
void TfrmMsg::FormClose() {}

void TfrmMsg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only the change that makes this window active runs FormActivate, not a loss of activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMsg::FormActivate()
{
    ProcessMessages();
}

void TfrmMsg::btCloseMouseEnter()
{
    // Shows the highlighted picture while the mouse is over the close button; leaving restores the
    // normal one.
    btClose->setPixmap(img_Close_L->pixmap());
}

void TfrmMsg::btCloseMouseLeave()
{
    btClose->setPixmap(img_Close->pixmap());
}

} // namespace zelmora
