// The main window's parts, menus and events, made once when it is created.

#include "fMain.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Anchors.h"
#include "ChoiceOrigin.h"
#include "CommonDialogs.h"
#include "DesignScale.h"
#include "ErrorReport.h"
#include "FileDrop.h"
#include "FindDialog.h"
#include "MenuBarKeys.h"
#include "MenuShortcuts.h"
#include "StandardPages.h"
#include "StatusBarPanel.h"
#include "Tag.h"
#include "TextView.h"
#include "uLocal_Zelmora.h"


namespace zelmora {

namespace {

// Design values (pixels at 96 dots per inch, scaled when the window is built).
constexpr int ClientWidth = 731;
constexpr int ClientHeight = 544;
constexpr int DesignLeft = 298;
constexpr int DesignTop = 112;
constexpr int StripHeight = 21;
// The code page label's designed right edge, and the least room before it.
constexpr int LabelDesignRight = 512 + 56;
constexpr int StripMargin = 8;
constexpr int CodePageListRows = 10;
// The order list's designed width, and its distance to the label.
constexpr int OrderListWidth = 110;
constexpr int OrderListGap = 6;

// The order list's texts.
constexpr int OrderListNameId = 10205;
constexpr int OrderLogicalId = 10206;
constexpr int OrderVisualId = 10207;

constexpr int MainFormCaptionId = 120;

// The text view's designed font character set (FontCharSetProperty): Arabic.
constexpr int DesignCharSet = 178;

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

} // namespace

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
    cmpOrder = Named(new QComboBox(Panel1), "cmpOrder");
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    Label1 = Named(new QLabel(QStringLiteral("Code Page:"), Panel1), "Label1");
    dlgOpen = Named(new OpenDialog(this), "dlgOpen");
    dlgSave = Named(new SaveDialog(this), "dlgSave");
    dlgFont = Named(new FontDialog(this), "dlgFont");
    dlgFind = Named(new FindDialog(this), "dlgFind");

    // The strip along the top: the code page list and its label keep their
    // distance to the right edge.
    const int stripHeight = ScaleFromPlainDesign(StripHeight);
    Panel1->setFixedHeight(stripHeight);
    Panel1->resize(ScaleFromPlainDesign(ClientWidth), stripHeight);
    Label1->setGeometry(ScaleFromPlainDesign(QRect(512, 5, 56, 13)));
    SetTag(Label1, 10203);
    Label1->setBuddy(cmpCodePage);   // names the list for a screen reader
    SetAnchors(Label1, akTop | akRight);
    SetAutoSize(Label1, true);
    cmpCodePage->setGeometry(ScaleFromPlainDesign(570), 0, ScaleFromPlainDesign(120), stripHeight);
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
    // The order list stands beside the label, on the side away from the
    // code page list (FitStripToControls places it).
    cmpOrder->setGeometry(ScaleFromPlainDesign(512 - OrderListGap - OrderListWidth), 0,
                          ScaleFromPlainDesign(OrderListWidth), stripHeight);
    SetAnchors(cmpOrder, akTop | akRight);
    cmpOrder->setEditable(false);
    cmpOrder->addItem(QString());
    cmpOrder->addItem(QString());
    LocalizeOrderList();
    cmpOrder->setCurrentIndex(static_cast<int>(TextOrder::Logical));
    WatchChoiceOrigin(cmpOrder);
    FitStripToControls();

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
        statusPanels_[i]->setPanelWidth(ScaleFromPlainDesign(panelWidths[i]));
        StatusBar1->addWidget(statusPanels_[i]);
    }
    // The caret's line and column never lose their figures to a large font.
    statusPanels_[1]->setKeepsText(true);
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
    setTabOrder(cmpCodePage, cmpOrder);
    txt->setFocus();
}

void TfrmMain::LocalizeOrderList()
{
    QString text;
    GetLocalString(OrderLogicalId, text);
    cmpOrder->setItemText(static_cast<int>(TextOrder::Logical), text);
    GetLocalString(OrderVisualId, text);
    cmpOrder->setItemText(static_cast<int>(TextOrder::Visual), text);
    // A screen reader names the list; a pointer shows the same.
    GetLocalString(OrderListNameId, text);
    cmpOrder->setAccessibleName(text);
    cmpOrder->setToolTip(text);
}

void TfrmMain::FitStripToControls()
{
    // From the order list's left edge to the right edge, with a margin
    // before it; the label takes what its caption needs.
    const int label = Label1->sizeHint().width();
    const int gap = ScaleFromPlainDesign(OrderListGap);
    Panel1->setMinimumWidth(label + gap + cmpOrder->width()
                            + ScaleFromPlainDesign(ClientWidth - LabelDesignRight + StripMargin));
    // The order list beside the label, away from the code page list: on its
    // left in the English interface, on its right in the mirrored one.
    // The label's edge at the code page list stays; it may take its new
    // caption's width only later, so that width is counted here.
    const QRect at = Label1->geometry();
    const bool mirrored = cmpCodePage->x() < at.x();
    const int x = mirrored ? at.left() + label + gap : at.right() + 1 - label - gap - cmpOrder->width();
    PlaceAnchored(cmpOrder, QRect(x, cmpOrder->y(), cmpOrder->width(), cmpOrder->height()));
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
    resize(ScaleFromPlainDesign(ClientWidth), ScaleFromPlainDesign(ClientHeight) + MainMenu1->sizeHint().height());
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
    connect(cmpOrder, &QComboBox::activated, this, ReportingErrors([this] { cmpOrderClick(); }));
    connect(txt, &TextView::textChanged, this, ReportingErrors([this] { txtChange(); }));
    connect(txt, &TextView::keyReleased, this, ReportingErrors([this](QKeyEvent* e) { txtKeyUp(e); }));
    connect(txt, &TextView::mousePressed, this, ReportingErrors([this](QMouseEvent* e) { txtMouseDown(e); }));
    connect(txt, &TextView::mouseMoved, this, ReportingErrors([this](QMouseEvent* e) { txtMouseMove(e); }));
    connect(txt, &TextView::mouseReleased, this, ReportingErrors([this](QMouseEvent* e) { txtMouseUp(e); }));
    connect(dlgFind, &FindDialog::find, this, ReportingErrors([this] { dlgFindFind(); }));
    dlgSave->setConfirmReplace([this](const QString& name) { return dlgSaveConfirmReplace(name); });
}

} // namespace zelmora
