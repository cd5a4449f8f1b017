// "Save As...": the converted copy of the whole current file, never written
// onto the file itself, never left half written, and a warning when it
// cannot be made.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "MsgFlags.h"
#include "uFileRourtin.h"

#include <QAction>

#include <cerrno>
#include <filesystem>
#include <set>
#include <utility>

namespace zelmora {
namespace {

using namespace zelmora::testing;

// Positions in the code page list, counted from 0, as given to Pick and stored in the cases' pick
// fields; in the first test WINDOWS yields the same copy as making no pick at all.
enum Page { WINDOWS, NAFITHA, SAKHR, ADOS, IBM };

// Lists only the folder's direct entries, not recursing. Links are listed under their own names
// and not followed. A set makes comparisons ignore the order of iteration.
std::set<std::string> EntriesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// File faults for the life of the object.
class ScopedFileFaults {
public:
    // The faults apply from construction until destruction. The destructor installs an empty
    // FileFaults, so the next case writes normally even when a failed assertion leaves the block
    // early.
    explicit ScopedFileFaults(const FileFaults& faults) { SetFileFaultsForTesting(faults); }
    ~ScopedFileFaults() { SetFileFaultsForTesting({}); }
};

class SaveAsTest : public DocumentWindowTest {
protected:
    // Runs "Save As..." and confirms the dialog with dest, and replacing it
    // when it is there; returns what the dialog was asked.
    FileDialogRequest SaveAs(const QString& dest)
    {
        FileDialogRequest asked;
        DialogResponder responder;
        // Records the request so the caller can check the proposed name and filters, then confirms
        // with dest. If the dialog is never shown, asked stays default-constructed.
        responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
            asked = request;
            return dest;
        };
        // Always answering yes lets a destination left by an earlier round be overwritten. No
        // replace question reaches messages, unlike the replace test below, which sets no
        // replaceFile.
        responder.replaceFile = [](const QString&) { return true; };
        const ScopedDialogResponder scope(responder);
        w.mnuSaveAs->trigger();
        return asked;
    }

