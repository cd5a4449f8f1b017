#include "VisualOrder.h"

#include "Utf8Sequence.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>

namespace zelmora {
namespace {

bool IsShapedForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Brackets are paired by the bidirectional algorithm, which the inverse
// reordering does not always undo: lines that hold one are checked.
bool HasBracket(std::u16string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char16_t c) {
        return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}' || c == 0x00AB || c == 0x00BB;
    });
}

} // namespace

struct VisualOrderStage::Engine {
    UBiDi* bidi = ubidi_open();
    UBiDi* check = ubidi_open();
    std::u16string text;
    std::vector<char32_t> chars;
    std::u16string ordered;
    std::u16string unshaped;
    std::u16string shown;
    std::vector<int32_t> map;
    ~Engine()
    {
        ubidi_close(check);
        ubidi_close(bidi);
    }

    // Lays Ordered out as the bidirectional algorithm does; false on failure.
    bool LayOut()
    {
        UErrorCode error = U_ZERO_ERROR;
        ubidi_setReorderingMode(check, UBIDI_REORDER_DEFAULT);
        ubidi_setPara(check, reinterpret_cast<const UChar*>(ordered.data()), static_cast<int32_t>(ordered.size()),
                      UBIDI_RTL, nullptr, &error);
        shown.resize(ordered.size() + 8);
        const int32_t length = ubidi_writeReordered(check, reinterpret_cast<UChar*>(shown.data()),
                                                    static_cast<int32_t>(shown.size()),
                                                    UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING, &error);
        if (U_FAILURE(error))
            return false;
        shown.resize(static_cast<std::size_t>(length));
        return true;
    }

    // Where the inverse reordering gave a line that is laid out otherwise
    // than it was stored, takes the stored line through the layout of that
    // answer, until an answer is laid out as stored (a few rounds at most).
    void Repair(std::u16string_view line)
    {
        const std::u16string first = ordered;
        for (int round = 0; round < 4; ++round) {
            if (!LayOut() || shown.size() != line.size())
                break;
            if (shown == line)
                return;
            map.resize(ordered.size());
            UErrorCode error = U_ZERO_ERROR;
            ubidi_getLogicalMap(check, map.data(), &error);
            if (U_FAILURE(error))
                return;
            std::u16string next(ordered.size(), u'\0');
            for (std::size_t i = 0; i < ordered.size(); ++i) {
                if (map[i] < 0 || static_cast<std::size_t>(map[i]) >= line.size())
                    break;
                char32_t c = line[static_cast<std::size_t>(map[i])];
                if ((ubidi_getLevelAt(check, static_cast<int32_t>(i)) & 1) != 0)
                    c = u_charMirror(c);
                next[i] = static_cast<char16_t>(c);
            }
            if (next == ordered)
                break;
            ordered = std::move(next);
        }
        ordered = first;   // no better answer: the inverse reordering's stands
    }

    // Line in display order into reading order, in Ordered; empty on failure.
    std::u16string_view Reorder(std::u16string_view line)
    {
        UErrorCode error = U_ZERO_ERROR;
        // Read as the display of a right-to-left paragraph; numbers taken as
        // left to right, which gives the fewest changes where either would do.
        ubidi_setReorderingMode(bidi, UBIDI_REORDER_INVERSE_NUMBERS_AS_L);
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()), UBIDI_RTL,
                      nullptr, &error);
        // The stored line keeps each mark after its letter, as a display of
        // it does: keep it so when a run is turned round.
        ordered.resize(line.size() + 8);
        const int32_t length = ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(ordered.data()),
                                                    static_cast<int32_t>(ordered.size()),
                                                    UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING, &error);
        if (U_FAILURE(error))
            return {};
        ordered.resize(static_cast<std::size_t>(length));
        if (HasBracket(line))
            Repair(line);
        if (std::none_of(ordered.begin(), ordered.end(), IsShapedForm))
            return ordered;
        // Shaped forms into letters, a lam-alef ligature into two.
        unshaped.resize(ordered.size() * 2 + 8);
        error = U_ZERO_ERROR;
        const int32_t unshapedLength = u_shapeArabic(
            reinterpret_cast<const UChar*>(ordered.data()), static_cast<int32_t>(ordered.size()),
            reinterpret_cast<UChar*>(unshaped.data()), static_cast<int32_t>(unshaped.size()),
            U_SHAPE_LETTERS_UNSHAPE | U_SHAPE_LENGTH_GROW_SHRINK | U_SHAPE_TEXT_DIRECTION_LOGICAL, &error);
        if (U_FAILURE(error))
            return ordered;   // the forms are folded one by one on the way out
        unshaped.resize(static_cast<std::size_t>(unshapedLength));
        return unshaped;
    }
};

