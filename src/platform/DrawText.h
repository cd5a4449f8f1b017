#pragma once

// Text drawing with the format flags of the Windows DrawTextEx call, over
// QPainter:
// - lines break only at CR, LF and CR LF, and with DT_WORDBREAK also at blanks
//   where a line would pass the rectangle's right edge; with DT_EDITCONTROL
//   too, a word wider than the rectangle is broken between two characters,
//   as a multi-line edit box does (a long file name in a narrow window);
// - DT_LEFT / DT_CENTER / DT_RIGHT align each line in the rectangle;
// - DT_RTLREADING lays each line out in right-to-left reading order;
// - unless DT_NOPREFIX, "&" is not drawn and underlines the next character,
//   and "&&" draws one "&";
// - unless DT_NOCLIP, nothing is drawn outside the rectangle;
// - DT_CALCRECT only measures: nothing is drawn, and the rectangle's right and
//   bottom are set to bound the text.
// Text is drawn with the painter's font and pen colour on a transparent
// background. Rectangles follow the Windows rule: right and bottom are
// exclusive edges (use RectLTRB to build one from its four edges).
//
// DrawTextRecorder lets tests see every call: the text, the rectangle, the
// flags, font, colour and the lines laid out with their rectangles.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace zelmora {

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;     // with DT_SINGLELINE only
inline constexpr unsigned DT_BOTTOM = 0x8;      // with DT_SINGLELINE only
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20; // line breaks do not break
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_EDITCONTROL = 0x2000; // with DT_WORDBREAK only
inline constexpr unsigned DT_RTLREADING = 0x20000;

// The rectangle with these four edges (right and bottom exclusive).
inline QRect RectLTRB(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// One laid-out line: its text after prefix processing, the rectangle it
// takes (its width and one line's height) and the positions in `text` of the
// characters drawn underlined.
struct TextLine {
    QString text;
    QRect rect;
    std::vector<int> underlined;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;  // of the widest line
    int height = 0; // of all lines
};

// Lays text out in rect with the format flags, measured in font.
TextLayout LayoutText(const QFont& font, const QString& text, const QRect& rect, unsigned format);

// Draws (or with DT_CALCRECT measures) text in rect with the painter's font
// and pen. Returns the height of the text. With DT_CALCRECT, rect's right and
// bottom are set so that it bounds the text; its left and top stay.
int DrawTextEx(QPainter& painter, const QString& text, QRect& rect, unsigned format);

// DrawTextEx with DT_CALCRECT, without a painter.
int MeasureText(const QFont& font, const QString& text, QRect& rect, unsigned format);

// The width of one line of text as it stands (no prefix processing).
int TextWidth(const QFont& font, const QString& text);

// One call of DrawTextEx or MeasureText, as a recorder sees it.
struct DrawnText {
    QString text;
    QRect rect;
    unsigned format = 0;
    QFont font;
    QColor color;
    bool measuredOnly = false;
    TextLayout layout;
};

// Records every DrawTextEx and MeasureText call made while it lives (on the
// user-interface thread). Recorders nest; the innermost one records.
class DrawTextRecorder {
public:
    DrawTextRecorder();
    ~DrawTextRecorder();
    DrawTextRecorder(const DrawTextRecorder&) = delete;
    DrawTextRecorder& operator=(const DrawTextRecorder&) = delete;

    const std::vector<DrawnText>& calls() const { return calls_; }
    // The calls that drew (not only measured).
    std::vector<DrawnText> drawn() const;
    void clear() { calls_.clear(); }

    // Used by the drawing code.
    static void Record(DrawnText call);

private:
    std::vector<DrawnText> calls_;
    DrawTextRecorder* outer_ = nullptr;
};

} // namespace zelmora
