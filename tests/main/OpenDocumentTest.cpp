// Opening a file in the main window, converting it for the view, switching
// code pages, and the messages of a file that is gone, unreadable or too large.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "LocalFileName.h"
#include "MsgFlags.h"
#include "uFileRourtin.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace zelmora {
namespace {

using namespace zelmora::testing;

// Enumerators take the values 0 to 5, which are the code page indices that Pick takes and that the
// window stores in FCodePage.
enum Page { WINDOWS, NAFITHA, SAKHR, ADOS, IBM, APTEC };

constexpr qsizetype Limit = 8388608;   // the view's limit, in characters
// A file past Limit is shown up to the end of the Chunk that crosses it. With these values,
// 8388608 / 20480 truncates to 409, so the 410th chunk ends at 8396800 characters.
constexpr qsizetype Chunk = 20480;

// Adds nothing to DocumentWindowTest, and gtest builds a fresh fixture for each test below.
class OpenDocumentTest : public DocumentWindowTest {};

TEST_F(OpenDocumentTest, ChunkBoundariesAreConvertedInTheViewAndTheCopy)
{
    // Picked before any file is open, so the first OpenFile already converts with the NAFITHA
    // table.
    Pick(NAFITHA);
    // One exact chunk, one character into a second chunk, and two chunks plus three: the last two
    // leave a partial final chunk.
    for (qsizetype size : {Chunk, Chunk + 1, 2 * Chunk + 3}) {
        SCOPED_TRACE(size);
        const QString name = Write("book.txt", Repeat(KitabNafitha, size_t(size)));
        // Made anew for each size, so the count covers this open only.
        QSignalSpy changed(w.txt, &TextView::textChanged);
        w.OpenFile(name);
        EXPECT_EQ(changed.count(), 1) << "the view gets the text in one assignment";
        EXPECT_EQ(w.txt->text(), Repeat(Kitab, size));

        // The copy is compared byte for byte, so a byte lost or doubled at a chunk edge would
        // change its length or shift the pattern.
        w.SaveConvertedFile(name, Path(dir / "copy.txt"));
        EXPECT_EQ(ReadBytes(dir / "copy.txt"), Repeat({0xDF, 0xCA, 0xC7, 0xC8}, size_t(size)));
    }
    // Every size here is far below Limit, so no warning is expected.
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is off again";
}

TEST_F(OpenDocumentTest, ZeroBytesShowAsSpacesUnlessTheCodePageMapsThem)
{
    // A code page, the text the view should show, and the bytes the converted copy should hold for
    // the same file.
    struct Case {
        Page page;
        const char16_t* shown;
        std::vector<std::uint8_t> copy;
    };
    // Under WINDOWS the view shows the zero byte as a space while the copy keeps 0x00. Under the
    // other two pages both the view and the copy take what the table maps 0x00 to, and 0x41 passes
    // through unchanged in every row.
    const Case cases[] = {
        {WINDOWS, u" A ô", {0x00, 0x41, 0x00, 0xF4}},
        {ADOS, u"\u200EA\u200Eô", {0xFD, 0x41, 0xFD, 0xF4}},   // 0x00 becomes 0xFD
        {APTEC, u" A ه", {0x20, 0x41, 0x20, 0xE5}},            // 0x00 becomes 0x20
    };
    // One file serves all three rows, and Pick before each OpenFile makes each open use that row's
    // table.
    const QString name = Write("zeros.dbf", {0x00, 0x41, 0x00, 0xF4});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        Pick(c.page);
        w.OpenFile(name);
        EXPECT_EQ(w.txt->text(), QString::fromUtf16(c.shown));
        w.SaveConvertedFile(name, Path(dir / "copy.dbf"));
        EXPECT_EQ(ReadBytes(dir / "copy.dbf"), c.copy);
    }
}

// No Pick, so this runs on the page the window starts with.
TEST_F(OpenDocumentTest, EveryByteIsOneCharacterOfWindows1256)
{
    // Every byte value appears once, at the index equal to its value, so text[b] is the character
    // shown for byte b.
    std::vector<std::uint8_t> all(256);
    for (int b = 0; b < 256; ++b)
        all[size_t(b)] = std::uint8_t(b);
    w.OpenFile(Write("all.bin", all));
    const QString& text = w.txt->text();
    // ASSERT keeps the indexing below in range. A size of 256 also shows that no byte, not even
    // 0x00, 0x0A or 0x0D, is dropped or expanded.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x00], u' ');
    EXPECT_EQ(text[0x0A], u'\n');
    EXPECT_EQ(text[0x41], u'A');
    // Bytes 0x80 and above are where Windows-1256 differs from Latin-1, so these checks tell the
    // two apart.
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x81], u'\u067E');
    EXPECT_EQ(text[0xC7], u'\u0627');
    EXPECT_EQ(text[0xFF], u'\u06D2');
}

