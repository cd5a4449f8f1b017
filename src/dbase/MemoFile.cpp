/*
 * Finds and opens the memo file that sits beside a table, reads the memo pointers in its records,
 * and writes a converted copy of the memo file. OpenMemoBeside lists the table's folder through
 * its descriptor and picks one .dbt or .fpt entry. MemoReader::Open then records that handle's
 * size and block size. MemoConverter uses those values when Add marks pointed-at blocks in a
 * bitset and when Write streams the whole file once, converting marked text memos in each piece
 * before writing it. The reader must be opened before a converter is built on it, and every Add
 * must come before Write. TextMemosIn locates memos the same way, but over bytes already in
 * memory.
 */
#include "MemoFile.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::dbase {
namespace {

// Memo data starts after this many header bytes, so no block whose offset lies below it can hold a
// memo, whatever the block size.
constexpr std::uint64_t MemoHeaderSize = 512;
// Write converts one piece of this size in memory and writes it before reading the next.
constexpr std::size_t PieceSize = 256 * 1024;
// Ends a dBASE III memo's text, since dBASE III memos carry no length lead.
constexpr std::uint8_t MemoEnd = 0x1A;

// Lower-cases each byte with std::tolower; file names are compared through it.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// FoxPro leads store their type and length in this big-endian order; Little32 reads the
// little-endian dBASE IV lengths and 4-byte pointers.
std::uint32_t Big32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
           | (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

std::uint32_t Little32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// FoxPro's block size is big-endian at bytes 6 and 7, and is at least 1 so that no division by it
// sees zero. dBASE IV's is little-endian at bytes 20 and 21, with 0 read as 512. dBASE III, or any
// header shorter than 24 bytes, gets 512. For example, FoxPro bytes 00 40 give 64.
std::uint32_t BlockSizeOf(std::span<const std::uint8_t> header, MemoFormat format)
{
    if (header.size() < 24)
        return 512;
    if (format == MemoFormat::FoxPro)
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>((header[6] << 8) | header[7]));
    if (format == MemoFormat::Dbase4) {
        const auto size = static_cast<std::uint32_t>(header[20] | (header[21] << 8));
        return size == 0 ? 512 : size;
    }
    return 512;
}

} // namespace

