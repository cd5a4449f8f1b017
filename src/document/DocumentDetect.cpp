#include "DocumentDetect.h"

#include "MemoFile.h"
#include "TableText.h"

#include <unistd.h>

namespace zelmora {

DocumentDetection DetectDocument(const FileHandle& In, int Folder, const std::string& Leaf, bool Raw)
{
    DocumentDetection result;
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (!Raw && base >= 0)
        result.Table = dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
    if (result.Table) {
        dbase::MemoLookup memo;
        if (Folder >= 0)
            memo = dbase::OpenMemoBeside(Folder, Leaf, *result.Table);
        const bool opened = memo.What == dbase::MemoLookup::Found::Opened;
        const std::vector<std::uint8_t> text
            = dbase::TableTextSample(In, static_cast<std::uint64_t>(base), *result.Table,
                                     opened ? &memo.Handle : nullptr, memo.Format, DetectSampleSize);
        result.Found = DetectCodePage(text);
        return result;
    }
    result.Sample.resize(DetectSampleSize);
    const std::int64_t n = ReadFull(In, result.Sample.data(), result.Sample.size(), &result.ReadError);
    result.Sample.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    if (n >= 0)
        result.Found = DetectCodePage(result.Sample);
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
    return DetectDocument(file, folder.IsOpen() ? folder.Fd() : -1, leaf);
}

} // namespace zelmora
