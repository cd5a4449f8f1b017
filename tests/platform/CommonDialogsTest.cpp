/*
 * Tests the file and font dialog wrappers. Filter strings in "description|patterns" form become Qt
 * name filters. A DialogResponder installed by ScopedDialogResponder answers the dialogs instead
 * of showing them. Other tests use the real Qt dialogs to check that the font dialog opens on the
 * drawn face and returns the font, that file dialog buttons have room for Arabic captions, and
 * that the save dialog confirms replacing an existing file. Those real dialogs are answered from a
 * zero-delay timer, which runs inside the modal loop that execute enters.
 */
#include "CommonDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QObject>
#include <QTimer>

#include "TempDir.h"

#include <filesystem>
#include <fstream>

namespace zelmora {
namespace {

TEST(CommonDialogs, FiltersBecomeQtNameFilters)
{
    // Each description/pattern pair gives one filter. "(*.*)" is written as "(*)". A ';'-separated
    // pattern list is joined with spaces in parentheses after a description that has none.
    EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Text Files (*.txt)|*.txt|DBF Files (*.dbf)|*.dbf|All Files (*.*)|*.*")),
              QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("DBF Files (*.dbf)"),
                           QStringLiteral("All Files (*)")}));
    EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Pictures|*.png;*.jpg")),
              QStringList({QStringLiteral("Pictures (*.png *.jpg)")}));
    EXPECT_TRUE(NameFiltersFromFilter(QString()).isEmpty());
}

TEST(CommonDialogs, AResponderAnswersInsteadOfAPersonAndTheDialogsKeepTheAnswer)
{
    QObject owner;
    OpenDialog open(&owner);
    SaveDialog save(&owner);
    FontDialog font(&owner);
    open.setFilter(QStringLiteral("Text Files (*.txt)|*.txt"));
    open.setFileName(QStringLiteral("/old/a.txt"));
    save.setFileName(QStringLiteral("/docs/w_a.txt"));
    font.setFont(QFont(QStringLiteral("Courier New"), 11));

    // Collects the requests the file responders receive, so the test can check what each dialog
    // passed in.
    QList<FileDialogRequest> asked;
    DialogResponder responder;
    responder.openFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        asked.append(request);
        return QStringLiteral("/new/b.txt");
    };
    responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        asked.append(request);
        // Returning nullopt stands for a cancelled dialog.
        return std::nullopt;
    };
    responder.font = [](const QFont& initial) -> std::optional<QFont> {
        QFont chosen = initial;
        chosen.setPointSize(14);
        return chosen;
    };
    {
        // The responder applies only inside this scope; the dialogs call it instead of showing
        // anything.
        ScopedDialogResponder scope(responder);
        EXPECT_TRUE(open.execute());
        EXPECT_FALSE(save.execute());
        EXPECT_TRUE(font.execute());
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].fileName, QStringLiteral("/old/a.txt"));
    EXPECT_EQ(asked[0].nameFilters, QStringList({QStringLiteral("Text Files (*.txt)")}));
    EXPECT_EQ(asked[1].fileName, QStringLiteral("/docs/w_a.txt"));
    // Open takes the chosen name. Save, cancelled, keeps its earlier name. The font keeps its
    // family and takes the new size.
    EXPECT_EQ(open.fileName(), QStringLiteral("/new/b.txt"));
    EXPECT_EQ(save.fileName(), QStringLiteral("/docs/w_a.txt"));
    EXPECT_EQ(font.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(font.font().pointSize(), 14);
}

