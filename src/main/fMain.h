#pragma once

// The main window: a menu bar, a strip with the code page list, the read-only
// text view that fills the rest, and a status bar. It holds the state the
// commands share and binds every menu item and control event to its command.

#include "SettingsText.h"
#include "DocumentCopy.h"
#include "DocumentSession.h"
#include "uCodePage.h"
#include "uFileRourtin.h"

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QAction;
class QActionGroup;
class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QMoveEvent;
class QResizeEvent;
class QShowEvent;
class QStatusBar;

namespace zelmora {

class FileDropTarget;
class FindDialog;
class FontDialog;
class MenuShortcuts;
class OpenDialog;
class SaveDialog;
class StatusBarPanel;
class TextView;

// The text view's font character set; Qt fonts have none, so the window keeps
// it as a property of the view for the settings file. 178 is Arabic.
inline constexpr const char* FontCharSetProperty = "zelmora.fontCharSet";

class TfrmMain : public QMainWindow {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Components. The window owns them all.
    QStatusBar* StatusBar1;
    QWidget* Panel1;
    QWidget* pnlHost;
    TextView* txt;
    QComboBox* cmpCodePage;
    // The order the text is stored in: reading order, or display order
    // (shown and saved in reading order). Its index is the TextOrder.
    QComboBox* cmpOrder;
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QMenu* mnuForrmat;
    QAction* mnuWordWrap;
    QAction* mnuOpen;
    QAction* mnuSaveAs;
    QAction* mnuExit;
    QAction* N1;
    OpenDialog* dlgOpen;
    SaveDialog* dlgSave;
    QAction* mnuFont;
    FontDialog* dlgFont;
    FindDialog* dlgFind;
    QMenu* mnuEdit;
    QAction* mnuFind;
    QMenu* mnuView;
    QAction* mnuStatusBar;
    QLabel* Label1;
    QAction* mnuFindNext;
    QAction* mnuCopy;
    QAction* N2;
    QAction* N3;
    QAction* mnuSelectAll;
    QAction* mnuGoto;
    QMenu* mnuHelp;
    QAction* mnuAbout;
    QMenu* mnuLanguage;
    QAction* mnuArabic;
    QAction* mnuEnglish;
    QAction* N4;
    QAction* mnuDetectCodePage;

    // The two panels of StatusBar1: 0 stays empty, 1 shows the caret's place.
    StatusBarPanel* StatusPanel(int index) const;

    // The state the commands share.
    std::int32_t FCodePage = 0;          // current code page index; 0 converts nothing
    CodePageTable FCodePageTable{};      // the current code page's table
    QString FFileName;                   // full path of the current file; empty when none
    QString FBaseCaption;                // the product name in the current language
    bool FWordWrap = false;              // the text view wraps its lines

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void FormResize();

    // Control events.
    void cmpCodePageClick();
    void cmpOrderClick();
    void txtChange();
    void txtKeyUp(QKeyEvent* event);
    void txtMouseDown(QMouseEvent* event);
    void txtMouseMove(QMouseEvent* event);
    void txtMouseUp(QMouseEvent* event);
    void dlgFindFind();
    bool dlgSaveConfirmReplace(const QString& Name);

    // Menu commands.
    void mnuOpenClick();
    void mnuSaveAsClick();
    void mnuExitClick();
    void mnuCopyClick();
    void mnuFindClick();
    void mnuFindNextClick();
    void mnuGotoClick();
    void mnuSelectAllClick();
    void mnuWordWrapClick();
    void mnuFontClick();
    void mnuStatusBarClick();
    void mnuArabicClick();
    void mnuEnglishClick();
    void mnuAboutClick();
    void mnuDetectCodePageClick();

    // Document, settings and view operations.
    void LoadFile(const QString& Name);
    void OpenFile(const QString& Name);
    void ApplyCodePage(std::int32_t Index);
    // Shows the document as stored in Order, keeping the place in the view.
    void ApplyOrder(TextOrder Order);
    void WMDropFiles(const QStringList& Files);
    void SaveConvertedFile(const QString& Source, const QString& Dest);
    // Before Save As copies the current file: when it changed on disk since
    // it was read, asks whether to save it as it is now; if not, shows it
    // again and says false.
    bool ConfirmSourceOnDisk();
    void LoadSettings();
    void SaveSettings();
    void UpdateCaretStatus();
    void SetWordWrap(bool On);
    void ApplyLanguage();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void CreateComponents();
    // The order list's items and name in the current language.
    void LocalizeOrderList();
    // Reads the document again, the same place at the top of the view.
    void ReloadKeepingPlace();
    // Switches to Language unless it is the one in force.
    void ChooseLanguage(std::uint8_t Language);
    // Where the window opens (fMainSettings.cpp): the stored place, or the
    // designed one, brought onto a screen, set before the window system
    // first shows the window.
    void PlaceAtStart();
    // The strip along the top never narrower than its label and list need
    // (so neither is the window, whatever size it is given).
    void FitStripToControls();
    // Follows the window system's frame: gives the window its stored outer
    // size once the frame is known, and keeps the last normal frame.
    void FollowFrame();
    // The client size the controls need: the window is never given less.
    QSize LeastClientSize() const;
    // The caption with the current file's name.
    void ShowFileCaption();
    void CreateMenu();
    void BindEvents();
    // Messages in the window's reading direction.
    void ShowInfo(const QString& Text);
    void ShowWarning(const QString& Text);
    // FailedFile: the memo file or memo copy of a table that failed, when
    // it is not Dest.
    void ReportSaveFailure(const DocumentCopyOutcome& Saved, const QString& Dest);

    QActionGroup* languageGroup_;   // mnuArabic and mnuEnglish: checking one unchecks the other
    StatusBarPanel* statusPanels_[2];
    FileDropTarget* dropTarget_;
    MenuShortcuts* shortcuts_;
    std::uint8_t appliedLanguage_ = 0;  // the language the windows are laid out for
    bool fitPending_ = false;           // the frame is to be fitted once its size is known
    QSize pendingOuterSize_;            // the outer size to give it then; none: as it is
    QRect normalFrame_;                 // the outer frame the window last had while normal
    bool placed_ = false;               // PlaceAtStart has run
    // The settings read for PlaceAtStart, for LoadSettings to apply the rest.
    std::optional<SettingsText> startSettings_;
    bool startSettingsRead_ = false;
    // The open document: its name on disk, its page, the file as last read.
    // FFileName and FCodePage are what the window shows of it.
    DocumentSession session_;
};

// The program's main window while it exists.
extern TfrmMain* frmMain;

} // namespace zelmora
