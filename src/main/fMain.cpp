#include "fMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRect>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Anchors.h"
#include "ApplicationTitle.h"
#include "ChoiceOrigin.h"
#include "CommonDialogs.h"
#include "DesignScale.h"
#include "ConvertedCopy.h"
#include "DetectCodePage.h"
#include "DecodedDocument.h"
#include "DocumentText.h"
#include "ErrorReport.h"
#include "FileDrop.h"
#include "fAbout.h"
#include "FileFailure.h"
#include "FindDialog.h"
#include "fGoto.h"
#include "HourGlassCursor.h"
#include "LocalFileName.h"
#include "MenuBarKeys.h"
#include "MenuShortcuts.h"
#include "ProcessMessages.h"
#include "SaveProgress.h"
#include "SearchText.h"
#include "TableNotice.h"
#include "StatusBarPanel.h"
#include "Tag.h"
#include "TextView.h"
#include "WindowCaption.h"
#include "uFileRourtin.h"
#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <cerrno>
#include <utility>
#include <vector>

namespace zelmora {

TfrmMain* frmMain = nullptr;

namespace {

// Design values (pixels at 96 dots per inch, scaled when the window is built).
constexpr int ClientWidth = 731;
constexpr int ClientHeight = 544;
constexpr int DesignLeft = 298;
constexpr int DesignTop = 112;
constexpr int StripHeight = 21;
constexpr int CodePageListRows = 10;

constexpr int MainFormCaptionId = 120;
constexpr int ApplicationNameId = 101;
constexpr int LineWordId = 10201;
constexpr int ColumnWordId = 10202;

// Save As reads and writes the file in blocks of this size: the bytes are
// those of a chunk-by-chunk copy, at several times fewer system calls.

// The text view's designed font character set (FontCharSetProperty): Arabic.
constexpr int DesignCharSet = 178;

constexpr int MsgFileTooLargeId = 501;
constexpr int MsgCannotfindId = 502;
constexpr int MsgCannotfindFileId = 503;
constexpr int MsgCannotSaveFileId = 504;
constexpr int MsgCannotOpenFileId = 505;

// A design length in screen pixels.
int Scaled(int designPixels)
{
    return ScaleFromDesign(designPixels, PlainPixelsPerInch);
}

QRect Scaled(const QRect& designRect)
{
    return ScaleFromDesign(designRect, PlainPixelsPerInch);
}

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QAction* MenuItem(QWidget* owner, QMenu* menu, const char* name, int tag, const QString& caption)
{
    auto* item = Named(new QAction(caption, owner), name);
    SetTag(item, tag);
    menu->addAction(item);
    return item;
}

QAction* Separator(QWidget* owner, QMenu* menu, const char* name)
{
    auto* item = Named(new QAction(owner), name);
    item->setSeparator(true);
    menu->addAction(item);
    return item;
}

QMenu* SubMenu(QWidget* owner, QMenu* parentMenu, QMenuBar* bar, const char* name, int tag, const QString& caption)
{
    auto* menu = Named(new QMenu(caption, owner), name);
    SetTag(menu, tag);
    if (parentMenu)
        parentMenu->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

// True when nothing is left of name once blanks and control characters are
// taken off both ends.
bool IsBlank(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

// The name's bytes, exact also when they are not UTF-8.
std::string LocalPath(const QString& name)
{
    return EncodeFileName(name).toStdString();
}

// A document of that name is there (symbolic links followed). A folder does
// not count; a FIFO or device does, so that opening it is refused with a
// message instead of being ignored.
bool DocumentExists(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool IsSymbolicLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::u16string_view View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The line number typed in the go-to dialog; 1 when it is not a number.
int LineNumber(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 1;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    CreateComponents();
    CreateMenu();
    BindEvents();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::CreateComponents()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zelmora"));
    SetTag(this, MainFormCaptionId);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPointSizeF(ScaleFontFromDesign(8));
    setFont(windowFont);

    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    auto* client = new QWidget(this);
    Panel1 = Named(new QWidget(client), "Panel1");
    pnlHost = Named(new QWidget(client), "pnlHost");
    txt = Named(new TextView(pnlHost), "txt");
    cmpCodePage = Named(new QComboBox(Panel1), "cmpCodePage");
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    Label1 = Named(new QLabel(QStringLiteral("Code Page:"), Panel1), "Label1");
    dlgOpen = Named(new OpenDialog(this), "dlgOpen");
    dlgSave = Named(new SaveDialog(this), "dlgSave");
    dlgFont = Named(new FontDialog(this), "dlgFont");
    dlgFind = Named(new FindDialog(this), "dlgFind");

    // The strip along the top: the code page list and its label keep their
    // distance to the right edge.
    const int stripHeight = Scaled(StripHeight);
    Panel1->setFixedHeight(stripHeight);
    Panel1->resize(Scaled(ClientWidth), stripHeight);
    Label1->setGeometry(Scaled(QRect(512, 5, 56, 13)));
    SetTag(Label1, 10203);
    Label1->setBuddy(cmpCodePage);   // names the list for a screen reader
    SetAnchors(Label1, akTop | akRight);
    SetAutoSize(Label1, true);
    cmpCodePage->setGeometry(Scaled(570), 0, Scaled(120), stripHeight);
    SetAnchors(cmpCodePage, akTop | akRight);
    cmpCodePage->setEditable(false);
    cmpCodePage->setLayoutDirection(Qt::LeftToRight);  // also in the Arabic interface
    cmpCodePage->setMaxVisibleItems(CodePageListRows);
    // The eight pages of the list, then the standard pages (shown and saved
    // as Windows-1256): the index of an item is its SourcePage.
    for (std::string_view name : SourcePageNames)
        cmpCodePage->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
    cmpCodePage->setCurrentIndex(-1);
    WatchChoiceOrigin(cmpCodePage);

    // The text view fills the host panel, which fills the rest.
    auto* hostLayout = new QVBoxLayout(pnlHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(txt);
    // Courier New, or the face with its metrics; Arabic letters come from a
    // Naskh face made to fit a Latin line (the UI cut) rather than from
    // whatever the system falls back to.
    QFont viewFont;
    viewFont.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Noto Naskh Arabic"),
                          QStringLiteral("DejaVu Sans Mono")});
    viewFont.setPointSizeF(ScaleFontFromDesign(11));
    txt->setFont(viewFont);
    txt->setProperty(FontCharSetProperty, DesignCharSet);

    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(Panel1);
    clientLayout->addWidget(pnlHost, 1);
    setCentralWidget(client);

    // Two panels in the status bar, hidden at start.
    const int panelWidths[2] = {100, 50};
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = Named(new StatusBarPanel(StatusBar1), i == 0 ? "StatusBar1Panel0" : "StatusBar1Panel1");
        statusPanels_[i]->setPanelWidth(Scaled(panelWidths[i]));
        StatusBar1->addWidget(statusPanels_[i]);
    }
    setStatusBar(StatusBar1);
    StatusBar1->hide();

    dlgOpen->setFilter(QStringLiteral("Text Files (*.txt)|*.txt|DBF Files (*.dbf)|*.dbf|All Files (*.*)|*.*"));
    dlgSave->setFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));

