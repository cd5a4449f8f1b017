// One table of cases through the three front ends: the command line
// (zelmora-convert -d), the window's "Save As..." and the web page's engine
// run by node (web/test/convert_node.mjs). Each writes its copies into a
// folder of its own; the folders must hold the same names and the same
// bytes, and a table's copy must read back in dbfread and ogrinfo. The
// window writes Windows-1256 only, so it sits out the UTF-8 cases.

#include "DocumentWindow.h"

#include "AnsiCodePage.h"
#include "CopyName.h"
#include "DbaseTables.h"
#include "StandardPages.h"
#include "TableByteMap.h"
#include "uCodePage.h"

#include <QAction>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace zelmora {
namespace {

using namespace zelmora::testing;
using namespace zelmora::testing::dbf;
namespace fs = std::filesystem;

enum class Kind { Text, Dbase3, Dbase4, FoxPro, NoMemo };

struct Case {
    const char* Name;
    SourcePage Page;
    const char* Target;   // cp1256 or utf-8
    Kind What = Kind::Text;
    // Where the front ends are known to part ways today: the case reports
    // the difference and is skipped, and fails once they agree.
    const char* Known = nullptr;
};

constexpr Case Cases[] = {
    {"WindowsCp1256", SourcePage::Windows, "cp1256"},       {"WindowsUtf8", SourcePage::Windows, "utf-8"},
    {"NafithaCp1256", SourcePage::Nafitha, "cp1256"},       {"NafithaUtf8", SourcePage::Nafitha, "utf-8"},
    {"SakhrCp1256", SourcePage::Sakhr, "cp1256"},           {"SakhrUtf8", SourcePage::Sakhr, "utf-8"},
    {"AdosCp1256", SourcePage::Ados, "cp1256"},             {"AdosUtf8", SourcePage::Ados, "utf-8"},
    {"IbmCp1256", SourcePage::Ibm, "cp1256"},               {"IbmUtf8", SourcePage::Ibm, "utf-8"},
    {"AptecCp1256", SourcePage::Aptec, "cp1256"},           {"AptecUtf8", SourcePage::Aptec, "utf-8"},
    {"Asmo406Cp1256", SourcePage::Asmo406, "cp1256"},       {"Asmo406Utf8", SourcePage::Asmo406, "utf-8"},
    {"AwordCp1256", SourcePage::Aword, "cp1256"},           {"AwordUtf8", SourcePage::Aword, "utf-8"},
    {"Utf8Cp1256", SourcePage::Utf8, "cp1256"},             {"Utf8Utf8", SourcePage::Utf8, "utf-8"},
    {"Ibm864Cp1256", SourcePage::Ibm864, "cp1256"},         {"Ibm864Utf8", SourcePage::Ibm864, "utf-8"},
    {"Cp720Cp1256", SourcePage::Cp720, "cp1256"},           {"Cp720Utf8", SourcePage::Cp720, "utf-8"},
    {"Iso8859_6Cp1256", SourcePage::Iso8859_6, "cp1256"},   {"Iso8859_6Utf8", SourcePage::Iso8859_6, "utf-8"},
    {"MacArabicCp1256", SourcePage::MacArabic, "cp1256"},   {"MacArabicUtf8", SourcePage::MacArabic, "utf-8"},
    {"Utf16Cp1256", SourcePage::Utf16, "cp1256"},           {"Utf16Utf8", SourcePage::Utf16, "utf-8"},
    {"Dbase3Nafitha", SourcePage::Nafitha, "cp1256", Kind::Dbase3},
    {"Dbase3Ibm864", SourcePage::Ibm864, "cp1256", Kind::Dbase3},
    {"Dbase4Nafitha", SourcePage::Nafitha, "cp1256", Kind::Dbase4},
    {"Dbase4Ibm864", SourcePage::Ibm864, "cp1256", Kind::Dbase4},
    {"FoxProNafitha", SourcePage::Nafitha, "cp1256", Kind::FoxPro},
    {"FoxProIbm864", SourcePage::Ibm864, "cp1256", Kind::FoxPro},
    {"NoMemoNafitha", SourcePage::Nafitha, "cp1256", Kind::NoMemo},
    {"NoMemoIbm864", SourcePage::Ibm864, "cp1256", Kind::NoMemo},
    // A table asked for in UTF-8, and one read as UTF-8 (whose characters
    // cannot keep the fields' widths).
    {"Dbase3NafithaToUtf8", SourcePage::Nafitha, "utf-8", Kind::Dbase3,
     "the command line refuses a table into UTF-8 (nothing written); the page writes it in Windows-1256"},
    {"Dbase3FromUtf8", SourcePage::Utf8, "cp1256", Kind::Dbase3},
};

// Arabic words with characters Windows-1256 has no place for (an
// Arabic-Indic digit, VEH) and a lam-alef ligature that becomes two letters.
const std::u32string Words = U"\u0643\u062A\u0627\u0628 \u0627\u0644\u0645\u062F\u0631\u0633\u0629 \u0663 \u06A4 \uFEFB";

Bytes Utf8(const std::u32string& text)
{
    Bytes out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void PutUtf16(Bytes& out, char16_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// The character byte B stands for in a single-byte page.
char32_t CharOf(SourcePage page, std::uint8_t b)
{
    if (!IsLegacyPage(page))
        return StandardPageChar(page, b);
    CodePageTable table{};
    BuildCodePageTable(static_cast<CodePageIndex>(page), table);
    return AnsiToUnicode(MakeByteMap(table)[b]);
}

// Text in a single-byte page: each character by a byte that stands for it
// (an ASCII character by itself where it can, never by NUL); characters the
// page has no byte for are left out.
Bytes SingleByte(SourcePage page, const std::u32string& text)
{
    std::map<char32_t, std::uint8_t> byteOf;
    for (int b = 255; b >= 1; --b)
        byteOf[CharOf(page, static_cast<std::uint8_t>(b))] = static_cast<std::uint8_t>(b);
    for (char32_t c = 1; c < 0x80; ++c) {
        if (CharOf(page, static_cast<std::uint8_t>(c)) == c)
            byteOf[c] = static_cast<std::uint8_t>(c);
    }
    Bytes out;
    for (const char32_t c : text) {
        if (const auto found = byteOf.find(c); found != byteOf.end())
            out.push_back(found->second);
    }
    return out;
}

// The text file of a case: the words on lines ending CR LF, then, in a
// single-byte page, every byte from 0x80 up; in UTF-8 a broken sequence and
// one cut off at the end; in UTF-16 (little-endian, with its mark) a
// character beyond the BMP, an unpaired surrogate and an odd last byte.
Bytes TextIn(SourcePage page)
{
    const std::u32string lines = Words + U"\r\nZelmora 1256\r\n";
    if (page == SourcePage::Utf8) {
        Bytes out = Utf8(lines + U"\U0001F600 ");
        out.insert(out.end(), {0xC3, 0x28, 0x20, 0xD9});
        return out;
    }
    if (page == SourcePage::Utf16) {
        Bytes out = {0xFF, 0xFE};
        for (const char32_t c : lines)
            PutUtf16(out, static_cast<char16_t>(c));
        for (const char16_t unit : {u'\xD83D', u'\xDE00', u'\xD800', u'A'})
            PutUtf16(out, unit);
        out.push_back(0x41);
        return out;
    }
    Bytes out = SingleByte(page, lines);
    for (int b = 0x80; b <= 0xFF; ++b)
        out.push_back(static_cast<std::uint8_t>(b));
    out.insert(out.end(), {'\r', '\n'});
    return out;
}

// The bytes of Page that have no place in Windows-1256 in a table.
Bytes LostBytes(SourcePage page)
{
    Bytes lost;
    if (const auto map = dbase::TableByteMap(page)) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (map->Lost[static_cast<std::size_t>(b)])
                lost.push_back(static_cast<std::uint8_t>(b));
        }
    }
    lost.resize(std::min<std::size_t>(lost.size(), 3));
    return lost;
}

struct TableFiles {
    std::string Table;
    std::string Memo;   // empty without one
};

// A table of the case's kind in Folder: three records, the second deleted,
// the third with characters that have no place in Windows-1256 and (with a
// memo file) a memo pointer past the memo file's end.
TableFiles MakeTableIn(const fs::path& folder, Kind kind, SourcePage page)
{
    const SourcePage written = page == SourcePage::Utf8 ? SourcePage::Nafitha : page;
    const Bytes name = SingleByte(written, U"\u0643\u062A\u0627\u0628 \u0633\u0639\u064A\u062F");
    Bytes lost = SingleByte(written, U"\u0639\u0644\u064A ");
    const Bytes lostBytes = LostBytes(written);
    lost.insert(lost.end(), lostBytes.begin(), lostBytes.end());
    const Bytes memoText = SingleByte(written, U"\u0627\u0644\u0645\u062F\u0631\u0633\u0629 \u0627\u0644\u062C\u062F\u064A\u062F\u0629\r\n");

    std::vector<FieldSpec> fields = {{Of("NAME"), 'C', 12}, {Of("N"), 'N', 4}};
    if (kind == Kind::NoMemo) {
        WriteBytes(folder / "people.dbf", MakeTable(0x03, fields,
                                                    {{false, {Text(name, 12), Number(42, 4)}},
                                                     {true, {Text(name, 12), Number(-1, 4)}},
                                                     {false, {Text(lost, 12), Number(7, 4)}}}));
        return {"people.dbf", ""};
    }
    const MemoMaker::Kind memoKind = kind == Kind::Dbase3   ? MemoMaker::Kind::Dbase3
                                     : kind == Kind::Dbase4 ? MemoMaker::Kind::Dbase4
                                                            : MemoMaker::Kind::FoxPro;
    const std::uint8_t version = kind == Kind::Dbase3 ? 0x83 : kind == Kind::Dbase4 ? 0x8B : 0xF5;
    MemoMaker memo(memoKind);
    const std::uint32_t first = memo.Add(memoText);
    Bytes lostMemo = memoText;
    lostMemo.insert(lostMemo.end(), lostBytes.begin(), lostBytes.end());
    const std::uint32_t second = memo.Add(lostMemo);
    fields.push_back({Of("M"), 'M', 10});
    WriteBytes(folder / "people.dbf", MakeTable(version, fields,
                                                {{false, {Text(name, 12), Number(42, 4), Block10(first)}},
                                                 {true, {Text(name, 12), Number(-1, 4), Block10(second)}},
                                                 {false, {Text(lost, 12), Number(7, 4), Block10(999)}}}));
    const std::string memoName = kind == Kind::FoxPro ? "PEOPLE.FPT" : "people.dbt";
    WriteBytes(folder / memoName, memo.File());
    return {"people.dbf", memoName};
}

using Copies = std::map<std::string, Bytes>;

Copies CopiesIn(const fs::path& folder)
{
    Copies copies;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder))
            copies[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    return copies;
}