TEST_F(OpenDocumentTest, ASwitchKeepsTheFirstVisibleLineAndTheSelection)
{
    std::vector<std::uint8_t> bytes;
    for (int line = 0; line < 400; ++line) {
        const std::string start = "line " + std::to_string(line) + " ";
        bytes.insert(bytes.end(), start.begin(), start.end());
        bytes.insert(bytes.end(), KitabNafitha.begin(), KitabNafitha.end());
        bytes.insert(bytes.end(), {'\r', '\n'});
    }
    // Opened under the default page, so the NAFITHA bytes first show as Windows characters.
    w.OpenFile(Write("lines.txt", bytes));
    EXPECT_TRUE(w.txt->text().startsWith(QString::fromUtf16(u"line 0 ôà«¬")));

    w.txt->lineScroll(150);
    const int selStart = w.txt->lineIndex(160) + 2;
    w.txt->setSelStart(selStart);
    w.txt->setSelLength(9);
    // ASSERT because the checks after the switch compare against 150.
    ASSERT_EQ(w.txt->firstVisibleLine(), 150);

    // Pick converts the open file again, and the checks that follow show the scroll place,
    // selection and focus surviving the reload.
    Pick(NAFITHA);
    EXPECT_EQ(w.FCodePage, NAFITHA);
    EXPECT_TRUE(w.txt->text().startsWith(QStringLiteral("line 0 ") + Kitab));
    EXPECT_EQ(w.txt->firstVisibleLine(), 150);
    EXPECT_EQ(w.txt->selStart(), selStart);
    EXPECT_EQ(w.txt->selLength(), 9);
    EXPECT_EQ(w.txt->selText(), QStringLiteral("ne 160 ") + Kitab.left(2));
    EXPECT_TRUE(w.txt->hasFocus());
}

TEST_F(OpenDocumentTest, ASwitchKeepsTheRowOrTheSidewaysPlaceOfALongLine)
{
    // A file without line breaks: one line, one row scrolled sideways without
    // word wrap, many rows with it.
    w.OpenFile(Write("one line.dbf", Repeat({0xF4, 0xE0, 0xAB, 0xAC, ' '}, 200000)));
    // With only one line, firstVisibleLine cannot hold the place; only the horizontal scroll bar
    // can.
    ASSERT_EQ(w.txt->lineCount(), 1);
    QScrollBar* sideways = w.txt->horizontalScrollBar();
    // A third of the way along, asserted above 0 so that keeping the value is not trivially true
    // at the start.
    sideways->setValue(sideways->maximum() / 3);
    const int place = sideways->value();
    ASSERT_GT(place, 0);
    Pick(NAFITHA);
    EXPECT_EQ(sideways->value(), place);
    EXPECT_EQ(w.txt->selStart(), 0) << "the caret stays where it was, off screen";

    // With word wrap the rows follow the letters' widths: the place at the top stays.
    w.SetWordWrap(true);
    // Row 60 inside the single wrapped line; topPosition is the character index shown at the top.
    w.txt->setTopRow(60);
    const int top = w.txt->topPosition();
    ASSERT_GT(top, 0);
    Pick(SAKHR);
    // Letter widths may differ after the SAKHR conversion, so the exact top index can move. The
    // test asks only that the old top character sit on the top row and that the top not move past
    // it.
    EXPECT_EQ(w.txt->positionRect(top).y(), w.txt->positionRect(w.txt->topPosition()).y());
    EXPECT_LE(w.txt->topPosition(), top);
    EXPECT_EQ(w.txt->selStart(), 0);
}

TEST_F(OpenDocumentTest, APickWithNoFileOpenChangesTheTableForTheNextFile)
{
    EXPECT_EQ(w.FCodePageTable, CodePageTable{}) << "nothing is converted before a pick";
    // With no file open there is nothing to convert, so the text, the messages and the bare
    // caption all stay as they were.
    Pick(IBM);
    EXPECT_TRUE(w.txt->text().isEmpty());
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora"));

    // This open converts with the IBM table chosen at the pick above.
    w.OpenFile(Write("ibm.txt", KitabNafitha));
    EXPECT_EQ(w.txt->text(), QString::fromUtf16(u"\u0647\u0640\u062B\u060C"));   // E5 DC CB A1
}

