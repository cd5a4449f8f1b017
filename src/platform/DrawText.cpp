/*
 * Lays text out in stages: prefix processing marks underlined characters, the text is split at
 * line breaks, each paragraph is broken greedily into lines measured with a one-line QTextLayout,
 * and LayoutText places the lines in the rectangle. DrawTextEx and MeasureText both go through
 * LayoutText and hand each call to the innermost DrawTextRecorder, kept in a file-wide pointer
 * that recorders swap on creation and destruction. Drawing shapes each line again and paints
 * underlines as separate rectangles.
 */
#include "DrawText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelmora {

namespace {

// The innermost live recorder, or null when none lives.
DrawTextRecorder* activeRecorder = nullptr;

// A piece of text with the positions of its underlined characters.
struct MarkedText {
    QString text;
    std::vector<int> underlined;

    // Keeps only underline positions inside [from, from + length), shifted to the part's start:
    // "abc" with 1 underlined, mid(1, 2) gives "bc" with 0 underlined.
    MarkedText mid(int from, int length) const
    {
        MarkedText part{text.mid(from, length), {}};
        for (int at : underlined)
            if (at >= from && at < from + length)
                part.underlined.push_back(at - from);
        return part;
    }
};

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// "&x" becomes an underlined x, "&&" one "&"; a last lone "&" is dropped.
MarkedText ProcessPrefixes(const QString& text)
{
    MarkedText out;
    out.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            out.text += text.at(i);
            continue;
        }
        // The "&" itself is skipped; the next character is copied, and underlined only when it is
        // neither a second "&" nor a line break: "a&bc" gives "abc" with 1 underlined.
        if (++i == text.size())
            break;
        if (text.at(i) != u'&' && !IsLineBreak(text.at(i)))
            out.underlined.push_back(static_cast<int>(out.text.size()));
        out.text += text.at(i);
    }
    return out;
}

// Lines at CR, LF and CR LF. A break at the very end starts no further line.
std::vector<MarkedText> SplitParagraphs(const MarkedText& text)
{
    std::vector<MarkedText> paragraphs;
    const QString& s = text.text;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        if (!IsLineBreak(s.at(i))) {
            ++i;
            continue;
        }
        // Every break ends a paragraph, empty ones too: two line feeds give two empty paragraphs,
        // while "a" followed by one line feed gives only "a".
        paragraphs.push_back(text.mid(static_cast<int>(start), static_cast<int>(i - start)));
        i += (s.at(i) == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') ? 2 : 1;
        start = i;
    }
    if (start < s.size())
        paragraphs.push_back(text.mid(static_cast<int>(start), static_cast<int>(s.size() - start)));
    return paragraphs;
}

QTextOption LineOption(bool rtl)
{
    // AlignAbsolute keeps left meaning left under right-to-left direction, so each layout starts
    // at x 0 and LayoutText does the horizontal alignment itself.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    return option;
}

// A one-line layout of text, ready to measure or draw.
class OneLine {
public:
    OneLine(const QString& text, const QFont& font, bool rtl) : layout_(text, font)
    {
        layout_.setTextOption(LineOption(rtl));
        layout_.beginLayout();
        line_ = layout_.createLine();
        if (line_.isValid()) {
            // A width no line reaches, so together with NoWrap the whole text stays on this one
            // line.
            line_.setLineWidth(1e7);
            line_.setPosition(QPointF(0, 0));
        }
        layout_.endLayout();
    }

    int width() const
    {
        return line_.isValid() ? static_cast<int>(std::ceil(line_.naturalTextWidth())) : 0;
    }

    // The horizontal extent of the character at index, from the line's left.
    std::pair<qreal, qreal> characterSpan(int index) const
    {
        const qreal a = line_.cursorToX(index);
        const qreal b = line_.cursorToX(index + 1);
        // Ordered because in right-to-left text the cursor after a character lies to its left.
        return {std::min(a, b), std::max(a, b)};
    }

    void draw(QPainter& painter, QPointF at) const { layout_.draw(&painter, at); }

private:
    QTextLayout layout_;
    QTextLine line_;
};

int LineWidth(const QFont& font, const QString& text, bool rtl)
{
    return text.isEmpty() ? 0 : OneLine(text, font, rtl).width();
}

