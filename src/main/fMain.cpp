#include "fMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRect>
#include <QScrollBar>
#include <QStatusBar>

#include "DocumentPath.h"
#include "ApplicationTitle.h"
#include "ChoiceOrigin.h"
#include "CommonDialogs.h"
#include "CopyName.h"
#include "DocumentText.h"
#include "ErrorReport.h"
#include "FileDrop.h"
#include "fAbout.h"
#include "FileFailure.h"
#include "FindDialog.h"
#include "fGoto.h"
#include "HourGlassCursor.h"
#include "SearchText.h"
#include "StatusBarPanel.h"
#include "TextView.h"
#include "WindowCaption.h"
#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmora {

TfrmMain* frmMain = nullptr;

namespace {

constexpr int ApplicationNameId = 101;
constexpr int LineWordId = 10201;
constexpr int ColumnWordId = 10202;

constexpr int MsgCannotfindId = 502;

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

void TfrmMain::cmpOrderClick()
{
    ApplyOrder(static_cast<TextOrder>(cmpOrder->currentIndex()));
    if (!ChoiceCameFromKeyboard(cmpOrder))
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
    // The folder of the current file (with its separator), the copy's prefix
    // and its name; the name is kept as the user's own, byte for byte.
    const qsizetype nameStart = FFileName.lastIndexOf(u'/') + 1;
    dlgSave->setFileName(FFileName.left(nameStart) + QLatin1StringView(CopyPrefix.data(), CopyPrefix.size())
                         + FFileName.mid(nameStart));
    if (dlgSave->execute() && ConfirmSourceOnDisk())
        SaveConvertedFile(FFileName, dlgSave->fileName());
}

// Asked by the Save dialog before it takes an existing file: replace it?
// The current file itself is not asked about: the save refuses it and says why.
bool TfrmMain::dlgSaveConfirmReplace(const QString& Name)
{
    constexpr int MsgReplaceFileId = 540;
    constexpr int MsgReplaceQuestionId = 541;
    if (!IsBlank(FFileName) && session_.IsDocument(LocalPath(Name)))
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

// ---- messages, status and view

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
    LocalizeOrderList();
    FitStripToControls();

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

} // namespace zelmora