    languageGroup_ = new QActionGroup(this);
    dropTarget_ = new FileDropTarget(this, [this](const QStringList& files) {
        RunReportingErrors([&] { WMDropFiles(files); });
    });
    shortcuts_ = new MenuShortcuts(this);

    setTabOrder(txt, cmpCodePage);
    txt->setFocus();
}

void TfrmMain::CreateMenu()
{
    setMenuBar(MainMenu1);
    // The bar is drawn in the desktop's menu font, not in the window's: the
    // font is set with every property, so that none is inherited from the
    // window (a font that sets none would take the window's whole).
    QFont menuFont = QApplication::font(MainMenu1);
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    MainMenu1->setFont(menuFont);

    mnuFile = SubMenu(this, nullptr, MainMenu1, "mnuFile", 20100, QStringLiteral("File"));
    mnuOpen = MenuItem(this, mnuFile, "mnuOpen", 20101, QStringLiteral("Open..."));
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSaveAs = MenuItem(this, mnuFile, "mnuSaveAs", 20102, QStringLiteral("Save As..."));
    N1 = Separator(this, mnuFile, "N1");
    mnuExit = MenuItem(this, mnuFile, "mnuExit", 20103, QStringLiteral("Exit"));

    mnuEdit = SubMenu(this, nullptr, MainMenu1, "mnuEdit", 20200, QStringLiteral("Edit"));
    mnuCopy = MenuItem(this, mnuEdit, "mnuCopy", 20201, QStringLiteral("Copy"));
    mnuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuCopy->setEnabled(false);
    N2 = Separator(this, mnuEdit, "N2");
    mnuFind = MenuItem(this, mnuEdit, "mnuFind", 20202, QStringLiteral("Find"));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFind->setEnabled(false);
    mnuFindNext = MenuItem(this, mnuEdit, "mnuFindNext", 20203, QStringLiteral("Find Next"));
    mnuFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    mnuFindNext->setEnabled(false);
    mnuGoto = MenuItem(this, mnuEdit, "mnuGoto", 20204, QStringLiteral("Goto..."));
    mnuGoto->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    N3 = Separator(this, mnuEdit, "N3");
    mnuSelectAll = MenuItem(this, mnuEdit, "mnuSelectAll", 20205, QStringLiteral("Select All"));
    mnuSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuSelectAll->setEnabled(false);
    mnuDetectCodePage = MenuItem(this, mnuEdit, "mnuDetectCodePage", 20206, QStringLiteral("Detect Code Page"));
    mnuDetectCodePage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuDetectCodePage->setEnabled(false);

    mnuForrmat = SubMenu(this, nullptr, MainMenu1, "mnuForrmat", 20300, QStringLiteral("Forrmat"));
    mnuWordWrap = MenuItem(this, mnuForrmat, "mnuWordWrap", 20301, QStringLiteral("Word Wrap"));
    mnuWordWrap->setCheckable(true);
    mnuFont = MenuItem(this, mnuForrmat, "mnuFont", 20302, QStringLiteral("Font..."));

    mnuView = SubMenu(this, nullptr, MainMenu1, "mnuView", 20400, QStringLiteral("View"));
    mnuLanguage = SubMenu(this, mnuView, MainMenu1, "mnuLanguage", 20500, QStringLiteral("Language"));
    // Each language is named in its own script, in both interfaces.
    mnuArabic = MenuItem(this, mnuLanguage, "mnuArabic", 0, QString::fromUtf16(u"عربي"));
    mnuEnglish = MenuItem(this, mnuLanguage, "mnuEnglish", 0, QStringLiteral("English"));
    for (QAction* item : {mnuArabic, mnuEnglish}) {
        item->setCheckable(true);
        languageGroup_->addAction(item);
    }
    mnuEnglish->setChecked(true);
    N4 = Separator(this, mnuView, "N4");
    mnuStatusBar = MenuItem(this, mnuView, "mnuStatusBar", 20401, QStringLiteral("Status Bar"));
    mnuStatusBar->setCheckable(true);

    mnuHelp = SubMenu(this, nullptr, MainMenu1, "mnuHelp", 20600, QStringLiteral("Help"));
    mnuAbout = MenuItem(this, mnuHelp, "mnuAbout", 20601, QStringLiteral("About Zelmora"));
    // F10 and a lone Alt open the bar for the keyboard (owned by the window).
    new MenuBarKeys(this, MainMenu1);

    // The client area below the menu has the designed size.
    resize(Scaled(ClientWidth), Scaled(ClientHeight) + MainMenu1->sizeHint().height());
    move(DesignLeft, DesignTop);
}

void TfrmMain::BindEvents()
{
    auto bind = [this](QAction* item, void (TfrmMain::*handler)()) {
        connect(item, &QAction::triggered, this, ReportingErrors([this, handler] { (this->*handler)(); }));
    };
    bind(mnuOpen, &TfrmMain::mnuOpenClick);
    bind(mnuSaveAs, &TfrmMain::mnuSaveAsClick);
    bind(mnuExit, &TfrmMain::mnuExitClick);
    bind(mnuCopy, &TfrmMain::mnuCopyClick);
    bind(mnuFind, &TfrmMain::mnuFindClick);
    bind(mnuFindNext, &TfrmMain::mnuFindNextClick);
    bind(mnuGoto, &TfrmMain::mnuGotoClick);
    bind(mnuSelectAll, &TfrmMain::mnuSelectAllClick);
    bind(mnuWordWrap, &TfrmMain::mnuWordWrapClick);
    bind(mnuFont, &TfrmMain::mnuFontClick);
    bind(mnuStatusBar, &TfrmMain::mnuStatusBarClick);
    bind(mnuArabic, &TfrmMain::mnuArabicClick);
    bind(mnuEnglish, &TfrmMain::mnuEnglishClick);
    bind(mnuAbout, &TfrmMain::mnuAboutClick);
    bind(mnuDetectCodePage, &TfrmMain::mnuDetectCodePageClick);

    connect(cmpCodePage, &QComboBox::activated, this, ReportingErrors([this] { cmpCodePageClick(); }));
    connect(txt, &TextView::textChanged, this, ReportingErrors([this] { txtChange(); }));
    connect(txt, &TextView::keyReleased, this, ReportingErrors([this](QKeyEvent* e) { txtKeyUp(e); }));
    connect(txt, &TextView::mousePressed, this, ReportingErrors([this](QMouseEvent* e) { txtMouseDown(e); }));
    connect(txt, &TextView::mouseMoved, this, ReportingErrors([this](QMouseEvent* e) { txtMouseMove(e); }));
    connect(txt, &TextView::mouseReleased, this, ReportingErrors([this](QMouseEvent* e) { txtMouseUp(e); }));
    connect(dlgFind, &FindDialog::find, this, ReportingErrors([this] { dlgFindFind(); }));
    dlgSave->setConfirmReplace([this](const QString& name) { return dlgSaveConfirmReplace(name); });
}

StatusBarPanel* TfrmMain::StatusPanel(int index) const
{
    return statusPanels_[index];
}

// ---- window events

void TfrmMain::FormCreate()
{
    dropTarget_->setAccepting(true);
    FCodePage = 0;
    txt->setReadOnly(true);
    txt->setMaxLength(int(MaxTextLength));
    txt->clear();
    LoadEnglishStrings();
    FBaseCaption.clear();
    GetLocalString(ApplicationNameId, FBaseCaption);
    SetApplicationTitle(FBaseCaption);
    TranslateForm(this);
}

void TfrmMain::FormShow()
{
    LoadSettings();
}

void TfrmMain::FormClose()
{
    SaveSettings();
}

void TfrmMain::FormDestroy()
{
    dropTarget_->setAccepting(false);
}

void TfrmMain::FormResize()
{
    const int start = txt->selStart();
    const int length = txt->selLength();
    const int quarter = frameGeometry().width() / 4;
    // The widths asked for; the bar gives less when it is narrower, so the
    // panels never widen the window they are measured from.
    statusPanels_[0]->setPanelWidth(quarter * 3);
    statusPanels_[1]->setPanelWidth(quarter);
    txt->setSelStart(start);
    txt->setSelLength(length);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Shown by the program, not restored by the window system.
    if (!event->spontaneous())
        RunReportingErrors([this] { FormShow(); });
    // Where the frame is known from the start, it is fitted now.
    FollowFrame();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A failure to write the settings is reported; the window closes all the same.
    RunReportingErrors([this] { FormClose(); });
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FollowFrame();
    RunReportingErrors([this] { FormResize(); });
}

// ---- control events

void TfrmMain::cmpCodePageClick()
{
    ApplyCodePage(cmpCodePage->currentIndex());
    // Arrow keys step through the pages to compare them: the focus stays in the list.
    if (!ChoiceCameFromKeyboard(cmpCodePage))
        txt->setFocus();
}

void TfrmMain::txtChange()
{
    const bool hasText = !txt->text().isEmpty();
    mnuFind->setEnabled(hasText);
    mnuFindNext->setEnabled(hasText);
    mnuSelectAll->setEnabled(hasText);
    mnuDetectCodePage->setEnabled(hasText);
}

void TfrmMain::txtKeyUp(QKeyEvent*)
{
    mnuCopy->setEnabled(txt->selLength() > 0);
    UpdateCaretStatus();
}

void TfrmMain::txtMouseDown(QMouseEvent*)
{
    UpdateCaretStatus();
}

void TfrmMain::txtMouseMove(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        UpdateCaretStatus();
}

void TfrmMain::txtMouseUp(QMouseEvent*)
{
    UpdateCaretStatus();
    mnuCopy->setEnabled(txt->selLength() > 0);
}

void TfrmMain::dlgFindFind()
{
    const QString pattern = dlgFind->findText();
    const bool down = dlgFind->down();
    // Downward, only occurrences that begin after the selection start count,
    // so that repeated searches step through overlapping ones. Upward, only
    // those that begin before it: the last such one ends at most
    // pattern.size() - 1 units after it, and repeated searches walk back
    // through every occurrence without finding the selected one again.
    const long long start = txt->selStart() + (down ? 2LL : static_cast<long long>(pattern.size()) - 1);
    const int found = SearchText(View(txt->text()), View(pattern), ClampToInt(start), dlgFind->matchCase(), down);
    if (found >= 1) {
        txt->setSelStart(found - 1);
        txt->setSelLength(ClampToInt(pattern.size()));
        return;
    }
    QString text;
    GetLocalString(MsgCannotfindId, text);
    ShowInfo(text + QStringLiteral(" \"") + pattern + u'"');
}

// ---- menu commands

void TfrmMain::mnuOpenClick()
{
    if (dlgOpen->execute())
        OpenFile(dlgOpen->fileName());
}

void TfrmMain::mnuSaveAsClick()
{
    // The folder of the current file (with its separator), "w_" and its name.
    const qsizetype nameStart = FFileName.lastIndexOf(u'/') + 1;
    dlgSave->setFileName(FFileName.left(nameStart) + QStringLiteral("w_") + FFileName.mid(nameStart));
    if (dlgSave->execute() && ConfirmSourceOnDisk())
        SaveConvertedFile(FFileName, dlgSave->fileName());
}

// Asked by the Save dialog before it takes an existing file: replace it?
// The current file itself is not asked about: the save refuses it and says why.
bool TfrmMain::dlgSaveConfirmReplace(const QString& Name)
{
    constexpr int MsgReplaceFileId = 540;
    constexpr int MsgReplaceQuestionId = 541;
    if (!IsBlank(FFileName) && IsSameFile(LocalPath(FFileName), LocalPath(Name)))
        return true;
    QString question;
    GetLocalString(MsgReplaceQuestionId, question);
    const std::uint32_t direction = isRightToLeft() ? MB_RTLREADING | MB_RIGHT : 0;
    return MsgBox(this, FileMessage(MsgReplaceFileId, DisplayFileName(Name), question), FBaseCaption,
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | direction)
        == IDYES;
}

void TfrmMain::mnuExitClick()
{
    close();
}

void TfrmMain::mnuCopyClick()
{
    txt->copy();
}

void TfrmMain::mnuFindClick()
{
    dlgFind->execute();
}

void TfrmMain::mnuFindNextClick()
{
    dlgFindFind();
}

void TfrmMain::mnuGotoClick()
{
    if (frmGoTo) {
        frmGoTo->exec();
        if (frmGoTo->FAccepted) {
            const long long line = LineNumber(frmGoTo->txtLineNo->text()) - 1LL;
            // The target line takes the caret line's place on screen where
            // the scroll range allows; past the last line the view scrolls
            // to the end and the caret stays (there is no such line start),
            // and line 0 is the start of the caret's own line.
            txt->lineScroll(ClampToInt(line - txt->lineFromChar(txt->selStart())));
            txt->setSelStart(txt->lineIndex(ClampToInt(line)));
        }
    }
    txt->setFocus();
    UpdateCaretStatus();
}

void TfrmMain::mnuSelectAllClick()
{
    txt->selectAll();
}

void TfrmMain::mnuWordWrapClick()
{
    SetWordWrap(mnuWordWrap->isChecked());
}

void TfrmMain::mnuFontClick()
{
    dlgFont->setFont(txt->font());
    if (dlgFont->execute())
        txt->setFont(dlgFont->font());
    txt->setFocus();
}

void TfrmMain::mnuStatusBarClick()
{
    StatusBar1->setVisible(mnuStatusBar->isChecked());
}

void TfrmMain::mnuArabicClick()
{
    ChooseLanguage(1);
}

void TfrmMain::mnuEnglishClick()
{
    ChooseLanguage(0);
}

// Switching mirrors every window once more, so choosing the language already
// in force would put the layout back to the designed one under a right-to-left
// direction: that choice only keeps its check mark.
void TfrmMain::ChooseLanguage(std::uint8_t Language)
{
    if (Language == appliedLanguage_) {
        (Language == 1 ? mnuArabic : mnuEnglish)->setChecked(true);
        return;
    }
    CurrentLanguage = Language;
    ApplyLanguage();
}

void TfrmMain::mnuAboutClick()
{
    if (!frmAbout)
        return;
    // "About Zelmora" in the interface language.
    QString title = QStringLiteral("About ") + FBaseCaption;
    GetLocalString(20601, title);
    frmAbout->setWindowTitle(title);
    frmAbout->exec();
}

// ---- document, settings and view operations

void TfrmMain::ShowInfo(const QString& Text)
{
    if (isRightToLeft())
        MsgInfoRtl(Text);
    else
        MsgInfo(Text);
}

void TfrmMain::ShowWarning(const QString& Text)
{
    if (isRightToLeft())
        MsgWarningRtl(Text);
    else
        MsgWarning(Text);
}

void TfrmMain::LoadFile(const QString& Name)
{
    if (IsBlank(Name))
        return;
    const std::string path = LocalPath(Name);
    const QString shownName = DisplayFileName(Name);
    // A folder is not a document: the view keeps its text.
    if (IsFolder(path)) {
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, ReasonText(ReasonFolder)));
        return;
    }
    if (!DocumentExists(path)) {
        ShowInfo(FileMessage(MsgCannotfindFileId, shownName));
        return;
    }

    FileError openError;
    FileError readError;
    bool opened = false;
    {
        const HourGlassCursor wait;
        DocumentText document;
        {
            // A FIFO or device is refused here at once, never waited on.
            const FileHandle file = OpenForReading(path, &openError);
            opened = file.IsOpen();
            loadedStamp_ = StampFile(file.Fd());
            if (opened) {
                // The warning shows while the file is still open and the hourglass on.
                const auto tooLarge = [this] {
                    QString text;
                    GetLocalString(MsgFileTooLargeId, text);
                    ShowWarning(text);
                };
                if (IsStandardPage(FCodePage))
                    document = ReadDecodedText(file, static_cast<SourcePage>(FCodePage), MaxTextLength, tooLarge);
                else
                    document = ReadDocumentText(file, FCodePageTable, FCodePage != 0, MaxTextLength, tooLarge);
            }
        }
        readError = document.ReadError;
        // Part of a file is never shown as if it were the whole.
        QString text = readError ? QString() : QString::fromStdU16String(document.Text);
        document = {};
        txt->beginUpdate();
        txt->setText(std::move(text));
        txt->endUpdate();
    }
    // A file that is there but cannot be read leaves an empty view, and says why.
    if (!opened)
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, FailureReason(openError.Errno)));
    else if (readError)
        ShowInfo(FileMessage(MsgCannotOpenFileId, shownName, ReasonText(ReasonReadFailed)));
}

