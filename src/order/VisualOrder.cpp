#include "VisualOrder.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>

namespace zelmora {
namespace {

bool IsShapedForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

} // namespace

struct VisualOrderStage::Engine {
    UBiDi* bidi = ubidi_open();
    std::u16string text;
    std::u16string ordered;
    std::u16string unshaped;
    ~Engine() { ubidi_close(bidi); }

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
            // A line past the cap goes out as it comes, whole characters at a time.
            held_.insert(held_.end(), at, stop);
            const std::uint8_t* first = held_.data();
            const std::uint8_t* last = first + held_.size();
            if (!lf) {
                while (last > first && (last[-1] & 0xC0) == 0x80)
                    --last;
                if (last > first && last[-1] >= 0xC0)
                    --last;   // a sequence the next block finishes
            }
            Write(first, last);
            held_.erase(held_.begin(), held_.begin() + (last - first));
        } else if (lf && held_.empty()) {
            Line(at, lf);
        } else {
            held_.insert(held_.end(), at, stop);
            if (lf) {
                Line(held_.data(), held_.data() + held_.size());
                held_.clear();
            } else if (held_.size() > MaxOrderedLine) {
                ++longLines_;
                passing_ = true;
                continue;   // written as it stands from here on
            }
        }
        if (!lf)
            break;
        if (passing_) {
            Write(held_.data(), held_.data() + held_.size());
            held_.clear();
            passing_ = false;
        }
        Put('\n');
        at = lf + 1;
    }
    return {out_.data(), used_};
}

std::span<const std::uint8_t> VisualOrderStage::Finish()
{
    used_ = 0;
    if (passing_)
        Write(held_.data(), held_.data() + held_.size());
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
    } else if (End > Begin) {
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
