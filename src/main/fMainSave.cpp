// Save As: the main window's handlers around the copy, from a code page of
// the list, a dBASE table or a standard page.

#include "fMain.h"

#include "ApplicationTitle.h"
#include "DocumentPath.h"
#include "FileFailure.h"
#include "DocumentCopy.h"
#include "DocumentOpen.h"
#include "DocumentText.h"
#include "HourGlassCursor.h"
#include "LocalFileName.h"
#include "SaveProgress.h"
#include "TableNotice.h"
#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

#include <cerrno>

namespace zelmora {

namespace {

constexpr int MsgCannotSaveFileId = 504;
constexpr int MsgUnrepresentableId = 530;
constexpr int MsgSourceChangedId = 531;

} // namespace

bool TfrmMain::ConfirmSourceOnDisk()
{
    // A file that is gone is left to the copy, which says it cannot be read.
    if (!session_.ChangedOnDisk())
        return true;
    QString text;
    GetLocalString(MsgSourceChangedId, text);
    const bool rtl = isRightToLeft();
    const std::uint32_t flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | (rtl ? MB_RIGHT | MB_RTLREADING : 0);
    if (MsgBox(this, text.arg(MessageFileName(DisplayFileName(FFileName))), ApplicationTitle(), flags) == IDYES)
        return true;
    // Shown again as it is now, in the same code page, the caret and the top row kept.
    ApplyCodePage(FCodePage);
    return false;
}

void TfrmMain::SaveConvertedFile(const QString& Source, const QString& Dest)
{
    // The copy is made from the file on disk, whole, never from the view. It
    // never overwrites the source and replaces Dest only when complete. A
    // dBASE table keeps its structure and takes its memo file along.
    DocumentCopyOutcome saved;
    {
        const HourGlassCursor wait;
        SaveProgress progress(this, LocalPath(Source), DisplayFileName(Source));
        saved = LocalPath(Source) == session_.Path()
                    ? session_.SaveCopy(LocalPath(Dest), TargetEncoding::Cp1256, progress.Callback())
                    : SaveDocumentCopy(LocalPath(Source), LocalPath(Dest), session_.Page(), TargetEncoding::Cp1256,
                                       progress.Callback(), session_.Order());
    }
    if (!saved.Copy.Ok()) {
        ReportSaveFailure(saved, Dest);
        return;
    }
    if (const QString notice = TableCopyNotice(saved, Dest); !notice.isEmpty())
        ShowWarning(notice);
    if (saved.Unrepresentable > 0) {
        QString text;
        GetLocalString(MsgUnrepresentableId, text);
        ShowInfo(text.arg(QString::number(saved.Unrepresentable), MessageFileName(DisplayFileName(Dest))));
    }
}

void TfrmMain::ReportSaveFailure(const DocumentCopyOutcome& Saved, const QString& Dest)
{
    const CopyOutcome& outcome = Saved.Copy;
    const std::string& FailedFile = Saved.FailedFile;
    // A copy the user cancelled left Dest as it was: nothing to say.
    if (outcome.Ok() || outcome.Result == CopyOutcome::Status::Cancelled)
        return;
    // A table's memo copy may be the file that failed.
    const QString failed = FailedFile.empty() ? Dest : DecodeFileName(QByteArray::fromStdString(FailedFile));
    QString reason;
    switch (outcome.Result) {
    case CopyOutcome::Status::SameFile:
        reason = ReasonText(ReasonSameFile);
        break;
    case CopyOutcome::Status::SourceFailed:
        reason = ReasonText(ReasonSourceUnreadable);
        break;
    case CopyOutcome::Status::TableNeedsOneByte:
        reason = ReasonText(ReasonTableNeedsOneByte);
        break;
    default:
        switch (Saved.Cause) {
        case CopyFailureCause::Folder:
            reason = ReasonText(ReasonFolder);
            break;
        case CopyFailureCause::DanglingLink:
            reason = ReasonText(ReasonDanglingLink);   // the link stays; nothing is written through it
            break;
        case CopyFailureCause::Errno:
            reason = FailureReason(outcome.Error);
            break;
        }
        if (Saved.TableLeftInPlace)
            reason += QStringLiteral("\n ") + ReasonText(ReasonMemoCopyNotPlaced);
        break;
    }
    ShowWarning(FileMessage(MsgCannotSaveFileId, DisplayFileName(failed), reason));
}

} // namespace zelmora