    static QString CannotSave(const QString& dest, const char* reason)
    {
        // The expected warning is a fixed prefix, dest passed through Isolated, a closing quote, a
        // newline and a space, then the reason. With an empty reason only the prefix up to that
        // space remains, which the link test uses with startsWith.
        return QStringLiteral("Cannot save the file:| \"") + Isolated(dest) + QStringLiteral("\"\n ") + QString::fromUtf8(reason);
    }
};

TEST_F(SaveAsTest, TheCopyIsConvertedWithTheCurrentCodePage)
{
    struct Case {
        int pick;   // -1: no pick yet, so nothing is converted
        std::vector<std::uint8_t> copy;
    };
    // Each case lists the exact bytes expected in the copy after saving with that pick. The first
    // case, with no pick, and the WINDOWS case expect the same bytes.
    const Case cases[] = {
        {-1, {0xF4, 0xE0, 0xAB, 0xAC}},
        {NAFITHA, {0xDF, 0xCA, 0xC7, 0xC8}},
        {SAKHR, {0xE1, 0xCA, 0xC7, 0xC8}},
        {IBM, {0xE5, 0xDC, 0xCB, 0xA1}},
        {WINDOWS, {0xF4, 0xE0, 0xAB, 0xAC}},
    };
    const QString source = Write("kitab.txt", KitabNafitha);
    // The name the dialog is expected to propose: the source's name with a w_ prefix, in the same
    // folder.
    const QString proposed = Path(dir / "w_kitab.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        // The file is reopened every round because the previous round ended with the copy open,
        // read with WINDOWS.
        w.OpenFile(source);
        if (c.pick >= 0)
            Pick(c.pick);
        // The text is captured before saving so that the copy, reopened without conversion, can be
        // compared against what the converted source showed.
        const QString shown = w.txt->text();

        // From the second round on, w_kitab.txt already exists and is replaced through the
        // responder's yes.
        const FileDialogRequest asked = SaveAs(proposed);
        EXPECT_EQ(asked.fileName, proposed);
        EXPECT_EQ(asked.nameFilters, QStringList({"Text Files (*.txt)", "All Files (*)"}));
        EXPECT_EQ(ReadBytes(dir / "w_kitab.txt"), c.copy);
        // Saving never touches the source, whatever page was picked.
        EXPECT_EQ(ReadBytes(dir / "kitab.txt"), KitabNafitha);

        // The copy read without conversion shows what the source showed.
        Pick(WINDOWS);
        w.OpenFile(proposed);
        EXPECT_EQ(w.txt->text(), shown);
    }
    // Five saves, four of them over an existing copy, and no message at all.
    EXPECT_TRUE(messages.Shown.empty());
    // Only the source and the one copy remain, so no temporary file is left behind by any round.
    EXPECT_EQ(EntriesIn(dir.path()), (std::set<std::string>{"kitab.txt", "w_kitab.txt"}));
}

TEST_F(SaveAsTest, TheCurrentFileItselfOrALinkToItIsNeverWritten)
{
    const QString source = Write("kitab.txt", KitabNafitha);
    // A hard link shares the source's file, so writing through hard.txt would change kitab.txt as
    // well.
    std::filesystem::create_hard_link(dir / "kitab.txt", dir / "hard.txt");
    std::filesystem::create_symlink(dir / "kitab.txt", dir / "soft.txt");
    const auto before = EntriesIn(dir.path());
    w.OpenFile(source);
    Pick(NAFITHA);

    // The three names reach the same file by its own path, by a hard link and by a symbolic link;
    // each one must be refused.
    for (const QString& dest : {source, Path(dir / "hard.txt"), Path(dir / "soft.txt")}) {
        SCOPED_TRACE(dest.toStdString());
        messages.Shown.clear();
        SaveAs(dest);
        EXPECT_EQ(ReadBytes(dir / "kitab.txt"), KitabNafitha);
        EXPECT_EQ(EntriesIn(dir.path()), before);
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Text, CannotSave(dest, "It is the file being converted."));
        EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Warning"));
        // The mask keeps the warning icon and the right-to-left flag. In a left-to-right window
        // only the icon may be set.
        EXPECT_EQ(messages.Shown[0].Flags & (MB_ICONWARNING | MB_RTLREADING), MB_ICONWARNING);
    }

    // In a right-to-left window the warning reads right to left.
    w.setLayoutDirection(Qt::RightToLeft);
    messages.Shown.clear();
    SaveAs(source);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Caption, QString::fromUtf16(u"تنبيه"));
    EXPECT_EQ(messages.Shown[0].Flags & MB_RTLREADING, MB_RTLREADING);
    EXPECT_EQ(ReadBytes(dir / "kitab.txt"), KitabNafitha);
}

TEST_F(SaveAsTest, ADestinationThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    struct Case {
        const char* name;
        FileFaults faults;
        bool destExisted;
        const char* reason;
    };
    // The reason a user sees for each injected errno. The last two cases inject the same fault,
    // once with no destination and once over an existing one.
    const Case cases[] = {
        {"refused create", {EACCES, 0, 0}, false, "You do not have permission for it."},
        {"read-only disk", {EROFS, 0, 0}, false, "The disk is read-only."},
        {"name too long", {ENAMETOOLONG, 0, 0}, false, "The name is too long."},
        {"full disk", {0, ENOSPC, 30000}, false, "There is no space left on the disk."},
        {"full disk over an old copy", {0, ENOSPC, 30000}, true, "There is no space left on the disk."},
    };
    // 3 * 20480 + 7 = 61447 copies of KitabNafitha, so the source is far larger than a single
    // sample.
    const QString source = Write("long.txt", Repeat(KitabNafitha, 3 * 20480 + 7));
    const QString dest = Path(dir / "w_long.txt");
    w.OpenFile(source);
    Pick(NAFITHA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a missing file returns false without throwing, so each case starts without the
        // destination unless destExisted writes one.
        std::filesystem::remove(dir / "w_long.txt");
        if (c.destExisted)
            WriteBytes(dir / "w_long.txt", {'o', 'l', 'd'});
        const auto before = EntriesIn(dir.path());
        messages.Shown.clear();
        {
            // Faults last only for the save itself, so the directory listing and the reads below
            // run without them.
            const ScopedFileFaults faults(c.faults);
            SaveAs(dest);
        }
        EXPECT_EQ(EntriesIn(dir.path()), before) << "no temporary or half-written file is left";
        if (c.destExisted) {
            // A failed save over an existing copy leaves the old bytes in place, not a truncated
            // file.
            EXPECT_EQ(ReadBytes(dir / "w_long.txt"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        }
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Text, CannotSave(dest, c.reason));
        // The warning must not be shown with the busy cursor still up.
        EXPECT_FALSE(messages.Shown[0].HourGlass);
    }

    // A folder picked as the destination.
    messages.Shown.clear();
    // The folder itself as the destination, which exists but cannot be written as a file.
    SaveAs(Path(dir.path()));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, CannotSave(Path(dir.path()), "It is a folder."));
}