// Returns NotNeeded at once when the layout has no memo fields, and leaves What as None when
// neither extension finds an entry.
MemoLookup OpenMemoBeside(int Folder, const std::string& TableLeaf, const TableLayout& Layout)
{
    MemoLookup found;
    if (!Layout.HasMemoFields()) {
        found.What = MemoLookup::Found::NotNeeded;
        return found;
    }
    // A dot at position 0 is not taken as an extension, so a leaf such as ".dbf" keeps the whole
    // name as its stem and has no table extension.
    const std::string::size_type dot = TableLeaf.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? TableLeaf : TableLeaf.substr(0, dot);
    const std::string tableExtension = dot == std::string::npos || dot == 0 ? std::string() : TableLeaf.substr(dot);

    // The folder's entries named like the memo file in any letter case.
    std::vector<std::string> entries;
    {
        // The folder is reopened as "." because an O_PATH descriptor cannot be read as a directory
        // stream. fdopendir takes over the new descriptor, so only a failed fdopendir leaves it to
        // be closed here.
        const int listed = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!folder) {
            if (listed >= 0)
                ::close(listed);
            found.What = MemoLookup::Found::Failed;
            found.Error = FileError{errno};
            return found;
        }
        const std::string lowerStem = Lower(stem);
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            const std::string lower = Lower(name);
            // Both memo extensions, in any letter case, are gathered now, whichever one the table
            // expects first.
            if (lower == lowerStem + ".dbt" || lower == lowerStem + ".fpt")
                entries.push_back(name);
        }
        ::closedir(folder);
    }
    // Sorting fixes the order of candidates, and so the list named for Several, whatever order
    // readdir gave.
    std::sort(entries.begin(), entries.end());

    // The extension the table's family expects is tried first; the other is tried only when the
    // first has no entry at all.
    const std::vector<std::string> wanted = Layout.IsFoxProFamily() ? std::vector<std::string>{".fpt", ".dbt"}
                                                                     : std::vector<std::string>{".dbt", ".fpt"};
    for (const std::string& extension : wanted) {
        // The extension in the letter case of the table's own, or in lower case.
        std::string cased = extension;
        // Copies the table extension's case letter by letter, skipping the dot: "DATA.DBF" gives
        // ".DBT" and "Data.Dbf" gives ".Dbt". A table extension of another length leaves the
        // extension in lower case.
        if (tableExtension.size() == extension.size()) {
            for (std::size_t i = 1; i < cased.size(); ++i) {
                if (std::isupper(static_cast<unsigned char>(tableExtension[i])))
                    cased[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(cased[i])));
            }
        }
        std::optional<std::string> exact;
        std::vector<std::string> caseless;
        for (const std::string& name : entries) {
            // An exact name, in the table's case or in lower case, wins at once, even when
            // case-only variants came before it.
            if (name == stem + cased || name == stem + extension) {
                exact = name;
                break;
            }
            if (Lower(name) == Lower(stem) + extension)
                caseless.push_back(name);
        }
        // With no exact name, two or more case-only matches are ambiguous. For example,
        // "Orders.DBF" beside "ORDERS.DBT" and "orders.dbt" has no exact match, so Several is
        // returned with "ORDERS.DBT, orders.dbt" in Leaf, and the other extension is not tried.
        if (!exact && caseless.size() > 1) {
            found.What = MemoLookup::Found::Several;
            for (const std::string& name : caseless)
                found.Leaf += (found.Leaf.empty() ? "" : ", ") + name;
            return found;
        }
        if (!exact && caseless.empty())
            continue;
        // A single case-only match is taken as the memo file.
        found.Leaf = exact ? *exact : caseless.front();
        found.Format = MemoFormatOf(found.Leaf, Layout);

        // Looked at before it is opened: a device is never opened, a link
        // never followed.
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link report itself as a link, so it is refused rather than
        // judged by its target.
        if (::fstatat(Folder, found.Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            found.What = MemoLookup::Found::Failed;
            found.Error = FileError{errno};
            return found;
        }
        const FileReason refused = S_ISLNK(st.st_mode)   ? FileReason::MemoIsLink
                                   : S_ISDIR(st.st_mode) ? FileReason::MemoIsFolder
                                   : !S_ISREG(st.st_mode) ? FileReason::MemoNotRegular
                                                          : FileReason::None;
        if (refused != FileReason::None) {
            found.What = MemoLookup::Found::Refused;
            // These errno values are the same three that mark a replaced entry when the open below
            // fails.
            found.Error = FileError{S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : ENODEV, refused};
            return found;
        }
        FileError error;
        // The file is opened by name again through Folder; the errno check below catches an entry
        // swapped for another kind after fstatat.
        found.Handle = OpenForReadingAt(Folder, found.Leaf, false, &error, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        if (!found.Handle.IsOpen()) {
            // Replaced between the look and the open.
            const bool replaced = error.Errno == ELOOP || error.Errno == EISDIR || error.Errno == ENODEV;
            found.What = replaced ? MemoLookup::Found::Refused : MemoLookup::Found::Failed;
            found.Error = error;
            return found;
        }
        // The mode comes from the open descriptor, not from the earlier fstatat, so it belongs to
        // the file actually opened.
        if (::fstat(found.Handle.Fd(), &st) != 0) {
            found.What = MemoLookup::Found::Failed;
            found.Error = FileError{errno};
            found.Handle.Close();
            return found;
        }
        // Only the permission bits are kept, so that the copy can be given the same ones.
        found.Mode = st.st_mode & 0777;
        found.What = MemoLookup::Found::Opened;
        return found;
    }
    // Neither extension matched, so What stays None.
    return found;
}

