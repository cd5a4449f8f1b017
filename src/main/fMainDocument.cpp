// Opening a document, showing it in a code page, and detecting its page.

#include "fMain.h"

#include <QComboBox>
#include <QScrollBar>

#include "DocumentPath.h"
#include "FileFailure.h"
#include "HourGlassCursor.h"
#include "TextView.h"
#include "uLocal_Zelmora.h"


namespace zelmora {

namespace {

constexpr int MsgFileTooLargeId = 501;
constexpr int MsgCannotfindFileId = 503;
constexpr int MsgCannotOpenFileId = 505;

} // namespace

void TfrmMain::LoadFile(const QString& Name)
{
    if (IsBlank(Name))
        return;
    const std::string path = LocalPath(Name);
    const QString shownName = DisplayFileName(Name);
    DocumentSession::Loaded loaded;
    {
        const HourGlassCursor wait;
        // The warning shows while the file is still open and the hourglass on.
        const auto tooLarge = [this] {
            QString text;
            GetLocalString(MsgFileTooLargeId, text);
            ShowWarning(text);
        };
        loaded = path == session_.Path() ? session_.Load(MaxTextLength, tooLarge)
                                         : session_.LoadOther(path, MaxTextLength, tooLarge);
        // A folder or a name that is not there leaves the view as it was.
        if (loaded.Place == DocumentPlace::Present) {
            QString text = QString::fromStdU16String(loaded.Text);
            loaded.Text = {};
            txt->beginUpdate();
            txt->setText(std::move(text));
            txt->endUpdate();
        }
    }
    switch (loaded.Place) {
    case DocumentPlace::Folder:
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, ReasonText(ReasonFolder)));
        return;
    case DocumentPlace::Missing:
        ShowInfo(FileMessage(MsgCannotfindFileId, shownName));
        return;
    case DocumentPlace::Present:
        break;
    }
    // A file that is there but cannot be read leaves an empty view, and says why.
    if (!loaded.Opened)
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, FailureReason(loaded.OpenError)));
    else if (loaded.ReadError)
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, ReasonText(ReasonReadFailed)));
}

void TfrmMain::OpenFile(const QString& Name)
{
    // A folder is not a document: the load says so, and the current file,
    // the caption and the view stay as they were.
    if (PlaceOfDocument(LocalPath(Name)) == DocumentPlace::Folder) {
        LoadFile(Name);
        return;
    }
    FFileName = Name;
    session_.SetPath(LocalPath(FFileName));
    if (PlaceOfDocument(session_.Path()) == DocumentPlace::Present)
        ShowFileCaption();
    // A name that is not there (a dropped file that has just been removed) is
    // reported by the load, which leaves the view and the caption as they were.
    LoadFile(FFileName);
}

void TfrmMain::ApplyCodePage(std::int32_t Index)
{
    FCodePage = Index;
    session_.SetPage(PageOfIndex(FCodePage));
    BuildCodePageTable(FCodePage, FCodePageTable);
    ReloadKeepingPlace();
}

void TfrmMain::ApplyOrder(TextOrder Order)
{
    session_.SetOrder(Order);
    ReloadKeepingPlace();
}

void TfrmMain::ReloadKeepingPlace()
{
    const int start = txt->selStart();
    const int length = txt->selLength();
    // The place in the text, not the line: a line of a file without line
    // breaks spans many rows, which differ from one code page to another.
    const int topPosition = txt->topPosition();
    const int sideways = txt->horizontalScrollBar()->value();
    LoadFile(FFileName);
    txt->setSelStart(start);
    txt->setSelLength(length);
    // A reload puts the first row at the top; a file that could not be found
    // leaves the view where it was. Either way the same place comes back to
    // the top, scrolled sideways as it was, also when the caret is elsewhere.
    txt->setTopPosition(topPosition);
    txt->horizontalScrollBar()->setValue(sideways);
}

void TfrmMain::WMDropFiles(const QStringList& Files)
{
    if (!Files.isEmpty() && !Files.first().isEmpty())
        OpenFile(Files.first());
}

void TfrmMain::mnuDetectCodePageClick()
{
    constexpr int MsgDetectedUnsureId = 507;
    // Below this the answer is a guess: the user is told, and picks.
    constexpr double SureConfidence = 0.6;
    if (IsBlank(FFileName))
        return;
    std::optional<DocumentOrder> found;
    {
        // A table is judged by its text alone, with its memo file's. The
        // page may be named again from the text in reading order.
        const HourGlassCursor wait;
        const DocumentSession::DetectedWithOrder detected = session_.DetectWithOrder();
        if (detected.Detected.Ok())
            found = detected.Order;
    }
    if (!found) {
        ShowInfo(FileMessage(MsgCannotOpenFileId, DisplayFileName(FFileName)));
        return;
    }
    const std::string_view name = NameOf(found->Page);
    const QString page = QString::fromLatin1(name.data(), qsizetype(name.size()));
    const QString confidence = QString::number(found->PageConfidence, 'f', 2);
    QString text;
    if (found->PageConfidence < SureConfidence) {
        GetLocalString(MsgDetectedUnsureId, text);
        ShowInfo(text.arg(page, confidence));
        return;
    }
    // The order first, then the page exactly as if the user had picked it
    // in the list, which shows the document once in both.
    const int order = static_cast<int>(found->Order.Order);
    cmpOrder->setCurrentIndex(order);
    session_.SetOrder(found->Order.Order);
    const int index = static_cast<int>(found->Page);
    cmpCodePage->setCurrentIndex(index);
    emit cmpCodePage->activated(index);
}

} // namespace zelmora
