#pragma once

// The document a window has open: its name, the page it is read in, and the
// file as it was last read. The window shows what the session answers and
// asks it everything about the file; the session asks the file system.

#include "DocumentCopy.h"
#include "DocumentDetect.h"
#include "DocumentOpen.h"
#include "DocumentText.h"
#include "StandardPages.h"
#include "TextOrderStage.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zelmora {

class DocumentSession {
public:
    // The file's name as the user gave it (bytes as on disk); empty when no
    // document is open.
    const std::string& Path() const { return path_; }
    SourcePage Page() const { return page_; }
    // Takes Path as the document; it is read by the next Load.
    void SetPath(std::string Path) { path_ = std::move(Path); }
    // The page the next Load and every copy read the document in.
    void SetPage(SourcePage Page) { page_ = Page; }
    // The order the document's text is stored in; the next Load and every
    // copy put it in reading order.
    TextOrder Order() const { return order_; }
    void SetOrder(TextOrder Order) { order_ = Order; }

    struct Loaded {
        DocumentPlace Place = DocumentPlace::Present;
        bool Opened = false;   // false: OpenError says why (Place Present)
        FileError OpenError;
        FileError ReadError;   // the file could not be read to its end: Text is empty
        bool TooLarge = false;
        std::u16string Text;
    };
    // Reads the document (or Other, looked at without being taken) as text
    // in the session's page. A folder or a missing name is answered by Place
    // alone. OnTooLarge runs once, the file still open, when the text passes
    // MaxLength.
    Loaded Load(std::size_t MaxLength = MaxTextLength, const std::function<void()>& OnTooLarge = {});
    Loaded LoadOther(const std::string& Other, std::size_t MaxLength = MaxTextLength,
                     const std::function<void()>& OnTooLarge = {}) const;

    // True when the document on disk is no longer the file last read.
    bool ChangedOnDisk() const;
    // The page and the order of the document, judged by its text: the page
    // may be named again from the text in reading order.
    struct DetectedWithOrder {
        DocumentDetection Detected;
        DocumentOrder Order;   // meaningful when Detected.Ok()
    };
    DetectedWithOrder DetectWithOrder() const;
    // True when Name is the document itself (through links too).
    bool IsDocument(const std::string& Name) const;
    // Writes the converted copy of the whole document into Dest.
    DocumentCopyOutcome SaveCopy(const std::string& Dest, TargetEncoding To = TargetEncoding::Cp1256,
                                 const CopyProgress& Progress = {}) const;

private:
    Loaded Read(const std::string& Path, std::size_t MaxLength, const std::function<void()>& OnTooLarge,
                std::optional<FileStamp>& Stamp) const;

    std::string path_;
    SourcePage page_ = SourcePage::Windows;   // converts nothing
    TextOrder order_ = TextOrder::Logical;
    std::optional<FileStamp> stamp_;   // the document as it was last read
};

} // namespace zelmora
