// The main window's settings: where it opens, what Setting.ini gives back at
// start and what it keeps at close. The placement rules themselves live in
// WindowPlacement; this file only applies them to the window.

#include "fMain.h"

#include <QComboBox>
#include <QMoveEvent>
#include <QStatusBar>
#include <QWindow>

#include "ErrorReport.h"
#include "ProcessMessages.h"
#include "SettingsFile.h"
#include "TextView.h"
#include "WindowFrame.h"
#include "WindowPlacement.h"
#include "uLocal_Zelmora.h"

#include <string_view>
#include <utility>
#include <vector>

namespace zelmora {

namespace {

// Keys of the settings file besides the window's place, in the order written.
constexpr std::u16string_view KeyLanguage = u"Language";
constexpr std::u16string_view KeyStatusBar = u"StatusBar";
constexpr std::u16string_view KeyWrap = u"Wrap";
// 0: text stored in reading order; 1: in display order.
constexpr std::u16string_view KeyReadingOrder = u"ReadingOrder";
constexpr std::u16string_view KeyRightOrientation = u"RightOrientation";
constexpr std::u16string_view KeyFontFaceName = u"FontFaceName";
constexpr std::u16string_view KeyFontCharSet = u"FontCharSet";
constexpr std::u16string_view KeyFontPointSize = u"FontPointSize";
constexpr std::u16string_view KeyFontItalic = u"FontItalic";
constexpr std::u16string_view KeyFontStrikeOut = u"FontStrikeOut";
constexpr std::u16string_view KeyFontUnderline = u"FontUnderline";
constexpr std::u16string_view KeyFontBold = u"FontBold";

constexpr Qt::WindowStates NotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

} // namespace

// Placed before the window system first shows the window: a place set then
// is that of the outer frame, which is what the settings file keeps.
void TfrmMain::setVisible(bool visible)
{
    if (visible && !placed_)
        RunReportingErrors([this] { PlaceAtStart(); });
    QMainWindow::setVisible(visible);
}

void TfrmMain::PlaceAtStart()
{
    placed_ = true;
    startSettingsRead_ = true;
    // Until the window system has framed the window its frame's size is not
    // known: the place is set now, and the whole frame is fitted once that
    // size is known (FollowFrame).
    fitPending_ = true;
    pendingOuterSize_ = QSize();
    // Never smaller than the controls need (a stored size may be anything),
    // and brought onto a screen too small for it (a netbook, a large scale
    // factor).
    const auto fit = [this](const QRect& place) {
        return StartFrame(place, LeastClientSize(), FrameMargins(this, nullptr), ScreenWorkAreas());
    };
    const QRect designed = fit(QRect(pos(), size()));
    move(designed.topLeft());
    resize(designed.size());
    normalFrame_ = designed;
    startSettings_ = ReadSettingsFile(CurrentSettingsFile());
    if (!startSettings_)
        return;
    const WindowPlace place = ReadWindowPlace(*startSettings_);
    const QRect frame = fit(place.Normal);
    move(frame.topLeft());
    resize(frame.size());
    pendingOuterSize_ = frame.size();
    normalFrame_ = frame;
    if (place.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QSize TfrmMain::LeastClientSize() const
{
    return minimumSizeHint().expandedTo(minimumSize());
}

void TfrmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FollowFrame();
}

void TfrmMain::FollowFrame()
{
    if (!isVisible() || (windowState() & NotNormal))
        return;
    const QMargins frame = FrameMargins(this, nullptr);
    if (fitPending_ && !frame.isNull()) {
        fitPending_ = false;
        const QSize outer = pendingOuterSize_.isValid() ? std::exchange(pendingOuterSize_, QSize())
                                                        : frameGeometry().size();
        // The controls' least size is counted inside the frame now known, so
        // that a small stored size grows before the frame is kept on screen,
        // not after it (which would push its bottom off the screen).
        const QRect wanted =
            StartFrame(QRect(frameGeometry().topLeft(), outer), LeastClientSize(), frame, ScreenWorkAreas());
        if (wanted != frameGeometry()) {
            move(wanted.topLeft());
            resize(wanted.size().shrunkBy(frame));
            return;   // the move and the resize come back here
        }
    }
    // Without a frame yet (or without a window manager at all) the outer size
    // is the one asked for.
    normalFrame_ = pendingOuterSize_.isValid() ? QRect(frameGeometry().topLeft(), pendingOuterSize_)
                                               : frameGeometry();
}

void TfrmMain::LoadSettings()
{
    std::optional<SettingsText> file;
    if (std::exchange(startSettingsRead_, false))
        file = std::move(startSettings_);
    else
        file = ReadSettingsFile(CurrentSettingsFile());
    startSettings_.reset();
    if (!file)
        return;
    const SettingsText& settings = *file;
    const auto number = [&](std::u16string_view key, std::int32_t byDefault) {
        return settings.Integer(key).value_or(byDefault);
    };

    if (number(KeyLanguage, 0) != 0)
        ChooseLanguage(1);
    else
        CurrentLanguage = 0;
    SetWordWrap(number(KeyWrap, 0) == 1);
    // Any other figure is reading order, as a file without the key is.
    const TextOrder order = number(KeyReadingOrder, 0) == 1 ? TextOrder::Visual : TextOrder::Logical;
    cmpOrder->setCurrentIndex(static_cast<int>(order));
    session_.SetOrder(order);
    ProcessMessages();

    // Once set here, the view's direction no longer follows the window's.
    const bool rightOrientation = number(KeyRightOrientation, 0) == 1;
    if (rightOrientation && CurrentLanguage != 1)
        txt->setRightToLeftReading(true);
    else if (!rightOrientation && CurrentLanguage != 0)
        txt->setRightToLeftReading(false);

    StatusBar1->setVisible(number(KeyStatusBar, 0) == 1 && !FWordWrap);
    mnuStatusBar->setChecked(!StatusBar1->isHidden());

    QFont font = txt->font();
    if (const auto face = settings.Value(KeyFontFaceName); face && !face->empty()) {
        // The stored face first; the designed faces stay behind it for the
        // letters it lacks.
        const QString name = QString::fromStdU16String(*face);
        QStringList families = font.families();
        families.removeAll(name);
        families.prepend(name);
        font.setFamilies(families);
        txt->setFont(font);
    }
    const std::optional<std::u16string> charSet = settings.Value(KeyFontCharSet);
    const std::optional<std::int32_t> charSetNumber = charSet ? ParseInteger(*charSet) : std::nullopt;
    if (!charSetNumber)
        throw Error(BadSettingMessage(CurrentSettingsFile(), KeyFontCharSet, charSet));
    txt->setProperty(FontCharSetProperty, *charSetNumber & 0xFF);
    // Qt refuses a size of 0 or less; the font then keeps its size.
    if (const std::int32_t size = number(KeyFontPointSize, 8); size > 0)
        font.setPointSize(size);
    font.setItalic(number(KeyFontItalic, 0) == 1);
    font.setStrikeOut(number(KeyFontStrikeOut, 0) == 1);
    font.setUnderline(number(KeyFontUnderline, 0) == 1);
    font.setBold(number(KeyFontBold, 0) == 1);
    txt->setFont(font);
}

void TfrmMain::SaveSettings()
{
    const auto text = [](auto value) { return QString::number(value).toStdU16String(); };
    const auto flag = [](bool on) { return std::u16string(on ? u"1" : u"0"); };
    const bool normal = !(windowState() & NotNormal) && !fitPending_;
    const WindowPlace place{FrameToKeep(frameGeometry(), normal, normalFrame_),
                            windowState().testFlag(Qt::WindowMaximized)};
    const QFont font = txt->font();
    std::vector<std::pair<std::u16string, std::u16string>> entries = WindowFrameEntries(place);
    entries.insert(entries.end(), {
        {std::u16string(KeyLanguage), text(int(CurrentLanguage))},
        {std::u16string(KeyStatusBar), flag(!StatusBar1->isHidden())},
        {std::u16string(KeyWrap), flag(mnuWordWrap->isChecked())},
        {std::u16string(KeyReadingOrder), flag(session_.Order() == TextOrder::Visual)},
        {std::u16string(KeyRightOrientation), flag(txt->rightToLeftReading())},
        {std::u16string(KeyFontFaceName), font.family().toStdU16String()},
        {std::u16string(KeyFontCharSet), text(txt->property(FontCharSetProperty).toInt())},
        {std::u16string(KeyFontPointSize), text(font.pointSize())},
        {std::u16string(KeyFontItalic), flag(font.italic())},
        {std::u16string(KeyFontStrikeOut), flag(font.strikeOut())},
        {std::u16string(KeyFontUnderline), flag(font.underline())},
        {std::u16string(KeyFontBold), flag(font.bold())},
        WindowMaximizedEntry(place),
    });
    WriteSettingsFile(CurrentSettingsFile(), FormatSettings(entries));
}

} // namespace zelmora