// "x.FPT" is FoxPro by its extension whatever the table is. "x.dbt" is dBASE III beside a table
// whose version byte is 0x83, and dBASE IV beside any other table.
MemoFormat MemoFormatOf(const std::string& MemoPath, const TableLayout& Layout)
{
    if (Lower(std::filesystem::path(MemoPath).extension().string()) == ".fpt")
        return MemoFormat::FoxPro;
    return Layout.Version == 0x83 ? MemoFormat::Dbase3 : MemoFormat::Dbase4;
}

// Copy "out/new.dbf" with memo "DATA.FPT" gives "out/new.FPT"; the memo extension keeps its letter
// case.
std::string MemoNameFor(const std::string& TableCopy, const std::string& MemoPath)
{
    std::filesystem::path copy(TableCopy);
    copy.replace_extension(std::filesystem::path(MemoPath).extension());
    return copy.string();
}

// A 4-byte field is read as a binary little-endian block number, and a field of any other width as
// decimal text.
MemoPointer ReadMemoPointer(const std::uint8_t* FieldBytes, std::uint32_t Length)
{
    MemoPointer pointer;
    if (Length == 4) {
        // Visual FoxPro: a binary block number.
        pointer.Block = Little32(FieldBytes);
        pointer.What = pointer.Block == 0 ? MemoPointer::Kind::None : MemoPointer::Kind::Block;
        return pointer;
    }
    // Digits, right-aligned among spaces (or zeros).
    bool digits = false;
    std::uint64_t block = 0;
    for (std::uint32_t i = 0; i < Length; ++i) {
        const std::uint8_t c = FieldBytes[i];
        // Spaces or NULs before the digits are skipped. After the digits, they must run to the
        // field's end, so "  12  " is block 12 but " 1 2" is Malformed.
        if (c == ' ' || c == 0) {
            if (digits && std::any_of(FieldBytes + i, FieldBytes + Length, [](std::uint8_t b) { return b != ' ' && b != 0; }))
                return {MemoPointer::Kind::Malformed, 0};
            if (digits)
                break;
            continue;
        }
        // Any other byte is Malformed. So is a number already past 2^40 before its next digit,
        // which keeps block * 10 + 9 well inside 64 bits.
        if (c < '0' || c > '9' || block > (std::uint64_t(1) << 40))
            return {MemoPointer::Kind::Malformed, 0};
        digits = true;
        block = block * 10 + (c - '0');
    }
    // A field of blanks, or of zero digits, leaves block 0 and returns the default None.
    if (block == 0)
        return pointer;
    return {MemoPointer::Kind::Block, block};
}