void TfrmMain::OpenFile(const QString& Name)
{
    // A folder is not a document: the load says so, and the current file,
    // the caption and the view stay as they were.
    if (IsFolder(LocalPath(Name))) {
        LoadFile(Name);
        return;
    }
    FFileName = Name;
    if (DocumentExists(LocalPath(FFileName)))
        ShowFileCaption();
    // A name that is not there (a dropped file that has just been removed) is
    // reported by the load, which leaves the view and the caption as they were.
    LoadFile(FFileName);
}

void TfrmMain::ApplyCodePage(std::int32_t Index)
{
    FCodePage = Index;
    const int start = txt->selStart();
    const int length = txt->selLength();
    // The place in the text, not the line: a line of a file without line
    // breaks spans many rows, which differ from one code page to another.
    const int topPosition = txt->topPosition();
    const int sideways = txt->horizontalScrollBar()->value();
    BuildCodePageTable(FCodePage, FCodePageTable);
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

void TfrmMain::SaveConvertedFile(const QString& Source, const QString& Dest)
{
    // The copy is made from the file on disk, whole, never from the view. It
    // never overwrites the source and replaces Dest only when complete.
    if (IsStandardPage(FCodePage)) {
        SaveDecodedFile(Source, Dest);
        return;
    }
    // A dBASE table keeps its structure and takes its memo file along.
    dbase::DocumentCopyOutcome saved;
    {
        const HourGlassCursor wait;
        SaveProgress progress(this, LocalPath(Source), DisplayFileName(Source));
        saved = dbase::SaveConvertedDocument(LocalPath(Source), LocalPath(Dest), FCodePageTable, FCodePage != 0,
                                             SaveChunkBytes, progress.Callback());
    }
    if (saved.Copy.Ok()) {
        if (const QString notice = TableCopyNotice(saved, Dest); !notice.isEmpty())
            ShowWarning(notice);
        return;
    }
    ReportSaveFailure(saved.Copy, Dest, saved.FailedFile);
}

void TfrmMain::ReportSaveFailure(const CopyOutcome& outcome, const QString& Dest, const std::string& FailedFile)
{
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
    default:
        if (IsFolder(LocalPath(failed)))
            reason = ReasonText(ReasonFolder);
        else if (outcome.Error.Errno == ENOENT && IsSymbolicLink(LocalPath(failed)))
            reason = ReasonText(ReasonDanglingLink);   // the link stays; nothing is written through it
        else
            reason = FailureReason(outcome.Error.Errno);
        break;
    }
    ShowWarning(FileMessage(MsgCannotSaveFileId, DisplayFileName(failed), reason));
}

