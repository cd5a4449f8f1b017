// The text view: its text, selection, lines, options and events. Its rows,
// scrolling and geometry are in TextViewRows.cpp, painting in
// TextViewPaint.cpp, the keyboard and mouse in TextViewInput.cpp.

#include "TextView.h"

#include "TextViewAccessible.h"
#include "TextViewLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zelmora {

using namespace textview;

TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    MakeAccessible(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The horizontal bar shows which part of the rows is on screen, left
    // to right, also in a right-to-left window (the rows are not mirrored).
    horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
    // While syncingScrollBar_ is set, a change of the bar's value does not move top_.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (syncingScrollBar_)
            return;
        // The estimated rows may end before the real ones: the end of the bar is the end of the text.
        top_ = value >= verticalScrollBar()->maximum() ? maxTop_ : std::min(rowFromVirtual(value), maxTop_);
        requestUpdate();
    });
    // The index starts out built from an empty text, so it has one line and one block before
    // metrics and rows are computed.
    index_.build(QString());
    updateMetrics();
    relayout();
}

TextView::~TextView() = default;

// ---------------------------------------------------------------- text

void TextView::setText(QString text)
{
    // Cached layouts, reading orders and the measured width describe the old text, so they are
    // dropped before the index is rebuilt.
    dropLayouts();
    readingOrders_.clear();
    measuredWidth_ = 0;
    index_.build(std::move(text));
    // The caret and anchor are set directly, not through select(), so no selectionMoved is emitted
    // here; only textChanged is.
    anchor_ = caret_ = 0;
    top_ = RowPos{};
    desiredX_ = -1;
    relayout();
    {
        // In right-to-left reading the start of the rows is at the bar's maximum; the blocker
        // keeps the bar's signals from firing while it is reset.
        const QSignalBlocker blocker(horizontalScrollBar());
        horizontalScrollBar()->setValue(rtl_ ? horizontalScrollBar()->maximum() : 0);
    }
    requestUpdate();
    emit textChanged();
}

const QString& TextView::text() const
{
    return index_.text();
}

void TextView::clear()
{
    setText(QString());
}

void TextView::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

bool TextView::isReadOnly() const
{
    return readOnly_;
}

void TextView::setMaxLength(int length)
{
    maxLength_ = std::max(0, length);
}

int TextView::maxLength() const
{
    return maxLength_;
}

// ---------------------------------------------------------------- selection

int TextView::selStart() const
{
    return std::min(anchor_, caret_);
}

int TextView::selLength() const
{
    return std::abs(caret_ - anchor_);
}

int TextView::caretPosition() const
{
    return caret_;
}

void TextView::setSelStart(int pos)
{
    desiredX_ = -1;
    // A negative pos collapses the selection onto the caret.
    if (pos < 0)
        select(caret_, caret_);
    else
        select(std::min(pos, index_.length()), std::min(pos, index_.length()));
}

void TextView::setSelLength(int len)
{
    const int start = selStart();
    desiredX_ = -1;
    // The sum is taken in long long so a huge len cannot overflow; e.g. start 10 and len -15 clamp
    // to 0, giving the selection 0..10 with the caret at 0.
    select(start, ClampToInt(static_cast<long long>(start) + len, 0, index_.length()));
    ensureCaretVisible();
}

QString TextView::selText() const
{
    return text().mid(selStart(), selLength());
}

void TextView::selectAll()
{
    desiredX_ = -1;
    select(0, index_.length());
}

void TextView::copy()
{
    if (selLength() > 0)
        QGuiApplication::clipboard()->setText(selText());
}

void TextView::select(int anchor, int caret)
{
    // The change is tested before the assignment: the blink restarts and a repaint is asked for
    // every time, but selectionMoved is emitted only when something moved.
    const bool moved = anchor != anchor_ || caret != caret_;
    anchor_ = anchor;
    caret_ = caret;
    restartBlink();
    requestUpdate();
    if (moved)
        emit selectionMoved();
}

void TextView::moveCaret(int pos, bool extend)
{
    // Extending keeps the old anchor; otherwise the selection collapses to pos.
    select(extend ? anchor_ : pos, pos);
}

// ---------------------------------------------------------------- lines

int TextView::lineCount() const
{
    return index_.lineCount();
}

int TextView::topRow() const
{
    return virtualRow(top_);
}

void TextView::setTopRow(int row)
{
    // The row is clamped to the row of maxTop_, so no scroll goes past the last top row.
    setTop(rowFromVirtual(std::clamp(row, 0, virtualRow(maxTop_))));
}

int TextView::topPosition() const
{
    const TextLineIndex::Block b = index_.block(top_.block);
    // Without word wrap a row is a whole line, even one cut into several blocks.
    if (!wrap_)
        return index_.lineStart(b.line);
    // The rows of a wrapped long line come from its row starts; sub is clamped to its last row.
    if (isWrappedLongLine(top_.block))
        return rowStartsOf(b.line)[static_cast<std::size_t>(std::min(top_.sub, rowsIn(top_.block) - 1))];
    const QTextLayout* layout = layoutFor(top_.block);
    return b.start + layout->lineAt(std::min(top_.sub, layout->lineCount() - 1)).textStart();
}

void TextView::setTopPosition(int pos)
{
    setTop(rowOfPosition(std::clamp(pos, 0, index_.length())));
}

int TextView::firstVisibleLine() const
{
    return wrap_ ? virtualRow(top_) : index_.block(top_.block).line;
}

