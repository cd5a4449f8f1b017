// The order list beside the code page list: text stored in display order is
// shown and saved in reading order, as zelmora-convert --order visual writes
// it, and Detect Code Page sets the order too.

#include "DocumentWindow.h"

#include "AnsiCodePage.h"
#include "DbaseTables.h"
#include "StandardPages.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <sstream>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class OrderListTest : public DocumentWindowTest {
protected:
    void PickOrder(int index)
    {
        w.cmpOrder->setCurrentIndex(index);
        emit w.cmpOrder->activated(index);
    }
};

// Lines of Arabic words and neutral signs only: shown right to left, each is
// its characters in reverse.
const std::string Lines = "\u0623\u0647\u0644\u0627 \u0648\u0633\u0647\u0644\u0627\u060C \u0648\u0635\u0644\u0646\u064A "
                          "\u0643\u062A\u0627\u0628\u0643 \u0627\u0644\u0623\u062E\u064A\u0631 \u0648\u0642\u0631\u0623\u062A\u0647 "
                          "\u0645\u0639 \u0623\u0633\u0631\u062A\u064A \u0641\u064A \u0627\u0644\u0645\u0633\u0627\u0621.\r\n"
                          "\u0643\u0627\u0646\u062A \u0627\u0644\u0631\u062D\u0644\u0629 \u0625\u0644\u0649 "
                          "\u0627\u0644\u0645\u062F\u064A\u0646\u0629 \u0627\u0644\u0642\u062F\u064A\u0645\u0629 "
                          "\u062C\u0645\u064A\u0644\u0629\u060C \u0648\u0632\u0631\u0646\u0627 \u0627\u0644\u0645\u0643\u062A\u0628\u0629 "
                          "\u0627\u0644\u0639\u0627\u0645\u0629 \u0648\u0627\u0644\u062D\u062F\u064A\u0642\u0629.\r\n";

std::vector<std::uint8_t> Cp1256(const std::string& utf8)
{
    SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
    const auto out = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

// Each line reversed, its CR LF kept at the end.
std::vector<std::uint8_t> Shown(const std::vector<std::uint8_t>& cp1256)
{
    std::vector<std::uint8_t> out;
    std::istringstream in(std::string(cp1256.begin(), cp1256.end()));
    for (std::string line; std::getline(in, line);) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr)
            line.pop_back();
        std::reverse(line.begin(), line.end());
        line += cr ? "\r\n" : "\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

QString Text(const std::vector<std::uint8_t>& cp1256)
{
    return QString::fromStdU16String(AnsiToUtf16(cp1256.data(), cp1256.size()));
}

const std::vector<std::uint8_t> Logical = Cp1256(Lines + Lines);
const std::vector<std::uint8_t> Visual = Shown(Logical);

} // namespace

TEST_F(OrderListTest, DisplayOrderIsShownAndSavedInReadingOrder)
{
    ASSERT_NE(Logical, Visual);
    EXPECT_EQ(w.cmpOrder->currentIndex(), 0) << "reading order at start";
    Pick(int(SourcePage::Windows));
    const QString shown = Write("shown.txt", Visual);
    w.OpenFile(shown);
    EXPECT_EQ(w.txt->text(), Text(Visual)) << "as stored while reading order is chosen";

    PickOrder(1);
    EXPECT_EQ(w.txt->text(), Text(Logical));
    SaveAs(Path(dir / "saved.txt"));
    EXPECT_TRUE(messages.Shown.empty());
    const std::vector<std::uint8_t> saved = ReadBytes(dir / "saved.txt");
    EXPECT_EQ(saved, Logical);

    // The same bytes as the command line writes.
    int status = -1;
    dbf::RunCommand(std::string("'") + ZELMORA_CLI_PATH + "' -f WINDOWS --order visual < '" + (dir / "shown.txt").string()
                   + "' > '" + (dir / "cli.txt").string() + "'",
               status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(saved, ReadBytes(dir / "cli.txt"));

    // Back to reading order: as stored again.
    PickOrder(0);
    EXPECT_EQ(w.txt->text(), Text(Visual));
}

TEST_F(OrderListTest, DetectSetsTheOrderAndLeavesReadingOrderForALogicalFile)
{
    PickOrder(1);
    w.OpenFile(Write("reading.txt", Logical));
    w.mnuDetectCodePage->trigger();
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(w.cmpOrder->currentIndex(), 0);
    EXPECT_EQ(w.cmpCodePage->currentIndex(), int(SourcePage::Windows));
    EXPECT_EQ(w.txt->text(), Text(Logical));

    w.OpenFile(Write("shown.txt", Visual));
    w.mnuDetectCodePage->trigger();
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(w.cmpOrder->currentIndex(), 1);
    EXPECT_EQ(w.cmpCodePage->currentIndex(), int(SourcePage::Windows));
    EXPECT_EQ(w.txt->text(), Text(Logical));
}

// Beside the code page list in both languages, after it in the Tab order,
// and named for a screen reader.
TEST_F(OrderListTest, SitsBesideTheLabelAndIsReachedByTab)
{
    const auto check = [&](bool mirrored) {
        QTest::qWait(20);   // the label takes its caption's width
        const QRect label = w.Label1->geometry();
        const QRect order = w.cmpOrder->geometry();
        EXPECT_FALSE(order.intersects(label));
        EXPECT_FALSE(order.intersects(w.cmpCodePage->geometry()));
        if (mirrored)
            EXPECT_GT(order.left(), label.right());
        else
            EXPECT_LT(order.right(), label.left());
        EXPECT_GE(order.left(), 0);
        EXPECT_LE(order.right(), w.Panel1->width());
    };
    check(false);
    EXPECT_EQ(w.cmpOrder->accessibleName(), QStringLiteral("Order the text is stored in"));
    EXPECT_EQ(w.cmpOrder->itemText(1), QStringLiteral("Display order"));
    EXPECT_EQ(w.cmpCodePage->nextInFocusChain(), w.cmpOrder);

    w.mnuArabic->trigger();
    check(true);
    EXPECT_EQ(w.cmpOrder->itemText(0), QString::fromUtf16(u"ترتيب القراءة"));
    EXPECT_EQ(w.cmpOrder->accessibleName(), QString::fromUtf16(u"ترتيب تخزين النص"));
    w.resize(w.width() + 100, w.height());
    QTest::qWait(50);
    check(true);
    w.mnuEnglish->trigger();
    check(false);
}