// Keeps In's address, so the handle must outlive this reader and any MemoConverter built on it.
// The size is taken once here.
bool MemoReader::Open(const FileHandle& In, MemoFormat Format, FileError* Error)
{
    in_ = &In;
    format_ = Format;
    struct stat st {};
    if (::fstat(In.Fd(), &st) != 0) {
        if (Error)
            *Error = FileError{errno};
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t header[24]{};
    // A short file may return fewer than 24 bytes; only those bytes are passed on, and then
    // BlockSizeOf answers 512.
    const std::int64_t n = ReadAt(In, header, sizeof header, 0, Error);
    if (n < 0)
        return false;
    blockSize_ = BlockSizeOf({header, static_cast<std::size_t>(n)}, Format);
    return true;
}

// The bitset holds one bit for each block from 0 to Size / BlockSize inclusive. For example, a
// 10240-byte file with 512-byte blocks has blocks 0 to 20, held in one 64-bit word.
MemoConverter::MemoConverter(const MemoReader& Reader, const FileHandle& Out, const TableMap& Map)
    : reader_(Reader), out_(Out), map_(Map), converter_(map_.Bytes),
      pointed_(static_cast<std::size_t>(Reader.Size() / Reader.BlockSize() / 64 + 1), 0)
{
}

bool MemoConverter::Add(std::uint64_t Block)
{
    const std::uint64_t size = reader_.Size();
    const std::uint32_t blockSize = reader_.BlockSize();
    // Comparing with size / blockSize before multiplying keeps Block * blockSize from overflowing
    // and keeps the bit inside pointed_.
    if (Block > size / blockSize)
        return false;
    const std::uint64_t start = Block * blockSize;
    // With 512-byte blocks, block 0 is refused and block 1 is accepted. With 64-byte FoxPro
    // blocks, every block below 8 falls inside the header.
    if (start < MemoHeaderSize || start >= size)
        return false;
    // Setting a bit that is already set changes nothing, so a block that many records point at is
    // still one memo.
    pointed_[Block / 64] |= std::uint64_t(1) << (Block % 64);
    return true;
}

// Copies the file from its start piece by piece, and converts the text of each marked memo in the
// piece where it lies before that piece is written. A memo that runs past a piece carries its mode
// into the next piece. Marked blocks are taken in rising offset order, so each memo's start is met
// before its bytes go out.
MemoConverter::Result MemoConverter::Write(FileError* Error)
{
    Result result;
    const FileHandle& in = *reader_.Handle();
    const std::uint64_t size = reader_.Size();
    const std::uint64_t blockSize = reader_.BlockSize();
    const MemoFormat format = reader_.Format();
    const bool counting = map_.LosesAny();
    // Rounds an offset up to a block boundary: with 512-byte blocks, 1301 becomes 1536.
    const auto roundUp = [blockSize](std::uint64_t offset) { return (offset + blockSize - 1) / blockSize * blockSize; };

    // The next block pointed at, from Block on.
    std::uint64_t cursor = 0;
    // Returns the lowest marked block at or after cursor without consuming it. cursor moves only
    // when a block is handled, so a block lying in a later piece waits for that piece.
    const auto nextPointed = [this, &cursor]() -> std::optional<std::uint64_t> {
        for (std::size_t word = static_cast<std::size_t>(cursor / 64); word < pointed_.size(); ++word) {
            std::uint64_t bits = pointed_[word];
            if (word == cursor / 64)
                bits &= ~std::uint64_t(0) << (cursor % 64);
            if (bits != 0)
                return word * std::uint64_t(64) + static_cast<std::uint64_t>(std::countr_zero(bits));
        }
        return std::nullopt;
    };

    // Between looks for the next marked block; Counted converts up to a textEnd taken from a lead;
    // ToEndMark converts a dBASE III memo until its 0x1A mark.
    enum class Mode { Between, Counted, ToEndMark };
    Mode mode = Mode::Between;
    std::uint64_t textEnd = 0;      // Counted: where the text ends
    std::uint64_t memoStart = 0;    // ToEndMark: where the text began
    std::uint64_t coveredEnd = 0;   // the end of the last memo's blocks
    std::uint64_t lostBefore = 0;   // ToEndMark: the lost count before this memo
    // Lost and FirstLostAt as they stood before the current dBASE III memo, restored if that memo
    // never ends.
    std::uint64_t firstLostBefore = 0;

    std::vector<std::uint8_t> piece(PieceSize);
    std::uint64_t pos = 0;
    // Converts [From, To) of the piece held at Pos.
    const auto convert = [&](std::uint64_t from, std::uint64_t to) {
        std::uint8_t* bytes = piece.data() + (from - pos);
        const std::size_t count = static_cast<std::size_t>(to - from);
        if (counting) {
            for (std::size_t i = 0; i < count; ++i) {
                if (map_.Lost[bytes[i]]) {
                    if (result.Lost++ == 0)
                        result.FirstLostAt = from + i;
                }
            }
        }
        converter_.Convert(bytes, count);
    };

    while (pos < size) {
        const std::int64_t n = ReadAt(in, piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - pos)), pos, Error);
        if (n < 0) {
            result.Failed = Result::Failure::Read;
            return result;
        }
        if (n == 0)
            break;   // the file shrank under us
        const std::uint64_t end = pos + static_cast<std::uint64_t>(n);
        std::uint64_t at = pos;
        for (;;) {
            if (mode == Mode::Counted) {
                // at may still hold a position from an earlier piece, and the text left to convert
                // starts no earlier than this piece.
                at = std::max(at, pos);
                // A zero-length text, where at equals textEnd right after the lead, is counted as
                // converted too.
                if (at >= textEnd) {
                    ++result.Converted;
                    mode = Mode::Between;
                    continue;
                }
                // The text goes on into the next piece, so this piece is written and Counted
                // carries over.
                if (at >= end)
                    break;
                const std::uint64_t stop = std::min(textEnd, end);
                convert(at, stop);
                at = stop;
                continue;
            }
            if (mode == Mode::ToEndMark) {
                const std::uint8_t* from = piece.data() + (at - pos);
                const std::uint8_t* last = piece.data() + (end - pos);
                const void* found = std::memchr(from, MemoEnd, static_cast<std::size_t>(last - from));
                const std::uint8_t* mark = found ? static_cast<const std::uint8_t*>(found) : last;
                const std::uint64_t stop = at + static_cast<std::uint64_t>(mark - from);
                convert(at, stop);
                at = stop;
                // No mark in this piece: convert to its end and keep looking in the next piece.
                if (mark == last)
                    break;
                ++result.Converted;
                // The memo's blocks end at the block boundary after the mark. For example, with
                // 512-byte blocks, a memo at 1024 with its mark at 1300 covers up to 1536.
                coveredEnd = roundUp(stop + 1);
                mode = Mode::Between;
                continue;
            }

            const std::optional<std::uint64_t> block = nextPointed();
            if (!block)
                break;
            const std::uint64_t start = *block * blockSize;
            if (start < coveredEnd) {
                ++result.Overlapping;   // inside the memo before it: already converted or kept with it
                cursor = *block + 1;
                continue;
            }
            // A block starting in a later piece stays marked until that piece is read.
            if (start >= end)
                break;
            cursor = *block + 1;
            at = start;
            // dBASE III memos have no lead, so their text starts at the block itself.
            if (format == MemoFormat::Dbase3) {
                mode = Mode::ToEndMark;
                memoStart = start;
                lostBefore = result.Lost;
                firstLostBefore = result.FirstLostAt;
                continue;
            }
            std::uint8_t lead[8];
            // The 8-byte lead can run past the piece's end, and is then read from the file
            // directly.
            if (start + sizeof lead <= end) {
                std::copy_n(piece.data() + (start - pos), sizeof lead, lead);
            } else {
                const std::int64_t got = ReadAt(in, lead, sizeof lead, start, Error);
                if (got < 0) {
                    result.Failed = Result::Failure::Read;
                    return result;
                }
                // A lead that comes back short is counted as Bad; its block has already been
                // consumed.
                if (got != static_cast<std::int64_t>(sizeof lead)) {
                    ++result.Bad;
                    continue;
                }
            }
            if (format == MemoFormat::FoxPro) {
                const std::uint64_t length = Big32(lead + 4);
                // The length must fit in what follows the lead. The subtraction cannot wrap,
                // because all 8 lead bytes were read.
                if (length > size - start - sizeof lead) {
                    ++result.Bad;
                    continue;
                }
                // The blocks count as covered whatever the memo's type, so pointers into a picture
                // are also counted as Overlapping.
                coveredEnd = roundUp(start + sizeof lead + length);
                if (Big32(lead) != 1)
                    continue;   // a picture or object: kept
                textEnd = start + sizeof lead + length;
            } else {
                // dBASE IV: FF FF 08 00, then the length with the lead counted.
                const std::uint64_t length = Little32(lead + 4);
                if (lead[0] != 0xFF || lead[1] != 0xFF || lead[2] != 0x08 || lead[3] != 0x00 || length < sizeof lead
                    || length > size - start) {
                    ++result.Bad;
                    continue;
                }
                coveredEnd = roundUp(start + length);
                textEnd = start + length;
            }
            // In both formats the text starts after the 8-byte lead.
            at = start + sizeof lead;
            mode = Mode::Counted;
        }
        // The piece goes out only after every conversion inside it, so Out receives each byte of
        // the memo file once and in order.
        if (!WriteFile(out_, piece.data(), static_cast<std::size_t>(n), Error)) {
            result.Failed = Result::Failure::Write;
            return result;
        }
        pos = end;
    }

    if (mode == Mode::ToEndMark) {
        // dBASE III text without its end mark: it goes back as it was.
        ++result.Bad;
        // Characters counted as lost inside this memo are taken back, because its bytes are
        // restored unconverted.
        result.Lost = lostBefore;
        result.FirstLostAt = firstLostBefore;
        // Rewrites the memo's original bytes over the converted ones already written, at the same
        // offsets, as far as the file was read.
        for (std::uint64_t at = memoStart; at < pos;) {
            const std::int64_t n = ReadAt(in, piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), pos - at)), at, Error);
            if (n <= 0) {
                result.Failed = Result::Failure::Read;
                return result;
            }
            if (!WriteAt(out_, piece.data(), static_cast<std::size_t>(n), at, Error)) {
                result.Failed = Result::Failure::Write;
                return result;
            }
            at += static_cast<std::uint64_t>(n);
        }
    } else if (mode == Mode::Counted) {
        ++result.Bad;   // the file shrank under us
    }
    // Pointers never reached: inside text without an end mark, or past the
    // end of a file that shrank.
    while (const std::optional<std::uint64_t> block = nextPointed()) {
        ++result.Bad;
        cursor = *block + 1;
    }
    return result;
}

