// zelmora-convert --detect, -f auto, the standard pages as sources, -r, and
// a whole archive converted by GNU parallel.

#include "CliRunner.h"
#include "Fixtures.h"
#include "StandardPages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace zelmora::clitest;
using zelmora::SourceDecoder;
using zelmora::SourcePage;
using zelmora::TargetEncoding;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A few sentences of a letter, in UTF-8.
const std::string Letter = "\u0623\u0647\u0644\u0627 \u0648\u0633\u0647\u0644\u0627\u060C "
                           "\u0648\u0635\u0644\u0646\u064A \u0643\u062A\u0627\u0628\u0643 \u0627\u0644\u0623\u062E\u064A\u0631 "
                           "\u0648\u0642\u0631\u0623\u062A\u0647 \u0645\u0639 \u0623\u0633\u0631\u062A\u064A \u0641\u064A "
                           "\u0627\u0644\u0645\u0633\u0627\u0621. \u0643\u0627\u0646\u062A \u0627\u0644\u0631\u062D\u0644\u0629 "
                           "\u0625\u0644\u0649 \u0627\u0644\u0645\u062F\u064A\u0646\u0629 \u0627\u0644\u0642\u062F\u064A\u0645\u0629 "
                           "\u062C\u0645\u064A\u0644\u0629\u060C \u0648\u0632\u0631\u0646\u0627 \u0627\u0644\u0645\u0643\u062A\u0628\u0629 "
                           "\u0627\u0644\u0639\u0627\u0645\u0629 \u0648\u0627\u0644\u062D\u062F\u064A\u0642\u0629.\n";

// Converts UTF-8 text to CP1256 bytes through SourceDecoder. This is what a UTF-8 input is
// expected to become, and LetterIn uses it as the letter's bytes.
Bytes Cp1256(const std::string& utf8)
{
    SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
    const auto out = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    return Bytes(out.begin(), out.end());
}

// The letter written in a page of the list: each byte by one that converts to it.
Bytes LetterIn(zelmora::CodePageIndex page)
{
    // An identity table of all 256 bytes. Passing it through ThroughTable gives what each single
    // byte converts to.
    const Bytes all = [] {
        Bytes bytes(256);
        for (int b = 0; b < 256; ++b)
            bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
        return bytes;
    }();
    // map[b] is the byte that b becomes when converted from the page.
    const Bytes map = ThroughTable(page, all);
    std::vector<int> byteFor(256, -1);
    // Going down from 255, the first byte met for a target is the highest one, and it is kept. A
    // lower byte replaces it only when that lower byte converts to itself. For example, if 0xA0
    // and 0x90 both map to 0xB0, 0xA0 is kept. If 0xC1 and 0x80 both map to 0xC1, 0xC1 wins.
    for (int b = 255; b >= 0; --b) {
        if (byteFor[map[static_cast<std::size_t>(b)]] == -1 || map[static_cast<std::size_t>(b)] == b)
            byteFor[map[static_cast<std::size_t>(b)]] = b;
    }
    Bytes out;
    // Bytes with no source are dropped, so the result may differ from Cp1256(Letter). That is why
    // the expectations use LetterFrom rather than the letter itself.
    for (const std::uint8_t c : Cp1256(Letter)) {
        if (byteFor[c] >= 0)   // a character the page cannot hold is left out
            out.push_back(static_cast<std::uint8_t>(byteFor[c]));
    }
    return out;
}

// What the letter written in a page converts to.
Bytes LetterFrom(zelmora::CodePageIndex page) { return ThroughTable(page, LetterIn(page)); }