// Greedy breaking at blanks: as many words as fit in maxWidth; a word wider
// than that stands alone on its line. Blanks at a break are dropped.
void BreakWords(const MarkedText& paragraph, const QFont& font, bool rtl, int maxWidth,
                bool breakLongWords, std::vector<MarkedText>& out)
{
    const QString& s = paragraph.text;
    const int n = static_cast<int>(s.size());
    if (n == 0) {
        out.push_back(paragraph);
        return;
    }
    int lineStart = 0;
    while (lineStart < n) {
        // Stays -1 until the first word is taken; that word is always taken, so a line holds at
        // least one word even when it is wider than maxWidth.
        int fitEnd = -1;
        int pos = lineStart;
        while (pos < n) {
            int wordEnd = pos;
            while (wordEnd < n && s.at(wordEnd) == u' ')
                ++wordEnd;
            while (wordEnd < n && s.at(wordEnd) != u' ')
                ++wordEnd;
            // A word is its leading blanks plus its non-blank run. With room for "hello world" but
            // not "hello world again", the line ends after "world" and "again" starts the next.
            if (fitEnd >= 0 && LineWidth(font, s.mid(lineStart, wordEnd - lineStart), rtl) > maxWidth)
                break;
            fitEnd = wordEnd;
            pos = wordEnd;
        }
        // A word too wide for a line of its own: as many whole characters
        // (letters with their marks) as fit, one at least.
        if (breakLongWords && LineWidth(font, s.mid(lineStart, fitEnd - lineStart), rtl) > maxWidth) {
            // Grapheme boundaries keep a letter with its marks; cut starts one character past
            // lineStart so every line advances. "abcdef" with room for three letters cuts at 3,
            // leaving "def" for the next line.
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, s);
            characters.setPosition(lineStart);
            int cut = static_cast<int>(characters.toNextBoundary());
            for (qsizetype next = characters.toNextBoundary();
                 next > 0 && next < fitEnd && LineWidth(font, s.mid(lineStart, next - lineStart), rtl) <= maxWidth;
                 next = characters.toNextBoundary())
                cut = static_cast<int>(next);
            fitEnd = std::min(fitEnd, cut);
        }
        out.push_back(paragraph.mid(lineStart, fitEnd - lineStart));
        lineStart = fitEnd;
        // Blanks after a break start no line; a paragraph's own leading blanks stay.
        while (lineStart < n && s.at(lineStart) == u' ')
            ++lineStart;
    }
}

// A directional isolate (a file name read left to right) that a line break
// cut goes on in the next line: each line is laid out on its own, so the
// line that continues it opens it again.
void ContinueIsolates(std::vector<MarkedText>& lines, std::size_t first)
{
    QString open;   // the isolates open at the end of the line before
    for (std::size_t i = first; i < lines.size(); ++i) {
        MarkedText& line = lines[i];
        // The scan below counts only this line's own characters, before the carried prefix is
        // added, so carried isolates are not counted twice.
        const QString carried = open;
        for (const QChar c : line.text) {
            // 0x2066 to 0x2068 open an isolate and 0x2069 closes the latest one; a closer with
            // none open is ignored.
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
                open += c;
            else if (c.unicode() == 0x2069 && !open.isEmpty())
                open.chop(1);
        }
        if (carried.isEmpty())
            continue;
        line.text.prepend(carried);
        // Prepending shifts every character, so underline positions move by the same count.
        for (int& at : line.underlined)
            at += static_cast<int>(carried.size());
    }
}

int LineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

void Record(const QString& text, const QRect& rect, unsigned format, const QFont& font,
            const QColor& color, const TextLayout& layout)
{
    // measuredOnly comes from DT_CALCRECT, which is how drawn() tells measuring calls apart.
    if (activeRecorder)
        DrawTextRecorder::Record(
            {text, rect, format, font, color, (format & DT_CALCRECT) != 0, layout});
}

} // namespace

