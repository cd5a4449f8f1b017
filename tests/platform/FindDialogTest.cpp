#include "FindDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelmora {
namespace {

QPushButton* FindNextButton(FindDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

TEST(FindDialog, RaisesFindForEachPressOfFindNextAndKeepsItsStateWhileClosed)
{
    QWidget owner;
    FindDialog dialog(&owner);
    EXPECT_TRUE(dialog.down());
    EXPECT_FALSE(dialog.matchCase());
    EXPECT_TRUE(dialog.findText().isEmpty());
    int finds = 0;
    QObject::connect(&dialog, &FindDialog::find, [&] { ++finds; });

    dialog.execute();
    QPushButton* findNext = FindNextButton(dialog);
    ASSERT_NE(findNext, nullptr);
    EXPECT_FALSE(findNext->isEnabled());
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), QStringLiteral("abc"));
    EXPECT_TRUE(findNext->isEnabled());
    QTest::mouseClick(findNext, Qt::LeftButton);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(finds, 2);

    dialog.setMatchCase(true);
    dialog.setDown(false);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.findText(), QStringLiteral("abc"));
    EXPECT_TRUE(dialog.matchCase());
    EXPECT_FALSE(dialog.down());
}

// Closed and shown again, the dialog comes back where it was, also after it
// was moved; it is not centred on its owner again.
TEST(FindDialog, ReopensWhereItWasClosed)
{
    QWidget owner;
    owner.setGeometry(100, 100, 500, 400);
    owner.show();
    FindDialog dialog(&owner);
    dialog.execute();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPoint corner = dialog.frameGeometry().topLeft();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round == 3) {
            dialog.move(corner + QPoint(-60, 45));
            QTest::qWait(10);
            corner = dialog.frameGeometry().topLeft();
        }
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
        dialog.execute();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.frameGeometry().topLeft(), corner);
    }
}

} // namespace
} // namespace zelmora
