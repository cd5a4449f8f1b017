#include "fMsg.h"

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

namespace {

// The outer frame of the program's main window: the first plain window that
// shows (dialogs and message windows are not); none when none shows.
QRect MainWindowFrame()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Window && window->isVisible() && !window->isMinimized()
            && !qobject_cast<TfrmMsg*>(window))
            return window->frameGeometry();
    }
    return {};
}

const QColor TitleBandColor(124, 146, 190);
const QColor TitleOutlineColor(128, 128, 128);
const QColor FrameColor(192, 192, 192);
const QColor HeadingColor(0, 0, 0);
const QColor DetailColor(0, 0, 128);

constexpr int WindowAlpha = 240; // of 255

// Tahoma, or where it is missing the face closest to it in look and metrics.
QFont Tahoma()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    return font;
}

// The eight push buttons in creation (and tab) order: design size, captions
// (English, and Arabic for boxes with MB_RIGHT; "&" marks the letter shown
// underlined) and the result of a click.
struct ButtonInfo {
    MsgButton* TfrmMsg::*button;
    const char* name;
    int width, height;
    const char16_t* english;
    const char16_t* arabic;
    int result;
};
constexpr std::array<ButtonInfo, 8> Buttons{{
    {&TfrmMsg::btHelp, "btHelp", 98, 32, u"&Help", u"&تعليمات", IDHELP},
    {&TfrmMsg::btYes, "btYes", 98, 33, u"&Yes", u"&نعم", IDYES},
    {&TfrmMsg::btOk, "btOk", 98, 32, u"Ok", u"موافق", IDOK},
    {&TfrmMsg::btNo, "btNo", 98, 33, u"&No", u"&لا", IDNO},
    {&TfrmMsg::btCancel, "btCancel", 98, 33, u"Cancel", u"إلغاء الأمر", IDCANCEL},
    {&TfrmMsg::btAbort, "btAbort", 98, 32, u"&Abort", u"ان&سحاب", IDABORT},
    {&TfrmMsg::btRetry, "btRetry", 98, 33, u"&Retry", u"إ&عادة", IDRETRY},
    {&TfrmMsg::btIgnore, "btIgnore", 99, 33, u"&Ignore", u"ت&خطّي", IDIGNORE},
}};

// Results of Enter and Space by button set and KeyIndex (1 to 4); 0: none.
int EnterResult(std::uint32_t flags, int keyIndex)
{
    if (keyIndex < 1 || keyIndex > 4)
        return 0;
    const std::uint32_t set = flags & 7;
    switch (ButtonSetOf(flags)) {
    case MsgButtonSet::Ok:
        return std::array{IDOK, IDHELP, 0, 0}[keyIndex - 1];
    case MsgButtonSet::OkCancel:
        return std::array{IDOK, IDCANCEL, IDHELP, 0}[keyIndex - 1];
    case MsgButtonSet::AbortRetryIgnore:
        return std::array{IDABORT, IDRETRY, IDIGNORE, IDHELP}[keyIndex - 1];
    case MsgButtonSet::YesNoCancel:
        return std::array{IDYES, IDNO, IDCANCEL, IDHELP}[keyIndex - 1];
    case MsgButtonSet::YesNo:
        return std::array{IDYES, IDNO, IDHELP, set == 6 ? IDHELP : 0}[keyIndex - 1];
    case MsgButtonSet::RetryCancel:
        return std::array{IDRETRY, IDCANCEL, IDHELP, set == 7 ? IDHELP : 0}[keyIndex - 1];
    }
    return 0;
}

// Results of Alt + a letter key (by its place on the keyboard); 0: none.
int AltLetterResult(std::uint32_t flags, char letter)
{
    const MsgButtonSet set = ButtonSetOf(flags);
    const bool abortRetryIgnore = set == MsgButtonSet::AbortRetryIgnore;
    const bool retry = abortRetryIgnore || set == MsgButtonSet::RetryCancel;
    const bool yesNo = set == MsgButtonSet::YesNoCancel || set == MsgButtonSet::YesNo;
    switch (letter) {
    case 'A':
    case 'S':
        return abortRetryIgnore ? IDABORT : 0;
    case 'R':
    case 'U':
        return retry ? IDRETRY : 0;
    case 'I':
    case 'O':
        return abortRetryIgnore ? IDIGNORE : 0;
    case 'Y':
    case 'K':
        return yesNo ? IDYES : 0;
    case 'N':
    case 'G':
        return yesNo ? IDNO : 0;
    case 'H':
    case 'J':
        return (flags & MB_HELP) ? IDHELP : 0;
    default:
        return 0;
    }
}

