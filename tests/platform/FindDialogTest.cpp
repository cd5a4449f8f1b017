/*
 * Tests FindDialog: its starting options, one find signal per Find Next press, and options and
 * text kept after it is closed. It also tests that each button's contents area holds its Arabic
 * caption at a 22-point desktop font, and that it reopens at its last corner, also after a move.
 * FindNextButton finds Find Next as the default button. InkWidth draws a caption into an image and
 * measures the dark pixels, and the result is compared with the contents rectangle the style
 * reports.
 */
#include "FindDialog.h"

#include "DesktopFont.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>

namespace zelmora {
namespace {

QPushButton* FindNextButton(FindDialog& dialog)
{
    // Find Next is found as the default button, not by caption, so it is still found after the
    // captions are replaced.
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
    // With an empty text box Find Next is disabled; typing "abc" enables it.
    EXPECT_FALSE(findNext->isEnabled());
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), QStringLiteral("abc"));
    EXPECT_TRUE(findNext->isEnabled());
    QTest::mouseClick(findNext, Qt::LeftButton);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(finds, 2);

    dialog.setMatchCase(true);
    dialog.setDown(false);
    // reject hides the dialog without destroying it; the text and the options set just before can
    // still be read.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.findText(), QStringLiteral("abc"));
    EXPECT_TRUE(dialog.matchCase());
    EXPECT_FALSE(dialog.down());
}

// Closed and shown again, the dialog comes back where it was, also after it
// was moved; it is not centred on its owner again.
// The width of the ink of text as a painter draws it, "&"-marked letter
// underlined.
int InkWidth(const QFont& font, const QString& text)
{
    // Ink beyond 1200 pixels would be cut off, and a caption that long would measure short.
    QImage image(1200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // TextShowMnemonic draws the "&"-marked letter underlined instead of the ampersand, so the
    // underline counts as ink.
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text);
    painter.end();
    // left starts past the last column and right before the first, and each pixel darker than grey
    // 128 widens the span: ink in columns 500 to 620 gives 121, and no ink at all gives -1 - 1200
    // + 1 = -1200.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

// Arabic captions with an underlined letter are drawn wider than Qt measures
// them; at a large font each button still holds its caption with its margins.
TEST(FindDialog, ButtonsHoldTheirArabicCaptionsAtALargeFont)
{
    const testing::ScopedDesktopFont desktop(22);
    QWidget owner;
    FindDialog dialog(&owner);
    // Right to left, as the Arabic captions are laid out.
    dialog.setLayoutDirection(Qt::RightToLeft);
    QPushButton* findNext = FindNextButton(dialog);
    ASSERT_TRUE(findNext);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->setText(button == findNext ? QString::fromUtf8("بحث &تالي") : QString::fromUtf8("إل&غاء الأمر"));
    dialog.execute();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // SE_PushButtonContents is the room the style leaves inside the button's margins; it must
        // be at least as wide as the drawn ink.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(contents.width(), InkWidth(button->font(), button->text()));
    }
    dialog.reject();
}

TEST(FindDialog, ReopensWhereItWasClosed)
{
    QWidget owner;
    owner.setGeometry(100, 100, 500, 400);
    owner.show();
    FindDialog dialog(&owner);
    dialog.execute();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // frameGeometry includes the window frame, so the outer corner is compared.
    QPoint corner = dialog.frameGeometry().topLeft();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round == 3) {
            // In round 3 the dialog moves 60 left and 45 down. qWait lets the move land before the
            // new corner is read, and later rounds must come back there.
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
