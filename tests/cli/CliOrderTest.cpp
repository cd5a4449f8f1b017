// zelmora-convert --order: text stored in display order put back in reading
// order, by choice and by detection, and --detect telling the order in a
// field of its own.

#include "CliRunner.h"
#include "StandardPages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace zelmora::clitest;
using zelmora::SourceDecoder;
using zelmora::SourcePage;
using zelmora::TargetEncoding;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

// Lines of Arabic words and neutral signs only: shown right to left, each is
// its characters in reverse.
const std::string Lines = "\u0623\u0647\u0644\u0627 \u0648\u0633\u0647\u0644\u0627\u060C \u0648\u0635\u0644\u0646\u064A "
                          "\u0643\u062A\u0627\u0628\u0643 \u0627\u0644\u0623\u062E\u064A\u0631 \u0648\u0642\u0631\u0623\u062A\u0647 "
                          "\u0645\u0639 \u0623\u0633\u0631\u062A\u064A \u0641\u064A \u0627\u0644\u0645\u0633\u0627\u0621.\r\n"
                          "\u0643\u0627\u0646\u062A \u0627\u0644\u0631\u062D\u0644\u0629 \u0625\u0644\u0649 "
                          "\u0627\u0644\u0645\u062F\u064A\u0646\u0629 \u0627\u0644\u0642\u062F\u064A\u0645\u0629 "
                          "\u062C\u0645\u064A\u0644\u0629\u060C \u0648\u0632\u0631\u0646\u0627 \u0627\u0644\u0645\u0643\u062A\u0628\u0629 "
                          "\u0627\u0644\u0639\u0627\u0645\u0629 \u0648\u0627\u0644\u062D\u062F\u064A\u0642\u0629.\r\n";

// Gives the bytes of the UTF-8 text in the single-byte code page 1256, one byte per letter. This
// keeps reversing bytes the same as reversing characters.
std::string Cp1256(const std::string& utf8)
{
    SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
    const auto out = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    return std::string(out.begin(), out.end());
}

// Each line reversed, its CR LF kept at the end.
std::string Shown(const std::string& cp1256)
{
    std::string out;
    std::istringstream in(cp1256);
    for (std::string line; std::getline(in, line);) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr)
            line.pop_back();
        std::reverse(line.begin(), line.end());
        out += line + (cr ? "\r\n" : "\n");
    }
    return out;
}

} // namespace

TEST(CliOrder, VisualAndAutoPutDisplayOrderBackAndLeaveReadingOrder)
{
    const std::string logical = Cp1256(Lines);
    const std::string visual = Shown(logical);
    // If reversing left the text unchanged, every case below would pass without testing anything.
    ASSERT_NE(logical, visual);
    struct Case {
        const char* Order;
        std::string In;
        std::string Out;
    } const cases[] = {
        {"visual", visual, logical},
        {"auto", visual, logical},
        {"auto", logical, logical},   // a file in reading order is never turned round
        {"logical", visual, visual},  // the default: byte for byte
    };
    for (const Case& c : cases) {
        // The input is fed through a pipe, so order detection works on a stream and not on a file.
        const CliRun run = RunCli({"-f", "WINDOWS", "--order", c.Order}, InputText(c.In));
        EXPECT_EQ(run.ExitCode, 0) << c.Order << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Order;
    }
    // Into UTF-8 the same text.
    const CliRun utf8 = RunCli({"-f", "WINDOWS", "-t", "utf-8", "--order", "visual"}, InputText(visual));
    EXPECT_EQ(utf8.Out, Lines);
}

TEST(CliOrder, DetectTellsTheOrderInAFieldOfItsOwnWhenAsked)
{
    const TempDir dir;
    const std::string logical = Cp1256(Lines + Lines);
    WriteBytes(dir / "reading.txt", std::vector<std::uint8_t>(logical.begin(), logical.end()));
    const std::string visual = Shown(logical);
    WriteBytes(dir / "shown.txt", std::vector<std::uint8_t>(visual.begin(), visual.end()));
    const std::string reading = (dir / "reading.txt").string();
    const std::string shown = (dir / "shown.txt").string();

    // Without --order, --detect prints three tab-separated fields, so exactly two tabs.
    const CliRun three = RunCli({"--detect", reading});
    EXPECT_EQ(std::count(three.Out.begin(), three.Out.end(), '\t'), 2) << three.Out;
    // With --order auto, an extra field holds the detected order, placed just before the path that
    // ends each line.
    const CliRun four = RunCli({"--detect", "--order", "auto", reading, shown});
    EXPECT_EQ(four.ExitCode, 0) << four.Err;
    EXPECT_NE(four.Out.find("\tlogical\t" + reading + "\n"), std::string::npos) << four.Out;
    EXPECT_NE(four.Out.find("\tvisual\t" + shown + "\n"), std::string::npos) << four.Out;
}

TEST(CliOrder, UsageErrors)
{
    struct Case {
        std::vector<std::string> Args;
        const char* Says;
    } const cases[] = {
        {{"-f", "WINDOWS", "--order", "sideways"}, "unknown order \"sideways\"; use logical, visual or auto"},
        {{"--detect", "--order", "visual"}, "--detect tells each file's order with --order auto only"},
    };
    for (const Case& c : cases) {
        // Exit status 2 marks these as usage errors, distinct from the 1 given for failed files.
        // Only a substring of standard error is checked.
        const CliRun run = RunCli(c.Args, InputText("x"));
        EXPECT_EQ(run.ExitCode, 2) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
}