TfrmMsg::ShowHook& ShowHookSlot()
{
    static TfrmMsg::ShowHook hook;
    return hook;
}

} // namespace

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

    const QSize closeVisible = ScaleFromDesign(QSize(40, 26));
    btClose = new MsgImage(this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setFixedSize(closeVisible);
    img_Close = image("img_Close", {43, 33},
                      ClosePicture(ScaleFromDesign(QSize(43, 33)), closeVisible, false, pixelRatio));
    img_Close_L = image("img_Close_L", {43, 32},
                        ClosePicture(ScaleFromDesign(QSize(43, 32)), closeVisible, true, pixelRatio));
    btClose->setPixmap(img_Close->pixmap());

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
    std::vector<QPushButton*> row = ButtonOrder();
    if (Flags & MB_RIGHT)
        std::reverse(row.begin(), row.end());
    return row;
}

unsigned TfrmMsg::TextFormat() const
{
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
        QTimer::singleShot(0, this, [this] {
            if (ShowHook hook = ShowHookSlot(); hook && isVisible())
                hook(*this);
        });
    }
}

// The show-time layout: message parts, icon, captions, keyboard selection,
// then the size that fits the text and the button row.
void TfrmMsg::FormShow()
{
    if (FLaidOut)
        return;
    FLaidOut = true;

    FMessageFont = QFont(QStringLiteral("Arial"));
    FMessageFont.setBold(true);
    FMessageFont.setPointSizeF(ScaleFontFromDesign((Flags & MB_RTLREADING) ? 12 : 10));

    ResultId = 0;
    if (BackColor.isValid())
        FColor = BackColor;

    if (const qsizetype bar = MessageText.indexOf(u'|'); bar >= 0) {
        FHeading = MessageText.left(bar);
        FDetail = MessageText.mid(bar + 1);
    } else {
        FHeading = MessageText;
        FDetail.clear();
    }
    // The window draws its own parts: a box shown inside another takes the
    // globals while it shows, and gives them back when it goes.
    FOuterHeading = std::exchange(MsgHeading, FHeading);
    FOuterDetail = std::exchange(MsgDetail, FDetail);
    FOwnsGlobals = true;

    const QLabel* picture = nullptr;
    if (Flags & MB_ICONINFORMATION)
        picture = imgInfo;
    else if ((Flags & MB_ICONWARNING) == MB_ICONWARNING)
        picture = imgWarning;
    else if (Flags & MB_ICONQUESTION)
        picture = imgAsc;
    else if (Flags & MB_ICONERROR)
        picture = imgStop;
    NameMsgParts(*this, picture);
    if (picture) {
        imgIcon->setPixmap(picture->pixmap());
        imgIcon->show();
    } else {
        imgIcon->hide();
    }

    const bool arabic = Flags & MB_RIGHT;
    for (const ButtonInfo& info : Buttons) {
        MsgButton* b = this->*info.button;
        b->hide();
        b->SetCaption(QString::fromUtf16(arabic ? info.arabic : info.english));
    }
    imgHelp->hide();

    KeyIndex = 1;
    if ((Flags & MB_DEFBUTTON4) == MB_DEFBUTTON4)
        KeyIndex = 4;
    else if (Flags & MB_DEFBUTTON2)
        KeyIndex = 2;
    else if (Flags & MB_DEFBUTTON3)
        KeyIndex = 3;

    // Widen (never narrow) the window to the widest line, measured bold.
    for (const QString* part : {&FHeading, &FDetail}) {
        QString lines = *part;
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        for (const QString& line : lines.split(u'\n')) {
            const int lineWidth = TextWidth(FMessageFont, line);
            if (lineWidth > width() - ScaleFromPlainDesign(120))
                resize(lineWidth + ScaleFromPlainDesign(120), height());
        }
    }

    // A screen without room for that width: the window takes the screen's
    // width, and the lines break to fit it.
    const QRect area = WorkAreaFor(this);
    FWrapped = !area.isEmpty() && width() > area.width();
    if (FWrapped)
        resize(area.width(), height());

    int y = DrawMessage(nullptr);
    const int buttonBand = ScaleFromPlainDesign(40);
    // A message taller than the screen scrolls between the title band and
    // the buttons, which stay on the screen.
    FScrollBar->hide();
    if (!area.isEmpty() && y + buttonBand > area.height()) {
        const int top = ScaleFromPlainDesign(28);
        const int shown = std::max(area.height() - buttonBand, top + QFontMetrics(FMessageFont).height());
        FScrollBar->setRange(0, y - shown);
        FScrollBar->setPageStep(shown - top);
        FScrollBar->setSingleStep(QFontMetrics(FMessageFont).height());
        FScrollBar->setValue(0);
        FScrollBar->show();
        y = shown;
    }
    FMessageBottom = y;
    resize(width(), y + buttonBand);
    LayoutButtons(y, area.isEmpty() ? INT_MAX : area.width());

    PlaceCorners();

    if (FCentredOnShow)
        move(CentredOn(size(), MainWindowFrame(), ScreenWorkAreas()).topLeft());
    else
        FitOnScreen(this, nullptr); // a place given for the design size, kept for the size taken
    FocusKeyIndex();
}