// A file past the view's limit shows up to the chunk that crossed it, with one
// warning per load while the file is open and the hourglass on; Save As still
// writes it whole.
TEST_F(OpenDocumentTest, AFileTooLargeForTheViewIsShownInPartAndSavedWhole)
{
    // File size in bytes, the characters the view should hold, and whether one warning should show
    // per load.
    struct Case {
        qsizetype size;
        qsizetype shown;
        bool warned;
    };
    const qsizetype crossing = (Limit / Chunk + 1) * Chunk;   // the end of the chunk that crosses the limit
    // Limit is 409.6 chunks, yet a file of exactly Limit characters is shown whole. The second row
    // is 8396800 + 20480 + 5 = 8417285 bytes, cut to 8396800.
    const Case cases[] = {
        {Limit, Limit, false},   // exactly the limit is still whole
        {crossing + Chunk + 5, crossing, true},
    };
    Pick(NAFITHA);
    QString heading;
    // Messages split heading and detail at '|', so the expected heading is string 501 up to that
    // sign.
    GetLocalString(501, heading);
    heading.truncate(heading.indexOf(u'|'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QString name = Write("large.txt", Repeat(KitabNafitha, size_t(c.size)));
        bool lockedWhileShown = false;
        // OpenForReading fails here while the window still holds the file, so lockedWhileShown
        // records that the warning showed before the file was closed.
        messages.WhileShown = [&] { lockedWhileShown = !OpenForReading(name.toStdString()).IsOpen(); };
        // Cleared per case so the counts at the open and at the pick cover this case only.
        messages.Shown.clear();

        w.OpenFile(name);
        EXPECT_EQ(w.txt->text().size(), c.shown);
        // The last four characters match the pattern cut at exactly c.shown, so the text ends
        // where the chunk ended.
        EXPECT_EQ(w.txt->text().right(4), Repeat(Kitab, c.shown).right(4));
        ASSERT_EQ(messages.Shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages.Shown[0].Heading, heading);
            EXPECT_EQ(messages.Shown[0].Flags & MB_ICONWARNING, MB_ICONWARNING);
            EXPECT_EQ(messages.Shown[0].Flags & MB_RTLREADING, 0u);
            EXPECT_TRUE(messages.Shown[0].HourGlass);
            EXPECT_TRUE(lockedWhileShown) << "the file is still open while the warning shows";
        }

        // Again at each code page change.
        Pick(SAKHR);
        // The SAKHR pick loads the file again and warns a second time.
        EXPECT_EQ(messages.Shown.size(), c.warned ? 2u : 0u);
        EXPECT_EQ(w.txt->text().size(), c.shown);
        EXPECT_EQ(w.txt->text().left(4), QString::fromUtf16(u"لتاب"));   // E1 CA C7 C8

        // The copy holds all c.size bytes even when the view holds fewer.
        w.SaveConvertedFile(name, Path(dir / "w_large.txt"));
        EXPECT_EQ(ReadBytes(dir / "w_large.txt"), Repeat({0xE1, 0xCA, 0xC7, 0xC8}, size_t(c.size)));
        // Back to NAFITHA so the next case starts from the same page.
        Pick(NAFITHA);
    }
    // The lambda refers to this test's locals, so it must not outlive the test.
    messages.WhileShown = nullptr;
}

TEST_F(OpenDocumentTest, AFileOf2GiBOrMoreShowsItsBeginningWithTheWarning)
{
    const auto name = dir / "huge.dbf";
    WriteBytes(name, {'a', 'b'});
    // Only "ab" holds data; the rest reads as zero bytes, which show as spaces under the default
    // page.
    std::filesystem::resize_file(name, (std::uintmax_t(2) << 30) + 3);   // sparse: zero bytes
    w.OpenFile(Path(name));
    ASSERT_EQ(messages.Shown.size(), 1u);
    const QString& text = w.txt->text();
    // Even at 2 GiB, the view holds the same 8396800 characters as any other file past Limit.
    EXPECT_EQ(text.size(), (Limit / Chunk + 1) * Chunk);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ab   ")));
    EXPECT_EQ(text.count(u' '), text.size() - 2);
}