// The inputs are pages 1 and 7, UTF-8, plain ASCII, an empty file, and standard input written in
// page 2.
TEST(CliDetect, OneLinePerInputAndExit1ForAnUnreadableOne)
{
    TempDir dir;
    WriteBytes(dir / "nafitha.txt", LetterIn(1));
    WriteBytes(dir / "aword.txt", LetterIn(7));
    WriteBytes(dir / "utf8.txt", AsBytes(Letter));
    WriteBytes(dir / "english.txt", AsBytes("Plain English, nothing to convert.\n"));
    WriteBytes(dir / "empty.txt", {});

    const std::vector<std::string> files = {"nafitha.txt", "aword.txt", "utf8.txt", "english.txt", "empty.txt"};
    std::vector<std::string> args = {"--detect"};
    for (const std::string& file : files)
        args.push_back((dir / file).string());
    // "-" reads standard input, which is fed the letter in page 2 and is reported under the name
    // "-".
    args.push_back("-");
    const CliRun run = RunCli(args, InputText(AsString(LetterIn(2))));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Captures the page name, a confidence written as 0.xx or 1.xx, and the name up to the end of
    // the line.
    const std::regex line("([A-Z0-9-]+)\t([01]\\.[0-9][0-9])\t([^\n]*)\n");
    std::vector<std::string> pages, names;
    for (std::sregex_iterator it(run.Out.begin(), run.Out.end(), line), end; it != end; ++it) {
        pages.push_back((*it)[1]);
        names.push_back((*it)[3]);
    }
    // Six records in input order. The ASCII file and the empty file are both reported as WINDOWS,
    // and standard input as SAKHR.
    EXPECT_EQ(pages, (std::vector<std::string>{"NAFITHA", "AWORD", "UTF-8", "WINDOWS", "WINDOWS", "SAKHR"})) << run.Out;
    EXPECT_EQ(names.back(), "-");
    EXPECT_EQ(names.front(), (dir / "nafitha.txt").string());

    // A readable file, a missing one and a folder. The readable one still gets its record, the
    // other two are reported on standard error, and the exit status is 1.
    const CliRun failed = RunCli({"--detect", (dir / "utf8.txt").string(), (dir / "missing.txt").string(), dir.path().string()});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Out.find("UTF-8\t1.00\t"), std::string::npos) << failed.Out;
    EXPECT_NE(failed.Err.find("missing.txt: cannot open"), std::string::npos) << failed.Err;
    EXPECT_NE(failed.Err.find(dir.path().string() + ": cannot"), std::string::npos) << failed.Err;

    // --detect together with -f is a usage error.
    const CliRun usage = RunCli({"--detect", "-f", "NAFITHA", (dir / "utf8.txt").string()});
    EXPECT_EQ(usage.ExitCode, 2);
}

