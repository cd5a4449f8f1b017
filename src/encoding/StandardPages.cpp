/*
 * Turns the bytes of a chosen source page into Windows-1256 or UTF-8. SourcePageFromName maps a
 * user's string to a SourcePage. The SourceDecoder constructor works out the output of all 256
 * bytes of a single-byte page, while UTF-8 and UTF-16 are decoded block by block in Convert, which
 * carries an unfinished sequence in pending_ to the next block and flushes it in Finish. Decoded
 * characters pass through Emit, which folds them with FoldToCp1256 or FoldToUtf8 and counts lost
 * characters with the offset of the first. FoldToUtf8 decodes FoldToCp1256's bytes back to
 * Unicode, and both folds are cached for U+0000-U+07FF in tables built on first use.
 */
#include "StandardPages.h"

#include "AnsiCodePage.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace zelmora {
namespace {

// One fold from the included tables: up to 4 bytes packed low byte first in Bytes, or, when Length
// exceeds 4, an offset into Cp1256LongFolds held in Bytes. The binary searches and the early break
// in the low table both need Cp1256Folds sorted by Char.
struct Cp1256Fold {
    char32_t Char;
    std::uint8_t Length;
    std::uint32_t Bytes;
};

// One entry of FormJoins, which must be sorted by Char for the search in FormJoining; Bits
// combines JoinsPrevious and JoinsNext.
struct FormJoin {
    std::uint16_t Char;
    std::uint8_t Bits;
};

#include "StandardPageTables.inc"

constexpr char32_t Replacement = ReplacementChar;

// The character goes through unsigned char so that bytes of 0x80 and above never reach
// std::toupper as negative values.
std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Writes without checking range or room: Out needs 4 bytes. Example: U+0627 is below 0x800, so
// 0xC0|(0x627>>6) = 0xD8 and 0x80|0x27 = 0xA7, giving D8 A7 and returning 2.
std::size_t AppendUtf8(char32_t c, std::uint8_t* out)
{
    if (c < 0x80) {
        out[0] = static_cast<std::uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace

// The uppercased name is compared to each listed name and to that entry's decimal index, so
// "utf-8" and "8" both give Utf8, while "08" or a name with spaces around it gives nothing.
std::optional<SourcePage> SourcePageFromName(std::string_view name)
{
    const std::string upper = Upper(name);
    for (std::size_t i = 0; i < SourcePageNames.size(); ++i) {
        if (upper == SourcePageNames[i] || upper == std::to_string(i))
            return static_cast<SourcePage>(i);
    }
    if (upper == "UTF8")
        return SourcePage::Utf8;
    if (upper == "ISO8859-6" || upper == "ISO_8859-6")
        return SourcePage::Iso8859_6;
    if (upper == "CP864")
        return SourcePage::Ibm864;
    if (upper == "UTF16")
        return SourcePage::Utf16;
    return std::nullopt;
}

// Only four pages have character tables here; any other page, the legacy and UTF pages included,
// gives U+FFFD for every byte.
char32_t StandardPageChar(SourcePage page, std::uint8_t byte)
{
    switch (page) {
    case SourcePage::Ibm864:
        return Ibm864Chars[byte];
    case SourcePage::Cp720:
        return Cp720Chars[byte];
    case SourcePage::Iso8859_6:
        return Iso8859_6Chars[byte];
    case SourcePage::MacArabic:
        return MacArabicChars[byte];
    default:
        return Replacement;
    }
}

// ASCII is written as itself and never reaches the tables.
std::size_t FoldToCp1256(char32_t Char, std::uint8_t* Out)
{
    if (Char < 0x80) {
        Out[0] = static_cast<std::uint8_t>(Char);
        return 1;
    }
    // The common range, Latin-1 to Arabic, through a table built once.
    struct Folded {
        std::uint8_t Length = 0;
        std::array<std::uint8_t, 4> Bytes{};
    };
    // Built on the first call and shared afterwards. Entries with Length 0 stand for "not cached":
    // a character with no fold or with a fold longer than 4 bytes falls through to the binary
    // search.
    static const std::array<Folded, 0x800> low = [] {
        std::array<Folded, 0x800> table{};
        for (const Cp1256Fold& fold : Cp1256Folds) {
            // The folds are sorted, so the first entry at 0x800 or above ends the low range.
            if (fold.Char >= table.size())
                break;
            if (fold.Length > 4)
                continue;   // found by the search below
            Folded& entry = table[fold.Char];
            entry.Length = fold.Length;
            for (std::size_t i = 0; i < 4; ++i)
                entry.Bytes[i] = static_cast<std::uint8_t>(fold.Bytes >> (8 * i));
        }
        return table;
    }();
    if (Char < low.size() && low[Char].Length != 0) {
        const Folded& entry = low[Char];
        std::copy(entry.Bytes.begin(), entry.Bytes.begin() + entry.Length, Out);
        return entry.Length;
    }
    // Binary search over the sorted folds; a character with no entry returns 0 and writes nothing.
    const auto found = std::lower_bound(Cp1256Folds.begin(), Cp1256Folds.end(), Char,
                                        [](const Cp1256Fold& fold, char32_t c) { return fold.Char < c; });
    if (found == Cp1256Folds.end() || found->Char != Char)
        return 0;
    if (found->Length > 4) {
        // A long fold such as U+FDFA's phrase is copied from Cp1256LongFolds, up to MaxFoldBytes,
        // so Out must hold that many.
        std::copy_n(Cp1256LongFolds.begin() + found->Bytes, found->Length, Out);
        return found->Length;
    }
    // Unpacks low byte first: Length 2 writes bits 0-7, then bits 8-15.
    for (std::size_t i = 0; i < found->Length; ++i)
        Out[i] = static_cast<std::uint8_t>(found->Bytes >> (8 * i));
    return found->Length;
}

namespace {

// Folds to Windows-1256, then decodes each resulting byte through AnsiToUnicode and writes its
// UTF-8; a character with no fold is written as itself, so the result is never empty.
std::size_t FoldToUtf8TheLongWay(char32_t Char, std::uint8_t* Out)
{
    std::array<std::uint8_t, MaxFoldBytes> folded{};
    const std::size_t length = FoldToCp1256(Char, folded.data());
    if (length == 0)
        return AppendUtf8(Char, Out);
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; ++i)
        written += AppendUtf8(AnsiToUnicode(folded[i]), Out + written);
    return written;
}

} // namespace

// Runs the long way once for each of the 0x800 characters; a result longer than the 7 bytes of an
// entry keeps Length 0, which tells callers to recompute it.
const std::array<FoldedUtf8, 0x800>& LowFoldsToUtf8()
{
    static const std::array<FoldedUtf8, 0x800> low = [] {
        std::array<FoldedUtf8, 0x800> table{};
        for (char32_t c = 0; c < table.size(); ++c) {
            std::array<std::uint8_t, MaxFoldUtf8Bytes> bytes{};
            const std::size_t length = FoldToUtf8TheLongWay(c, bytes.data());
            if (length <= table[c].Bytes.size()) {
                table[c].Length = static_cast<std::uint8_t>(length);
                std::copy_n(bytes.begin(), length, table[c].Bytes.begin());
            }
        }
        return table;
    }();
    return low;
}

// Below 0x800 the cached entry is used; Length 0 there means the result did not fit, so it is
// worked out the long way.
std::size_t FoldToUtf8(char32_t Char, std::uint8_t* Out)
{
    if (Char < 0x80) {
        Out[0] = static_cast<std::uint8_t>(Char);
        return 1;
    }
    if (Char < 0x800) {
        const FoldedUtf8& entry = LowFoldsToUtf8()[Char];
        if (entry.Length != 0) {
            std::copy_n(entry.Bytes.begin(), entry.Length, Out);
            return entry.Length;
        }
    }
    return FoldToUtf8TheLongWay(Char, Out);
}

// Binary search on the sorted FormJoins; a character without an entry gives 0.
std::uint8_t FormJoining(char32_t Char)
{
    const auto found = std::lower_bound(FormJoins.begin(), FormJoins.end(), Char,
                                        [](const FormJoin& form, char32_t c) { return form.Char < c; });
    return found != FormJoins.end() && found->Char == Char ? found->Bits : 0;
}

// Arabic letters through sukun, the extended letters from alef wasla to yeh barree, and the two
// presentation-form blocks.
bool IsArabicLetterOrMark(char32_t Char)
{
    return (Char >= 0x0621 && Char <= 0x0652) || (Char >= 0x0671 && Char <= 0x06D3) || (Char >= 0xFB50 && Char <= 0xFDFF)
           || (Char >= 0xFE70 && Char <= 0xFEFC);
}

// UTF-8 and UTF-16 are decoded per block and need no byte table, so construction stops there for
// them.
SourceDecoder::SourceDecoder(SourcePage From, TargetEncoding To, bool AsRead)
    : from_(From), to_(To), asRead_(AsRead)
{
    if (From == SourcePage::Utf8 || From == SourcePage::Utf16)
        return;
    // Single-byte pages: each byte's output, worked out once. A legacy page's
    // byte goes through its table to a Windows-1256 character.
    ByteMap legacy{};
    // A legacy page first maps each byte through its code page table to a Windows-1256 byte.
    if (IsLegacyPage(From)) {
        CodePageTable table{};
        BuildCodePageTable(static_cast<CodePageIndex>(From), table);
        legacy = MakeByteMap(table);
    }
    for (std::size_t b = 0; b < 256; ++b) {
        Sequence& sequence = byteOut_[b];
        // A legacy page going to Windows-1256 needs only the mapped byte, and such a byte is never
        // counted as lost.
        if (IsLegacyPage(From) && To == TargetEncoding::Cp1256) {
            sequence.Bytes[0] = legacy[b];
            sequence.Length = 1;
            continue;
        }
        // To work out anything else, the byte's Unicode character comes from the Windows-1256
        // decoding of the mapped byte for a legacy page, or from the page's own table.
        const char32_t c = IsLegacyPage(From) ? AnsiToUnicode(legacy[b])
                                              : StandardPageChar(From, static_cast<std::uint8_t>(b));
        byteLost_[b] = c == Replacement;   // a byte the page leaves undefined
        // As read, the character itself is written for a later stage, but a character Windows-1256
        // cannot hold is still marked lost here.
        if (AsRead) {
            std::array<std::uint8_t, MaxFoldBytes> folded{};
            if (To == TargetEncoding::Cp1256 && c != Replacement && FoldToCp1256(c, folded.data()) == 0)
                byteLost_[b] = true;
            sequence.Length = static_cast<std::uint8_t>(AppendUtf8(c, sequence.Bytes.data()));
            continue;
        }
        if (To == TargetEncoding::Utf8) {
            // The same text as the Windows-1256 output (letters, not shaped forms).
            std::array<std::uint8_t, MaxFoldUtf8Bytes> folded{};
            const std::size_t length = FoldToUtf8(c, folded.data());
            // A Sequence holds only 4 bytes, so a longer fold becomes U+FFFD and is counted as
            // lost.
            if (length > sequence.Bytes.size()) {
                sequence.Length = static_cast<std::uint8_t>(AppendUtf8(ReplacementChar, sequence.Bytes.data()));
                byteLost_[b] = true;
                continue;
            }
            std::copy_n(folded.begin(), length, sequence.Bytes.begin());
            sequence.Length = static_cast<std::uint8_t>(length);
            continue;
        }
        std::array<std::uint8_t, MaxFoldBytes> folded{};
        const std::size_t length = FoldToCp1256(c, folded.data());
        // No fold, or one longer than 4 bytes such as U+FDFA's phrase, is written as "?" and
        // counted.
        if (length == 0 || length > sequence.Bytes.size()) {
            sequence.Bytes[0] = '?';
            sequence.Length = 1;
            byteLost_[b] = true;
            continue;
        }
        std::copy_n(folded.begin(), length, sequence.Bytes.begin());
        sequence.Length = static_cast<std::uint8_t>(length);
    }
}

std::span<const std::uint8_t> SourceDecoder::Convert(const std::uint8_t* In, std::size_t Count)
{
    // Pending bytes are decoded along with this block, so room is reserved for them too.
    Reserve(Count + pending_.size());
    // Where In's first byte stands in the whole input; an unfinished
    // sequence held from the last block comes before it.
    const std::uint64_t at = consumed_ - pending_.size();
    consumed_ += Count;
    if (from_ == SourcePage::Utf8) {
        DecodeUtf8(In, Count, at);
    } else if (from_ == SourcePage::Utf16) {
        DecodeUtf16(In, Count, at);
    } else {
        const std::uint64_t lostBefore = unrepresentable_;
        std::uint8_t* out = outEnd_;
        for (std::size_t i = 0; i < Count; ++i) {
            const Sequence& sequence = byteOut_[In[i]];
            // All 4 bytes are copied and the pointer then moves by Length; the slack that Reserve
            // adds keeps the extra bytes inside out_.
            std::copy(sequence.Bytes.begin(), sequence.Bytes.end(), out);
            out += sequence.Length;
            unrepresentable_ += byteLost_[In[i]];
        }
        outEnd_ = out;
        // Only when this block added losses and none was seen before is the first lost byte
        // searched for to give its offset.
        if (!firstLost_ && unrepresentable_ > lostBefore)
            firstLost_ = at + static_cast<std::uint64_t>(
                                  std::find_if(In, In + Count, [this](std::uint8_t b) { return byteLost_[b]; }) - In);
    }
    return Output();
}

std::span<const std::uint8_t> SourceDecoder::Finish()
{
    // Resets outEnd_, so the result holds only what the flush writes.
    Reserve(0);
    // The input ended inside a sequence: it stands for one character lost.
    if (highSurrogate_ != 0)
        Emit(Replacement, highSurrogateAt_, true);
    else if (!pending_.empty())
        Emit(Replacement, consumed_ - pending_.size(), true);
    pending_.clear();
    highSurrogate_ = 0;
    return Output();
}

// Example: a UTF-8 target with 100 bytes gives 100*(36/2+1)+36+4 = 1944 bytes. Earlier output is
// written over and a resize may move out_, which is why a returned span lasts only until the next
// call.
void SourceDecoder::Reserve(std::size_t count)
{
    // The most one input byte can become: a UTF-16 unit (2 bytes) folding to
    // MaxFoldBytes (MaxFoldUtf8Bytes in UTF-8); a single-byte page's sequence
    // is copied 4 bytes whole.
    const std::size_t fold = to_ == TargetEncoding::Utf8 ? MaxFoldUtf8Bytes : MaxFoldBytes;
    const std::size_t room = count * (fold / 2 + 1) + fold + 4;
    if (out_.size() < room)
        out_.resize(room);
    outEnd_ = out_.data();
}

void SourceDecoder::Lose(std::uint64_t At)
{
    // Each loss is counted, but only the first one sets firstLost_.
    ++unrepresentable_;
    if (!firstLost_)
        firstLost_ = At;
}

void SourceDecoder::Emit(char32_t c, std::uint64_t At, bool Malformed)
{
    // Bad input is counted here once, so the later branches count only characters that were well
    // formed.
    if (Malformed)
        Lose(At);
    if (asRead_) {
        std::array<std::uint8_t, MaxFoldBytes> folded{};
        // As read, a well-formed character Windows-1256 lacks is counted but still written in
        // UTF-8 as the page holds it.
        if (!Malformed && to_ == TargetEncoding::Cp1256 && FoldToCp1256(c, folded.data()) == 0)
            Lose(At);
        outEnd_ += AppendUtf8(c, outEnd_);
        return;
    }
    if (to_ == TargetEncoding::Utf8) {
        // The U+FFFD standing for bad input is written as it is, not folded.
        outEnd_ += Malformed ? AppendUtf8(c, outEnd_) : FoldToUtf8(c, outEnd_);
        return;
    }
    // Folds straight into the output; Reserve has left room for MaxFoldBytes.
    const std::size_t length = FoldToCp1256(c, outEnd_);
    if (length == 0) {
        *outEnd_++ = '?';
        if (!Malformed)
            Lose(At);
        return;
    }
    outEnd_ += length;
}

// Moves pending_ into joined and appends the block. in then points into joined, so the caller's
// joined must outlive the decoding.
void SourceDecoder::JoinPending(std::vector<std::uint8_t>& joined, const std::uint8_t*& in, std::size_t& count)
{
    if (pending_.empty())
        return;
    joined = std::move(pending_);
    joined.insert(joined.end(), in, in + count);
    pending_.clear();
    in = joined.data();
    count = joined.size();
}

void SourceDecoder::DecodeUtf8(const std::uint8_t* in, std::size_t count, std::uint64_t at)
{
    std::vector<std::uint8_t> joined;
    JoinPending(joined, in, count);
    std::size_t i = 0;
    // A byte-order mark at the very start is skipped and never written.
    if (atStart_ && count >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        i = 3;
    else if (atStart_ && count < 3 && std::equal(in, in + count, "\xEF\xBB\xBF",
                                                 [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
        pending_.assign(in, in + count);   // perhaps a mark, perhaps not: wait for more
        return;
    }
    atStart_ = false;
    const bool toCp1256 = to_ == TargetEncoding::Cp1256;
    // The cached UTF-8 folds are used only for a UTF-8 target; Windows-1256 folds straight into
    // the output.
    const FoldedUtf8* low = toCp1256 ? nullptr : LowFoldsToUtf8().data();
    // As read, every character must go through Emit, which checks whether Windows-1256 can hold
    // it, so the two-byte shortcut is off.
    const bool shortWay = !asRead_;
    while (i < count) {
        // Runs of ASCII, and two-byte sequences (Arabic, Latin-1), go the
        // short way; everything else through the full reader.
        if (in[i] < 0x80) {
            std::size_t run = i + 1;
            // Reads 8 bytes at a time and stops at a word with any high bit set; the byte loop
            // below finds the exact end of the run.
            for (std::uint64_t word = 0; run + 8 <= count; run += 8) {
                std::memcpy(&word, in + run, 8);
                if (word & 0x8080808080808080u)
                    break;
            }
            while (run < count && in[run] < 0x80)
                ++run;
            // ASCII folds to itself in both targets, so a run is copied unchanged.
            std::memcpy(outEnd_, in + i, run - i);
            outEnd_ += run - i;
            i = run;
            continue;
        }
        // A lead of C2-DF followed by a continuation byte is always a valid, non-overlong two-byte
        // form. Example: D8 A7 gives (0x18<<6)|0x27 = U+0627.
        if (shortWay && in[i] >= 0xC2 && in[i] <= 0xDF && i + 1 < count && (in[i + 1] & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(in[i] & 0x1F) << 6) | (in[i + 1] & 0x3F);
            std::size_t length = 0;
            if (toCp1256) {
                length = FoldToCp1256(c, outEnd_);
            } else {
                // Each entry copied whole: the output has room past the end.
                std::memcpy(outEnd_, &low[c], sizeof(FoldedUtf8));
                length = low[c].Length;
            }
            // Length 0, meaning no fold or one too long for the cache, falls through to the full
            // reader, which emits the character.
            if (length != 0) {
                outEnd_ += length;
                i += 2;
                continue;
            }
        }
        const Utf8Sequence sequence = ReadUtf8(in + i, count - i);
        // A sequence valid so far but cut by the end of the block is held back for the next one.
        if (sequence.Cut) {
            pending_.assign(in + i, in + count);   // finished by the next block
            return;
        }
        // U+FFFD read whole from EF BF BD is a real character, not bad input.
        const bool malformed = sequence.Char == ReplacementChar && !(sequence.Length == 3 && in[i] == 0xEF);
        Emit(sequence.Char, at + i, malformed);
        i += sequence.Length;
    }
}

// Byte pairs become code units; a high surrogate, an odd last byte or a too-short start is carried
// across blocks.
void SourceDecoder::DecodeUtf16(const std::uint8_t* in, std::size_t count, std::uint64_t at)
{
    std::vector<std::uint8_t> joined;
    JoinPending(joined, in, count);
    std::size_t i = 0;
    if (atStart_) {
        // One byte cannot show a byte-order mark, so it waits for the next block.
        if (count < 2) {
            pending_.assign(in, in + count);
            return;
        }
        // Without a byte-order mark the text is taken as little-endian.
        if (in[0] == 0xFE && in[1] == 0xFF)
            bigEndian_ = true, i = 2;
        else if (in[0] == 0xFF && in[1] == 0xFE)
            i = 2;
        atStart_ = false;
    }
    for (; i + 1 < count; i += 2) {
        const std::uint16_t unit = bigEndian_ ? static_cast<std::uint16_t>((in[i] << 8) | in[i + 1])
                                              : static_cast<std::uint16_t>(in[i] | (in[i + 1] << 8));
        if (highSurrogate_ != 0) {
            const std::uint16_t high = highSurrogate_;
            highSurrogate_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Example: D83D then DE00 gives 0x10000 + (0x3D<<10) + 0x200 = U+1F600, reported
                // at the high surrogate's offset.
                Emit(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00), highSurrogateAt_);
                continue;
            }
            // The unit after a lone high surrogate is still decoded by the code below.
            Emit(Replacement, highSurrogateAt_, true);   // a high surrogate alone
        }
        // A high surrogate is held, possibly across blocks, with its offset for loss reporting.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            highSurrogateAt_ = at + i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Emit(Replacement, at + i, true);   // a low surrogate alone
        } else {
            Emit(unit, at + i);
        }
    }
    // A trailing odd byte waits to pair with the next block's first byte.
    if (i < count)
        pending_.assign(in + i, in + count);
}

} // namespace zelmora