// Works on Head alone and never reads the file. It skips duplicate blocks, blocks past FileSize,
// and blocks that start in the header or beyond Head.
std::vector<MemoText> TextMemosIn(std::span<const std::uint8_t> Head, std::uint64_t FileSize, MemoFormat Format,
                                  const std::vector<std::uint64_t>& Blocks)
{
    std::vector<MemoText> texts;
    // The block size comes from at most Head's first 24 bytes, as MemoReader::Open takes it.
    const std::uint64_t blockSize = BlockSizeOf(Head.first(std::min<std::size_t>(Head.size(), 24)), Format);
    const std::uint64_t held = Head.size();
    std::unordered_set<std::uint64_t> seen;
    for (const std::uint64_t block : Blocks) {
        if (block > FileSize / blockSize || !seen.insert(block).second)
            continue;
        const std::uint64_t start = block * blockSize;
        if (start < MemoHeaderSize || start >= held)
            continue;
        // dBASE III text runs to the 0x1A mark, or to Head's end when the mark is not in Head.
        if (Format == MemoFormat::Dbase3) {
            const auto from = Head.begin() + static_cast<std::ptrdiff_t>(start);
            const auto mark = std::find(from, Head.end(), MemoEnd);
            texts.push_back({MemoText::Kind::Text, start, static_cast<std::uint64_t>(mark - from)});
            continue;
        }
        // The other formats need their whole 8-byte lead inside Head.
        if (start + 8 > held)
            continue;
        const std::uint8_t* lead = Head.data() + start;
        std::uint64_t length = 0;
        if (Format == MemoFormat::FoxPro) {
            length = Big32(lead + 4);
            // Only FoxPro memos of type 1 are text; any other type is left out rather than listed
            // as NotText.
            if (Big32(lead) != 1 || length > FileSize - start - 8)
                continue;
        } else {
            length = Little32(lead + 4);
            if (lead[0] != 0xFF || lead[1] != 0xFF || lead[2] != 0x08 || lead[3] != 0x00 || length < 8
                || length > FileSize - start)
                continue;
            // dBASE IV's length counts the lead, so 8 is taken off: a length of 20 gives 12 bytes
            // of text.
            length -= 8;
        }
        // The length is cut at Head's end. For example, with 1024 bytes held and a lead at 992,
        // text at 1000 of length 100 is cut to 24.
        texts.push_back({MemoText::Kind::Text, start + 8, std::min(length, held - start - 8)});
    }
    return texts;
}

} // namespace zelmora::dbase