// Measures (painter null) or draws the heading and the detail; returns the
// height of the content area.
int TfrmMsg::DrawMessage(QPainter* painter)
{
    const unsigned format = TextFormat() | (painter ? 0u : DT_CALCRECT);
    QFont font = FMessageFont;
    font.setBold(false);

    auto part = [&](const QString& text, QRect rect, const QColor& color) {
        if (!painter)
            return MeasureText(font, text, rect, format);
        painter->setFont(font);
        painter->setPen(color);
        return DrawTextEx(*painter, text, rect, format);
    };

    // The text keeps clear of the picture, on the left, or on the right in
    // a mirrored (Arabic) box.
    const auto margins = [this](int pictureSide) {
        const int edge = ScaleFromPlainDesign(20);
        return Mirrored() ? std::pair{edge, width() - pictureSide} : std::pair{pictureSide, width() - edge};
    };
    // A scrolled message is laid out whole: its last lines lie below the
    // window until they are scrolled into view.
    const int bottom = height() + (FScrollBar->isHidden() ? 0 : FScrollBar->maximum());
    int y = ScaleFromPlainDesign(20);
    if (!FHeading.isEmpty()) {
        const auto [left, right] = margins(ScaleFromPlainDesign(55));
        const int h = part(FHeading, RectLTRB(left, y + ScaleFromPlainDesign(18), right, bottom), HeadingColor);
        y += h + ScaleFromPlainDesign(15);
    }
    if (!FDetail.isEmpty()) {
        const auto [left, right] = margins(ScaleFromPlainDesign(70));
        const int h = part(FDetail, RectLTRB(left, y + ScaleFromPlainDesign(10), right, bottom), DetailColor);
        y += h;
    }
    y += ScaleFromPlainDesign(20);
    const bool iconShown = !imgIcon->isHidden();
    if (iconShown && y < ScaleFromPlainDesign(90))
        y = ScaleFromPlainDesign(90);
    if (!iconShown && y < ScaleFromPlainDesign(70))
        y = ScaleFromPlainDesign(70);
    return y;
}

// Places and shows the button row below a content area of height y, in a
// window at most widest wide where the buttons can share that.
void TfrmMsg::LayoutButtons(int y, int widest)
{
    int w = btCancel->width();
    const int gap = ScaleFromPlainDesign(5);
    for (const ButtonInfo& info : Buttons) {
        MsgButton* b = this->*info.button;
        b->move(b->x(), y + gap);
        b->setDefault(false);
    }
    if (Flags & MB_HELP) {
        imgHelp->move(gap, y + gap);   // bottom left in either language, as designed
        imgHelp->show();
    }

    const std::vector<QPushButton*> row = ButtonRow();
    const int n = static_cast<int>(row.size());
    for (QPushButton* b : row)
        b->show();
    ButtonCount = n;

    if (ButtonSetOf(Flags) == MsgButtonSet::YesNoCancel) {
        const QStringList captions = SplitCaptionList();
        const std::array<MsgButton*, 3> targets{btYes, btNo, btCancel};
        for (qsizetype i = 0; i < captions.size() && i < 3; ++i)
            targets[static_cast<std::size_t>(i)]->SetCaption(captions.at(i));
    }

    int needed = n * w + (n - 1) * gap + ScaleFromPlainDesign(20) * n;
    if (needed > widest) {
        // Narrower buttons share the screen's width, each still holding its
        // caption with a character's room on either side.
        int least = 0;
        for (QPushButton* b : row)
            least = std::max(least, b->sizeHint().width() + 2 * b->fontMetrics().averageCharWidth());
        w = std::max(least, std::min(w, (widest - (n + 1) * gap) / n));
        for (QPushButton* b : row)
            b->setFixedWidth(w);
        needed = n * w + (n + 1) * gap;
    }
    if (needed > width())
        resize(needed, height());

    int x = (width() - (n * w + (n - 1) * gap)) / 2;
    for (QPushButton* b : row) {
        b->move(x, b->y());
        x += w + gap;
    }
}

// "a, b ,c" gives a, b, c; an empty item before a comma stays, an empty last
// item does not.
QStringList TfrmMsg::SplitCaptionList() const
{
    QStringList items = YesNoCancelCaptions.split(u',');
    for (QString& item : items)
        item = item.trimmed();
    if (!items.isEmpty() && items.constLast().isEmpty())
        items.removeLast();
    return items;
}

void TfrmMsg::paintEvent(QPaintEvent*)
{
    FormPaint();
}

