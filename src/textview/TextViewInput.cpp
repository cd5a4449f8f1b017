// The text view's keys and mouse: caret moves and selections.

#include "TextView.h"

#include "TextViewLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace zelmora {

using namespace textview;

// ---------------------------------------------------------------- caret moves

int TextView::nextPosition(int pos, bool word) const
{
    const int length = index_.length();
    // At or past the end of the text the position stays at the length.
    if (pos >= length)
        return length;
    const int line = index_.lineOfPosition(pos);
    const int end = index_.lineEnd(line);
    // From a line's end, or from inside its break, the next stop is the next line's start, so the
    // break is crossed in one move.
    if (pos >= end)
        return line + 1 < lineCount() ? index_.lineStart(line + 1) : length;
    const int block = index_.blockOfPosition(pos);
    const TextLineIndex::Block b = index_.block(block);
    // Cursor stops come from the block's own layout, in block-relative offsets; SkipWords makes
    // Ctrl moves jump words.
    const int offset = layoutFor(block)->nextCursorPosition(
        pos - b.start, word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const int next = b.start + offset;
    // If the layout gives no progress, at least one unit is moved. The result never passes the
    // line's end, so the end of a line is always a stop of its own.
    return std::min(next > pos ? next : pos + 1, end);
}

int TextView::previousPosition(int pos, bool word) const
{
    if (pos <= 0)
        return 0;
    const int line = index_.lineOfPosition(pos);
    const int start = index_.lineStart(line);
    // From a line's start the caret goes to the previous line's end.
    if (pos == start)
        return index_.lineEnd(line - 1);
    const int end = index_.lineEnd(line);
    // A position inside the line break goes back to the line's end.
    if (pos > end)
        return end;
    int block = index_.blockOfPosition(pos);
    TextLineIndex::Block b = index_.block(block);
    // At a block's first character the stop is looked for in the previous block, whose layout has
    // text before that point.
    if (pos == b.start)
        b = index_.block(--block);
    const int offset = layoutFor(block)->previousCursorPosition(
        pos - b.start, word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const int previous = b.start + offset;
    // Moves at least one unit back and never before the line's start.
    return std::max(previous < pos ? previous : pos - 1, start);
}

void TextView::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    // Alt and Meta combinations are ignored, which passes the event to the parent.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        e->ignore();
        return;
    }
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    int pos = caret_;
    bool keepColumn = false;
    switch (e->key()) {
    case Qt::Key_Left:
        // In right-to-left text Left moves forward in the text and Right moves backward.
        pos = rtl_ ? nextPosition(caret_, ctrl) : previousPosition(caret_, ctrl);
        break;
    case Qt::Key_Right:
        pos = rtl_ ? previousPosition(caret_, ctrl) : nextPosition(caret_, ctrl);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Ctrl+Up and Ctrl+Down are left unhandled.
        if (ctrl && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            e->ignore();
            return;
        }
        keepColumn = true;
        // A desiredX_ below 0 means no column is remembered. The first vertical move records the
        // caret's x, so a run of moves keeps that column across short rows.
        if (desiredX_ < 0)
            desiredX_ = caretX(caret_);
        const bool page = e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown;
        const bool up = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp;
        // A page moves one row fewer than the visible rows, and at least one row; 30 visible rows
        // give a step of 29, negative going up.
        const int step = (page ? std::max(1, visibleRows() - 1) : 1) * (up ? -1 : 1);
        const RowPos from = rowOfPosition(caret_);
        const RowPos to = advance(from, step);
        // The view scrolls by the same step, so the caret keeps its place on screen.
        if (page)
            setTop(advance(top_, step));
        // When no row is left in that direction, a page key goes to the start or end of the text,
        // while an arrow leaves the caret where it is.
        if (to != from)
            pos = positionInRow(to, desiredX_);
        else if (page)
            pos = up ? 0 : index_.length();
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = e->key() == Qt::Key_Home;
        if (ctrl) {
            pos = home ? 0 : index_.length();
            break;
        }
        // Without wrap, Home and End go to the ends of the whole line.
        if (!wrap_) {
            const int line = index_.lineOfPosition(caret_);
            pos = home ? index_.lineStart(line) : index_.lineEnd(line);
            break;
        }
        const RowPos row = rowOfPosition(caret_);
        // Rows of a wrapped long line come from rowStartsOf, not from a block layout.
        if (isWrappedLongLine(row.block)) {
            const int line = index_.block(row.block).line;
            const int start = rowStartsOf(line)[static_cast<std::size_t>(row.sub)];
            const int end = rowEndOf(line, row.sub);
            if (home)
                pos = start;
            else if (row.sub + 1 >= rowsIn(row.block))
                pos = end;
            else  // stay on this row: its end is where the next row begins
                pos = std::max(start, start + rowLayoutFor(line, row.sub)->previousCursorPosition(end - start));
            break;
        }
        const TextLineIndex::Block b = index_.block(row.block);
        const QTextLayout* layout = layoutFor(row.block);
        // row.sub is capped at the layout's last line.
        const QTextLine line = layout->lineAt(std::min(row.sub, layout->lineCount() - 1));
        if (home) {
            pos = b.start + line.textStart();
        } else {
            pos = std::min(b.end, b.start + line.textStart() + line.textLength());
            const bool lastRow = line.lineNumber() == layout->lineCount() - 1;
            // Stay on this row: the end of a wrapped row or of a cut block is
            // where the next row begins.
            if (!(lastRow && b.lastOfLine) && pos > b.start + line.textStart())
                pos = b.start + layout->previousCursorPosition(pos - b.start);
        }
        break;
    }
    default:
        e->ignore();
        return;
    }
    // Any key other than a vertical move forgets the remembered column.
    if (!keepColumn)
        desiredX_ = -1;
    moveCaret(pos, shift);
    ensureCaretVisible();
    e->accept();
}

