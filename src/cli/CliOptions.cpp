/*
 * Turns the command line into CliOptions in two passes. CLI11 first parses the raw values into an
 * Arguments struct and handles help, version and syntax errors itself, which end the run with an
 * exit status and no options. Check then checks names and which options go together, filling
 * CliOptions as it goes. Any usage error is written to Err as one escaped line that points to
 * --help.
 */
#include "CliOptions.h"
#include "TerminalText.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <ostream>

#ifndef ZELMORA_VERSION
// The version printed by --version when the build does not define one.
#define ZELMORA_VERSION "unknown"
#endif

namespace zelmora::cli {
namespace {

constexpr const char* Description =
    "Converts text files from an Arabic code page to Windows-1256 (or UTF-8): the\n"
    "legacy pages byte for byte, the standard ones character for character. Reads\n"
    "standard input when no FILE is given or FILE is -, and writes standard output\n"
    "unless -o, --beside or -d says otherwise. A dBASE table keeps its structure:\n"
    "only the text of its fields and memos changes, and --beside or -d convert its\n"
    "memo file (.dbt, .fpt) with it.";

constexpr const char* Footer = R"(Code pages: WINDOWS (0, no conversion), NAFITHA (1), SAKHR (2), ADOS (3),
IBM (4), APTEC (5), ASMO406 (6), AWORD (7), UTF-8 (8), IBM864 (9), CP720 (10),
ISO-8859-6 (11), MACARABIC (12), UTF-16 (13); any letter case, or the index;
auto detects each file's page.

Examples:
  zelmora-convert -f NAFITHA letter.txt > w_letter.txt
  zelmora-convert -f sakhr -t utf-8 old.txt | less
  cat old.txt | zelmora-convert -f 3 -o new.txt
  zelmora-convert -f IBM --beside *.txt     (w_a.txt next to a.txt, ...)
  zelmora-convert -f APTEC -d converted/ archive/*.dbf   (tables and memo files)
  zelmora-convert -f APTEC --raw -o dump.txt table.dbf   (a table as plain bytes)
  zelmora-convert -f IBM864 --order visual -t utf-8 screen.txt
  zelmora-convert --detect archive/*.txt
  zelmora-convert --detect --order auto archive/*.txt   (page, confidence, order, name)
  zelmora-convert --detect -r -z archive/ | sort -z
  zelmora-convert -f auto -r -d converted/ archive/
  zelmora-convert --list

A file output is all or nothing: it takes its place only when every input was
read whole, and a failure or Ctrl+C leaves an old file as it was. An output
that is the same file as an input is refused.

The copies --beside and -d make, and the folders -r mirrors, are never written
through a symbolic link: a link there is refused. -o FILE follows a link,
unless it sits in a sticky folder anyone may write to (/tmp) and is owned
neither by you nor by the folder's owner. A new copy takes its file's
permission bits under the umask, as cp does. -r skips the links inside a
folder, as grep -r does; -R follows them all, as grep -R does.

--order visual reads each line of a text file as a screen showed it, left to
right, and writes it in reading order (a dBASE table keeps its order).

Exit status: 0 all converted, 1 a file could not be converted (the others
were) or held characters that could not be converted (written as "?"),
2 usage error.)";

// Each byte goes through unsigned char, because std::tolower is undefined for negative char
// values; the mapping follows the current C locale.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Only these four spellings, in any letter case, are accepted; anything else is a usage error in
// Check.
std::optional<OutputEncoding> EncodingFromName(std::string_view name)
{
    const std::string lower = Lower(name);
    if (lower == "cp1256" || lower == "windows-1256")
        return OutputEncoding::Cp1256;
    if (lower == "utf-8" || lower == "utf8")
        return OutputEncoding::Utf8;
    return std::nullopt;
}

// Builds a list like "NAME (0), NAME (1), ..., or auto" from SourcePageNames, in index order, for
// the error messages.
std::string ValidCodePages()
{
    std::string list;
    for (std::size_t i = 0; i < SourcePageNames.size(); ++i) {
        if (!list.empty())
            list += ", ";
        list += std::string(SourcePageNames[i]) + " (" + std::to_string(i) + ")";
    }
    return list + ", or auto";
}

// The raw arguments, before they are checked against each other.
struct Arguments {
    std::string From;
    // With no -t the output is Windows-1256.
    std::string To = "cp1256";
    std::optional<std::string> Order;
    std::optional<std::string> Output;
    std::optional<std::string> OutputDir;
    bool Beside = false;
    bool List = false;
    bool Detect = false;
    bool Recursive = false;
    bool FollowLinks = false;
    bool Null = false;
    bool Raw = false;
    std::vector<std::string> Files;
};

// Checks what CLI11 cannot: names, and which options go together. Returns the
// reason of a usage error, or nothing.
std::optional<std::string> Check(const Arguments& args, CliOptions& options)
{
    // --list ends the checks, so any other options given with it are neither checked nor reported.
    options.List = args.List;
    if (args.List)
        return std::nullopt;
    // -R implies -r.
    options.Recursive = args.Recursive || args.FollowLinks;
    options.FollowLinks = args.FollowLinks;
    if (args.Null && !args.Detect)
        return "-z/--null ends each --detect record with NUL; it goes with --detect only";
    options.NullTerminated = args.Null;
    options.Raw = args.Raw;
    // Only "logical" leaves Order and AutoOrder at their defaults; "visual" and "auto" change
    // them, and any other word is an error.
    if (args.Order) {
        const std::string order = Lower(*args.Order);
        if (order == "auto")
            options.AutoOrder = true;
        else if (order == "visual")
            options.Order = TextOrder::Visual;
        else if (order != "logical")
            return "unknown order \"" + *args.Order + "\"; use logical, visual or auto";
        // With --detect, an --order of logical or visual is refused, so --order only ever adds the
        // auto field there.
        if (args.Detect && !options.AutoOrder)
            return "--detect tells each file's order with --order auto only";
    }

    // Detection needs no page or output, and with no FILE it reads standard input.
    if (args.Detect) {
        if (!args.From.empty() || args.Output || args.Beside || args.OutputDir)
            return "--detect only names each file's code page; it takes no -f, -o, --beside or -d";
        options.Detect = true;
        options.Inputs = args.Files;
        if (options.Inputs.empty())
            options.Inputs.emplace_back(StandardStreamName);
        return std::nullopt;
    }

    if (args.From.empty())
        return "which code page? Give -f/--from CODEPAGE: " + ValidCodePages();
    // "auto" is tested before the page lookup, in any letter case.
    if (Lower(args.From) == "auto") {
        options.AutoFrom = true;
    } else {
        const std::optional<SourcePage> from = SourcePageFromName(args.From);
        if (!from)
            return "unknown code page \"" + args.From + "\"; valid code pages: " + ValidCodePages();
        options.From = *from;
    }

    const std::optional<OutputEncoding> to = EncodingFromName(args.To);
    if (!to)
        return "unknown output encoding \"" + args.To + "\"; use cp1256 (or windows-1256) or utf-8";
    options.To = *to;

    // At most one of -o, --beside and -d may be given; the first check names whichever of the
    // other two came with -o.
    if (args.Output && (args.Beside || args.OutputDir))
        return std::string("-o/--output writes one file; it cannot be combined with ")
               + (args.Beside ? "--beside" : "-d/--output-dir");
    if (args.Beside && args.OutputDir)
        return "--beside and -d/--output-dir cannot be combined";
    // CLI11 accepts an empty value, as in -o "", so empty names are refused here.
    if (args.Output && args.Output->empty())
        return "-o/--output needs a file name";
    if (args.OutputDir && args.OutputDir->empty())
        return "-d/--output-dir needs a folder name";

    options.Inputs = args.Files;
    if (args.Beside || args.OutputDir) {
        const char* option = args.Beside ? "--beside" : "-d/--output-dir";
        if (options.Inputs.empty())
            return std::string(option) + " needs at least one FILE";
        // Copies are named after their inputs, so "-" cannot be among them.
        if (std::find(options.Inputs.begin(), options.Inputs.end(), StandardStreamName) != options.Inputs.end())
            return std::string(option) + " names each copy after its file, and standard input (-) has no name; "
                   "use -o FILE or standard output";
        options.Mode = args.Beside ? OutputMode::Beside : OutputMode::Directory;
        options.OutputDir = args.OutputDir.value_or("");
    } else {
        options.Mode = OutputMode::Stream;
        options.Output = args.Output.value_or("");
        // "-o -" ends up like no -o, and Output stays empty for standard output.
        if (options.Output == StandardStreamName)
            options.Output.clear();   // -o - is standard output
        if (options.Inputs.empty())
            options.Inputs.emplace_back(StandardStreamName);
    }
    return std::nullopt;
}

void UsageError(std::ostream& err, const std::string& reason)
{
    // The reason may quote an argument: it reaches the terminal escaped.
    err << ProgramName << ": " << Escaped(reason) << " (see " << ProgramName << " --help)\n";
}

} // namespace

// The first return value carries options only when the parse succeeded and Check found nothing;
// every other case returns no options together with the status to exit with.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err)
{
    Arguments args;
    CLI::App app(Description, std::string(ProgramName));
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("--version", std::string(ProgramName) + " " + ZELMORA_VERSION, "show the version and exit");
    app.footer(Footer);
    // Width of the option column in --help.
    app.get_formatter()->column_width(28);

    app.add_option("-f,--from", args.From, "source code page: a name, its index 0-13, or auto")->type_name("CODEPAGE");
    app.add_option("-t,--to", args.To, "cp1256 (the default, also windows-1256) or utf-8")->type_name("ENCODING");
    app.add_option("-o,--output", args.Output, "write to FILE (- is standard output); inputs joined")
        ->type_name("FILE");
    app.add_flag("--beside", args.Beside, "write each copy next to its file as w_<name>");
    app.add_option("-d,--output-dir", args.OutputDir, "write each copy into folder DIR under its own name")
        ->type_name("DIR");
    app.add_flag("--list", args.List, "list the code pages with their indices");
    app.add_flag("--detect", args.Detect, "print each file's code page, confidence and name; convert nothing");
    app.add_flag("-r,--recursive", args.Recursive, "walk folders among the inputs, skipping links inside them (-d mirrors the tree)");
    app.add_flag("-R,--dereference-recursive", args.FollowLinks, "as -r, following every symbolic link");
    app.add_flag("-z,--null", args.Null, "--detect: end each record with NUL, the name as it is");
    app.add_option("--order", args.Order,
                   "how lines are stored: logical (reading order, the default), visual (display order, "
                   "put back in reading order) or auto (detected per file); --detect --order auto adds a field")
        ->type_name("ORDER");
    app.add_flag("--raw", args.Raw, "convert every file byte for byte, dBASE tables too (their structure is lost)");
    // Every argument that is not an option is collected as a FILE.
    app.add_option("FILE", args.Files, "input files; none or - reads standard input")->type_name("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        Out << app.help();
        return {std::nullopt, ExitOk};
    } catch (const CLI::CallForAllHelp&) {
        Out << app.help();
        return {std::nullopt, ExitOk};
    } catch (const CLI::CallForVersion& e) {
        // CLI11's version exception carries the text given to set_version_flag.
        Out << e.what() << '\n';
        return {std::nullopt, ExitOk};
    } catch (const CLI::ParseError& e) {
        UsageError(Err, e.what());
        return {std::nullopt, ExitUsage};
    }

    CliOptions options;
    if (const std::optional<std::string> reason = Check(args, options)) {
        UsageError(Err, *reason);
        return {std::nullopt, ExitUsage};
    }
    return {options, ExitOk};
}

} // namespace zelmora::cli
