// The message window's layout and drawing: the parts of the message, the
// size that fits them, the button row, the title band and the frame.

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

} // namespace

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

} // namespace zelmora
