#pragma once

#include "uCodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// Every page the converter reads: the eight of the code page list (same
// numbers as CodePageIndex), then the standard pages.
enum class SourcePage : std::int32_t {
    Windows = 0, Nafitha, Sakhr, Ados, Ibm, Aptec, Asmo406, Aword,
    Utf8, Ibm864, Cp720, Iso8859_6, MacArabic, Utf16,
};

inline constexpr std::size_t SourcePageCount = 14;
inline constexpr std::array<std::string_view, SourcePageCount> SourcePageNames = {
    "WINDOWS", "NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD",
    "UTF-8", "IBM864", "CP720", "ISO-8859-6", "MACARABIC", "UTF-16",
};

inline std::string_view NameOf(SourcePage page) { return SourcePageNames[static_cast<std::size_t>(page)]; }

// True for the pages of the code page list, which convert byte for byte.
inline bool IsLegacyPage(SourcePage page) { return static_cast<std::int32_t>(page) < 8; }

// A name in any letter case or an index 0-13; "UTF8" and "ISO8859-6" are taken too.
std::optional<SourcePage> SourcePageFromName(std::string_view name);

// The character of one byte in a single-byte standard page (IBM864, CP720,
// ISO-8859-6, MACARABIC); U+FFFD where the page defines none.
char32_t StandardPageChar(SourcePage page, std::uint8_t byte);

// The most bytes one character folds to (U+FDFA, a whole phrase).
inline constexpr std::size_t MaxFoldBytes = 18;

// Writes the Windows-1256 bytes of one character to Out (up to MaxFoldBytes:
// a lam-alef ligature gives lam and alef) and returns how many; 0 when
// Windows-1256 has no such character, nor one that stands for it.
// Compatibility characters fold to their NFKC form (presentation forms to
// their base letters, typographic spaces to a space), Arabic-Indic digits to
// 0-9, the Arabic decimal and thousands separators to "." and ",".
std::size_t FoldToCp1256(char32_t Char, std::uint8_t* Out);

// The most bytes FoldToUtf8 writes for one character (U+FDFA's phrase).
inline constexpr std::size_t MaxFoldUtf8Bytes = 2 * MaxFoldBytes;

// Writes the UTF-8 of one character as the text of its Windows-1256 output:
// what FoldToCp1256 gives, decoded (a presentation form as its letter, a
// lam-alef ligature as lam and alef), or the character itself where
// Windows-1256 has no place for it. Returns how many bytes, at most
// MaxFoldUtf8Bytes.
std::size_t FoldToUtf8(char32_t Char, std::uint8_t* Out);

// FoldToUtf8 of U+0000-U+07FF, by character, for readers that go the short
// way: Length 0 where the result is longer than Bytes.
struct FoldedUtf8 {
    std::array<std::uint8_t, 7> Bytes{};   // first, so an entry can be copied whole
    std::uint8_t Length = 0;
};
const std::array<FoldedUtf8, 0x800>& LowFoldsToUtf8();

// Which neighbours an Arabic presentation form joins: the previous letter
// (final and medial forms), the next (initial and medial forms); 0 for any
// other character.
inline constexpr std::uint8_t JoinsPrevious = 1;
inline constexpr std::uint8_t JoinsNext = 2;
std::uint8_t FormJoining(char32_t Char);

// An Arabic letter, diacritic, tatweel or presentation form: what a joining
// form may stand next to.
bool IsArabicLetterOrMark(char32_t Char);

enum class TargetEncoding { Cp1256, Utf8 };

// Converts a standard page, in blocks of any size, to Windows-1256 or UTF-8.
// A UTF-8 or UTF-16 sequence split between blocks is carried to the next; a
// byte-order mark at the start is dropped. A byte the page leaves undefined
// and a malformed sequence become U+FFFD in UTF-8 and "?" in Windows-1256, as
// does a character Windows-1256 lacks; each of them is counted as lost.
class SourceDecoder {
public:
    // AsRead: writes UTF-8 of each character as the page holds it (shaped
    // forms and all) for a later step that folds it into To; what To cannot
    // hold is still counted here, where its offset is known.
    SourceDecoder(SourcePage From, TargetEncoding To, bool AsRead = false);

    // The converted bytes; valid until the next call.
    std::span<const std::uint8_t> Convert(const std::uint8_t* In, std::size_t Count);
    // Flushes a sequence the input ended inside of.
    std::span<const std::uint8_t> Finish();

    // Characters that could not be converted: undefined bytes, malformed
    // sequences, and characters Windows-1256 has no place for.
    std::uint64_t Unrepresentable() const { return unrepresentable_; }
    // The input offset of the first of them (bytes from the start of all the
    // input given), when there is one.
    std::optional<std::uint64_t> FirstLost() const { return firstLost_; }

private:
    // Writes one character; Malformed marks the U+FFFD that stands for bad
    // input at offset At (a real U+FFFD in UTF-8 input is kept as it is).
    void Emit(char32_t c, std::uint64_t At, bool Malformed = false);
    void Lose(std::uint64_t At);
    // Puts an unfinished sequence left by the last block in front of In,
    // into Joined, and points In and Count at the whole.
    void JoinPending(std::vector<std::uint8_t>& joined, const std::uint8_t*& in, std::size_t& count);
    // At: where In's first byte stands in the whole input.
    void DecodeUtf8(const std::uint8_t* in, std::size_t count, std::uint64_t at);
    void DecodeUtf16(const std::uint8_t* in, std::size_t count, std::uint64_t at);

    struct Sequence {
        std::array<std::uint8_t, 4> Bytes{};
        std::uint8_t Length = 0;
    };

    SourcePage from_;
    TargetEncoding to_;
    bool asRead_ = false;
    std::array<Sequence, 256> byteOut_{};   // single-byte pages: the output of each byte
    std::array<bool, 256> byteLost_{};
    // Makes room for the output of count input bytes; Output() is what
    // was written since.
    void Reserve(std::size_t count);
    std::span<const std::uint8_t> Output() const { return {out_.data(), static_cast<std::size_t>(outEnd_ - out_.data())}; }

    std::vector<std::uint8_t> out_;   // grows, never shrinks: written through outEnd_
    std::uint8_t* outEnd_ = nullptr;
    std::vector<std::uint8_t> pending_;   // an unfinished sequence
    bool atStart_ = true;
    bool bigEndian_ = false;
    std::uint16_t highSurrogate_ = 0;
    std::uint64_t highSurrogateAt_ = 0;
    std::uint64_t consumed_ = 0;   // bytes given to Convert so far
    std::uint64_t unrepresentable_ = 0;
    std::optional<std::uint64_t> firstLost_;
};

} // namespace zelmora