TEST_F(OpenDocumentTest, AMissingFileLeavesTheViewAndTheCaptionAsTheyWere)
{
    const QString name = Write("here.txt", Repeat({'a', 'b', 'c', '\n'}, 400));
    const QString shown = Repeat(QStringLiteral("abc\n"), 400);
    w.OpenFile(name);
    const QString caption = QStringLiteral("Zelmora - ") + name;
    ASSERT_EQ(w.windowTitle(), caption);

    // Opening a name that is not there says so and changes nothing shown.
    const QString gone = Path(dir / "gone.txt");
    // gone.txt is never written.
    w.OpenFile(gone);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, QStringLiteral("Cannot find the file:| \"") + Isolated(gone) + u'"');
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.txt->text(), shown);
    // Cleared so the count checked below covers the two picks only.
    messages.Shown.clear();

    // The current file deleted, then a pick: "cannot find" with the name, in
    // the reading direction of the window.
    w.OpenFile(name);
    w.txt->lineScroll(20);
    w.txt->setSelStart(w.txt->lineIndex(21) + 1);
    w.txt->setSelLength(2);
    // The open file is removed from disk, so each following Pick fails to reload it.
    std::filesystem::remove(dir / "here.txt");
    Pick(NAFITHA);
    // Set between the two picks, so only the second message carries MB_RTLREADING.
    w.setLayoutDirection(Qt::RightToLeft);
    Pick(SAKHR);
    ASSERT_EQ(messages.Shown.size(), 2u);
    for (const ShownMessage& m : messages.Shown) {
        EXPECT_EQ(m.Text, QStringLiteral("Cannot find the file:| \"") + Isolated(name) + u'"');
        EXPECT_EQ(m.Heading, QStringLiteral("Cannot find the file:"));
        EXPECT_EQ(m.Detail, QStringLiteral(" \"") + Isolated(name) + u'"');
        EXPECT_EQ(m.Flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
        EXPECT_FALSE(m.HourGlass);
    }
    EXPECT_EQ(messages.Shown[0].Flags & MB_RTLREADING, 0u);
    EXPECT_EQ(messages.Shown[1].Flags & MB_RTLREADING, MB_RTLREADING);
    // A failed reload leaves the caption, name, text, scroll and selection alone, yet the picked
    // page stays SAKHR.
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.FFileName, name);
    EXPECT_EQ(w.txt->text(), shown);
    EXPECT_EQ(w.txt->firstVisibleLine(), 20);
    EXPECT_EQ(w.txt->selText(), QStringLiteral("bc"));
    EXPECT_EQ(w.FCodePage, SAKHR);
}

// A file that is there but cannot be read is refused at once, never waited
// on, and says so; the view is left empty.
TEST_F(OpenDocumentTest, AFileThatCannotBeReadIsReportedAndLeavesTheViewEmpty)
{
    const QString fifo = Path(dir / "pipe.txt");
    // With no writer, a blocking open of a FIFO for reading would not return, so the test
    // finishing at all shows the file was refused without waiting.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString locked = Write("locked.txt", {'x'});
    // The holder keeps the file open for the whole test, which is what makes the window report it
    // as in use.
    const FileHandle holder = OpenForReading(locked.toStdString());   // another program has it open
    ASSERT_TRUE(holder.IsOpen());
    // Opened before each case, so an empty view afterwards shows the failed open cleared the text.
    const QString readable = Write("readable.txt", {'t', 'e', 'x', 't'});

    const struct {
        QString name;
        const char* reason;
    } cases[] = {
        {fifo, "It is not a regular file (a device or a pipe)."},
        {locked, "It is in use by another program."},
        {QStringLiteral("/dev/zero"), "It is not a regular file (a device or a pipe)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        w.OpenFile(readable);
        messages.Shown.clear();
        w.OpenFile(c.name);
        // Unlike a missing file or a folder, the caption takes the new name even though nothing
        // could be read.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + c.name);
        EXPECT_TRUE(w.txt->text().isEmpty());
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Text,
                  QStringLiteral("Cannot open the file:| \"") + Isolated(c.name) + QStringLiteral("\"\n ") + c.reason);
        EXPECT_EQ(messages.Shown[0].Flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
    }
}

TEST_F(OpenDocumentTest, AReadErrorPartWayIsReportedAndShowsNoPartOfTheFile)
{
    const QString name = Write("long.txt", Repeat(KitabNafitha, 3 * size_t(Chunk)));
    // The faults apply only around this one open and are cleared right after, so later reads see
    // the disk as it is.
    SetFileFaultsForTesting({0, 0, 0, EIO, std::uint64_t(Chunk) + 100});
    w.OpenFile(name);
    SetFileFaultsForTesting({});
    // Part of the file was read before the error, but none of it reaches the view.
    EXPECT_TRUE(w.txt->text().isEmpty());
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text,
              QStringLiteral("Cannot open the file:| \"") + Isolated(name) + QStringLiteral("\"\n It could not be read to its end."));
    // The hourglass is cleared on this error path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OpenDocumentTest, AFolderIsNotOpenedAndTheCurrentFileStays)
{
    const QString name = Write("kitab.txt", KitabNafitha);
    w.OpenFile(name);
    const QString folder = Path(dir.path());
    const QString expected = QStringLiteral("Cannot open the file:| \"") + Isolated(folder) + QStringLiteral("\"\n It is a folder.");

    // Refused twice, once through OpenFile and once through a drop, and both refusals give the
    // same message.
    w.OpenFile(folder);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    // The drag enter comes before the drop, in the order Qt delivers them.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    // Lets any work queued by the drop run before the checks.
    QApplication::processEvents();

    ASSERT_EQ(messages.Shown.size(), 2u);
    for (const ShownMessage& m : messages.Shown)
        EXPECT_EQ(m.Text, expected);
    EXPECT_EQ(w.FFileName, name);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + name);
    EXPECT_EQ(w.txt->text(), QStringLiteral("ôà«¬"));
}

