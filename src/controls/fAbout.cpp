#include "fAbout.h"

#include "OzzControls.h"

#include "Colors.h"
#include "DesignScale.h"
#include "Screen.h"
#include "ScreenFit.h"
#include "Tag.h"
#include "WindowDrag.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora {

namespace {

// Design values (pixels at 96 dots per inch).
constexpr int ClientWidth = 322;
constexpr int ClientHeight = 228;
constexpr int PictureSide = 48;

// Distances the box keeps from the screen's left and top, right, and bottom
// edges when centring it over the main window would take it off the screen.
constexpr int EdgeMargin = 20;
constexpr int BottomMargin = 60;

// A panel with a flat one-pixel frame in the shadow colour.
class FlatPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ColorToQColor(clBtnShadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Face names in order of preference: the designed face first, then the one
// closest to it in look and metrics where it is missing.
QFont DesignFont(const QString& face, int designPixelHeight)
{
    QFont font;
    font.setFamilies({face, QStringLiteral("DejaVu Sans")});
    font.setPixelSize(ScaleFromPlainDesign(designPixelHeight));
    return font;
}

// The program's picture, side logical pixels square, at the screen's device
// pixel ratio: smoothed down from the shipped 128-pixel icon, or from the
// 256-pixel one where more device pixels are wanted (a large desktop font on
// a scaled screen), so that it is never blown up.
QPixmap ProgramPicture(int side)
{
    const qreal pixelRatio = ScreenPixelRatio();
    const bool large = side * pixelRatio > 128;
    const QPixmap icon(large ? QStringLiteral(":/zelmora/icons/zelmora-256.png")
                             : QStringLiteral(":/zelmora/icons/zelmora-128.png"));
    QPixmap picture = icon.scaled(QSize(side, side) * pixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

template <class T>
T* Named(T* component, const char* name)
{
    component->setObjectName(QLatin1String(name));
    return component;
}

TOzzLabel* DesignLabel(QWidget* parent, const char* name, const QRect& geometry, int tag,
                       const QString& caption)
{
    auto* label = Named(new TOzzLabel(parent), name);
    label->setGeometry(ScaleFromPlainDesign(geometry));
    label->setText(caption);
    SetTag(label, tag);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* mainForm) : QDialog(mainForm, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("frmAbout"));
    SetTag(this, 0);
    setFont(DesignFont(QStringLiteral("Tahoma"), 11));
    const QSize client = ScaleFromPlainDesign(QSize(ClientWidth, ClientHeight));
    setFixedSize(client);

    Panel1 = Named(new FlatPanel(this), "Panel1");
    Panel1->setGeometry(QRect(QPoint(0, 0), client));

    Image1 = Named(new QLabel(Panel1), "Image1");
    Image1->setGeometry(ScaleFromPlainDesign(QRect(8, 12, PictureSide, PictureSide)));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(ProgramPicture(ScaleFromPlainDesign(PictureSide)));

    XLabel1 = DesignLabel(Panel1, "XLabel1", QRect(57, 43, 184, 21), 101, QStringLiteral("Zelmora"));
    XLabel1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 13));
    XLabel1->SetShadowColor(clSilver);

    lblVersion = DesignLabel(Panel1, "lblVersion", QRect(57, 70, 80, 14), 104,
                             QStringLiteral("Version " ZELMORA_VERSION));
    lblVersion->setFont(DesignFont(QStringLiteral("Tahoma"), 11));

    XLabel4 = DesignLabel(Panel1, "XLabel4", QRect(57, 107, 112, 23), 103,
                          QStringLiteral("Olvenar Verunak"));
    XLabel4->setFont(DesignFont(QStringLiteral("Tahoma"), 9));
    QPalette gray = XLabel4->palette();
    gray.setColor(QPalette::WindowText, ColorToQColor(clGray));
    XLabel4->setPalette(gray);

    OzzLabel1 = DesignLabel(Panel1, "OzzLabel1", QRect(57, 128, 244, 61), 106,
                            QStringLiteral("Text converter program. Converts text files from many Arabic "
                                           "code pages to windows (Arabic) code page."));
    OzzLabel1->setWordWrap(true);
    // A press on the description stays there: it does not drag the box.
    OzzLabel1->setAttribute(Qt::WA_NoMousePropagation);

    Button1 = Named(new QPushButton(QStringLiteral("OK"), Panel1), "Button1");
    Button1->setGeometry(ScaleFromPlainDesign(QRect(233, 195, 68, 24)));
    SetTag(Button1, 10103);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    for (QWidget* handle : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image1),
                            static_cast<QWidget*>(XLabel1), static_cast<QWidget*>(lblVersion),
                            static_cast<QWidget*>(XLabel4)})
        handle->installEventFilter(this);

    const QRect room = WorkAreaFor(this);
    if (!room.isEmpty() && (client.width() > room.width() || client.height() > room.height()))
        FitInto(room.size());
}

