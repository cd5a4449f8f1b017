#include "MemoFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace zelmora::dbase {
namespace {

constexpr std::uint64_t MemoHeaderSize = 512;
constexpr std::size_t PieceSize = 64 * 1024;
constexpr std::uint8_t MemoEnd = 0x1A;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

} // namespace

std::optional<std::string> FindMemoFile(const std::string& TablePath, const TableLayout& Layout)
{
    if (!Layout.HasMemoFields())
        return std::nullopt;
    const std::filesystem::path table(TablePath);
    const std::string stem = table.stem().string();
    std::filesystem::path folder = table.parent_path();
    const std::filesystem::path listed = folder.empty() ? std::filesystem::path(".") : folder;

    const std::vector<std::string> wanted = Layout.IsFoxProFamily() ? std::vector<std::string>{".fpt", ".dbt"}
                                                                     : std::vector<std::string>{".dbt", ".fpt"};
    for (const std::string& extension : wanted) {
        // The exact stem first, then the stem in any letter case.
        std::optional<std::string> caseless;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(listed, ec)) {
            const std::filesystem::path name = entry.path().filename();
            if (Lower(name.extension().string()) != extension)
                continue;
            std::error_code typeError;
            if (!entry.is_regular_file(typeError))
                continue;
            if (name.stem().string() == stem)
                return (folder / name).string();
            if (!caseless && Lower(name.stem().string()) == Lower(stem))
                caseless = (folder / name).string();
        }
        if (caseless)
            return caseless;
    }
    return std::nullopt;
}

MemoFormat MemoFormatOf(const std::string& MemoPath, const TableLayout& Layout)
{
    if (Lower(std::filesystem::path(MemoPath).extension().string()) == ".fpt")
        return MemoFormat::FoxPro;
    return Layout.Version == 0x83 ? MemoFormat::Dbase3 : MemoFormat::Dbase4;
}

std::string MemoNameFor(const std::string& TableCopy, const std::string& MemoPath)
{
    std::filesystem::path copy(TableCopy);
    copy.replace_extension(std::filesystem::path(MemoPath).extension());
    return copy.string();
}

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
        if (c == ' ' || c == 0) {
            if (digits && std::any_of(FieldBytes + i, FieldBytes + Length, [](std::uint8_t b) { return b != ' ' && b != 0; }))
                return {MemoPointer::Kind::Malformed, 0};
            if (digits)
                break;
            continue;
        }
        if (c < '0' || c > '9' || block > (std::uint64_t(1) << 40))
            return {MemoPointer::Kind::Malformed, 0};
        digits = true;
        block = block * 10 + (c - '0');
    }
    if (block == 0)
        return pointer;
    return {MemoPointer::Kind::Block, block};
}

bool MemoReader::Open(const FileHandle& In, MemoFormat Format, FileError* Error)
{
    in_ = &In;
    format_ = Format;
    struct stat st {};
    if (::fstat(In.Fd(), &st) != 0) {
        if (Error)
            *Error = FileError{errno, nullptr};
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t header[24]{};
    const std::int64_t n = ReadAt(In, header, sizeof header, 0, Error);
    if (n < 0)
        return false;
    blockSize_ = 512;
    if (n == static_cast<std::int64_t>(sizeof header)) {
        if (Format == MemoFormat::FoxPro)
            blockSize_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((header[6] << 8) | header[7]));
        else if (Format == MemoFormat::Dbase4) {
            const std::uint32_t size = static_cast<std::uint32_t>(header[20] | (header[21] << 8));
            blockSize_ = size == 0 ? 512 : size;
        }
    }
    return true;
}

MemoText MemoReader::Locate(std::uint64_t Block, bool& Failed, FileError* Error) const
{
    Failed = false;
    MemoText text;
    if (Block > size_ / blockSize_)
        return text;   // past the end
    const std::uint64_t start = Block * blockSize_;
    if (start < MemoHeaderSize || start >= size_)
        return text;

    if (format_ == MemoFormat::Dbase3) {
        // The text runs to its end mark, which must be in the file.
        std::vector<std::uint8_t> piece(PieceSize);
        for (std::uint64_t at = start; at < size_;) {
            const std::int64_t n = ReadAt(*in_, piece.data(), piece.size(), at, Error);
            if (n < 0) {
                Failed = true;
                return text;
            }
            if (n == 0)
                break;
            const auto end = std::find(piece.begin(), piece.begin() + n, MemoEnd);
            if (end != piece.begin() + n) {
                const std::uint64_t length = at + static_cast<std::uint64_t>(end - piece.begin()) - start;
                return {MemoText::Kind::Text, start, length};
            }
            at += static_cast<std::uint64_t>(n);
        }
        return text;
    }

    std::uint8_t lead[8];
    const std::int64_t n = ReadAt(*in_, lead, sizeof lead, start, Error);
    if (n < 0) {
        Failed = true;
        return text;
    }
    if (n != static_cast<std::int64_t>(sizeof lead))
        return text;
    if (format_ == MemoFormat::FoxPro) {
        const std::uint64_t length = Big32(lead + 4);
        if (length > size_ - start - sizeof lead)
            return text;
        return {Big32(lead) == 1 ? MemoText::Kind::Text : MemoText::Kind::NotText, start + sizeof lead, length};
    }
    // dBASE IV: FF FF 08 00, then the length with the lead counted.
    const std::uint64_t length = Little32(lead + 4);
    if (lead[0] != 0xFF || lead[1] != 0xFF || lead[2] != 0x08 || lead[3] != 0x00 || length < sizeof lead
        || length > size_ - start)
        return text;
    return {MemoText::Kind::Text, start + sizeof lead, length - sizeof lead};
}

MemoConverter::MemoConverter(const MemoReader& Reader, const FileHandle& Out, const ByteConverter& Converter)
    : reader_(Reader), out_(Out), converter_(Converter), piece_(PieceSize)
{
}

MemoConverter::Outcome MemoConverter::Convert(std::uint64_t Block, FileError* Error)
{
    bool failed = false;
    const MemoText text = reader_.Locate(Block, failed, Error);
    if (failed)
        return Outcome::ReadFailed;
    if (text.What == MemoText::Kind::Bad)
        return Outcome::Bad;
    if (text.What == MemoText::Kind::NotText)
        return Outcome::Kept;
    for (std::uint64_t done = 0; done < text.Length;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece_.size(), text.Length - done));
        const std::int64_t n = ReadAt(*reader_.Handle(), piece_.data(), count, text.Offset + done, Error);
        if (n < 0)
            return Outcome::ReadFailed;
        if (static_cast<std::size_t>(n) != count)
            return Outcome::Bad;   // the file shrank under us
        converter_.Convert(piece_.data(), count);
        if (!WriteAt(out_, piece_.data(), count, text.Offset + done, Error))
            return Outcome::WriteFailed;
        done += count;
    }
    return Outcome::Converted;
}

} // namespace zelmora::dbase
