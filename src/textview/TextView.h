#pragma once

// The read-only text view of the main window.
//
// Positions are UTF-16 units of the text as loaded; lines end at CR LF, LF or
// CR (CR LF is two units and one line end); line numbers count from 0. The
// view lays out only the rows it shows, one QTextLayout per display block,
// so an 8 MiB text of any shape shows at once. Lines too long for the text
// engine are cut into display blocks (see TextLineIndex), which change
// nothing that a caller sees: without word wrap such a line is one row of
// pieces in the order the bidirectional algorithm gives the whole line (see
// ReadingOrder), and only those on screen are measured (see SidewaysRow);
// with word wrap such a line is broken into rows of the view's
// width from the advances of its characters (see RowBreaker), and each row
// on screen is laid out by itself.
//
// Without word wrap, lineFromChar, lineIndex, lineCount, firstVisibleLine and
// lineScroll count the lines of the text. With word wrap on, firstVisibleLine
// and lineScroll count display rows (as a wrapped edit control does), so that
// "remember the first visible line, reload, scroll by it" brings the same row
// back to the top; lineFromChar, lineIndex and lineCount still count lines.
//
// The view's own keys only move the caret and the selection. It never copies
// or selects all by itself: copy() and selectAll() are called by the window.

#include "ReadingOrder.h"
#include "RowBreaker.h"
#include "SidewaysRow.h"
#include "TextLineIndex.h"
#include "TextRowMap.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTextLayout;

namespace zelmora {

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Replaces the whole text: empty selection at 0, first line at the top;
    // emits textChanged. The text is never cut at maxLength().
    void setText(QString text);
    const QString& text() const;
    void clear();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // The limit of what typing may add; 0 (the default) means no limit. Text
    // set by the program is not cut at it, and a new limit leaves the current
    // text as it is.
    void setMaxLength(int length);
    int maxLength() const;

    int selStart() const;
    int selLength() const;
    // Caret at pos (clamped to the text) with an empty selection; the view
    // does not scroll. -1 (any negative value) only clears the selection
    // and leaves the caret where it is.
    void setSelStart(int pos);
    // Selects len units from selStart() (a negative len selects backwards);
    // the caret goes to the far end and is scrolled into view.
    void setSelLength(int len);
    QString selText() const;
    void selectAll();
    void copy();

    int lineCount() const;
    // The display row at the top (the vertical scroll position), and a
    // scroll that puts row there (clamped): unlike firstVisibleLine, also
    // exact inside a line cut into several display blocks.
    int topRow() const;
    void setTopRow(int row);
    // The first position of the top row, and a scroll that puts the row
    // holding pos at the top (clamped): the place to come back to after a
    // reload with other characters, whose rows may differ.
    int topPosition() const;
    void setTopPosition(int pos);
    int firstVisibleLine() const;
    void lineScroll(int lines);
    // pos < 0: the line of the selection start.
    int lineFromChar(int pos) const;
    // -1 for line >= lineCount() or line < -1; line -1: the caret's line.
    int lineIndex(int line) const;

    void setWordWrap(bool on);
    bool wordWrap() const;
    // The reading direction follows the window's layout direction until it
    // is set here; from then on it stays as set.
    void setRightToLeftReading(bool on);
    bool rightToLeftReading() const;

    void beginUpdate();
    void endUpdate();

    // What a screen reader is given as the line holding pos: [first, second)
    // is the whole line with its line break, or, in a line cut into display
    // blocks, the block holding pos (with the line break after the last), so
    // that no answer is longer than a block however long the line is. The
    // pieces of a line follow each other without a gap.
    std::pair<int, int> readingLineAround(int pos) const;

    // The caret end of the selection (selStart() or selStart() + selLength()).
    int caretPosition() const;
    // Where a caret at pos is drawn, in viewport coordinates; empty when
    // that row is not on screen.
    QRect positionRect(int pos) const;
    // The position a click at point (viewport coordinates) puts the caret at.
    int positionAt(QPoint point) const;

signals:
    void textChanged();
    // The caret or the selection moved (by a key, the mouse or a call).
    void selectionMoved();
    void keyReleased(QKeyEvent* e);
    void mousePressed(QMouseEvent* e);
    void mouseMoved(QMouseEvent* e);
    void mouseReleased(QMouseEvent* e);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A display row: the row `sub` of block `block`.
    struct RowPos {
        int block = 0;
        int sub = 0;
        friend auto operator<=>(const RowPos&, const RowPos&) = default;
    };

