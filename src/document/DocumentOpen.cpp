/*
 * A name is classified with std::filesystem::status, which follows symbolic links. Only a Present
 * name is opened, and the open descriptor is then stamped.
 */
#include "DocumentOpen.h"

#include <filesystem>
#include <system_error>

namespace zelmora {

DocumentPlace PlaceOfDocument(const std::string& Path)
{
    std::error_code error;
    const auto status = std::filesystem::status(Path, error);
    // Any status error also counts as Missing, so no error is reported for the name itself.
    if (error || !std::filesystem::exists(status))
        return DocumentPlace::Missing;
    return std::filesystem::is_directory(status) ? DocumentPlace::Folder : DocumentPlace::Present;
}

OpenedDocument OpenDocumentFile(const std::string& Path)
{
    OpenedDocument opened;
    opened.Place = PlaceOfDocument(Path);
    if (opened.Place != DocumentPlace::Present)
        return opened;
    opened.File = OpenForReading(Path, &opened.Error);
    // The stamp comes from the open descriptor, so it describes the file actually opened.
    if (opened.File.IsOpen())
        opened.Stamp = StampFile(opened.File.Fd());
    return opened;
}

bool DocumentChangedSince(const std::string& Path, const FileStamp& Stamp)
{
    return FileExists(Path) && FileChangedSince(Path, Stamp);
}

} // namespace zelmora
