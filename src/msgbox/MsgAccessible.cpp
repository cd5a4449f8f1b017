/*
 * Makes the message window readable by a screen reader, although the window paints its text
 * itself. A factory registered once with Qt gives each zelmora::TfrmMsg widget an alert interface.
 * Its name is the caption, and its description and value are the message. NameMsgParts names the
 * box's parts and AnnounceMsg posts the alert for a box being shown.
 */
#include "MsgAccessible.h"

#include "MsgFlags.h"
#include "fMsg.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace zelmora {
namespace {

// The message as one line of text: heading, then detail.
QString SpokenMessage(const TfrmMsg& box)
{
    // Every "|" becomes a space and simplified folds runs of spaces, so "Saved|  File written"
    // gives "Saved File written".
    QString text = box.MessageText;
    text.replace(u'|', u' ');
    return text.simplified();
}

class MsgAccessibleInterface : public QAccessibleWidget {
public:
    explicit MsgAccessibleInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const TfrmMsg*>(widget());
        switch (t) {
        case QAccessible::Name:
            return box->CaptionText;
        case QAccessible::Description:
        case QAccessible::Value:
            return SpokenMessage(*box);
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* MsgFactory(const QString& className, QObject* object)
{
    // Returning null for any other class lets Qt build its usual interface.
    if (className == QLatin1String("zelmora::TfrmMsg") && object && object->isWidgetType())
        return new MsgAccessibleInterface(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void InstallMsgAccessibility()
{
    // The static initialiser runs installFactory on the first call only, so each new window can
    // call this freely.
    static const bool installed = (QAccessible::installFactory(MsgFactory), true);
    (void)installed;
}

void NameMsgParts(TfrmMsg& box, const QWidget* picture)
{
    const bool arabic = box.Flags & MB_RIGHT;
    struct Named {
        const QLabel* Picture;
        const char16_t* English;
        const char16_t* Arabic;
    };
    const Named names[] = {
        {box.imgInfo, u"Information", u"معلومات"},
        {box.imgWarning, u"Warning", u"تحذير"},
        {box.imgAsc, u"Question", u"سؤال"},
        {box.imgStop, u"Error", u"خطأ"},
    };
    // Cleared first, so a picture that matches none of the four leaves the icon unnamed.
    box.imgIcon->setAccessibleName(QString());
    for (const Named& named : names) {
        if (named.Picture == picture)
            box.imgIcon->setAccessibleName(QString::fromUtf16(arabic ? named.Arabic : named.English));
    }
    box.btClose->setAccessibleName(arabic ? QStringLiteral("إغلاق") : QStringLiteral("Close"));
}

void AnnounceMsg(TfrmMsg& box)
{
    QAccessibleEvent event(&box, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace zelmora
