#include "DocumentSession.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelmora;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

// The session reads its document in its page, keeps the file as it was read,
// and its copy and detection work on that same document.
TEST(DocumentSession, ReadsInItsPageAndNoticesAChangeOnDisk)
{
    TempDir dir;
    const std::string doc = (dir / "doc.txt").string();
    std::vector<std::uint8_t> high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(static_cast<std::uint8_t>(b));
    WriteBytes(doc, high);
    const auto readIn = [&](SourcePage page) {
        return ReadDocumentText(OpenForReading(doc), page).Text;
    };
    ASSERT_NE(readIn(SourcePage::Nafitha), readIn(SourcePage::Windows));
    DocumentSession session;
    session.SetPath(doc);
    session.SetPage(SourcePage::Nafitha);
    const DocumentSession::Loaded loaded = session.Load();
    ASSERT_TRUE(loaded.Opened);
    EXPECT_EQ(loaded.Text, readIn(SourcePage::Nafitha));
    EXPECT_FALSE(session.ChangedOnDisk());

    // Another file under the name: the session says so; reading again takes it.
    std::filesystem::remove(doc);
    WriteBytes(doc, {'a', 'b', 'c', 'd'});
    EXPECT_TRUE(session.ChangedOnDisk());
    EXPECT_EQ(session.Load().Text, u"abcd");
    EXPECT_FALSE(session.ChangedOnDisk());

    // The copy comes from the file on disk in the session's page; the
    // document itself is never its copy.
    EXPECT_TRUE(session.IsDocument(doc));
    EXPECT_FALSE(session.IsDocument((dir / "w_doc.txt").string()));
    EXPECT_TRUE(session.SaveCopy((dir / "w_doc.txt").string()).Copy.Ok());
    EXPECT_EQ(ReadBytes(dir / "w_doc.txt"), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(session.SaveCopy(doc).Copy.Result, CopyOutcome::Status::SameFile);
}

TEST(DocumentSession, AFolderOrAMissingNameIsAnsweredByItsPlaceAlone)
{
    TempDir dir;
    DocumentSession session;
    session.SetPath((dir / "gone.txt").string());
    EXPECT_EQ(session.Load().Place, DocumentPlace::Missing);
    EXPECT_FALSE(session.ChangedOnDisk()) << "a file that is gone is left to the copy";
    const DocumentSession::Loaded folder = session.LoadOther(dir.path().string());
    EXPECT_EQ(folder.Place, DocumentPlace::Folder);
    EXPECT_FALSE(folder.Opened);
}
