#include "uMsgBox.h"

#include "fMsg.h"

#include "ApplicationTitle.h"
#include "Beep.h"
#include "Screen.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <utility>

namespace zelmora {

namespace {

constexpr std::uint32_t InfoFlags = MB_ICONINFORMATION;
constexpr std::uint32_t InfoRtlFlags = MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION;
constexpr std::uint32_t WarningFlags = MB_ICONWARNING;
constexpr std::uint32_t WarningRtlFlags = MB_RTLREADING | MB_RIGHT | MB_ICONWARNING;

// The current window is created into frmMsg and released with it; a window
// shown from inside another one's modal loop gives frmMsg back to it.
struct CurrentWindow {
    std::unique_ptr<TfrmMsg> form = std::make_unique<TfrmMsg>();
    TfrmMsg* outer = std::exchange(frmMsg, form.get());
    CurrentWindow() = default;
    ~CurrentWindow() { frmMsg = outer; }
    CurrentWindow(const CurrentWindow&) = delete;
    CurrentWindow& operator=(const CurrentWindow&) = delete;
};

void Fill(TfrmMsg& form, const QString& text, const QString& caption, std::uint32_t flags)
{
    form.CaptionText = caption;
    form.Flags = flags;
    form.MessageText = text;
    if (MsgBoxColor.isValid())
        form.BackColor = MsgBoxColor;
}

// The result the window left in lblResult; a text that is not a decimal
// integer fails the call.
int ReadResult(const TfrmMsg& form)
{
    bool ok = false;
    const int result = form.lblResult->text().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("the message window left no result");
    return result;
}

// The window to bring forward: the active one, or while the program is not
// active the one the user last had (a modal dialog before a plain window).
QWidget* FrontWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && !window->isMinimized() && (type == Qt::Window || type == Qt::Dialog)
            && !qobject_cast<TfrmMsg*>(window))
            return window;
    }
    return nullptr;
}

void BringApplicationToFront()
{
    if (QWidget* window = FrontWindow()) {
        window->raise();
        window->activateWindow();
    }
}

int Info(const QString& text, std::uint32_t flags)
{
    try {
        CurrentWindow current;
        TfrmMsg& form = *current.form;
        Fill(form, text, ApplicationTitle(), flags);
        form.SetCentredOnShow(true);
        form.exec();
        return ReadResult(form);
    } catch (...) {
        return 0;
    }
}

} // namespace

int MsgBox(QWidget* /*owner*/, const QString& text, const QString& caption, std::uint32_t flags)
{
    try {
        CurrentWindow current;
        TfrmMsg& form = *current.form;
        Fill(form, text, caption, flags);

        if (MsgBoxLeft <= 0) {
            form.SetCentredOnShow(true);
        } else {
            // Placed with the window's design size, kept on the screen.
            const QRect screen = ScreenRect();
            if (screen.width() < form.width() + MsgBoxLeft)
                MsgBoxLeft = screen.width() - form.width() - 5;
            if (MsgBoxLeft < 0)
                MsgBoxLeft = 5;
            if (screen.height() < form.height() + MsgBoxTop)
                MsgBoxTop = screen.height() - form.height() - 5;
            if (MsgBoxTop < 0)
                MsgBoxTop = 5;
            form.move(MsgBoxLeft, MsgBoxTop);
        }

        BringApplicationToFront();
        form.exec();
        const int result = ReadResult(form);
        MsgBoxLeft = -1;
        MsgBoxTop = -1;
        return result;
    } catch (...) {
        return 0;
    }
}

int MsgInfo(const QString& text)
{
    return Info(text, InfoFlags);
}

int MsgInfoRtl(const QString& text)
{
    return Info(text, InfoRtlFlags);
}

int MsgWarning(const QString& text)
{
    Beep();
    return MsgBox(QApplication::activeWindow(), text, QStringLiteral("Warning"), WarningFlags);
}

int MsgWarningRtl(const QString& text)
{
    Beep();
    return MsgBox(QApplication::activeWindow(), text, QStringLiteral("تنبيه"), WarningRtlFlags);
}

QString MessageFileName(const QString& name)
{
    constexpr char16_t LeftToRightIsolate = 0x2066;
    constexpr char16_t PopDirectionalIsolate = 0x2069;
    QString quoted = name;
    quoted.replace(u'&', QStringLiteral("&&"));
    // A file name reads left to right, from its first folder to its
    // extension, whatever script its names are in and in either language.
    return QChar(LeftToRightIsolate) + quoted + QChar(PopDirectionalIsolate);
}

} // namespace zelmora
