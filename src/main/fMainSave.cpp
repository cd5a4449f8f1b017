// Save As from a standard page: the main window's handlers around the copy.

#include "fMain.h"

#include "ApplicationTitle.h"
#include "DecodedDocument.h"
#include "HourGlassCursor.h"
#include "LocalFileName.h"
#include "SaveProgress.h"
#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

namespace zelmora {

namespace {

constexpr int MsgUnrepresentableId = 530;
constexpr int MsgSourceChangedId = 531;

std::string LocalPath(const QString& name)
{
    return EncodeFileName(name).toStdString();
}

} // namespace

bool TfrmMain::ConfirmSourceOnDisk()
{
    // A file that is gone is left to the copy, which says it cannot be read.
    const std::string path = LocalPath(FFileName);
    if (FFileName.isEmpty() || !loadedStamp_ || !FileExists(path) || !FileChangedSince(path, *loadedStamp_))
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

void TfrmMain::SaveDecodedFile(const QString& Source, const QString& Dest)
{
    DecodedCopyOutcome outcome;
    {
        const HourGlassCursor wait;
        SaveProgress progress(this, LocalPath(Source), DisplayFileName(Source));
        outcome = SaveDecodedCopy(LocalPath(Source), LocalPath(Dest), static_cast<SourcePage>(FCodePage), SaveChunkBytes,
                                  progress.Callback());
    }
    if (!outcome.Copy.Ok()) {
        ReportSaveFailure(outcome.Copy, Dest);
        return;
    }
    if (outcome.Unrepresentable > 0) {
        QString text;
        GetLocalString(MsgUnrepresentableId, text);
        ShowInfo(text.arg(QString::number(outcome.Unrepresentable), MessageFileName(DisplayFileName(Dest))));
    }
}

} // namespace zelmora
