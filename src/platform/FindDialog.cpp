#include "FindDialog.h"

#include "Tag.h"
#include "WindowFrame.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmora {

namespace {

// The width a caption takes as Qt draws it, its "&"-marked letter underlined
// ("&&" stands for "&"). The underlined letter is laid out apart from its
// neighbours: in Arabic it no longer joins them, and the caption is drawn
// wider than Qt measures it for the button's size (a few pixels at 9 points,
// letters cut off at 22).
int DrawnCaptionWidth(const QFont& font, const QString& caption)
{
    QString text;
    qsizetype marked = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption.at(i) != u'&' && marked < 0)
                marked = text.size();
        }
        text.append(caption.at(i));
    }
    QTextLayout layout(text, font);
    if (marked >= 0) {
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        layout.setFormats({QTextLayout::FormatRange{int(marked), 1, underlined}});
    }
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return static_cast<int>(std::ceil(line.naturalTextWidth()));
}

} // namespace

FindDialog::FindDialog(QWidget* owner)
    : QDialog(owner),
      findWhat_(new QLineEdit(this)),
      matchCase_(new QCheckBox(QStringLiteral("Match &case"), this)),
      up_(new QRadioButton(QStringLiteral("&Up"), this)),
      down_(new QRadioButton(QStringLiteral("&Down"), this)),
      findNext_(new QPushButton(QStringLiteral("&Find Next"), this))
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setBuddy(findWhat_);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    // The ids of their texts in the interface's string table.
    SetTag(this, 10301);
    SetTag(label, 10302);
    SetTag(matchCase_, 10303);
    SetTag(direction, 10304);
    SetTag(up_, 10305);
    SetTag(down_, 10306);
    SetTag(findNext_, 10307);
    SetTag(cancel, 10104);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);
    down_->setChecked(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(findWhat_, 0, 1, 1, 2);
    layout->addWidget(findNext_, 0, 3);
    layout->addWidget(matchCase_, 1, 0, 1, 2, Qt::AlignBottom);
    layout->addWidget(direction, 1, 2);
    layout->addWidget(cancel, 1, 3, Qt::AlignTop);

    findNext_->setDefault(true);
    findNext_->setEnabled(false);
    connect(findWhat_, &QLineEdit::textChanged, this,
            [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
    connect(findNext_, &QPushButton::clicked, this, &FindDialog::find);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findText() const
{
    return findWhat_->text();
}

void FindDialog::setFindText(const QString& text)
{
    findWhat_->setText(text);
}

bool FindDialog::matchCase() const
{
    return matchCase_->isChecked();
}

void FindDialog::setMatchCase(bool on)
{
    matchCase_->setChecked(on);
}

bool FindDialog::down() const
{
    return down_->isChecked();
}

void FindDialog::setDown(bool on)
{
    (on ? down_ : up_)->setChecked(true);
}

bool FindDialog::event(QEvent* event)
{
    // A caption changed (another language) or the font: the layout is asked
    // for again, with each button as wide as its caption is drawn.
    if (event->type() == QEvent::LayoutRequest)
        fitButtonsToCaptions();
    return QDialog::event(event);
}

void FindDialog::fitButtonsToCaptions()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QFont& font = button->font();
        const int measured = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text()).width();
        const int extra = std::max(0, DrawnCaptionWidth(font, button->text()) - measured);
        // Unchanged when nothing is missing: no new layout request.
        button->setMinimumWidth(extra > 0 ? button->sizeHint().width() + extra : 0);
    }
}

void FindDialog::hideEvent(QHideEvent* event)
{
    // The frame's widths as last seen: the window system may have taken the
    // frame away already when the dialog goes.
    if (const QMargins frame = FrameMargins(this, nullptr); !frame.isNull())
        frame_ = frame;
    if (!event->spontaneous())
        closedAt_ = geometry().topLeft() - QPoint(frame_.left(), frame_.top());
    QDialog::hideEvent(event);
}

void FindDialog::execute()
{
    // Shown again: with its outer corner where it was. The place is given as
    // the frame's, which the window system keeps whether or not it still
    // knows the frame's widths (else the dialog creeps by its title bar's
    // height); a dialog would otherwise be centred on its owner again.
    if (!isVisible() && closedAt_) {
        setAttribute(Qt::WA_Moved);
        if (QWindow* window = windowHandle())
            window->setFramePosition(*closedAt_);
        else
            move(*closedAt_);
    }
    show();
    raise();
    activateWindow();
    findWhat_->setFocus();
    findWhat_->selectAll();
}

} // namespace zelmora