// The real font dialog opens on the font's own face and style, and OK with
// nothing changed gives the font back exactly; a change is taken.
TEST(CommonDialogs, TheFontDialogOpensOnTheFontAndGivesItBackUnchanged)
{
    const auto font = [](QStringList families, int points, bool bold, bool italic) {
        QFont f;
        f.setFamilies(families);
        f.setPointSize(points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    };
    const struct {
        const char* name;
        QFont font;
    } cases[] = {
        {"regular", font({QStringLiteral("DejaVu Sans")}, 11, false, false)},
        {"bold italic", font({QStringLiteral("DejaVu Sans")}, 14, true, true)},
        {"monospaced italic", font({QStringLiteral("Liberation Mono")}, 9, false, true)},
        {"first face missing", font({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")}, 11, false, false)},
    };
    for (const auto& c : cases) {
        for (const bool change : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (change ? ", size changed" : ", unchanged"));
            // QFontInfo reports the face actually used to draw the font. In the missing-first-face
            // case this differs from the first family named, so the dialog is compared with what
            // is drawn.
            const QFontInfo drawn(c.font);
            QObject owner;
            FontDialog dialog(&owner);
            dialog.setFont(c.font);
            QFont opened;
            // The zero-delay timer fires inside execute's modal loop, where the open dialog is the
            // active modal widget. A failed ASSERT here returns only from the lambda.
            QTimer::singleShot(0, [&] {
                auto* shown = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                opened = shown->currentFont();
                if (change) {
                    QFont bigger = opened;
                    bigger.setPointSize(20);
                    shown->setCurrentFont(bigger);
                }
                shown->accept();
            });
            ASSERT_TRUE(dialog.execute());
            EXPECT_EQ(opened.family(), drawn.family());
            EXPECT_EQ(opened.italic(), drawn.italic());
            EXPECT_EQ(opened.bold(), drawn.bold());
            // Unchanged, the returned font must equal the original, family list included, not the
            // face the dialog resolved it to.
            if (!change) {
                EXPECT_EQ(dialog.font(), c.font);
                EXPECT_EQ(dialog.font().families(), c.font.families());
            } else {
                // Changed, the new size is taken and the drawn style is kept.
                EXPECT_EQ(dialog.font().pointSize(), 20);
                EXPECT_EQ(dialog.font().italic(), drawn.italic());
                EXPECT_EQ(dialog.font().bold(), drawn.bold());
            }
        }
    }
}

// Qt's own dialogs give an Arabic caption room for its marks and a margin.
TEST(CommonDialogs, TheFileDialogsButtonsHoldTheirArabicCaptions)
{
    QWidget owner;
    OpenDialog open(&owner);
    // Counts the buttons measured; two are expected, the accept and reject buttons.
    int checked = 0;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        shown->setLabelText(QFileDialog::Accept, QString::fromUtf16(u"احفظ"));   // احفظ
        shown->setLabelText(QFileDialog::Reject, QString::fromUtf16(u"ألغِ"));   // ألغِ
        shown->setLayoutDirection(Qt::RightToLeft);
        // As a desktop's icon theme gives them: an icon beside each caption.
        QPixmap icon(16, 16);
        icon.fill(Qt::darkGray);
        // (Open with no file chosen is disabled, drawn grey: enabled, its
        // caption is drawn in the text colour.)
        for (QPushButton* button : shown->findChildren<QPushButton*>()) {
            button->setIcon(QIcon(icon));
            button->setEnabled(true);
        }
        // Lets the layout take in the new captions, direction and icons before any size is read.
        QCoreApplication::processEvents();
        for (QPushButton* button : shown->findChildren<QPushButton*>()) {
            // Measures only visible buttons whose caption starts at U+0600 or above, where the
            // Arabic block begins.
            if (!button->isVisible() || button->text().isEmpty() || button->text().at(0).unicode() < 0x0600)
                continue;
            const QFontMetrics metrics(button->font());
            // Takes the wider of the ink bounds and the advance, so marks reaching past the
            // advance still count.
            const int ink = std::max(metrics.boundingRect(button->text()).width(), metrics.horizontalAdvance(button->text()));
            EXPECT_GE(button->width() - ink, 2 * metrics.averageCharWidth()) << button->text().toStdString();
            // Drawn, the caption's ink keeps clear of both sides (with or
            // without the button's icon beside it).
            const QImage drawn = button->grab().toImage();
            const qreal ratio = drawn.devicePixelRatio();
            int first = drawn.width(), last = -1;
            // Skips 3 device pixels at each edge as the frame. A pixel greyer than 160 counts as
            // ink.
            const int edge = int(3 * ratio); // the button's frame
            for (int x = edge; x < drawn.width() - edge; ++x)
                for (int y = edge; y < drawn.height() - edge; ++y)
                    if (qGray(drawn.pixel(x, y)) < 160) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            EXPECT_GE(last, 0) << "nothing drawn";
            // Half an average character width in device pixels: an average width of 7 at ratio 2
            // gives 7 / 2 = 3, then 6.
            const int clear = int(metrics.averageCharWidth() / 2 * ratio);
            EXPECT_GE(first, clear) << button->text().toStdString();
            EXPECT_LE(last, drawn.width() - 1 - clear) << button->text().toStdString();
            ++checked;
        }
        shown->reject();
    });
    // The lambda rejects the dialog, so execute returns false.
    EXPECT_FALSE(open.execute());
    EXPECT_EQ(checked, 2);
}

// The save dialog asks before it takes a name that is a file already (links
// followed); a "no" shows the dialog again with that name.
TEST(CommonDialogs, TheSaveDialogAsksBeforeItTakesAnExistingFile)
{
    // The cases cover a new name, a regular file, a link to it, a directory and a dangling link.
    // Only names that resolve to an existing regular file should prompt.
    testing::TempDir dir;
    std::ofstream(dir / "there.txt") << "x";
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "there.txt", dir / "link.txt");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.txt");
    const struct {
        const char* name;
        bool asked;
    } cases[] = {
        {"new.txt", false}, {"there.txt", true}, {"link.txt", true}, {"folder", false}, {"dangling.txt", false},
    };
    for (const auto& c : cases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (yes ? " yes" : " no"));
            const QString path = QString::fromStdString((dir / c.name).string());
            QObject owner;
            SaveDialog save(&owner);
            QStringList proposed;
            QStringList questions;
            // Records each path it is asked about and answers with the case's yes or no.
            save.setConfirmReplace([&](const QString& name) {
                questions.append(name);
                return yes;
            });
            DialogResponder responder;
            // Proposes the path the first time and cancels the second, so a "no" ends after one
            // re-showing.
            responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
                proposed.append(request.fileName);
                if (proposed.size() > 1)
                    return std::nullopt;
                return path;
            };
            const ScopedDialogResponder scope(responder);
            const bool confirmed = save.execute();
            EXPECT_EQ(questions, c.asked ? QStringList{path} : QStringList{});
            // Confirmed when no question was needed or the answer was yes. A "no" shows the dialog
            // again with the same path, and the cancel then makes execute false.
            EXPECT_EQ(confirmed, !c.asked || yes);
            EXPECT_EQ(proposed.size(), c.asked && !yes ? 2 : 1);
            if (proposed.size() == 2) {
                EXPECT_EQ(proposed[1], path);
            }
        }
    }
}

} // namespace
} // namespace zelmora