std::string Hex(const Bytes& bytes, std::size_t from, std::size_t count)
{
    std::ostringstream out;
    for (std::size_t i = from; i < bytes.size() && i < from + count; ++i)
        out << "0123456789abcdef"[bytes[i] >> 4] << "0123456789abcdef"[bytes[i] & 15] << ' ';
    return out.str();
}

// Where two front ends' copies part: names, sizes, the first differing byte.
std::string Difference(const Copies& a, const Copies& b)
{
    std::ostringstream out;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end()) {
            out << "  " << name << " only in the first (" << bytes.size() << " bytes)\n";
            continue;
        }
        if (bytes == other->second)
            continue;
        std::size_t at = 0;
        while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at])
            ++at;
        const std::size_t from = at < 8 ? 0 : at - 8;
        out << "  " << name << ": " << bytes.size() << " and " << other->second.size() << " bytes, first difference at "
            << at << "\n    " << Hex(bytes, from, 24) << "\n    " << Hex(other->second, from, 24) << "\n";
    }
    for (const auto& [name, bytes] : b) {
        if (!a.count(name))
            out << "  " << name << " only in the second (" << bytes.size() << " bytes)\n";
    }
    return out.str();
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The built page the node column runs: ZELMORA_WEB_PAGE_DIR, else the one
// scripts/test.sh builds.
fs::path WebPageDir()
{
    if (const char* dir = std::getenv("ZELMORA_WEB_PAGE_DIR"); dir && *dir)
        return dir;
    return fs::path(ZELMORA_SOURCE_DIR) / "build-web";
}