void TextView::lineScroll(int lines)
{
    if (lines == 0)
        return;
    if (!wrap_) {
        // Summed in long long and clamped to the last line, so a large count cannot overflow.
        const int line = ClampToInt(static_cast<long long>(firstVisibleLine()) + lines, 0, lineCount() - 1);
        setTop(RowPos{index_.firstBlockOfLine(line), 0});
    } else {
        // Clamped to the row of maxTop_, like setTopRow.
        const int row = ClampToInt(static_cast<long long>(virtualRow(top_)) + lines, 0, virtualRow(maxTop_));
        setTop(rowFromVirtual(row));
    }
}

int TextView::lineFromChar(int pos) const
{
    return index_.lineOfPosition(pos < 0 ? selStart() : pos);
}

int TextView::lineIndex(int line) const
{
    if (line == -1)
        return index_.lineStart(index_.lineOfPosition(caret_));
    if (line < -1 || line >= lineCount())
        return -1;
    return index_.lineStart(line);
}

std::pair<int, int> TextView::readingLineAround(int pos) const
{
    pos = std::clamp(pos, 0, index_.length());
    const int line = index_.lineOfPosition(pos);
    // next is the start of the following line, after this line's break; the last line ends at the
    // text's length.
    const int next = line + 1 < lineCount() ? index_.lineStart(line + 1) : index_.length();
    if (!index_.isLongLine(line))
        return {index_.lineStart(line), next};
    // Past the line's characters (in its line break) is its last block.
    const TextLineIndex::Block b = index_.block(index_.blockOfPosition(std::min(pos, index_.lineEnd(line))));
    // Only the last block of the line reaches on to include the line break.
    return {b.start, b.lastOfLine ? next : b.end};
}

// ---------------------------------------------------------------- options

void TextView::setWordWrap(bool on)
{
    if (on == wrap_)
        return;
    // The top block is kept because relayout changes the rows; the view then comes back to that
    // block's first row.
    const int topBlock = top_.block;
    wrap_ = on;
    // With word wrap the rows fit the width, so the horizontal bar is hidden.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    relayout();
    setTop(RowPos{topBlock, 0});
    if (!on) {
        const QSignalBlocker blocker(horizontalScrollBar());
        horizontalScrollBar()->setValue(rtl_ ? horizontalScrollBar()->maximum() : 0);
    }
}

bool TextView::wordWrap() const
{
    return wrap_;
}

void TextView::setRightToLeftReading(bool on)
{
    // Once set here, LayoutDirectionChange events no longer change the direction (see
    // changeEvent).
    ownDirection_ = true;
    applyReadingDirection(on);
}

void TextView::applyReadingDirection(bool on)
{
    if (on == rtl_)
        return;
    rtl_ = on;
    // Layouts and reading orders depend on the direction, so they are rebuilt.
    dropLayouts();
    readingOrders_.clear();
    updateScrollRanges();
    {
        const QSignalBlocker blocker(horizontalScrollBar());
        horizontalScrollBar()->setValue(rtl_ ? horizontalScrollBar()->maximum() : 0);
    }
    requestUpdate();
}

bool TextView::rightToLeftReading() const
{
    return rtl_;
}

void TextView::beginUpdate()
{
    // Calls nest: only the outermost beginUpdate turns updates off.
    if (updateLocks_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TextView::endUpdate()
{
    // An endUpdate without a matching beginUpdate does nothing.
    if (updateLocks_ == 0)
        return;
    if (--updateLocks_ == 0) {
        viewport()->setUpdatesEnabled(true);
        // One repaint when the last lock is released.
        viewport()->update();
    }
}

void TextView::requestUpdate()
{
    viewport()->update();
}

// ---------------------------------------------------------------- events

void TextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Rows are laid out again only when the wrap width moved by more than half a pixel; otherwise
    // only the scroll ranges change.
    if (wrap_ && std::abs(wrapWidth() - lastWrapWidth_) > 0.5) {
        const int topBlock = top_.block;
        relayout();
        setTop(RowPos{topBlock, 0});
    } else {
        updateScrollRanges();
    }
}

void TextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        const int topBlock = top_.block;
        // A new font changes the character width and row height, so measured widths and all rows
        // are worked out again.
        updateMetrics();
        measuredWidth_ = 0;
        relayout();
        setTop(RowPos{topBlock, 0});
    } else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        requestUpdate();
    } else if (e->type() == QEvent::LayoutDirectionChange && !ownDirection_) {
        applyReadingDirection(layoutDirection() == Qt::RightToLeft);
    }
}

void TextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    requestUpdate();
}

void TextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    blinkTimer_.stop();
    requestUpdate();
}

void TextView::restartBlink()
{
    caretShown_ = true;
    // Each toggle takes half the flash time; with a flash time of 0 or less, or without focus, the
    // caret stays shown and does not blink.
    const int period = QApplication::cursorFlashTime() / 2;
    if (hasFocus() && period > 0)
        blinkTimer_.start(period, this);
    else
        blinkTimer_.stop();
}

void TextView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == dragTimer_.timerId()) {
        // The drag timer stops itself once dragging has ended or the left button is no longer
        // held.
        if (!dragging_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
            dragTimer_.stop();
            return;
        }
        // Each tick scrolls one row toward the drag point: up when it is above the viewport, down
        // otherwise.
        setTop(advance(top_, dragPoint_.y() < 0 ? -1 : 1));
        // The caret then follows the point, which extends the selection.
        moveCaret(positionAt(dragPoint_), true);
        ensureCaretVisible();
        return;
    }
    if (e->timerId() == blinkTimer_.timerId()) {
        caretShown_ = !caretShown_;
        requestUpdate();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

} // namespace zelmora
