#include "CommonDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>

namespace zelmora {

namespace {

DialogResponder& Responder()
{
    static DialogResponder responder;
    return responder;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save,
                                     bool overwritePrompt)
{
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QFont> RunFontDialog(QWidget* owner, const QFont& initial)
{
    // A face that is not installed is shown as the face that stands in for it.
    QFont shown = initial;
    if (!QFontDatabase::hasFamily(initial.family()))
        shown.setFamily(QFontInfo(initial).family());
    QFontDialog dialog(shown, owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // No effects section: underline and strike-out keep their values. The
    // sample keeps the height the section had beside it.
    int effectsHeight = 0;
    const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
    for (QGroupBox* group : groups) {
        if (!group->findChildren<QCheckBox*>().isEmpty()) {
            effectsHeight = std::max(effectsHeight, group->sizeHint().height());
            group->hide();
        }
    }
    for (QGroupBox* group : groups) {
        if (group->findChildren<QCheckBox*>().isEmpty())
            group->setMinimumHeight(effectsHeight);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

} // namespace

ScopedDialogResponder::ScopedDialogResponder(DialogResponder responder)
    : previous_(std::exchange(Responder(), std::move(responder)))
{
}

ScopedDialogResponder::~ScopedDialogResponder()
{
    Responder() = std::move(previous_);
}

QStringList NameFiltersFromFilter(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype paren = description.indexOf(u'(');
        if (paren > 0)
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        result.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}

bool FileDialogBase::run(const Answer& responder, bool save, bool overwritePrompt)
{
    const FileDialogRequest asked{title_, NameFiltersFromFilter(filter_), fileName_};
    const std::optional<QString> answer = responder
        ? responder(asked)
        : RunFileDialog(qobject_cast<QWidget*>(parent()), asked, save, overwritePrompt);
    if (!answer)
        return false;
    fileName_ = *answer;
    return true;
}

bool OpenDialog::execute()
{
    return run(Responder().openFile, false, false);
}

bool SaveDialog::execute()
{
    return run(Responder().saveFile, true, overwritePrompt_);
}

bool FontDialog::execute()
{
    const std::optional<QFont> answer = Responder().font
        ? Responder().font(font_)
        : RunFontDialog(qobject_cast<QWidget*>(parent()), font_);
    if (!answer)
        return false;
    font_ = *answer;
    return true;
}

} // namespace zelmora
