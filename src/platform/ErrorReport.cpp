/*
 * Keeps one process-wide reporter, created on first use, which ShowErrorReport calls when it is
 * set; an empty one falls back to a modal critical message box over the active window.
 */
#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

#include "ApplicationTitle.h"

namespace zelmora {

namespace {

ErrorReporter& CurrentReporter()
{
    static ErrorReporter reporter;
    return reporter;
}

void ShowInMessageBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter)
{
    return std::exchange(CurrentReporter(), std::move(reporter));
}

void ShowErrorReport(const QString& message)
{
    if (const ErrorReporter reporter = CurrentReporter())
        reporter(message);
    else
        ShowInMessageBox(message);
}

QString ErrorMessage(const std::exception& error)
{
    // The program's own errors keep their QString message; any other exception's what() is read as
    // UTF-8.
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace zelmora
