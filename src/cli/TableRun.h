#pragma once

// dBASE tables among the converter's inputs: converted with their structure
// kept, each with its memo file when the copy has a name of its own.

#include "CliOptions.h"
#include "ConversionRun.h"
#include "ProgressBar.h"
#include "Reporter.h"
#include "TableConverter.h"
#include "TableCopy.h"
#include "TableLayout.h"
#include "uCodePage.h"
#include "uFileRourtin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::cli {

class TableRun {
public:
    TableRun(const CliOptions& Options, const StandardStreams& Streams, Reporter& Errors,
             const std::unique_ptr<ProgressBar>& Bar);

    // The layout of the input open on In when it is a table (and --raw was
    // not given); nothing for every other file.
    std::optional<dbase::TableLayout> Probe(const FileHandle& In) const;

    // --beside and -d: writes the converted table to Target and its memo
    // file, when it has one, beside it, both in Place's folder. The name of the memo copy written,
    // or an empty string; nothing when the table was not written (the
    // failure is reported).
    std::optional<std::string> WriteCopy(const std::string& Name, const std::string& Shown, const FileHandle& In,
                                         const dbase::TableLayout& Layout, const std::string& Target,
                                         const dbase::TableCopyPlace& Place);

    // The table beside Name when Name is that table's memo file (and --raw
    // was not given): a memo file goes with its table, never on its own
    // beside it.
    std::optional<std::string> TableOfMemo(const std::string& Name) const;

    // -o and standard output: the converted table alone, written to Out.
    enum class Streamed { Done, Refused, ReadFailed, WriteFailed };
    Streamed Stream(const std::string& Name, const std::string& Shown, bool IsStandardInput, const FileHandle& In,
                    const dbase::TableLayout& Layout, const FileHandle& Out, FileError& Error);

private:
    // The byte map the table's text goes through, from the page given or
    // detected; nothing (reported) when that page cannot keep the fields'
    // widths.
    std::optional<ByteMap> MapFor(const std::string& Name, const std::string& Shown, const FileHandle& In,
                                  std::uint64_t Base, const dbase::TableLayout& Layout);
    void ReportKept(const std::string& Shown, const dbase::TableReport& Report, const std::string& MemoName) const;

    const CliOptions& options_;
    Reporter& reporter_;
    const StandardStreams& streams_;
    const std::unique_ptr<ProgressBar>& bar_;
};

// --detect: a table's text alone (its character fields and text memos) in
// Sample, when the input open on In is a table and --raw was not given;
// false for every other file, Sample left as it was.
bool TableTextSample(const CliOptions& Options, const FileHandle& In, const std::string& Name,
                     std::vector<std::uint8_t>& Sample);

} // namespace zelmora::cli