// Writing would replace the link by a plain file: refused, as cp does.
TEST_F(SaveAsTest, ADanglingOrLoopingLinkAsDestinationIsReportedAndKept)
{
    w.OpenFile(Write("kitab.txt", KitabNafitha));
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    // Two links that point at each other, so resolving either one never ends.
    std::filesystem::create_symlink(dir / "loop2", dir / "loop1");
    std::filesystem::create_symlink(dir / "loop1", dir / "loop2");
    const std::pair<const char*, const char*> cases[] = {{"dangling", "It is a symbolic link that points to nothing."},
                                                          {"loop1", "Its symbolic links form a loop."}};
    for (const auto& [link, reason] : cases) {
        SCOPED_TRACE(link);
        messages.Shown.clear();
        const QString dest = Path(dir / link);
        SaveAs(dest);
        ASSERT_EQ(messages.Shown.size(), 1u);
        // The prefix and the suffix are checked apart, which leaves room for any text between the
        // quoted name and the reason.
        EXPECT_TRUE(messages.Shown[0].Text.startsWith(CannotSave(dest, ""))) << messages.Shown[0].Text.toStdString();
        EXPECT_TRUE(messages.Shown[0].Text.endsWith(QString::fromUtf8(reason))) << messages.Shown[0].Text.toStdString();
        // The link itself survives; it was not replaced by a plain file.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link));
    }
    // Neither nowhere nor any copy was created.
    EXPECT_EQ(EntriesIn(dir.path()), (std::set<std::string>{"dangling", "kitab.txt", "loop1", "loop2"}));
}

TEST_F(SaveAsTest, ACurrentFileThatIsGoneOrCannotBeReadIsReported)
{
    const QString locked = Write("locked.txt", KitabNafitha);
    const QString deleted = Write("deleted.txt", KitabNafitha);
    const QString dest = Path(dir / "copy.txt");
    w.OpenFile(deleted);
    // The window still holds the name of a file that no longer exists.
    std::filesystem::remove(dir / "deleted.txt");
    SaveAs(dest);

    w.OpenFile(locked);
    const FileHandle holder = OpenForReading(locked.toStdString());   // another program has it open
    ASSERT_TRUE(holder.IsOpen());
    SaveAs(dest);

    ASSERT_EQ(messages.Shown.size(), 2u);
    for (const ShownMessage& m : messages.Shown)
        EXPECT_EQ(m.Text, CannotSave(dest, "The file being converted cannot be read."));
    // deleted.txt is gone and copy.txt was never created by either attempt.
    EXPECT_EQ(EntriesIn(dir.path()), std::set<std::string>{"locked.txt"});
}

TEST_F(SaveAsTest, WithNoCurrentFileAnEmptyFileIsCreated)
{
    const QString dest = Path(dir / "empty.txt");
    const FileDialogRequest asked = SaveAs(dest);
    // With nothing open, the proposed name is the bare prefix, with no folder.
    EXPECT_EQ(asked.fileName, QStringLiteral("w_"));
    EXPECT_TRUE(ReadBytes(dir / "empty.txt").empty());
    EXPECT_TRUE(messages.Shown.empty());
}