// With -d, each output keeps its input's file name inside out. Each file is converted from the
// page detected for that file alone.
TEST(CliDetect, AutoConvertsEachFileFromItsOwnPage)
{
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteBytes(dir / "a.txt", LetterIn(1));
    WriteBytes(dir / "b.txt", LetterIn(4));
    WriteBytes(dir / "c.txt", AsBytes(Letter));
    const CliRun run = RunCli({"-f", "auto", "-d", (dir / "out").string(), (dir / "a.txt").string(),
                               (dir / "b.txt").string(), (dir / "c.txt").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "out" / "a.txt"), LetterFrom(1));
    EXPECT_EQ(ReadBytes(dir / "out" / "b.txt"), LetterFrom(4));
    EXPECT_EQ(ReadBytes(dir / "out" / "c.txt"), Cp1256(Letter));
    // When writing files, standard error names the detected page and its confidence for each
    // input.
    EXPECT_NE(run.Err.find("a.txt: converted from NAFITHA (detected, confidence 1.00)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("b.txt: converted from IBM"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("c.txt: converted from UTF-8"), std::string::npos) << run.Err;

    // Into a pipe, the text alone: no line about the page.
    const CliRun piped = RunCli({"-f", "auto", "-t", "utf-8"}, InputText(AsString(LetterIn(5))));
    EXPECT_EQ(piped.ExitCode, 0) << piped.Err;
    // The page read from the pipe is not announced, so standard error stays empty.
    EXPECT_EQ(piped.Out, AsUtf8(LetterFrom(5)));
    EXPECT_EQ(piped.Err, "");
}

TEST(CliDetect, StandardPagesAsSources)
{
    // Each case is the source page, its input bytes, the output encoding, the expected output, and
    // a part of the expected standard error.
    struct Case {
        const char* From;
        std::string In;
        std::string To;
        std::string Out;
        const char* Err;   // a part of standard error, or "" for none
    } const cases[] = {
        // IBM864: shaped forms fold to letters, lam-alef to lam + alef, in both outputs.
        {"IBM864", "\x9D\xA9", "cp1256", "\xE1\xC7\xC8", ""},
        {"ibm864", "\x9D\xD7\xE4\xA9", "utf-8", "\u0644\u0627\u0637\u0644\u0628", ""},
        {"ISO-8859-6", "\xE3\xCA\xC7\xC8", "cp1256", "\xDF\xCA\xC7\xC8", ""},
        {"CP720", "\xA0\xA1", "utf-8", "\u0628\u0629", ""},
        {"MACARABIC", "\xC8\xB1", "cp1256", "\xC8" "1", ""},
        {"UTF-16", std::string("\xFF\xFE\x43\x06\x2A\x06", 6), "cp1256", "\xDF\xCA", ""},
        {"UTF-8", "\u0643 \u4E2D\u6587", "utf-8", "\u0643 \u4E2D\u6587", ""},
        {"UTF-8", "1\u066C234\u066B5\u2009\uFDFB", "cp1256", "1,234.5 \xCC\xE1 \xCC\xE1\xC7\xE1\xE5", ""},
        // What cannot be converted is written as "?" (or U+FFFD), counted
        // with the offset of the first, and the run fails, as iconv's does.
        {"UTF-8", "\u0643 \u4E2D\u6587", "cp1256", "\xDF ??", "2 characters could not be converted, the first at byte 3 (written as \"?\")"},
        {"UTF-8", "ok \xC7\xE1\xDF", "cp1256", "ok ???", "3 characters could not be converted, the first at byte 3"},
        {"UTF-8", "ok \xC7", "utf-8", "ok \uFFFD", "1 character could not be converted, at byte 3 (written as U+FFFD)"},
        {"ISO-8859-6", "\xC7\xA1", "cp1256", "\xC7?", "1 character could not be converted, at byte 1"},
        {"UTF-16", std::string("\xFF\xFE\x43\x06\x00\xDC", 6), "utf-8", "\u0643\uFFFD", "at byte 4"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli({"-f", c.From, "-t", c.To}, InputText(c.In));
        // A case that expects an error message must exit 1; one that expects none must exit 0.
        EXPECT_EQ(run.ExitCode, *c.Err == '\0' ? 0 : 1) << c.From << ": " << run.Err;
        // The output is compared even for failing cases, because the substitute characters are
        // still written.
        EXPECT_EQ(run.Out, c.Out) << c.From << " to " << c.To;
        if (*c.Err == '\0')
            EXPECT_EQ(run.Err, "") << c.From;
        else
            EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }
}

// A tree three levels deep, with a symbolic link in the deepest folder that points back up to its
// parent.
TEST(CliDetect, RecursiveWalksFoldersAndMirrorsTheTree)
{
    TempDir dir;
    fs::create_directories(dir / "archive" / "old" / "older");
    fs::create_directory(dir / "out");
    WriteBytes(dir / "archive" / "top.txt", LetterIn(1));
    WriteBytes(dir / "archive" / "old" / "mid.txt", LetterIn(2));
    WriteBytes(dir / "archive" / "old" / "older" / "deep.dbf", LetterIn(7));
    fs::create_directory_symlink("..", dir / "archive" / "old" / "older" / "loop");   // leads back up

    // -r walks the folder, and -d rebuilds the same relative paths under out.
    const CliRun run = RunCli({"-f", "auto", "-r", "-d", (dir / "out").string(), (dir / "archive").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "out" / "top.txt"), LetterFrom(1));
    EXPECT_EQ(ReadBytes(dir / "out" / "old" / "mid.txt"), LetterFrom(2));
    EXPECT_EQ(ReadBytes(dir / "out" / "old" / "older" / "deep.dbf"), LetterFrom(7));
    // The loop link is not mirrored, so the deepest output folder holds only deep.dbf.
    EXPECT_EQ(FilesIn(dir / "out" / "old" / "older"), (std::vector<std::string>{"deep.dbf"}));

    const CliRun detect = RunCli({"--detect", "-r", (dir / "archive").string()});
    EXPECT_EQ(detect.ExitCode, 0) << detect.Err;
    const std::string root = (dir / "archive").string();
    // The confidence is replaced by a space so the page and path can be compared exactly. The
    // records come sorted by path: old/mid.txt, old/older/deep.dbf, then top.txt.
    EXPECT_EQ(std::regex_replace(detect.Out, std::regex("\t[01]\\.[0-9][0-9]\t"), " "),
              "SAKHR " + root + "/old/mid.txt\nAWORD " + root + "/old/older/deep.dbf\nNAFITHA " + root + "/top.txt\n");

    // Without -r a folder is an input that cannot be converted.
    const CliRun flat = RunCli({"-f", "auto", "-d", (dir / "out").string(), (dir / "archive").string()});
    // Without -r the folder cannot be opened as a file, and the status is 1.
    EXPECT_EQ(flat.ExitCode, 1);
}

TEST(CliDetect, GnuParallelConvertsAWholeArchive)
{
    TempDir dir;
    fs::create_directories(dir / "archive" / "a" / "b");
    // One name holds a space, to check that the NUL-separated list carries it through.
    const std::vector<std::pair<std::string, zelmora::CodePageIndex>> files = {
        {"one.txt", 1}, {"a/two.txt", 2}, {"a/b/three.txt", 4}, {"a/b/four file.txt", 7}};
    for (const auto& [name, page] : files)
        WriteBytes(dir / "archive" / name, LetterIn(page));

    // The README's command, run by the shell.
    const fs::path bin = fs::path(CliPath()).parent_path();
    // The CLI's own folder goes first on PATH, so the bare command zelmora-convert resolves to it.
    // GNU parallel's {//} is the input's folder, which mkdir -p creates under converted, and {} is
    // the input path.
    const std::string command = "cd '" + dir.path().string() + "' && PATH='" + bin.string() + "':\"$PATH\" && "
                                "cd archive && find . -type f -print0 | "
                                "parallel -0 'mkdir -p ../converted/{//} && zelmora-convert -f auto -o ../converted/{} {}'";
    // The shell's status is parallel's, which is nonzero when a job fails.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& [name, page] : files)
        EXPECT_EQ(ReadBytes(dir / "converted" / name), LetterFrom(page)) << name;
}

} // namespace
