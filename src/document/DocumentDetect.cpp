/*
 * Detection reads one bounded sample through TextSample and hands it to DetectCodePage. For a
 * table, the sample is its character fields and memos, with the memo file looked up in the open
 * folder beside it. For any other file, it is the file's first bytes. DocumentTextSample reuses
 * the same sampling for previews and keeps only the bytes.
 */
#include "DocumentDetect.h"

#include "MemoFile.h"
#include "TableText.h"

#include <unistd.h>

namespace zelmora {

namespace {

// The text of the file open on In from where it stands, up to Limit bytes:
// of a table (its layout into Table), its fields and memos; else its first
// bytes, whose read may fail (ReadError).
std::vector<std::uint8_t> TextSample(const FileHandle& In, int Folder, const std::string& Leaf, bool Raw,
                                     std::size_t Limit, DocumentDetection& Into)
{
    // The table header is probed at the current offset, not at zero. When lseek fails, base is
    // negative, so no table is probed and the file is sampled as plain bytes.
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (!Raw && base >= 0)
        Into.Table = dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
    if (Into.Table) {
        dbase::MemoLookup memo;
        if (Folder >= 0)
            memo = dbase::OpenMemoBeside(Folder, Leaf, *Into.Table);
        // Only an opened memo file is passed on; any other lookup result samples the fields alone.
        const bool opened = memo.What == dbase::MemoLookup::Found::Opened;
        if (opened)
            Into.MemoLeaf = memo.Leaf;
        return dbase::TableTextSample(In, static_cast<std::uint64_t>(base), *Into.Table,
                                      opened ? &memo.Handle : nullptr, memo.Format, Limit);
    }
    std::vector<std::uint8_t> sample(Limit);
    // A negative count is clamped to an empty sample; what went wrong is left in Into.ReadError.
    const std::int64_t n = ReadFull(In, sample.data(), sample.size(), &Into.ReadError);
    sample.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return sample;
}

} // namespace

DocumentDetection DetectDocument(const FileHandle& In, int Folder, const std::string& Leaf, bool Raw)
{
    DocumentDetection result;
    std::vector<std::uint8_t> text = TextSample(In, Folder, Leaf, Raw, DetectSampleSize, result);
    // On a read error, Found keeps its default value, so callers must check Ok() before using it.
    if (!result.ReadError)
        result.Found = DetectCodePage(text);
    // A table's sample is used only for detection and is not kept.
    if (!result.Table)
        result.Sample = std::move(text);
    return result;
}

DocumentDetection DetectDocumentFile(const std::string& Path)
{
    DocumentDetection result;
    const FileHandle file = OpenForReading(Path, &result.ReadError, OpenKind::RegularOnly, ReadSharing::DenyWrite);
    if (!file.IsOpen())
        return result;
    std::string leaf;
    const FileHandle folder = OpenFolderOf(Path, leaf);
    // When the folder cannot be opened, -1 skips the memo lookup and detection goes on with the
    // table's fields alone.
    return DetectDocument(file, folder.IsOpen() ? folder.Fd() : -1, leaf);
}

std::vector<std::uint8_t> DocumentTextSample(const std::string& Path, std::size_t Limit)
{
    DocumentDetection found;
    const FileHandle file = OpenForReading(Path, &found.ReadError, OpenKind::RegularOnly, ReadSharing::DenyWrite);
    if (!file.IsOpen())
        return {};
    std::string leaf;
    const FileHandle folder = OpenFolderOf(Path, leaf);
    // found only collects what TextSample sets; its table layout and any read error are dropped
    // here, so the caller sees just the bytes returned.
    return TextSample(file, folder.IsOpen() ? folder.Fd() : -1, leaf, false, Limit, found);
}

} // namespace zelmora
