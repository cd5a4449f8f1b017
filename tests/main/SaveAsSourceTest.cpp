// Save As and the file on disk: a file changed since it was opened is only
// copied when the user says so, and a long copy shows its progress and can be
// cancelled, leaving the destination as it was.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "SaveProgress.h"
#include "StandardPages.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <utime.h>

namespace zelmora {
namespace {

using namespace zelmora::testing;

// Code page index used with Pick and BuildCodePageTable, the same value as the NAFITHA enumerator.
constexpr int NAFITHA = 1;

// Only the folder's direct entries, held in a set so that comparing before and after ignores
// order.
std::set<std::string> EntriesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class SaveAsSourceTest : public DocumentWindowTest {
protected:
    // Clicks the button of the message window shown now whose caption is text.
    static void Answer(const QString& text)
    {
        // Looks through every top-level widget for a visible TfrmMsg and clicks the first matching
        // visible button.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TfrmMsg*>(top);
            if (!form || !form->isVisible())
                continue;
            for (QPushButton* button : VisibleButtons(*form)) {
                // The '&' shortcut marker is removed before comparing, so "&Yes" matches "Yes".
                if (button->text().remove(u'&') == text) {
                    button->click();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
};

TEST_F(SaveAsSourceTest, AFileChangedOnDiskSinceItWasOpenedIsCopiedOnlyWhenTheUserSaysSo)
{
    // كتاب in NAFITHA, and what the file may become: "كتاب" twice.
    const std::vector<std::uint8_t> twice = Repeat(KitabNafitha, 8);
    // A null change means the source is left as it was written.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;   // nothing: left alone
    } const cases[] = {
        {"unchanged", nullptr},
        {"truncated", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 0); }},
        {"grown", [&](const std::filesystem::path& p) { WriteBytes(p, twice); }},
        {"same size, other time",
         [](const std::filesystem::path& p) {
             // Sets the access and modification times to 1000000000 seconds after the epoch; the
             // bytes and size stay the same.
             struct utimbuf times {1000000000, 1000000000};
             ASSERT_EQ(::utime(p.c_str(), &times), 0);
         }},
        {"another file under its name",
         [](const std::filesystem::path& p) {
             const auto other = p.parent_path() / "other.txt";
             WriteBytes(other, ReadBytes(p));
             // Renaming the copy over the source leaves the same bytes under the same name, but as
             // a different file.
             std::filesystem::rename(other, p);
         }},
    };
    for (const Case& c : cases) {
        // Each change is tried with both answers.
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
            const auto source = dir / "book.txt";
            const auto copy = dir / "w_book.txt";
            // Removes the last round's copy so the exists checks mean something.
            std::filesystem::remove(copy);
            WriteBytes(source, KitabNafitha);
            Pick(NAFITHA);
            w.OpenFile(Path(source));
            // Caret at 2 so the No branch can check where it ends up.
            w.txt->setSelStart(2);
            ASSERT_EQ(w.txt->text(), Kitab);
            if (c.change)
                c.change(source);
            // Read after the change, so this is what Save As will find.
            const std::vector<std::uint8_t> onDisk = ReadBytes(source);

            messages.Shown.clear();
            // Answers the question while it is shown.
            messages.WhileShown = [&] { Answer(yes ? QStringLiteral("Yes") : QStringLiteral("No")); };
            SaveAs(Path(copy));
            // Cleared so later messages are not answered.
            messages.WhileShown = nullptr;

            if (!c.change) {
                EXPECT_TRUE(messages.Shown.empty());
                EXPECT_EQ(ReadBytes(copy), std::vector<std::uint8_t>({0xDF, 0xCA, 0xC7, 0xC8}));
                continue;
            }
            ASSERT_EQ(messages.Shown.size(), 1u);
            EXPECT_EQ(messages.Shown[0].Heading,
                      QStringLiteral("The file has changed on disk since it was opened: \"") + Isolated(Path(source)) + u'"');
            EXPECT_EQ(messages.Shown[0].Flags & 0xF, 0x4u) << "Yes and No";
            if (yes) {
                // What is on disk now, converted.
                CodePageTable table{};
                BuildCodePageTable(NAFITHA, table);
                std::vector<std::uint8_t> expected = onDisk;
                // The disk bytes as they are now, converted in place with the NAFITHA table.
                ConvertBytes(table, expected.data(), std::int32_t(expected.size()));
                EXPECT_EQ(ReadBytes(copy), expected);
                EXPECT_EQ(w.txt->text(), Kitab) << "the view is left as it was";
            } else {
                EXPECT_FALSE(std::filesystem::exists(copy)) << "nothing written";
                // Shown again as it is now, the caret kept where it can be.
                EXPECT_EQ(w.txt->text(), Repeat(Kitab, qsizetype(onDisk.size())));
                // For example, truncated to 0 bytes puts the caret at 0, and grown to 8 bytes
                // keeps it at 2.
                EXPECT_EQ(w.txt->selStart(), std::min<int>(2, int(onDisk.size())));
                // Now the view and the disk agree: no question.
                messages.Shown.clear();
                // The view now matches the disk, so this Save As asks nothing.
                SaveAs(Path(copy));
                EXPECT_TRUE(messages.Shown.empty());
                EXPECT_TRUE(std::filesystem::exists(copy));
            }
        }
    }
}

TEST_F(SaveAsSourceTest, ALongCopyShowsItsProgressAndCancelLeavesTheDestinationAsItWas)
{
    const int delay = SaveProgressDelayMs;
    // Zero delay makes the progress window appear at once; the value is restored at the end.
    SaveProgressDelayMs = 0;

    // Both rows convert to the same 1 << 20 bytes: this row's 2 << 20 input bytes give half as
    // many output bytes.
    const std::vector<std::uint8_t> utf8Kitab = {0xD9, 0x83, 0xD8, 0xAA, 0xD8, 0xA7, 0xD8, 0xA8};
    struct Case {
        const char* name;
        int page;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> converted;
    } const cases[] = {
        {"NAFITHA", NAFITHA, Repeat(KitabNafitha, 1 << 20), Repeat({0xDF, 0xCA, 0xC7, 0xC8}, 1 << 20)},
        {"UTF-8", int(SourcePage::Utf8), Repeat(utf8Kitab, 2 << 20), Repeat({0xDF, 0xCA, 0xC7, 0xC8}, 1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir / "big.txt";
        const auto dest = dir / "copy.txt";
        WriteBytes(source, c.bytes);
        // Pre-filled so a cancel can be seen leaving it untouched.
        WriteBytes(dest, {'o', 'l', 'd'});
        Pick(c.page);
        w.OpenFile(Path(source));
        // Taken after the open and before the save, so any leftover piece of the copy would show
        // up as a new entry.
        const std::set<std::string> before = EntriesIn(dir.path());

        // Cancel once the bar is half full.
        int shownAt = -1;
        bool clicked = false;
        // The watcher can fire only while SaveAs runs the event loop, so clicked being true shows
        // that it does.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QProgressDialog* dialog : w.findChildren<QProgressDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                if (shownAt < 0)
                    shownAt = dialog->value();
                // Clicks only once, on the first tick at or past half the maximum.
                if (!clicked && dialog->value() >= dialog->maximum() / 2) {
                    clicked = true;
                    QPushButton* cancel = dialog->findChild<QPushButton*>();
                    ASSERT_NE(cancel, nullptr);
                    EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
            }
        });
        watcher.start(0);
        messages.Shown.clear();
        SaveAs(Path(dest));
        watcher.stop();

        EXPECT_TRUE(clicked);
        EXPECT_GE(shownAt, 0) << "the progress showed";
        // The dialog must first be seen before its value reaches 500.
        EXPECT_LT(shownAt, 500);
        EXPECT_EQ(ReadBytes(dest), std::vector<std::uint8_t>({'o', 'l', 'd'})) << "left as it was";
        EXPECT_EQ(EntriesIn(dir.path()), before) << "no piece of the copy is left";
        EXPECT_TRUE(messages.Shown.empty());
        EXPECT_TRUE(w.findChildren<QProgressDialog*>().isEmpty()) << "the progress window is gone";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // Not cancelled, the same copy is made whole.
        SaveAs(Path(dest));
        EXPECT_EQ(ReadBytes(dest), c.converted);
        EXPECT_TRUE(w.findChildren<QProgressDialog*>().isEmpty());
    }
    SaveProgressDelayMs = delay;
}

} // namespace
} // namespace zelmora
