// The program block: the application, its title, the windows that live for
// the whole run, and the message loop.

#include <QApplication>
#include <QIcon>

#include "ApplicationTitle.h"
#include "fAbout.h"
#include "fGoto.h"
#include "CommandLine.h"
#include "ErrorReport.h"
#include "fMain.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("zelmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelmora/zelmora.png")));
    zelmora::SetApplicationTitle(QStringLiteral("Zelmora"));

    // The main window comes first; the About box and then the go-to dialog
    // follow it here, so that all three exist before the settings read at the
    // first showing can switch their language.
    zelmora::TfrmMain mainWindow;
    zelmora::frmMain = &mainWindow;
    zelmora::TfrmAbout aboutBox(&mainWindow);
    zelmora::frmAbout = &aboutBox;
    zelmora::TfrmGoTo goToDialog(&mainWindow);
    zelmora::frmGoTo = &goToDialog;

    // Showing the main window reads the settings; closing it writes them and
    // ends the loop (the other windows belong to it and do not keep the
    // program running).
    mainWindow.show();

    // A file named on the command line ("Open with" from a file manager) is
    // opened once the loop runs, as if it had been dropped on the window.
    const QString file = zelmora::CommandLineFile(argc, argv);
    if (!file.isEmpty())
        QMetaObject::invokeMethod(
            &mainWindow, [&mainWindow, file] { zelmora::RunReportingErrors([&] { mainWindow.OpenFile(file); }); },
            Qt::QueuedConnection);

    const int result = application.exec();
    zelmora::frmGoTo = nullptr;
    zelmora::frmMain = nullptr;
    return result;
}