class ConformanceTest : public DocumentWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    // The command line's copies into Out.
    std::string RunCli(const Case& c, const std::vector<fs::path>& inputs, const fs::path& out)
    {
        fs::create_directories(out);
        int status = 0;
        std::string command = std::string("'") + ZELMORA_CLI_PATH + "' -f " + std::string(NameOf(c.Page)) + " -t "
                              + c.Target + " -d " + Quoted(out) + " " + Quoted(inputs.front()) + " 2>&1";
        const std::string said = RunCommand(command, status);
        return "exit " + std::to_string(status) + ": " + said;
    }

    // The window's copy into Out: open, pick the page, Save As under the
    // name the window proposes.
    std::string RunWindow(const Case& c, const fs::path& input, const fs::path& out)
    {
        fs::create_directories(out);
        w.OpenFile(Path(input));
        Pick(static_cast<int>(c.Page));
        FileDialogRequest asked;
        DialogResponder responder;
        responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
            asked = request;
            return Path(out / fs::path(request.fileName.toStdString()).filename());
        };
        responder.replaceFile = [](const QString&) { return true; };
        {
            const ScopedDialogResponder scope(responder);
            w.mnuSaveAs->trigger();
        }
        std::string said;
        for (const ShownMessage& m : messages.Shown)
            said += m.Text.toStdString() + "\n";
        return said;
    }

    // The web page's copies into Out, by its engine in node.
    std::string RunWeb(const Case& c, const std::vector<fs::path>& inputs, const fs::path& out)
    {
        std::string command = "node " + Quoted(fs::path(ZELMORA_SOURCE_DIR) / "web/test/convert_node.mjs") + " "
                              + Quoted(WebPageDir()) + " " + Quoted(out) + " " + std::string(NameOf(c.Page)) + " "
                              + c.Target;
        for (const fs::path& input : inputs)
            command += " " + Quoted(input);
        int status = 0;
        const std::string said = RunCommand(command + " 2>&1", status);
        return "exit " + std::to_string(status) + ": " + said;
    }
};