    QTextLayout* layoutFor(int block) const;
    void dropLayouts();
    void pruneLayouts(int firstKept, int lastKept) const;
    int rowsIn(int block) const;
    RowPos advance(RowPos pos, int rows) const;
    RowPos rowOfPosition(int pos) const;
    int virtualRow(RowPos pos) const;
    RowPos rowFromVirtual(int row) const;
    int visibleRows() const;
    double wrapWidth() const;
    double contentWidth() const;
    double blockOriginX(int block, const QTextLayout* layout) const;
    // Without word wrap, a line cut into blocks is shown as one row.
    bool isSidewaysRow(int block) const;
    // With word wrap, a line cut into blocks is one unit of display rows,
    // held by its first block (the others hold none).
    bool isWrappedLongLine(int block) const;
    int unitOf(int block) const;
    int nextUnit(int block) const;
    int previousUnit(int block) const;
    void breakLongLines();
    const std::vector<int>& rowStartsOf(int line) const;
    int rowEndOf(int line, int row) const;
    QTextLayout* rowLayoutFor(int line, int row) const;
    double characterAdvance(char16_t c) const;
    // The pieces of a line shown sideways, in the order of the screen.
    const ReadingOrder& readingOrderOf(int line) const;
    QTextLayout* pieceLayoutFor(int line, int piece) const;
    // The text from Start to End laid out as one unwrapped line in the given
    // direction, at the view's left edge or ending at its right edge.
    std::unique_ptr<QTextLayout> oneLineLayout(int start, int end, bool rightToLeft, bool alignRight) const;
    double pieceWidth(int line, int piece) const;
    SidewaysRow sidewaysRowOf(int line) const;
    // Where a piece of a line shown sideways is drawn, in viewport coordinates.
    double pieceScreenX(const SidewaysRow& row, int line, int piece) const;
    // Where a piece holding pos (in a line shown sideways) puts the caret,
    // in viewport coordinates.
    double sidewaysCaretScreenX(int pos) const;
    // Where block's layout is drawn, in viewport coordinates.
    double blockScreenX(int block, const QTextLayout* layout) const;
    int positionInRow(RowPos row, double x) const;
    double caretX(int pos) const;
    void drawSelection(QPainter& painter, const QTextLayout& layout, QPointF origin, int from, int length) const;
    void drawBlock(QPainter& painter, int block, double y, const QRect& exposed) const;
    // Draws the text start .. end laid out in layout at origin, with its part
    // of the selection, the mark of a selected line break after it when it
    // ends a line, and the caret.
    void drawPiece(QPainter& painter, QTextLayout& layout, QPointF origin, int start, int end, bool endsLine,
                   bool caretHere, const QRect& exposed) const;

    void applyReadingDirection(bool on);
    void updateMetrics();
    void relayout();
    void updateScrollRanges();
    void setTop(RowPos top);
    void ensureCaretVisible();
    void select(int anchor, int caret);
    void moveCaret(int pos, bool extend);
    int nextPosition(int pos, bool word) const;
    int previousPosition(int pos, bool word) const;
    void requestUpdate();
    void restartBlink();

    TextLineIndex index_;
    TextRowMap rows_;
    int anchor_ = 0;
    int caret_ = 0;
    RowPos top_;
    RowPos maxTop_;
    int maxLength_ = 0;
    bool readOnly_ = true;
    bool wrap_ = false;
    bool rtl_ = false;
    bool ownDirection_ = false;  // set by setRightToLeftReading, no longer following the window
    int updateLocks_ = 0;
    bool syncingScrollBar_ = false;
    bool dragging_ = false;
    double desiredX_ = -1;
    double charWidth_ = 8;
    int rowHeight_ = 16;
    double baseline_ = 12;   // from the top of a row: the same in every row, whatever fonts it uses
    int wheelRemainder_ = 0;
    double lastWrapWidth_ = 0;
    mutable double measuredWidth_ = 0;
    mutable bool widthGrew_ = false;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
    mutable long long layoutChars_ = 0;
    std::unordered_map<int, std::vector<int>> wrappedRows_;  // row starts of the long lines, by line
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> rowLayouts_;  // by row start
    // The lines shown sideways: their pieces, by line, in the reading direction in use.
    mutable std::unordered_map<int, ReadingOrder> readingOrders_;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> pieceLayouts_;  // by piece start
    mutable std::vector<float> advances_;  // by UTF-16 unit; negative: not measured yet
    QBasicTimer blinkTimer_;
    QBasicTimer dragTimer_;
    QPoint dragPoint_;
    bool caretShown_ = true;
};

} // namespace zelmora
