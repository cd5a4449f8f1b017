/*
 * Checks TranslateForm, which walks a window's components and replaces the text of each one whose
 * Tag has an entry in the table loaded at that moment. SampleForm builds a main window with a
 * menu, actions, a label, a button, a status bar message and a nested dialog, and tags them
 * through SetTag. Each case loads a language, builds a fresh form and translates it, then checks
 * texts, accessible names without the "&", and the components that must keep their designed state.
 * A final test checks that Qt's own translated strings follow the language that was loaded.
 */
#include "uLocal_Zelmora.h"

#include "Tag.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace zelmora {
namespace {

// A window with one component of each kind the translation knows, some with
// Tags and some without, and a dialog of its own inside it.
struct SampleForm {
    // Members are initialized in declaration order, and every member below uses window or menu, so
    // window must stay first.
    QMainWindow window;
    // The designed title differs from the expected "File", so a passing check shows that the title
    // was rewritten.
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Fiile"));
    QAction* item = menu->addAction(QStringLiteral("Open..."));
    QAction* untagged = menu->addAction(QStringLiteral("English"));
    QAction* separator = menu->addSeparator();
    QAction* unknown = menu->addAction(QStringLiteral("Designed"));
    QLabel* label = new QLabel(QStringLiteral("Label1"), &window);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &window);
    QDialog* dialog = new QDialog(&window);
    QLabel* dialogLabel = new QLabel(QStringLiteral("inner"), dialog);

    SampleForm()
    {
        window.setWindowTitle(QStringLiteral("design"));
        SetTag(&window, 120);
        SetTag(menu, 20100);
        SetTag(item, 20101);
        // 999 has no entry. On an action this keeps the designed text, but on a window's own Tag
        // (see the caption cases below) it blanks the title.
        SetTag(unknown, 999);
        SetTag(label, 10203);
        SetTag(button, 10103);
        SetTag(dialog, 121);
        SetTag(dialogLabel, 10204);
        window.statusBar()->showMessage(QStringLiteral("simple text"));
    }
};

class TranslateFormTest : public ::testing::Test {
protected:
    void TearDown() override { LoadEnglishStrings(); }
};

TEST_F(TranslateFormTest, WritesTaggedComponentsInTheLanguageInForce)
{
    struct Expected {
        bool arabic;
        const char16_t* caption;
        const char16_t* menu;
        const char16_t* item;
        const char16_t* label;
        const char16_t* button;
        const char16_t* spokenButton;   // what a screen reader says: no "&"
        const char16_t* dialog;
    };
    // Id 120 has the same text in both languages. The Arabic button text ends in "&", which its
    // accessible name drops.
    const Expected cases[] = {
        {false, u"Zelmora", u"File", u"Open", u"Code Page:", u"&Ok", u"Ok", u"Goto line"},
        {true, u"Zelmora", u"ملف", u"فتح", u"صفحة الترميز:", u"موافق&", u"موافق", u"انتقال لسطر"},
    };
    for (const Expected& c : cases) {
        c.arabic ? LoadArabicStrings() : LoadEnglishStrings();
        // Each case gets a fresh form, so a translation starts from the designed texts and not
        // from the previous language's texts.
        SampleForm form;
        TranslateForm(&form.window);
        EXPECT_EQ(form.window.windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(form.menu->title(), QString::fromUtf16(c.menu));
        EXPECT_EQ(form.item->text(), QString::fromUtf16(c.item));
        EXPECT_EQ(form.label->text(), QString::fromUtf16(c.label));
        EXPECT_EQ(form.button->text(), QString::fromUtf16(c.button));
        EXPECT_EQ(form.button->accessibleName(), QString::fromUtf16(c.spokenButton));
        // The label's text has no "&", so its accessible name equals its text.
        EXPECT_EQ(form.label->accessibleName(), QString::fromUtf16(c.label));
        EXPECT_EQ(form.dialog->windowTitle(), QString::fromUtf16(c.dialog));
        // Tag 0 and a Tag without an entry keep the designed texts; a status
        // bar loses its simple text; a window inside keeps its own components.
        EXPECT_EQ(form.untagged->text(), QStringLiteral("English"));
        EXPECT_TRUE(form.separator->isSeparator());
        EXPECT_EQ(form.unknown->text(), QStringLiteral("Designed"));
        EXPECT_TRUE(form.window.statusBar()->currentMessage().isEmpty());
        EXPECT_EQ(form.dialogLabel->text(), QStringLiteral("inner"));
    }
}

TEST_F(TranslateFormTest, AWindowsOwnTagIsAlwaysUsed)
{
    struct CaptionCase {
        int tag;
        const char* caption;
    };
    // Only 121 has an entry. A window's caption is set from its own Tag even when the lookup
    // fails, so 0, 999 and -1 all leave the title empty.
    const CaptionCase cases[] = {{121, "Goto line"}, {0, ""}, {999, ""}, {-1, ""}};
    for (const CaptionCase& c : cases) {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("design"));
        SetTag(&dialog, c.tag);
        TranslateForm(&dialog);
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.caption)) << c.tag;
    }
}

} // namespace
} // namespace zelmora

namespace zelmora {
namespace {

// Qt's own dialogs and buttons speak the interface language too.
TEST(QtTranslation, FollowsTheInterfaceLanguage)
{
    // Qt's translate is called right after each load with nothing in between, so the load alone
    // must switch Qt's strings.
    LoadArabicStrings();
    const QString arabicCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    LoadEnglishStrings();
    const QString englishCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_NE(arabicCancel, QStringLiteral("Cancel"));
    // Checking the text direction rather than an exact string keeps the test independent of Qt's
    // own wording.
    EXPECT_TRUE(arabicCancel.isRightToLeft()) << arabicCancel.toStdString();
    EXPECT_EQ(englishCancel, QStringLiteral("Cancel"));
}

} // namespace
} // namespace zelmora