void TfrmMain::UpdateCaretStatus()
{
    if (StatusBar1->isHidden())
        return;
    statusPanels_[0]->clear();
    statusPanels_[1]->clear();
    const int start = txt->selStart();
    const int line = txt->lineFromChar(start);
    const int column = start - txt->lineIndex(line);
    QString lineWord, columnWord;
    GetLocalString(LineWordId, lineWord);
    GetLocalString(ColumnWordId, columnWord);
    statusPanels_[1]->setText(QStringLiteral(" ") + lineWord + u' ' + QString::number(line + 1) + QStringLiteral(", ")
                              + columnWord + u' ' + QString::number(column + 1));
}

void TfrmMain::SetWordWrap(bool On)
{
    FWordWrap = On;
    const HourGlassCursor wait;
    txt->beginUpdate();
    const int start = txt->selStart();
    const int length = txt->selLength();
    mnuWordWrap->setChecked(FWordWrap);
    txt->setWordWrap(FWordWrap);
    txt->setSelStart(start);
    txt->setSelLength(length);
    txt->endUpdate();
    // The bar shows exactly when word wrap is off and its item is checked, so
    // turning word wrap off brings back a bar that the user asked for.
    StatusBar1->setVisible(!FWordWrap && mnuStatusBar->isChecked());
    mnuStatusBar->setEnabled(!FWordWrap);
    mnuGoto->setEnabled(!FWordWrap);
}

