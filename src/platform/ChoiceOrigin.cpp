/*
 * Records on the combo box, as a dynamic property, whether the last key or mouse event to reach it
 * or its open list came from the keyboard. One filter, owned by the combo box, watches the box,
 * its view and the view's viewport, and each reading resets the answer.
 */
#include "ChoiceOrigin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace zelmora {

namespace {

// Where the list keeps the answer.
constexpr char FromKeyboardProperty[] = "zelmoraChoiceFromKeyboard";

// Child of the list: writes the origin of the last key or button into it.
class ChoiceOriginFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            parent()->setProperty(FromKeyboardProperty, true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            parent()->setProperty(FromKeyboardProperty, false);
            break;
        default:
            break;
        }
        // Passes every event on, so the list still receives it.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void WatchChoiceOrigin(QComboBox* List)
{
    auto* filter = new ChoiceOriginFilter(List);
    List->installEventFilter(filter);
    List->view()->installEventFilter(filter);
    // Mouse events in the open list go to the viewport rather than the view, so both need the
    // filter.
    List->view()->viewport()->installEventFilter(filter);
}

bool ChoiceCameFromKeyboard(QComboBox* List)
{
    const bool fromKeyboard = List->property(FromKeyboardProperty).toBool();
    // Reset so that a later change the program makes reads as false.
    List->setProperty(FromKeyboardProperty, false);
    return fromKeyboard;
}

} // namespace zelmora