TEST_P(ConformanceTest, TheThreeFrontEndsWriteTheSameCopies)
{
    const Case& c = GetParam();
    ASSERT_EQ(w.cmpCodePage->count(), static_cast<int>(SourcePageCount));
    ASSERT_EQ(w.cmpCodePage->itemText(static_cast<int>(c.Page)).toStdString(), NameOf(c.Page));

    const fs::path in = dir / "in";
    fs::create_directories(in);
    std::vector<fs::path> inputs;
    if (c.What == Kind::Text) {
        WriteBytes(in / "letter.txt", TextIn(c.Page));
        inputs.push_back(in / "letter.txt");
    } else {
        const TableFiles files = MakeTableIn(in, c.What, c.Page);
        inputs.push_back(in / files.Table);
        if (!files.Memo.empty())
            inputs.push_back(in / files.Memo);
    }

    const std::string cliSaid = RunCli(c, inputs, dir / "cli");
    // -d keeps the files' own names in its folder; the window and the page
    // name the copies as --beside does.
    Copies cli;
    for (auto& [name, bytes] : CopiesIn(dir / "cli"))
        cli[CopyLeaf(name)] = std::move(bytes);
    // A table read as UTF-8 cannot keep its fields' widths: no copy at all.
    const bool refused = c.What != Kind::Text && c.Page == SourcePage::Utf8;
    if (!c.Known)
        EXPECT_EQ(cli.empty(), refused) << "command line: " << cliSaid;

    std::string disagreement;
    if (std::string_view(c.Target) == "cp1256") {
        const std::string windowSaid = RunWindow(c, inputs.front(), dir / "window");
        if (const std::string differ = Difference(cli, CopiesIn(dir / "window")); !differ.empty())
            disagreement += "command line and window differ:\n" + differ + "command line: " + cliSaid + "\nwindow: " + windowSaid + "\n";
    }
    int nodeStatus = 1;
    RunCommand("node --version >/dev/null 2>&1", nodeStatus);
    const bool web = nodeStatus == 0 && fs::exists(WebPageDir() / "engine.js");
    if (web) {
        const std::string webSaid = RunWeb(c, inputs, dir / "web");
        if (const std::string differ = Difference(cli, CopiesIn(dir / "web")); !differ.empty())
            disagreement += "command line and web page differ:\n" + differ + "command line: " + cliSaid + "\nweb page: " + webSaid + "\n";
    }
    if (c.Known) {
        // The known disagreement is the web page's: without its column the
        // others must agree.
        if (web)
            EXPECT_FALSE(disagreement.empty()) << "the front ends agree now: drop the case's known disagreement";
        else
            EXPECT_TRUE(disagreement.empty()) << disagreement;
    } else
        EXPECT_TRUE(disagreement.empty()) << disagreement;

    // A table's copy reads back in two readers as its source converted.
    // dbfread stops at a dBASE IV or FoxPro memo pointer past the memo
    // file's end, in the source as in the copy (which keeps it): there
    // ogrinfo alone reads it back.
    if (c.What != Kind::Text && fs::exists(dir / "cli" / "people.dbf")) {
        const auto map = dbase::TableByteMap(c.Page);
        ASSERT_TRUE(map);
        const fs::path copy = dir / "cli" / "people.dbf";
        if (c.What == Kind::Dbase3 || c.What == Kind::NoMemo)
            EXPECT_EQ(DbfreadDump(copy, false), ConvertedDbfreadDump(DbfreadDump(inputs.front(), true), map->Bytes));
        EXPECT_EQ(OgrinfoDump(copy), ConvertedOgrinfoDump(OgrinfoDump(inputs.front()), map->Bytes, {Of("NAME")}));
    }

    if (c.Known && !disagreement.empty())
        GTEST_SKIP() << "known disagreement: " << c.Known << "\n" << disagreement;
    if (!web)
        GTEST_SKIP() << "the web page's column was left out: node or " << (WebPageDir() / "engine.js")
                     << " is missing (bash web/build.sh builds it)";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConformanceTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace zelmora