std::u16string ToReadingOrder(std::u16string_view Line)
{
    VisualOrderStage::Engine engine;
    return std::u16string(engine.Reorder(Line));
}

VisualOrderStage::VisualOrderStage(TargetEncoding To)
    : engine_(std::make_unique<Engine>()), to_(To)
{
}

VisualOrderStage::~VisualOrderStage() = default;

std::span<const std::uint8_t> VisualOrderStage::Convert(std::span<const std::uint8_t> Utf8)
{
    used_ = 0;
    const std::uint8_t* at = Utf8.data();
    const std::uint8_t* const end = at + Utf8.size();
    while (at < end) {
        const auto* lf = static_cast<const std::uint8_t*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const std::uint8_t* stop = lf ? lf : end;
        if (passing_) {
            held_.insert(held_.end(), at, stop);
            PassHeld(lf != nullptr);
        } else if (lf && held_.empty()) {
            Line(at, lf);
        } else {
            held_.insert(held_.end(), at, stop);
            if (lf) {
                Line(held_.data(), held_.data() + held_.size());
                held_.clear();
            } else if (held_.size() > MaxOrderedLine) {
                // Written as it stands from here to the line's end.
                ++longLines_;
                passing_ = true;
                PassHeld(false);
            }
        }
        if (!lf)
            break;
        passing_ = false;
        Put('\n');
        at = lf + 1;
    }
    return {out_.data(), used_};
}

void VisualOrderStage::PassHeld(bool LineEnded)
{
    // Whole characters only: a sequence cut by the block waits for the next.
    const std::uint8_t* first = held_.data();
    const std::uint8_t* last = first + held_.size();
    if (!LineEnded) {
        const std::uint8_t* lead = last;
        while (lead > first && last - lead < 4 && (lead[-1] & 0xC0) == 0x80)
            --lead;
        if (lead > first && lead[-1] >= 0xC0) {
            --lead;
            const std::ptrdiff_t length = *lead >= 0xF0 ? 4 : *lead >= 0xE0 ? 3 : 2;
            if (last - lead < length)
                last = lead;
        }
    }
    const bool cr = LineEnded && last > first && last[-1] == '\r';
    Write(first, cr ? last - 1 : last);
    if (cr)
        Put('\r');
    held_.erase(held_.begin(), held_.begin() + (last - first));
}

std::span<const std::uint8_t> VisualOrderStage::Finish()
{
    used_ = 0;
    if (passing_)
        PassHeld(true);
    else if (!held_.empty())
        Line(held_.data(), held_.data() + held_.size());
    held_.clear();
    passing_ = false;
    return {out_.data(), used_};
}

void VisualOrderStage::Line(const std::uint8_t* Begin, const std::uint8_t* End)
{
    const bool cr = End > Begin && End[-1] == '\r';
    if (cr)
        --End;
    if (static_cast<std::size_t>(End - Begin) > MaxOrderedLine) {
        ++longLines_;
        Write(Begin, End);
    } else if (End > Begin && !RightToLeftOnly(Begin, End)) {
        std::u16string& text = engine_->text;
        text.resize(static_cast<std::size_t>(End - Begin));
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length,
                             reinterpret_cast<const char*>(Begin), static_cast<int32_t>(End - Begin), 0xFFFD, nullptr,
                             &error);
        const std::u16string_view ordered = U_SUCCESS(error) ? engine_->Reorder(std::u16string_view(text.data(), static_cast<std::size_t>(length))) : std::u16string_view{};
        if (ordered.empty())
            Write(Begin, End);
        else
            Write(ordered);
    }
    if (cr)
        Put('\r');
}