TextLayout LayoutText(const QFont& font, const QString& text, const QRect& rect, unsigned format)
{
    const bool rtl = format & DT_RTLREADING;
    const MarkedText marked = (format & DT_NOPREFIX) ? MarkedText{text, {}} : ProcessPrefixes(text);

    std::vector<MarkedText> lines;
    if (format & DT_SINGLELINE) {
        // A single line keeps CR and LF as characters; empty text gives no line and a height of 0.
        if (!marked.text.isEmpty())
            lines.push_back(marked);
    } else {
        for (const MarkedText& paragraph : SplitParagraphs(marked)) {
            if (format & DT_WORDBREAK) {
                const std::size_t first = lines.size();
                BreakWords(paragraph, font, rtl, rect.width(), (format & DT_EDITCONTROL) != 0, lines);
                // Called per paragraph with its own first line, so isolates never carry from one
                // paragraph into the next.
                ContinueIsolates(lines, first);
            } else {
                lines.push_back(paragraph);
            }
        }
    }

    const int lineHeight = LineHeight(font);
    TextLayout layout;
    layout.height = static_cast<int>(lines.size()) * lineHeight;
    int top = rect.top();
    // A single line in a rectangle 30 high with 16-pixel lines starts 7 below the top; multi-line
    // text always starts at the top.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top = rect.top() + (rect.height() - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = rect.top() + rect.height() - lineHeight;

    for (MarkedText& line : lines) {
        const int width = LineWidth(font, line.text, rtl);
        int left = rect.left();
        // DT_RIGHT wins over DT_CENTER; a line wider than the rectangle starts left of it when
        // right-aligned or centred.
        if (format & DT_RIGHT)
            left = rect.left() + rect.width() - width;
        else if (format & DT_CENTER)
            left = rect.left() + (rect.width() - width) / 2;
        layout.width = std::max(layout.width, width);
        layout.lines.push_back({std::move(line.text), QRect(left, top, width, lineHeight),
                                std::move(line.underlined)});
        top += lineHeight;
    }
    return layout;
}

int MeasureText(const QFont& font, const QString& text, QRect& rect, unsigned format)
{
    format |= DT_CALCRECT;
    const TextLayout layout = LayoutText(font, text, rect, format);
    // Recorded before rect is overwritten, so the recorder sees the caller's rectangle.
    Record(text, rect, format, font, QColor(), layout);
    rect = QRect(rect.left(), rect.top(), layout.width, layout.height);
    return layout.height;
}

int DrawTextEx(QPainter& painter, const QString& text, QRect& rect, unsigned format)
{
    const QFont font = painter.font();
    const TextLayout layout = LayoutText(font, text, rect, format);
    // Recorded in both modes; with DT_CALCRECT the call returns before the painter is touched.
    Record(text, rect, format, font, painter.pen().color(), layout);
    if (format & DT_CALCRECT) {
        rect = QRect(rect.left(), rect.top(), layout.width, layout.height);
        return layout.height;
    }

    const bool rtl = format & DT_RTLREADING;
    const QFontMetricsF metrics(font);
    painter.save();
    if (!(format & DT_NOCLIP))
        painter.setClipRect(rect, Qt::IntersectClip);
    for (const TextLine& line : layout.lines) {
        // Empty lines draw nothing but still took their height in the layout.
        if (line.text.isEmpty())
            continue;
        const OneLine shaped(line.text, font, rtl);
        shaped.draw(painter, line.rect.topLeft());
        // Underlines are drawn apart from the text so that a marked letter
        // keeps joining with its neighbours (Arabic).
        const qreal underlineY = line.rect.top() + metrics.ascent() + metrics.underlinePos();
        const qreal thickness = std::max<qreal>(1.0, metrics.lineWidth());
        for (int at : line.underlined) {
            // The span is measured from the line's left, so it is offset by the line's rectangle.
            const auto [x0, x1] = shaped.characterSpan(at);
            painter.fillRect(QRectF(line.rect.left() + x0, underlineY, x1 - x0, thickness),
                             painter.pen().color());
        }
    }
    painter.restore();
    return layout.height;
}

int TextWidth(const QFont& font, const QString& text)
{
    return LineWidth(font, text, false);
}

// Installs this recorder as the innermost and keeps the one it replaced, so recorders must be
// destroyed in reverse order of creation.
DrawTextRecorder::DrawTextRecorder() : outer_(std::exchange(activeRecorder, this)) {}

DrawTextRecorder::~DrawTextRecorder()
{
    activeRecorder = outer_;
}

std::vector<DrawnText> DrawTextRecorder::drawn() const
{
    std::vector<DrawnText> result;
    for (const DrawnText& call : calls_)
        if (!call.measuredOnly)
            result.push_back(call);
    return result;
}

void DrawTextRecorder::Record(DrawnText call)
{
    if (activeRecorder)
        activeRecorder->calls_.push_back(std::move(call));
}

} // namespace zelmora