void TextView::keyReleaseEvent(QKeyEvent* e)
{
    // A held key repeats presses; only the real release counts.
    if (!e->isAutoRepeat())
        emit keyReleased(e);
    // The release is always ignored, so it also reaches the parent.
    e->ignore();
}

// ---------------------------------------------------------------- mouse

void TextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        desiredX_ = -1;
        // A click forgets the remembered column, and the Shift state goes to moveCaret as it does
        // for keys.
        moveCaret(positionAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
        dragging_ = true;
        ensureCaretVisible();
    }
    emit mousePressed(e);
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        // The last drag point is kept. A 50 ms timer runs while the point is above or below the
        // viewport and stops once the point is back inside.
        dragPoint_ = e->position().toPoint();
        moveCaret(positionAt(dragPoint_), true);
        ensureCaretVisible();
        // Above or below the view the selection goes on growing by itself.
        if (dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height())
            dragTimer_.start(50, this);
        else
            dragTimer_.stop();
    }
    emit mouseMoved(e);
}

void TextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        dragTimer_.stop();
    }
    emit mouseReleased(e);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const int pos = positionAt(e->position().toPoint());
        // A word is looked for only inside the block under the point, with the offset clamped to
        // that block's text.
        const TextLineIndex::Block b = index_.block(index_.blockOfPosition(pos));
        const QString piece = text().mid(b.start, b.end - b.start);
        const int offset = std::clamp(pos - b.start, 0, static_cast<int>(piece.size()));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, piece);
        finder.setPosition(offset);
        int start = offset;
        // At a word's start the start stays at offset; otherwise the previous boundary, no lower
        // than 0, is taken. A missing next boundary means the block's end.
        if (!(finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)))
            start = std::max(0, static_cast<int>(finder.toPreviousBoundary()));
        finder.setPosition(offset);
        int end = static_cast<int>(finder.toNextBoundary());
        if (end < 0)
            end = static_cast<int>(piece.size());
        desiredX_ = -1;
        select(b.start + start, b.start + end);
        // dragging_ is set so that moving with the button still held goes on selecting.
        dragging_ = true;
        ensureCaretVisible();
    }
    // Listeners are told of a double click as a press.
    emit mousePressed(e);
}

void TextView::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // Without wrap, with no vertical delta, or with Ctrl or Shift held, the scroll area's own
    // handling is used.
    if (!wrap_ || delta == 0 || (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // Wrapped rows are walked one by one, not through the estimated scroll range.
    wheelRemainder_ += delta;
    // A wheel notch is 120. The remainder carries partial notches from high-resolution wheels, so
    // three events of 40 add up to one step.
    const int steps = wheelRemainder_ / 120;
    wheelRemainder_ -= steps * 120;
    if (steps != 0)
        setTop(advance(top_, -steps * QApplication::wheelScrollLines()));
    e->accept();
}

} // namespace zelmora