void TfrmMsg::FormPaint()
{
    QPainter painter(this);
    DrawTitleBar(painter);
    painter.save();
    if (!FScrollBar->isHidden()) {
        painter.setClipRect(MessageArea());
        painter.translate(0, -FScrollBar->value());
    }
    DrawMessage(&painter);
    painter.restore();
    painter.setPen(FrameColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TfrmMsg::DrawTitleBar(QPainter& painter)
{
    if (windowTitle() != CaptionText)
        setWindowTitle(CaptionText);
    painter.fillRect(rect(), FColor);
    painter.setPen(TitleOutlineColor);
    painter.setBrush(TitleBandColor);
    painter.drawRect(0, 0, width() - 1, ScaleFromPlainDesign(28) - 1);
    if (CaptionText.isEmpty())
        return;
    QFont font = Tahoma();
    font.setPointSizeF(ScaleFontFromDesign(11));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The title ends before the close button, so that its picture (normal or
    // highlighted) never covers the first letters of a right-aligned title.
    QRect band = Mirrored() ? RectLTRB(btClose->x() + btClose->width() + ScaleFromPlainDesign(4), ScaleFromPlainDesign(3), width() - ScaleFromPlainDesign(10), ScaleFromPlainDesign(20))
                            : RectLTRB(ScaleFromPlainDesign(10), ScaleFromPlainDesign(3), btClose->x() - ScaleFromPlainDesign(4), ScaleFromPlainDesign(20));
    DrawTextEx(painter, CaptionText, band, TextFormat());
}

void TfrmMsg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceCorners();
}

// Between the title band and the button row.
QRect TfrmMsg::MessageArea() const
{
    const int top = ScaleFromPlainDesign(28);
    return QRect(0, top, width(), std::max(0, FMessageBottom - top));
}

bool TfrmMsg::Mirrored() const
{
    return Flags & MB_RIGHT;
}

// The close button in the title band's far corner and the picture at the
// start of the text: right and left, or the other way round when mirrored.
void TfrmMsg::PlaceCorners()
{
    btClose->move(Mirrored() ? ScaleFromPlainDesign(5) : width() - btClose->width() - ScaleFromPlainDesign(5), ScaleFromPlainDesign(1));
    imgIcon->move(Mirrored() ? width() - ScaleFromPlainDesign(8) - imgIcon->width() : ScaleFromPlainDesign(8), ScaleFromPlainDesign(35));
    // The scroll bar in the text's far margin, inside the window's frame line.
    const QRect area = MessageArea();
    const int barWidth = FScrollBar->sizeHint().width();
    FScrollBar->setGeometry(Mirrored() ? 1 : width() - 1 - barWidth, area.top(), barWidth, area.height());
}

void TfrmMsg::btClick(QObject* sender)
{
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
    lblResult->setText(QString::number(id));
    if (id != IDHELP)
        close();
}

// The keyboard focus and the default-button frame show the keyboard
// selection: the KeyIndex-th button of the set, or no button when KeyIndex
// points past the row.
void TfrmMsg::FocusKeyIndex()
{
    const std::vector<QPushButton*> order = ButtonOrder();
    QPushButton* selected = KeyIndex >= 1 && KeyIndex <= static_cast<int>(order.size())
                                ? order[static_cast<std::size_t>(KeyIndex - 1)]
                                : nullptr;
    for (const ButtonInfo& info : Buttons) {
        MsgButton* b = this->*info.button;
        b->setAutoDefault(false);
        b->setDefault(b == selected);
    }
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (selected)
        selected->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TfrmMsg::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
}

// Every key press reaches this handler first, whichever control has the
// focus; the buttons never act on keys themselves.
bool TfrmMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this) {
        FormKeyDown(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMsg::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        if (Flags & 1) {
            lblResult->setText(QString::number(IDCANCEL));
            close();
        }
        return;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !FScrollBar->isHidden()) {
        FScrollBar->triggerAction(key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        if (--KeyIndex < 1)
            KeyIndex = ButtonCount;
        FocusKeyIndex();
        ProcessMessages();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (++KeyIndex > ButtonCount)
            KeyIndex = 1;
        FocusKeyIndex();
        ProcessMessages();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (const int id = EnterResult(Flags, KeyIndex))
            ResultId = id;
        SetResult(ResultId);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        if (const int id = AltLetterResult(Flags, LetterKey(*event)))
            SetResult(id);
    }
}

// The wheel scrolls a message too tall for the screen.
void TfrmMsg::wheelEvent(QWheelEvent* event)
{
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMsg::FormActivate()
{
    ProcessMessages();
}

void TfrmMsg::btCloseMouseEnter()
{
    btClose->setPixmap(img_Close_L->pixmap());
}

void TfrmMsg::btCloseMouseLeave()
{
    btClose->setPixmap(img_Close->pixmap());
}

} // namespace zelmora