// A screen without room for the grown design (a small screen with a large
// desktop font): the box takes what the screen has, the picture stays at
// the start, the lines beside it break to the width left and scroll when
// they are still too tall, and the OK button keeps the end of the bottom
// row. Laid out by Qt's layouts, it mirrors with the window's direction.
void TfrmAbout::FitInto(QSize room)
{
    const QSize client = size().boundedTo(room);
    setFixedSize(client);
    Panel1->setGeometry(QRect(QPoint(0, 0), client));
    const int margin = ScaleFromPlainDesign(8);

    auto* lines = Named(new QWidget, "AboutLines");
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    for (TOzzLabel* label : {XLabel1, lblVersion, XLabel4, OzzLabel1}) {
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addStretch();

    auto* scroller = Named(new QScrollArea(Panel1), "AboutScroller");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setWidget(lines);
    scroller->viewport()->setAutoFillBackground(false);
    lines->setAutoFillBackground(false);

    Button1->setFixedSize(Button1->size().boundedTo(client - QSize(2 * margin, 2 * margin)));
    Image1->setFixedSize(Image1->size());

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(margin);
    grid->addWidget(Image1, 0, 0, Qt::AlignTop);
    grid->addWidget(scroller, 0, 1);
    grid->addWidget(Button1, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->activate();
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Centred over the main window. A box that would start left of or above the
// screen starts 20 pixels from that edge; one that would pass the right edge
// ends 20 pixels before it, and one that would come closer than 60 pixels to
// the bottom edge ends 60 pixels above it.
void TfrmAbout::FormShow()
{
    const QWidget* mainForm = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect over = mainForm ? mainForm->frameGeometry() : ScreenRect();
    const QRect screen = ScreenRect();
    const int boxWidth = frameGeometry().width();
    const int boxHeight = frameGeometry().height();

    int left = over.left() + (over.width() - boxWidth) / 2;
    int top = over.top() + (over.height() - boxHeight) / 2;
    if (left < 0)
        left = EdgeMargin;
    if (screen.width() < left + boxWidth)
        left = screen.width() - boxWidth - EdgeMargin;
    if (top < 0)
        top = EdgeMargin;
    if (screen.height() < top + boxHeight + BottomMargin)
        top = screen.height() - boxHeight - BottomMargin;
    // A box too large for those distances still shows whole on the work area.
    const QRect room = WorkAreaFor(this);
    if (!room.isEmpty()) {
        left = std::clamp(left, room.left(), std::max(room.left(), room.left() + room.width() - boxWidth));
        top = std::clamp(top, room.top(), std::max(room.top(), room.top() + room.height() - boxHeight));
    }
    move(left, top);
}

void TfrmAbout::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        FormMouseDown(static_cast<QMouseEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Any button pressed on the box's surface moves the box with the mouse, as
// dragging a title bar does.
void TfrmAbout::FormMouseDown(QMouseEvent* event)
{
    StartWindowDrag(this, event->globalPosition().toPoint());
}

void TfrmAbout::Button1Click()
{
    close();
}

} // namespace zelmora