void TfrmMain::ShowFileCaption()
{
    SetWindowCaption(this, FBaseCaption + QStringLiteral(" - ") + DisplayFileName(FFileName));
    // A screen reader names the view by the file it shows.
    txt->setAccessibleName(DisplayFileName(FFileName));
}

void TfrmMain::ApplyLanguage()
{
    // The windows are relaid out over an empty view, whatever the size of the
    // text; the text comes back in one update, with the caret and the first
    // line where they were.
    const int start = txt->selStart();
    const int length = txt->selLength();
    const int firstLine = txt->firstVisibleLine();
    QString text = txt->text();
    txt->clear();

    if (CurrentLanguage == 1) {
        LoadArabicStrings();
        mnuArabic->setChecked(true);
    } else {
        LoadEnglishStrings();
        mnuEnglish->setChecked(true);
    }
    appliedLanguage_ = CurrentLanguage;
    GetLocalString(ApplicationNameId, FBaseCaption);
    SetApplicationTitle(FBaseCaption);
    LocalizeForms();

    txt->beginUpdate();
    txt->setText(std::move(text));
    txt->lineScroll(firstLine - txt->firstVisibleLine());
    txt->setSelStart(start);
    txt->setSelLength(length);
    txt->endUpdate();
    if (!IsBlank(FFileName))
        ShowFileCaption();
    txt->setFocus();
}