bool VisualOrderStage::RightToLeftOnly(const std::uint8_t* Begin, const std::uint8_t* End)
{
    // A line of Arabic and neutral signs only (no Latin letter, no digit):
    // the whole line is one right-to-left run, shown turned round with its
    // brackets mirrored, so it is turned round again. Most Arabic lines are
    // such; the others go through the full inverse reordering.
    std::vector<char32_t>& chars = engine_->chars;
    chars.clear();
    for (const std::uint8_t* at = Begin; at < End;) {
        const Utf8Sequence read = ReadUtf8(at, static_cast<std::size_t>(End - at));
        const char32_t c = read.Char;
        at += read.Length;
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                return false;
        } else if (c >= 0x0600 && c <= 0x06FF) {
            if (c <= 0x0605 || (c >= 0x0660 && c <= 0x066C) || c == 0x06DD || c >= 0x06F0)
                return false;   // numbers, and the signs that join them
        } else if (!((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC))) {
            switch (u_charDirection(c)) {
            case U_LEFT_TO_RIGHT: case U_EUROPEAN_NUMBER: case U_ARABIC_NUMBER:
            case U_LEFT_TO_RIGHT_EMBEDDING: case U_LEFT_TO_RIGHT_OVERRIDE: case U_RIGHT_TO_LEFT_EMBEDDING:
            case U_RIGHT_TO_LEFT_OVERRIDE: case U_POP_DIRECTIONAL_FORMAT: case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE: case U_FIRST_STRONG_ISOLATE: case U_POP_DIRECTIONAL_ISOLATE:
                return false;
            default:
                break;
            }
        }
        chars.push_back(c);
    }
    const auto isMark = [](char32_t c) {
        if (c < 0x300)
            return false;
        if (c >= 0x0600 && c <= 0x06FF)
            return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED && c != 0x06DD && c != 0x06DE && c != 0x06E5 && c != 0x06E6 && c != 0x06E9);
        return u_charDirection(c) == U_DIR_NON_SPACING_MARK;
    };
    // Each letter with the marks stored after it, from the right end.
    std::u16string& text = engine_->text;
    text.clear();
    for (std::size_t i = chars.size(); i > 0;) {
        std::size_t base = i - 1;
        while (base > 0 && isMark(chars[base]))
            --base;
        for (std::size_t k = base; k < i; ++k) {
            char32_t c = chars[k];
            if (k == base) {
                if (c < 0x80) {
                    switch (c) {
                    case '(': c = ')'; break;
                    case ')': c = '('; break;
                    case '[': c = ']'; break;
                    case ']': c = '['; break;
                    case '{': c = '}'; break;
                    case '}': c = '{'; break;
                    case '<': c = '>'; break;
                    case '>': c = '<'; break;
                    default: break;
                    }
                } else if (c < 0x0600 || (c > 0x06FF && c < 0xFB50) || c > 0xFEFC) {
                    c = u_charMirror(c);
                }
            }
            if (c >= 0x10000) {
                text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                text.push_back(static_cast<char16_t>(c));
            }
        }
        i = base;
    }
    Write(text);
    return true;
}

void VisualOrderStage::Write(const std::uint8_t* Begin, const std::uint8_t* End)
{
    std::u16string text(static_cast<std::size_t>(End - Begin), u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length,
                         reinterpret_cast<const char*>(Begin), static_cast<int32_t>(End - Begin), 0xFFFD, nullptr,
                         &error);
    text.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
    Write(text);
}

std::uint8_t* VisualOrderStage::Room(std::size_t Bytes)
{
    if (out_.size() < used_ + Bytes)
        out_.resize(std::max(out_.size() * 2, used_ + Bytes));
    return out_.data() + used_;
}

void VisualOrderStage::Put(std::uint8_t Byte)
{
    *Room(1) = Byte;
    ++used_;
}

void VisualOrderStage::Write(std::u16string_view Text)
{
    // Most characters take at most 3 bytes; room for more is made as needed.
    std::uint8_t* out = Room(Text.size() * 3 + MaxFoldUtf8Bytes);
    std::uint8_t* limit = out_.data() + out_.size() - MaxFoldUtf8Bytes;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (out > limit) {
            used_ = static_cast<std::size_t>(out - out_.data());
            out = Room((Text.size() - i) * 3 + MaxFoldUtf8Bytes);
            limit = out_.data() + out_.size() - MaxFoldUtf8Bytes;
        }
        char32_t c = Text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
        if (to_ == TargetEncoding::Utf8) {
            out += FoldToUtf8(c, out);
        } else if (const std::size_t length = FoldToCp1256(c, out); length != 0) {
            out += length;
        } else {
            *out++ = '?';   // counted where it was read
        }
    }
    used_ = static_cast<std::size_t>(out - out_.data());
}

} // namespace zelmora