TEST_F(OpenDocumentTest, ANameThatIsNotUtf8IsOpenedAndSavedByItsBytes)
{
    // "عربي.txt" in Windows-1256 bytes, as an old archive holds it.
    const std::string bytes = "\xDA\xD1\xC8\xED.txt";
    WriteBytes(dir / bytes, KitabNafitha);
    // The QString the window is given must map back to the same bytes for the open to find the
    // file.
    const QString name = DecodeFileName(QByteArray::fromStdString((dir / bytes).string()));
    Pick(NAFITHA);
    w.OpenFile(name);
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(w.txt->text(), Kitab);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + Path(dir.path()) + QString::fromUtf16(u"/عربي.txt"));

    DialogResponder responder;
    QString proposed;
    // Accepts whatever name Save As proposes.
    responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        proposed = request.fileName;
        return request.fileName;
    };
    const ScopedDialogResponder scope(responder);
    w.mnuSaveAs->trigger();
    EXPECT_TRUE(messages.Shown.empty());
    // The proposed name is "w_" before the original name bytes, and the file holds the converted
    // bytes.
    EXPECT_EQ(ReadBytes(dir / ("w_" + bytes)), (std::vector<std::uint8_t>{0xDF, 0xCA, 0xC7, 0xC8}));
}

TEST_F(OpenDocumentTest, ACaptionKeepsTheMarkerLikeTextOfAName)
{
    std::filesystem::create_directory(dir / "drafts [*]");
    const QString name = Write("drafts [*]/a.txt", {'a'});
    w.OpenFile(name);
    // Qt replaces "[*]" in a window title with the modified marker, so the native title is read to
    // check the name appears in it literally.
    EXPECT_EQ(w.windowHandle()->title(), QStringLiteral("Zelmora - ") + name);
}

TEST_F(OpenDocumentTest, TheOpenDialogKeepsItsLastNameAndOpensTheChosenFile)
{
    const QString first = Write("first.txt", {'1'});
    const QString second = Write("second.dbf", {'2'});
    QStringList proposed;
    QString answer = first;
    DialogResponder responder;
    // Records each proposed name, checks the filters every time, and returns the current answer.
    responder.openFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        proposed.append(request.fileName);
        EXPECT_EQ(request.nameFilters, QStringList({"Text Files (*.txt)", "DBF Files (*.dbf)", "All Files (*)"}));
        return answer;
    };
    const ScopedDialogResponder scope(responder);
    w.mnuOpen->trigger();
    EXPECT_EQ(w.txt->text(), QStringLiteral("1"));
    answer = second;
    w.mnuOpen->trigger();
    // The first dialog proposes nothing; the second proposes the file chosen the first time.
    EXPECT_EQ(proposed, QStringList({QString(), first}));
    EXPECT_EQ(w.txt->text(), QStringLiteral("2"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + second);
}

TEST_F(OpenDocumentTest, ADropOfThreeFilesShowsTheFirst)
{
    const QString one = Write("one.txt", KitabNafitha);
    const QString two = Write("two.txt", {'2'});
    const QString three = Write("three.txt", {'3'});
    Pick(NAFITHA);
    QMimeData data;
    // Three files in one drop, and only the first is opened.
    data.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two), QUrl::fromLocalFile(three)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QApplication::processEvents();
    EXPECT_EQ(w.FFileName, one);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + one);
    EXPECT_EQ(w.txt->text(), Kitab);
}

} // namespace
} // namespace zelmora
