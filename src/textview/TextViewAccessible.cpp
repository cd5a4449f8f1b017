/*
 * Gives Qt's accessibility layer a text interface over a TextView and sends it change events.
 * TextViewFactory is installed once by MakeAccessible and builds a TextViewAccessibleInterface for
 * a widget whose class name is zelmora::TextView. That interface answers text, boundary and
 * geometry questions live from the view's text, line index and position rectangles, and clamps
 * every offset into 0..characterCount(). MakeAccessible also parents an Announcer to the view; it
 * turns the view's textChanged and selectionMoved signals into text, selection and caret events.
 * Send hands each event to the spy set by SetAccessibilityUpdateSpy when there is one, and to Qt
 * otherwise.
 */
#include "TextViewAccessible.h"

#include "TextView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zelmora {
namespace {

// How far on either side of an offset a word is looked for: a word is never
// longer, and a line of millions of characters is never read whole.
constexpr int WordReach = 1024;

// A half-open span of offsets into the view's text, Start included and End excluded, as every
// boundary query returns it.
struct Range {
    int Start = 0;
    int End = 0;
};

// One object plays two roles: the widget's accessible object and, through interface_cast, its text
// interface. It reads every answer from the view when asked.
class TextViewAccessibleInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessibleInterface(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    // A screen reader asks for the text interface through this cast; without this branch the view
    // would show up as a widget with no readable text.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        // Editable and read-only both come from the one isReadOnly flag, so exactly one of them is
        // set.
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !View()->isReadOnly();
        s.readOnly = View()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // selection
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Only selection 0 exists, and an empty selection counts as none, so both offsets stay 0.
        if (selectionIndex != 0 || View()->selLength() == 0)
            return;
        *startOffset = View()->selStart();
        *endOffset = View()->selStart() + View()->selLength();
    }
    int selectionCount() const override { return View()->selLength() != 0 ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        // Only index 0 names a selection, so any other index leaves the view untouched.
        if (selectionIndex == 0)
            View()->setSelStart(-1);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        View()->setSelStart(startOffset);
        View()->setSelLength(endOffset - Clamp(startOffset));
    }

    // caret
    int cursorPosition() const override { return View()->caretPosition(); }
    void setCursorPosition(int position) override { View()->setSelStart(position); }

