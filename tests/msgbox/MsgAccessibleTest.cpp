// What a screen reader finds in the message window, which paints its text
// itself: an alert that carries the message, a named picture and close button.

#include "MsgTestSupport.h"
#include "uMsgBox.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>

#include <functional>

namespace zelmora {
namespace {

using testing::PressKey;
using testing::RunWith;

// Holds what the accessibility layer reports for the window, its picture and its close button.
// Listen fills it while the window is open, so the test can compare it after the call has
// returned.
struct Heard {
    QAccessible::Role Role = QAccessible::NoRole;
    QString Name;
    QString Description;
    QString Picture;
    QString Close;
};

template <class Show>
Heard Listen(Show show)
{
    Heard heard;
    RunWith(
        [&](TfrmMsg& form) {
            // The form itself must expose an interface. The picture and close button are then read
            // through their own interfaces, by name.
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&form);
            ASSERT_NE(box, nullptr);
            heard.Role = box->role();
            heard.Name = box->text(QAccessible::Name);
            heard.Description = box->text(QAccessible::Description);
            heard.Picture = QAccessible::queryAccessibleInterface(form.imgIcon)->text(QAccessible::Name);
            heard.Close = QAccessible::queryAccessibleInterface(form.btClose)->text(QAccessible::Name);
            // Return closes the window, so the call inside show can return and Listen can hand
            // back what it collected.
            PressKey(form, Qt::Key_Return);
        },
        show);
    return heard;
}

TEST(MsgAccessible, AnAlertCarriesItsMessageAndNamesItsParts)
{
    // Each case pairs a call with the description, picture name and close-button name a screen
    // reader should get. The Arabic case expects the translated names.
    struct Case {
        const char* What;
        std::function<int()> Show;
        QString Description;
        QString Picture;
        QString Close;
    } const cases[] = {
        {"English warning", [] { return MsgWarning(QStringLiteral("Cannot find the file:| \"a.txt\"")); },
         QStringLiteral("Cannot find the file: \"a.txt\""), QStringLiteral("Warning"), QStringLiteral("Close")},
        {"English information", [] { return MsgInfo(QStringLiteral("Done")); }, QStringLiteral("Done"),
         QStringLiteral("Information"), QStringLiteral("Close")},
        {"Arabic warning", [] { return MsgWarningRtl(QStringLiteral("تعذر فتح الملف:| إنه مجلد.")); },
         QStringLiteral("تعذر فتح الملف: إنه مجلد."), QStringLiteral("تحذير"), QStringLiteral("إغلاق")},
    };
    // Name only has to be non-empty. The message goes in Description, with the bar that splits
    // heading from detail dropped: "file:| \"a.txt\"" is read as "file: \"a.txt\"".
    for (const Case& c : cases) {
        const Heard heard = Listen(c.Show);
        EXPECT_EQ(heard.Role, QAccessible::AlertMessage) << c.What;
        EXPECT_FALSE(heard.Name.isEmpty()) << c.What;
        EXPECT_EQ(heard.Description, c.Description) << c.What;
        EXPECT_EQ(heard.Picture, c.Picture) << c.What;
        EXPECT_EQ(heard.Close, c.Close) << c.What;
    }
}

} // namespace
} // namespace zelmora
