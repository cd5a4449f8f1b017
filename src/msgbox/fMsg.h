#pragma once

// TfrmMsg: the program's own message window. A borderless, slightly
// translucent white window that paints its own title band, shows an icon, a
// message in two parts (a black heading and a navy detail below it) and a
// centred row of buttons chosen by a flag word (MsgFlags.h). It sizes itself to
// its text when shown, can be dragged by its surface, answers the keyboard and
// leaves the id of the button that ended it as the decimal text of the hidden
// label lblResult.

#include "MsgButton.h"
#include "MsgFlags.h"
#include "MsgImage.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;

namespace zelmora {

// Which buttons a flag word shows (its bits 0 to 2).
enum class MsgButtonSet { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
MsgButtonSet ButtonSetOf(std::uint32_t flags);

class TfrmMsg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMsg(QWidget* parent = nullptr);
    ~TfrmMsg() override;

    // Inputs, set before the window is shown.
    std::uint32_t Flags = 0;
    QString MessageText;        // a first "|" divides heading from detail
    QString CaptionText;        // drawn in the title band
    QColor BackColor;           // when valid at show time, the window's colour
    QString YesNoCancelCaptions; // optional "Yes,No,Cancel" captions

    // State while shown.
    int KeyIndex = 0;    // 1-based keyboard selection in the button row
    int ButtonCount = 0; // buttons in the row
    int ResultId = 0;    // id of the chosen button

    // Controls, in creation order.
    QLabel* imgInfo = nullptr;
    QLabel* imgAsc = nullptr;
    QLabel* imgStop = nullptr;
    QLabel* imgWarning = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* lblResult = nullptr;
    MsgImage* imgHelp = nullptr;
    MsgImage* btClose = nullptr;
    QLabel* img_Close = nullptr;
    QLabel* img_Close_L = nullptr;
    MsgButton* btHelp = nullptr;
    MsgButton* btYes = nullptr;
    MsgButton* btOk = nullptr;
    MsgButton* btNo = nullptr;
    MsgButton* btCancel = nullptr;
    MsgButton* btAbort = nullptr;
    MsgButton* btRetry = nullptr;
    MsgButton* btIgnore = nullptr;

    // Centre the window on the program's main window (on the screen's work
    // area when none shows) once the show-time layout has given it its final
    // size, kept on the screen.
    void SetCentredOnShow(bool centred) { FCentredOnShow = centred; }

    // The buttons of the row from left to right (valid once shown).
    std::vector<QPushButton*> ButtonRow() const;
    // Scrolls the message when the screen has no room for all of it (hidden
    // otherwise); the title band and the buttons stay.
    QScrollBar* MessageScrollBar() const { return FScrollBar; }
    // The message font chosen at show time.
    const QFont& MessageFont() const { return FMessageFont; }

    // Tests: called once each window is shown and its modal loop runs, so a
    // test can press keys, click and read the layout. Returns the hook it
    // replaces.
    using ShowHook = std::function<void(TfrmMsg&)>;
    static ShowHook SetShowHook(ShowHook hook);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab move the keyboard selection (FormKeyDown), never the
    // focus by Qt's own rule, also when the window itself has the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void FormShow();
    void FormActivate();
    void FormPaint();
    void FormClose();
    void FormKeyDown(QKeyEvent* event);
    void FormMouseDown(QMouseEvent* event);
    void btClick(QObject* sender);
    void btCloseMouseEnter();
    void btCloseMouseLeave();

    int DrawMessage(QPainter* painter); // measures when painter is null
    void LayoutButtons(int y, int widest);
    QRect MessageArea() const;
    void DrawTitleBar(QPainter& painter);
    QStringList SplitCaptionList() const;

    unsigned TextFormat() const;
    // An Arabic box (MB_RIGHT) is laid out as the mirror image of the design.
    bool Mirrored() const;
    void PlaceCorners();
    std::vector<QPushButton*> ButtonOrder() const; // un-mirrored
    void SetResult(int id);
    void FocusKeyIndex();

    QFont FMessageFont;
    QString FHeading;           // this window's message parts
    QString FDetail;
    QString FOuterHeading;      // the globals before it showed, given back when it goes
    QString FOuterDetail;
    bool FOwnsGlobals = false;
    QColor FColor = Qt::white;
    bool FCentredOnShow = false;
    bool FLaidOut = false;
    bool FWrapped = false;     // narrowed to the screen: lines break to fit
    QScrollBar* FScrollBar = nullptr;
    int FMessageBottom = 0;    // where the message area ends and the buttons start
};

// The window being shown by one of the message box calls.
inline TfrmMsg* frmMsg = nullptr;
// The two parts of the current message, set at show time; when a window
// shown inside another goes, they are the outer one's again.
inline QString MsgHeading;
inline QString MsgDetail;

} // namespace zelmora
