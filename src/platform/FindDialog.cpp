#include "FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelmora {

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
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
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

void FindDialog::execute()
{
    show();
    raise();
    activateWindow();
    findWhat_->setFocus();
    findWhat_->selectAll();
}

} // namespace zelmora
