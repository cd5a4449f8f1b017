#include "CommonDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QIcon>
#include <QPainter>
#include <QGroupBox>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

#include "LocalFileName.h"
#include "ScreenFit.h"
#include "WindowFrame.h"

#include <sys/stat.h>

#include <algorithm>

namespace zelmora {

namespace {

// Something there to replace, symbolic links followed: a folder is not (its
// name is refused when written), nor a link that leads nowhere.
bool IsReplaceableFile(const QString& name)
{
    struct stat status {};
    return ::stat(EncodeFileName(name).constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

DialogResponder& Responder()
{
    static DialogResponder responder;
    return responder;
}

// Qt's own dialogs size a push button to its caption's advance: an Arabic
// caption's marks and tails reach past its last letter and are cut ("ألغِ"
// shows as "ألغ"), and the caption sits against the edge. Their buttons get
// room for the caption's ink and a character's margin on either side.
class RoomyButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type != CT_PushButton || !button || button->text.isEmpty())
            return size;
        QString caption = button->text;
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const QFontMetrics& metrics = button->fontMetrics;
        const int ink = metrics.boundingRect(caption).width();
        const int overhang = std::max(0, ink - metrics.horizontalAdvance(caption));
        size.rwidth() += overhang + 2 * metrics.averageCharWidth();
        return size;
    }

    // Qt lays a button's icon and caption out as one centred block only from
    // left to right: in a right-to-left button the caption is pushed against
    // the far edge, where its tails and marks are cut. Here the block is
    // centred in either direction, the icon at the caption's start.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButtonLabel || !button || button->direction != Qt::RightToLeft
            || button->icon.isNull() || button->text.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect area = button->rect;
        const QFontMetrics& metrics = button->fontMetrics;
        QString caption = button->text;
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const int textWidth = metrics.horizontalAdvance(caption);
        const int spacing = 4;
        const QSize icon = button->iconSize;
        const int left = area.left() + (area.width() - (icon.width() + spacing + textWidth)) / 2;
        const QRect textRect(left, area.top(), textWidth, area.height());
        const QRect iconRect(left + textWidth + spacing, area.top() + (area.height() - icon.height()) / 2,
                             icon.width(), icon.height());
        const bool enabled = button->state & State_Enabled;
        button->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled,
                           (button->state & State_On) ? QIcon::On : QIcon::Off);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
            flags |= Qt::TextHideMnemonic;
        proxy()->drawItemText(painter, textRect, flags, button->palette, enabled, button->text, QPalette::ButtonText);
    }
};

void GiveButtonsRoom(QDialog& dialog)
{
    auto* style = new RoomyButtonStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&dialog);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->setStyle(style);
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The save dialog's owner asks before a file is replaced, in the
    // program's own language.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    GiveButtonsRoom(dialog);
    // Qt sizes the dialog to its contents' wishes, which a large font on a
    // small screen takes past the screen's edges.
    FitOnScreenWhenShown(&dialog, owner ? owner->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QFont> RunFontDialog(QWidget* owner, const QFont& initial)
{
    // The dialog opens on the face and style the font is drawn with: a face
    // that is not installed is shown as the face that stands in for it, and
    // the style by the face's own name for it ("Book", not "Normal", which the
    // dialog would not find and answer with the first style of its list).
    const QFontInfo drawn(initial);
    QFont shown = initial;
    if (!QFontDatabase::hasFamily(initial.family()))
        shown.setFamily(drawn.family());
    if (shown.styleName().isEmpty() && !drawn.styleName().isEmpty())
        shown.setStyleName(drawn.styleName());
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
    QList<QGroupBox*> kept;
    for (QGroupBox* group : groups) {
        if (group->findChildren<QCheckBox*>().isEmpty()) {
            group->setMinimumHeight(effectsHeight);
            kept.append(group);
        }
    }
    GiveButtonsRoom(dialog);
    // A large font on a small screen takes that height past the screen's
    // bottom, and the buttons with it: there the sample gives up what the
    // screen lacks, down to what it needs itself.
    const QWidget* like = owner ? owner->window() : nullptr;
    const QMargins frame = FrameMargins(&dialog, like);
    const int room = WorkAreaFor(like ? like : &dialog).height() - frame.top() - frame.bottom();
    const int lacking = dialog.minimumSizeHint().height() - room;
    if (lacking > 0) {
        for (QGroupBox* group : kept)
            group->setMinimumHeight(std::max(group->minimumSizeHint().height(), effectsHeight - lacking));
    }
    FitOnScreenWhenShown(&dialog, like);
    const QFont opened = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Confirmed as it opened: the font stays exactly as it was.
    if (dialog.currentFont() == opened)
        return initial;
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

bool FileDialogBase::run(const Answer& responder, bool save)
{
    const FileDialogRequest asked{title_, NameFiltersFromFilter(filter_), fileName_};
    const std::optional<QString> answer = responder
        ? responder(asked)
        : RunFileDialog(qobject_cast<QWidget*>(parent()), asked, save);
    if (!answer)
        return false;
    fileName_ = *answer;
    return true;
}

bool OpenDialog::execute()
{
    return run(Responder().openFile, false);
}

bool SaveDialog::execute()
{
    const auto& ask = Responder().replaceFile ? Responder().replaceFile : confirmReplace_;
    while (run(Responder().saveFile, true)) {
        if (!ask || !IsReplaceableFile(fileName()) || ask(fileName()))
            return true;
    }
    return false;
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