    // text
    QString text(int startOffset, int endOffset) const override
    {
        // Out-of-range offsets are clamped rather than rejected, and a reversed or empty range
        // yields an empty string; for example text(5, 3) returns "".
        const int start = Clamp(startOffset);
        const int end = Clamp(endOffset);
        return end > start ? View()->text().mid(start, end - start) : QString();
    }
    int characterCount() const override { return static_cast<int>(View()->text().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        // NoBoundary stands for the whole text, whatever the offset.
        if (type == QAccessible::NoBoundary)
            return Whole(startOffset, endOffset);
        return Answer(Around(Clamp(offset), type), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        if (type == QAccessible::NoBoundary)
            return Whole(startOffset, endOffset);
        // The unit before is found by stepping one offset back from the start of the unit that
        // holds offset. For example, with offset 7 inside words 6..11, Around(5) gives the unit
        // ending at 6. From the first unit there is nothing before, so an empty range at 0 is
        // returned.
        const Range here = Around(Clamp(offset), type);
        if (here.Start == 0)
            return Answer({0, 0}, startOffset, endOffset);
        return Answer(Around(here.Start - 1, type), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        if (type == QAccessible::NoBoundary)
            return Whole(startOffset, endOffset);
        const Range here = Around(Clamp(offset), type);
        // If the unit holding offset reaches the end of the text, nothing follows and an empty
        // range at the end is returned; otherwise here.End is the first offset of the next unit.
        if (here.End >= characterCount())
            return Answer({characterCount(), characterCount()}, startOffset, endOffset);
        return Answer(Around(here.End, type), startOffset, endOffset);
    }

    // geometry, in screen coordinates
    QRect characterRect(int offset) const override
    {
        // A character's box is the caret rectangle at its offset. It is widened to the next caret
        // position when that lies on the same row, and otherwise takes the font's average
        // character width, as at a row end or at the last offset.
        const int pos = Clamp(offset);
        QRect caret = View()->positionRect(pos);
        if (caret.isEmpty())
            return {};
        // pos + 1 is asked for only when pos lies before the end of the text.
        const QRect next = pos < characterCount() ? View()->positionRect(pos + 1) : QRect();
        int width = QFontMetrics(View()->font()).averageCharWidth();
        if (!next.isEmpty() && next.top() == caret.top() && next.left() != caret.left())
            width = std::abs(next.left() - caret.left());
        // Taking the smaller left keeps the box right in right-to-left text, where the next caret
        // lies to the left.
        caret.setLeft(std::min(caret.left(), next.isEmpty() || next.top() != caret.top() ? caret.left() : next.left()));
        caret.setWidth(width);
        // positionRect is in viewport coordinates; the box is mapped to screen coordinates as the
        // interface expects.
        return QRect(View()->viewport()->mapToGlobal(caret.topLeft()), caret.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        // A point outside the viewport's rectangle answers -1, meaning no character.
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return View()->positionAt(local);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The view scrolls to a selection it is given.
        View()->setSelStart(startIndex);
        // The length is taken between the clamped ends.
        View()->setSelLength(Clamp(endIndex) - Clamp(startIndex));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One font and colour for all of the text.
        (void)offset;
        *startOffset = 0;
        *endOffset = characterCount();
        // An empty attribute string over a range covering all the text says nothing varies.
        return QString();
    }

private:
    // The cast holds because the factory builds this interface only for objects named as TextView.
    TextView* View() const { return static_cast<TextView*>(widget()); }
    // Every public offset passes through here, so out-of-range values become 0 or the text's
    // length instead of failing.
    int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // The shared tail of every boundary query: it writes the range to the out-parameters and
    // returns that range's text.
    QString Answer(Range range, int* startOffset, int* endOffset) const
    {
        *startOffset = range.Start;
        *endOffset = range.End;
        return text(range.Start, range.End);
    }
    QString Whole(int* startOffset, int* endOffset) const { return Answer({0, characterCount()}, startOffset, endOffset); }

    // The line that holds offset, its line break included.
    Range LineAround(int offset) const
    {
        const int line = View()->lineFromChar(offset);
        const int start = View()->lineIndex(line);
        const int next = View()->lineIndex(line + 1);
        // A negative index for the next line means there is none, so the last line runs to the end
        // of the text. Otherwise the range ends where the next line starts, which puts this line's
        // break inside it.
        return {std::max(0, start), next < 0 ? characterCount() : next};
    }

    // What is read as the line that holds offset: the line, or a piece of
    // about a thousand characters of a longer one, so that each answer
    // stays small however long the line is (a table without line breaks is
    // one line of millions of characters).
    Range ReadingLineAround(int offset) const
    {
        const auto [start, end] = View()->readingLineAround(offset);
        return {start, end};
    }

    Range Around(int offset, QAccessible::TextBoundaryType type) const
    {
        const int count = characterCount();
        switch (type) {
        case QAccessible::CharBoundary: {
            // At or past the end there is no character, so an empty range at the end is returned.
            if (offset >= count)
                return {count, count};
            const QString& all = View()->text();
            // A high surrogate with a unit after it makes a two-unit character, so a pair is never
            // split; a pair at 4 gives 4..6.
            const int end = offset + (all[offset].isHighSurrogate() && offset + 1 < count ? 2 : 1);
            return {offset, end};
        }
        case QAccessible::WordBoundary:
            return WordAround(offset);
        default:   // sentences and paragraphs are lines here
            return ReadingLineAround(offset);
        }
    }

    Range WordAround(int offset) const
    {
        // The search window is at most WordReach characters on each side of offset, cut to
        // offset's own line, so the finder never sees much more than 2048 characters. Offsets
        // inside the finder count from from, and from is added back at the end.
        const Range line = LineAround(offset);
        const int from = std::max(line.Start, offset - WordReach);
        const int to = std::min(line.End, offset + WordReach);
        const QString part = View()->text().mid(from, to - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, part);
        finder.setPosition(offset - from);
        // At a boundary the word starts at offset itself; otherwise it starts at the previous
        // boundary. In "hello world", offset 2 gives 0..5, and offset 5 gives the space 5..6.
        int start = finder.isAtBoundary() ? offset - from : finder.toPreviousBoundary();
        finder.setPosition(offset - from);
        int end = finder.toNextBoundary();
        // The finder returns -1 when there is no boundary that way, and the window's edges are
        // used instead.
        if (start < 0)
            start = 0;
        if (end < 0)
            end = static_cast<int>(part.size());
        return {from + start, from + end};
    }
};

// Qt calls each installed factory with an object's class name; returning null leaves that object
// to other factories or to Qt's default handling.
QAccessibleInterface* TextViewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("zelmora::TextView") && object && object->isWidgetType())
        return new TextViewAccessibleInterface(static_cast<TextView*>(object));
    return nullptr;
}

// While set, every event goes to this function instead of Qt.
AccessibilityUpdateSpy g_spy = nullptr;

void Send(QAccessibleEvent& event)
{
    if (g_spy)
        g_spy(&event);
    else
        QAccessible::updateAccessibility(&event);
}

bool Listening()
{
    // Events are built only when something hears them: a spy or an active accessibility client.
    return g_spy || QAccessible::isActive();
}

// Tells a screen reader what changed in one view. Only while one listens is
// the text it was told of kept, to say what a new text replaced.
class Announcer : public QObject {
public:
    // Parented to the view, so Qt deletes it together with the view.
    explicit Announcer(TextView* view) : QObject(view), view_(view)
    {
        connect(view, &TextView::textChanged, this, &Announcer::TextChanged);
        connect(view, &TextView::selectionMoved, this, &Announcer::SelectionMoved);
    }

private:
    void TextChanged()
    {
        // The last announced text is swapped for the current one, or for an empty string when
        // nobody listens. A listener that arrives later is then told the text replaced nothing.
        const QString before = std::exchange(shown_, Listening() ? view_->text() : QString());
        // A new text resets the remembered selection and caret to 0, so the next selectionMoved
        // reports them as changed unless they are at 0.
        selectionStart_ = selectionEnd_ = caret_ = 0;
        if (!Listening())
            return;
        // The change is reported as the whole old text replaced by the whole new text, starting at
        // offset 0.
        QAccessibleTextUpdateEvent event(view_, 0, before, view_->text());
        Send(event);
    }

    void SelectionMoved()
    {
        const int start = view_->selStart();
        const int end = start + view_->selLength();
        const int caret = view_->caretPosition();
        const bool selectionChanged = start != selectionStart_ || end != selectionEnd_;
        const bool caretMoved = caret != caret_;
        // The remembered values are updated before the Listening check, so a listener that arrives
        // later is compared against the current state.
        selectionStart_ = start;
        selectionEnd_ = end;
        caret_ = caret;
        if (!Listening())
            return;
        // A selection change and a caret move are separate events. A move that does both sends the
        // selection event first.
        if (selectionChanged) {
            QAccessibleTextSelectionEvent event(view_, start, end);
            event.setCursorPosition(caret);
            Send(event);
        }
        if (caretMoved) {
            QAccessibleTextCursorEvent event(view_, caret);
            Send(event);
        }
    }

    TextView* view_;
    QString shown_;   // the text a listening screen reader was told of (shared, not copied)
    int caret_ = 0;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

} // namespace

AccessibilityUpdateSpy SetAccessibilityUpdateSpy(AccessibilityUpdateSpy Spy)
{
    return std::exchange(g_spy, Spy);
}

void MakeAccessible(TextView* View)
{
    // A function-local static is initialised once, so the factory is installed on the first call
    // only, however many views are made.
    static const bool installed = (QAccessible::installFactory(TextViewFactory), true);
    (void)installed;
    // Each call adds one announcer for the given view, owned by that view.
    new Announcer(View);
}

} // namespace zelmora
