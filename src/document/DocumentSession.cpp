/*
 * Read does the shared work for Load and LoadOther: it classifies the name, opens it, stamps it
 * and converts its text. Only Load keeps the stamp, so ChangedOnDisk compares against the document
 * itself and never against a file looked at with LoadOther. Detection and copies go to the file by
 * path_, with the session's page and order.
 */
#include "DocumentSession.h"

namespace zelmora {

DocumentSession::Loaded DocumentSession::Read(const std::string& Path, std::size_t MaxLength,
                                              const std::function<void()>& OnTooLarge,
                                              std::optional<FileStamp>& Stamp) const
{
    Loaded loaded;
    loaded.Place = PlaceOfDocument(Path);
    if (loaded.Place != DocumentPlace::Present)
        return loaded;
    // A FIFO or device is refused here at once, never waited on.
    const OpenedDocument file = OpenDocumentFile(Path);
    loaded.Opened = file.Ok();
    loaded.OpenError = file.Error;
    // When opening fails, the stamp handed back is empty.
    Stamp = file.Stamp;
    if (!loaded.Opened)
        return loaded;
    DocumentText text = ReadDocumentText(file.File, page_, MaxLength, OnTooLarge, order_);
    loaded.ReadError = text.ReadError;
    loaded.TooLarge = text.TooLarge;
    // Part of a file is never shown as if it were the whole.
    if (!loaded.ReadError)
        loaded.Text = std::move(text.Text);
    return loaded;
}

DocumentSession::Loaded DocumentSession::Load(std::size_t MaxLength, const std::function<void()>& OnTooLarge)
{
    std::optional<FileStamp> stamp;
    Loaded loaded = Read(path_, MaxLength, OnTooLarge, stamp);
    // For a folder or missing name, the earlier stamp stays. A Present file that failed to open
    // clears it, so ChangedOnDisk answers false until a read succeeds.
    if (loaded.Place == DocumentPlace::Present)
        stamp_ = stamp;
    return loaded;
}

DocumentSession::Loaded DocumentSession::LoadOther(const std::string& Other, std::size_t MaxLength,
                                                   const std::function<void()>& OnTooLarge) const
{
    std::optional<FileStamp> stamp;
    return Read(Other, MaxLength, OnTooLarge, stamp);
}

bool DocumentSession::ChangedOnDisk() const
{
    // A file that is gone is left to the copy, which says it cannot be read.
    return !path_.empty() && stamp_ && DocumentChangedSince(path_, *stamp_);
}

DocumentSession::DetectedWithOrder DocumentSession::DetectWithOrder() const
{
    DetectedWithOrder result;
    result.Detected = DetectDocumentFile(path_);
    // When detection fails, Order keeps its default value.
    if (result.Detected.Ok())
        result.Order = DetectDocumentOrder(result.Detected);
    return result;
}

bool DocumentSession::IsDocument(const std::string& Name) const
{
    // With no document open, no name matches.
    return !path_.empty() && IsSameFile(path_, Name);
}

DocumentCopyOutcome DocumentSession::SaveCopy(const std::string& Dest, TargetEncoding To,
                                              const CopyProgress& Progress) const
{
    return SaveDocumentCopy(path_, Dest, page_, To, Progress, order_);
}

} // namespace zelmora