// An existing file is replaced only when the user says so, in the
// interface's language; "No" goes back to the dialog, which proposes the same
// name. With no file open, "Yes" empties the file.
TEST_F(SaveAsTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    const QString source = Write("kitab.txt", KitabNafitha);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const struct {
        const char* name;
        bool fileOpen;
        bool yes;
        bool arabic;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {"yes", true, true, false, {0xDF, 0xCA, 0xC7, 0xC8}},
        {"no", true, false, false, old},
        {"no file open, yes", false, true, false, {}},
        {"no file open, no", false, false, false, old},
        {"yes in Arabic", true, true, true, {0xDF, 0xCA, 0xC7, 0xC8}},
        {"no in Arabic", true, false, true, old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so the language and the open file of one case cannot carry
        // over into the next.
        TfrmMain window;
        window.show();
        if (c.arabic)
            window.mnuArabic->trigger();
        if (c.fileOpen) {
            window.OpenFile(source);
            window.cmpCodePage->setCurrentIndex(NAFITHA);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
            // window's code page handler.
            emit window.cmpCodePage->activated(NAFITHA);
        }
        // Rewritten every round so each case starts from the same old bytes.
        const QString dest = Write("there.txt", old);
        std::vector<QString> proposed;
        DialogResponder responder;
        // Answers with dest the first time. Any later showing is cancelled, which ends the Save As
        // after a "No".
        responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
            proposed.push_back(request.fileName);
            if (proposed.size() > 1)
                return std::nullopt;   // Cancel when shown again
            return dest;
        };
        const ScopedDialogResponder scope(responder);
        messages.Shown.clear();
        // Clicks the chosen button while the question is up; it is cleared afterwards so later
        // messages are not answered.
        messages.WhileShown = [&] { (c.yes ? frmMsg->btYes : frmMsg->btNo)->click(); };
        window.mnuSaveAs->trigger();
        messages.WhileShown = nullptr;

        EXPECT_EQ(ReadBytes(dir / "there.txt"), c.after);
        ASSERT_EQ(messages.Shown.size(), 1u);
        const ShownMessage& question = messages.Shown[0];
        EXPECT_EQ(question.Text, (c.arabic ? QString::fromUtf16(u"الملف موجود بالفعل:| \"")
                                           : QStringLiteral("The file already exists:| \""))
                                     + Isolated(dest)
                                     + (c.arabic ? QString::fromUtf16(u"\"\n هل تريد استبداله؟")
                                                 : QStringLiteral("\"\n Do you want to replace it?")));
        // Yes and No buttons, a question icon, and the second button, No, as the default.
        EXPECT_EQ(question.Flags & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_EQ(question.Flags & MB_RTLREADING, c.arabic ? MB_RTLREADING : 0u);
        // "No" shows the dialog again with the same name; "Yes" ends it.
        ASSERT_EQ(proposed.size(), c.yes ? 1u : 2u);
        if (!c.yes) {
            EXPECT_EQ(proposed[1], dest);
        }
        EXPECT_EQ(ReadBytes(dir / "kitab.txt"), KitabNafitha);
        window.close();
        // Switching back to English keeps the next case and w starting in English.
        if (c.arabic)
            window.mnuEnglish->trigger();
    }
    // A name that is not there yet is written without a question.
    messages.Shown.clear();
    w.OpenFile(source);
    // w was opened without a pick here, so the copy holds the source's bytes unchanged.
    SaveAs(Path(dir / "new.txt"));
    EXPECT_EQ(ReadBytes(dir / "new.txt"), KitabNafitha);
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(SaveAsTest, CancellingTheDialogWritesNothing)
{
    w.OpenFile(Write("kitab.txt", KitabNafitha));
    DialogResponder responder;
    responder.saveFile = [](const FileDialogRequest&) -> std::optional<QString> { return std::nullopt; };
    const ScopedDialogResponder scope(responder);
    w.mnuSaveAs->trigger();
    EXPECT_EQ(EntriesIn(dir.path()), std::set<std::string>{"kitab.txt"});
    EXPECT_TRUE(messages.Shown.empty());
}

} // namespace
} // namespace zelmora
