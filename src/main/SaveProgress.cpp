/*
 * Reports a long copy's progress through a callback. Each Step checks for Cancel, opens a
 * window-modal dialog once SaveProgressDelayMs has passed since construction, moves the bar by
 * bytes done against the source's size, and processes events so a Cancel click can land. The
 * destructor removes the dialog and the cursor override that Show set.
 */
#include "SaveProgress.h"

#include "uFileRourtin.h"
#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace zelmora {

namespace {

constexpr int MsgSavingId = 532;
constexpr int CancelId = 10104;
constexpr int BarSteps = 1000;

} // namespace

SaveProgress::SaveProgress(QWidget* Owner, const std::string& Source, const QString& Name)
    : owner_(Owner)
    , name_(Name)
{
    // An empty source, no stamp or a size of zero leaves total_ at 0, and the bar then stays
    // empty.
    if (const std::optional<FileStamp> stamp = Source.empty() ? std::nullopt : StampFile(Source); stamp && stamp->Size > 0)
        total_ = static_cast<std::uint64_t>(stamp->Size);
    started_.start();
}

SaveProgress::~SaveProgress()
{
    if (dialog_) {
        delete dialog_;
        QApplication::restoreOverrideCursor();
    }
}

CopyProgress SaveProgress::Callback()
{
    // The callback keeps this, so it must not run after the object is destroyed.
    return [this](std::uint64_t done) { return Step(done); };
}

void SaveProgress::Show()
{
    QString label;
    GetLocalString(MsgSavingId, label);
    QString cancel;
    GetLocalString(CancelId, cancel);
    auto* dialog = new QProgressDialog(label.arg(MessageFileName(name_)), cancel, 0, BarSteps, owner_);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(owner_ ? owner_->windowTitle() : QString());
    dialog->setLayoutDirection(owner_ ? owner_->layoutDirection() : Qt::LeftToRight);
    // Step has already counted the delay, so the dialog appears at once; with no auto close or
    // reset it stays up at a full bar.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [this] { cancelled_ = true; });
    dialog_ = dialog;
    // The hourglass of the save stays over the window; the progress window
    // gets the usual pointer so that Cancel looks clickable.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    dialog->show();
}

bool SaveProgress::Step(std::uint64_t Done)
{
    if (cancelled_)
        return false;
    if (!dialog_ && started_.elapsed() >= SaveProgressDelayMs)
        Show();
    if (dialog_) {
        // For example, total_ 4,000,000 and Done 1,000,000 give 0.25, so 250 of 1000 steps; a Done
        // past the total is held at 1000.
        const double part = total_ > 0 ? std::min(1.0, static_cast<double>(Done) / static_cast<double>(total_)) : 0.0;
        dialog_->setValue(static_cast<int>(part * BarSteps));
        QApplication::processEvents();
    }
    return !cancelled_;
}

} // namespace zelmora