// ---- code page detection

void TfrmMain::mnuDetectCodePageClick()
{
    constexpr int MsgDetectedUnsureId = 507;
    // Below this the answer is a guess: the user is told, and picks.
    constexpr double SureConfidence = 0.6;
    if (IsBlank(FFileName))
        return;
    std::optional<Detection> found;
    {
        const HourGlassCursor wait;
        const FileHandle file = OpenForReading(LocalPath(FFileName));
        std::vector<std::uint8_t> sample(DetectSampleSize);
        const std::int64_t n = file.IsOpen() ? ReadFull(file, sample.data(), sample.size()) : -1;
        if (n >= 0)
            found = DetectCodePage({sample.data(), static_cast<std::size_t>(n)});
    }
    if (!found) {
        ShowInfo(FileMessage(MsgCannotOpenFileId, DisplayFileName(FFileName)));
        return;
    }
    const std::string_view name = NameOf(found->Best);
    const QString page = QString::fromLatin1(name.data(), qsizetype(name.size()));
    const QString confidence = QString::number(found->Confidence, 'f', 2);
    QString text;
    if (found->Confidence < SureConfidence) {
        GetLocalString(MsgDetectedUnsureId, text);
        ShowInfo(text.arg(page, confidence));
        return;
    }
    // Exactly as if the user had picked it in the list.
    const int index = static_cast<int>(found->Best);
    cmpCodePage->setCurrentIndex(index);
    emit cmpCodePage->activated(index);
}

} // namespace zelmora
