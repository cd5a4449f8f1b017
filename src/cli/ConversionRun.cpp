#include "ConversionRun.h"
#include "ReasonWords.h"

#include "BlockWriter.h"
#include "ConvertStream.h"
#include "CopyName.h"
#include "ClosedStreams.h"
#include "CopyPlaces.h"
#include "DocumentDetect.h"
#include "InputWalk.h"
#include "ProgressBar.h"
#include "Reporter.h"
#include "TableRun.h"
#include "TextOrderStage.h"
#include "Transcoder.h"
#include "uFileRourtin.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::cli {
namespace {

// Blocks between reading and writing: enough to keep both sides busy and to
// write a MiB at a time, few enough to stay in the processor's cache.
constexpr std::size_t BlockWriterDepth = 8;

constexpr const char* StandardInputName = "standard input";
constexpr const char* StandardOutputName = "standard output";

using IdentityKey = std::pair<std::uint64_t, std::uint64_t>;

// Only regular files are compared: a terminal or pipe is often both input
// and output, and a device is written directly, never replaced.
std::optional<IdentityKey> RegularKey(const std::optional<FileIdentity>& identity)
{
    if (!identity || !identity->Regular)
        return std::nullopt;
    return IdentityKey{identity->Device, identity->Inode};
}

struct Input {
    std::string Name;   // as given
    std::string Relative;   // its place under the output folder
    bool IsStandardInput = false;
    std::optional<IdentityKey> Key;
    WalkedInput Walked;

    std::string Shown() const { return IsStandardInput ? StandardInputName : Name; }
};

class ConversionRun {
public:
    ConversionRun(const CliOptions& options, const StandardStreams& streams);
    int Run();

private:
    enum class Pumped { Done, ReadFailed, WriteFailed };

    int RunStream();
    int RunEach();
    FileHandle OpenInput(const Input& input, FileError& error);
    // Why an input could not be opened, in words.
    std::string OpenFailure(const FileError& error) const
    {
        return error.Own == FileReason::ClosedStandardStream ? closedWhy_ : Words(error);
    }
    // Reads the input to its end, converting and writing each block.
    Pumped Pump(const Input& input, const FileHandle& in, const FileHandle& out, FileError& error,
                std::uint64_t& written);
    // With -f auto or --order auto: reads the start of the input and picks the transcoder.
    Transcoder& DetectedTranscoder(const Input& input, const FileHandle& in, FileError& error, bool& readFailed);
    std::string TargetOf(const Input& input) const;
    const Input* InputWithKey(const std::optional<IdentityKey>& key) const;
    std::uint64_t KnownInputBytes() const;
    // The permission bits a new file takes from its input, as cp gives them.
    static unsigned NewModeFrom(const FileHandle& in);
    // A new file joining the inputs gets only the permission bits all the
    // files among them share: a secret joined with others stays a secret.
    unsigned JoinedMode() const;

    const CliOptions& options_;
    StandardStreams streams_;
    std::vector<Input> inputs_;
    std::map<IdentityKey, std::size_t> inputByKey_;
    Transcoder transcoder_;
    std::optional<Transcoder> detected_;
    FolderChain inputFolders_;
    std::string closedWhy_;   // the reason an input names a closed standard stream
    CopyPlaces places_;
    std::vector<std::uint8_t> sample_;
    BlockWriter writer_;
    std::unique_ptr<ProgressBar> bar_;
    Reporter reporter_;
    TableRun tables_;
};

ConversionRun::ConversionRun(const CliOptions& options, const StandardStreams& streams)
    : options_(options), streams_(streams), transcoder_(options.From, options.To, OrderStage(options.To, options.Order)),
      places_(options),
      writer_(BlockSize, BlockWriterDepth), bar_(std::make_unique<ProgressBar>()), reporter_(streams.Err),
      tables_(options, streams_, reporter_, bar_)
{
    for (WalkedInput& walked : WalkInputs(options.Inputs, {options.Recursive, options.FollowLinks, StandardStreamName}, reporter_)) {
        Input input;
        input.Name = walked.Path;
        input.Relative = walked.Relative;
        input.IsStandardInput = !walked.Root && walked.Path == StandardStreamName;
        input.Key = RegularKey(input.IsStandardInput ? IdentifyFile(streams.In) : walked.Identity);
        input.Walked = std::move(walked);
        if (input.Key)
            inputByKey_.emplace(*input.Key, inputs_.size());
        inputs_.push_back(std::move(input));
    }
}

int ConversionRun::Run()
{
    if (options_.Mode == OutputMode::Directory) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options_.OutputDir, ec)) {
            reporter_.Error(options_.OutputDir, std::filesystem::exists(options_.OutputDir, ec)
                                                    ? "not a folder (-d/--output-dir needs one)"
                                                    : "no such folder (-d/--output-dir needs an existing one)");
            return ExitUsage;
        }
        FileError error;
        if (!places_.OpenOutputFolder(error)) {
            reporter_.Error(options_.OutputDir, "cannot open the folder: " + Words(error));
            return ExitFailed;
        }
    }

    // Standard output on the same terminal would mix the text with the bar.
    const bool textOnTerminal = options_.Mode == OutputMode::Stream && options_.Output.empty()
                                && ::isatty(streams_.Out) == 1;
    const std::uint64_t bytes = KnownInputBytes();
    if (!textOnTerminal && ProgressBar::Wanted(streams_.Err, bytes, inputs_.size()))
        bar_ = std::make_unique<ProgressBar>(streams_.Err, bytes, inputs_.size());
    reporter_.SetProgressBar(bar_.get());

    const int status = options_.Mode == OutputMode::Stream ? RunStream() : RunEach();
    bar_->Finish();
    return status;
}

int ConversionRun::RunStream()
{
    const bool toStandardOutput = options_.Output.empty();
    const std::string outName = toStandardOutput ? StandardOutputName : options_.Output;

    // An input that is the output itself: appending to it while reading it
    // would never end (standard output), or replace it (a file).
    std::vector<bool> refused(inputs_.size(), false);
    const std::optional<IdentityKey> outKey
        = RegularKey(toStandardOutput ? IdentifyFile(streams_.Out) : IdentifyFile(options_.Output));
    bool anyRefused = false;
    for (std::size_t i = 0; outKey && i < inputs_.size(); ++i) {
        if (inputs_[i].Key != outKey)
            continue;
        refused[i] = anyRefused = true;
        reporter_.Error(inputs_[i].Shown(), toStandardOutput
                                                ? "refused: it is the same file as standard output"
                                                : "refused: the output " + options_.Output
                                                      + " is the same file; nothing written");
    }
    if (anyRefused && !toStandardOutput)
        return ExitFailed;

    FileError error;
    FileHandle standardOutput;
    OutputFile file;
    if (toStandardOutput) {
        if (streams_.WasClosed[1]) {
            reporter_.Error(outName, "cannot write: it is closed");
            return ExitFailed;
        }
        standardOutput = FileHandle(::dup(streams_.Out));
        if (!standardOutput.IsOpen()) {
            error.Errno = errno;
            reporter_.Error(outName, "cannot write: " + Words(error));
            return ExitFailed;
        }
    } else {
        if (const std::optional<std::string> closed = ClosedStreamBehind(options_.Output, streams_)) {
            reporter_.Error(outName, "cannot write: " + *closed);
            return ExitFailed;
        }
        file = OutputFile::Create(options_.Output, &error, DestKind::AnyWritable, JoinedMode());
        if (!file.IsOpen()) {
            reporter_.Error(outName, "cannot create: " + Words(error));
            return ExitFailed;
        }
    }
    const FileHandle& out = toStandardOutput ? standardOutput : file.Handle();

    // A file is all or nothing: once an input fails, the rest is not read
    // and the file is not written. A stream (standard output, a device, a
    // FIFO or a descriptor) goes on with the other inputs, as cat does.
    const bool allOrNothing = !toStandardOutput && !file.IsDirect();
    bool inputFailed = false;
    for (std::size_t i = 0; i < inputs_.size() && !(allOrNothing && inputFailed); ++i) {
        const Input& input = inputs_[i];
        if (refused[i])
            continue;
        FileHandle in = OpenInput(input, error);
        if (!in.IsOpen()) {
            reporter_.Error(input.Shown(), "cannot open: " + OpenFailure(error));
            bar_->FileDone();
            inputFailed = true;
            continue;
        }
        std::uint64_t written = 0;
        Pumped pumped = Pumped::Done;
        if (const std::optional<dbase::TableLayout> table = tables_.Probe(in)) {
            // A table goes whole, its structure kept; its memo file cannot follow.
            FileHandle named;
            std::string leaf;
            const int folder = input.IsStandardInput ? -1 : InputFolder(input.Walked, inputFolders_, named, leaf);
            const TableRun::Streamed streamed = tables_.Stream(folder, leaf, input.Shown(), in, *table, out, error);
            if (streamed == TableRun::Streamed::Refused) {
                inputFailed = true;
                bar_->FileDone();
                continue;
            }
            pumped = streamed == TableRun::Streamed::ReadFailed    ? Pumped::ReadFailed
                     : streamed == TableRun::Streamed::WriteFailed ? Pumped::WriteFailed
                                                                   : Pumped::Done;
        } else {
            pumped = Pump(input, in, out, error, written);
        }
        if (pumped == Pumped::WriteFailed) {
            // Nothing more can reach this output.
            reporter_.Error(outName, "cannot write: " + Words(error));
            return ExitFailed;
        }
        if (pumped == Pumped::ReadFailed) {
            reporter_.Error(input.Shown(), "cannot read: " + Words(error));
            inputFailed = true;
        }
        bar_->FileDone();
    }

    if (!toStandardOutput) {
        if (allOrNothing && inputFailed) {
            file.Discard();
            reporter_.Error(outName, "not written: an input could not be read whole");
            return ExitFailed;
        }
        if (!file.Commit(&error))
            reporter_.Error(outName, "cannot write: " + Words(error));
    }
    return reporter_.ErrorCount() == 0 ? ExitOk : ExitFailed;
}

int ConversionRun::RunEach()
{
    // The copies written so far, so two inputs of one name never overwrite
    // each other's copy.
    std::map<IdentityKey, std::string> copies;
    // Tables converted, and the memo files named among the inputs before
    // their table, told of once their table was tried.
    std::vector<bool> tableConverted(inputs_.size(), false);
    std::vector<bool> tableTried(inputs_.size(), false);
    std::map<std::size_t, std::vector<std::pair<std::string, std::string>>> memosWaiting;
    const auto tellMemo = [this](const std::string& memo, const std::string& table, bool converted) {
        if (converted)
            reporter_.Note(memo, "converted with its table " + table);
        else
            reporter_.Note(memo, "not converted: it goes with its table " + table + ", which was not converted");
    };
    FileError error;
    for (std::size_t index = 0; index < inputs_.size(); ++index) {
        const Input& input = inputs_[index];
        struct FileDone {
            ProgressBar& bar;
            ~FileDone() { bar.FileDone(); }
        } done{*bar_};
        struct TableTried {
            std::size_t index;
            std::vector<bool>& tried;
            std::vector<bool>& converted;
            std::map<std::size_t, std::vector<std::pair<std::string, std::string>>>& waiting;
            const decltype(tellMemo)& tell;
            ~TableTried()
            {
                tried[index] = true;
                const auto memos = waiting.find(index);
                if (memos == waiting.end())
                    return;
                for (const auto& [memo, table] : memos->second)
                    tell(memo, table, converted[index]);
                waiting.erase(memos);
            }
        } tried{index, tableTried, tableConverted, memosWaiting, tellMemo};

        FileHandle in = OpenInput(input, error);
        if (!in.IsOpen()) {
            reporter_.Error(input.Shown(), "cannot open: " + OpenFailure(error));
            continue;
        }
        // A copy this run wrote is never converted again as an input.
        if (const std::optional<IdentityKey> inKey = RegularKey(IdentifyFile(in.Fd()))) {
            if (const auto copy = copies.find(*inKey); copy != copies.end()) {
                reporter_.Error(input.Shown(), "not read: it is the copy of " + copy->second + " written by this run");
                continue;
            }
        }
        FileHandle namedFolder;
        std::string leaf;
        const int folder = InputFolder(input.Walked, inputFolders_, namedFolder, leaf);
        if (const std::optional<MemoOwner> owner = tables_.TableOfMemo(folder, leaf, input.Shown())) {
            if (const Input* table = InputWithKey(RegularKey(owner->Identity))) {
                // Said once the table was tried: only a table really
                // converted took its memo file along.
                const auto at = static_cast<std::size_t>(table - inputs_.data());
                if (tableTried[at])
                    tellMemo(input.Shown(), owner->Table, tableConverted[at]);
                else
                    memosWaiting[at].emplace_back(input.Shown(), owner->Table);
                continue;
            }
        }
        const std::string target = TargetOf(input);
        std::string shown;
        const std::optional<CopyPlace> place = places_.Find(input.Walked, error, shown);
        if (!place) {
            reporter_.Error(shown, "cannot create: " + Words(error));
            continue;
        }
        const auto identifyAt = [&place](const std::string& name) { return RegularKey(IdentifyAt(place->Folder, name)); };
        const auto identifyTarget = [&] { return identifyAt(place->Leaf); };
        // Why a copy may not take the name Name in its folder: it is one of
        // the inputs, or holds a copy this run wrote (on a file system that
        // ignores letter case too: the name is looked up, not compared).
        const auto refusalAt = [&](const std::string& name, const std::string& shownName) -> std::string {
            const std::optional<IdentityKey> key = identifyAt(name);
            if (const Input* same = InputWithKey(key))
                return "refused: the output " + shownName + " is the same file as "
                       + (same == &input ? std::string("the input") : "the input " + same->Name) + "; nothing written";
            if (const auto copy = key ? copies.find(*key) : copies.end(); copy != copies.end())
                return "refused: the output " + shownName + " already holds the copy of " + copy->second
                       + "; nothing written";
            return {};
        };
        if (const std::string refused = refusalAt(place->Leaf, target); !refused.empty()) {
            reporter_.Error(input.Shown(), refused);
            continue;
        }

        if (const std::optional<dbase::TableLayout> table = tables_.Probe(in)) {
            // A table and its memo file: both copies, or neither.
            // Its memo copy obeys the same rule as any copy.
            const std::string targetFolder = std::filesystem::path(target).parent_path().string();
            const dbase::TableCopyPlace tablePlace{place->Folder, NewModeFrom(in), [&](const std::string& memoLeaf) {
                return refusalAt(memoLeaf, (std::filesystem::path(targetFolder) / memoLeaf).string());
            }};
            // The input's folder again: finding the copy's place may have
            // used the same chain of folders.
            const int tableFolder = InputFolder(input.Walked, inputFolders_, namedFolder, leaf);
            if (const std::optional<std::string> memoCopy
                = tables_.WriteCopy(tableFolder, leaf, input.Shown(), in, *table, target, tablePlace)) {
                tableConverted[index] = true;
                if (const std::optional<IdentityKey> copyKey = identifyTarget())
                    copies.emplace(*copyKey, input.Name);
                const std::optional<IdentityKey> memoKey
                    = memoCopy->empty() ? std::nullopt
                                        : identifyAt(std::filesystem::path(*memoCopy).filename().string());
                if (memoKey)
                    copies.emplace(*memoKey, input.Name);
            }
            continue;
        }
        // Each copy is a file: a FIFO or device in its place is refused, not
        // waited on, and a symbolic link there is never written through.
        OutputFile file = OutputFile::CreateIn(place->Folder, place->Leaf, &error, NewModeFrom(in));
        if (!file.IsOpen()) {
            reporter_.Error(target, "cannot create: " + Words(error));
            continue;
        }
        std::uint64_t written = 0;
        const Pumped pumped = Pump(input, in, file.Handle(), error, written);
        if (pumped == Pumped::ReadFailed) {
            reporter_.Error(input.Shown(), "cannot read: " + Words(error));
            continue;   // the partial copy is discarded
        }
        if (pumped == Pumped::WriteFailed) {
            reporter_.Error(target, "cannot write: " + Words(error));
            continue;
        }
        if (!file.Commit(&error)) {
            reporter_.Error(target, "cannot write: " + Words(error));
            continue;
        }
        if (const std::optional<IdentityKey> copyKey = identifyTarget())
            copies.emplace(*copyKey, input.Name);
    }
    return reporter_.ErrorCount() == 0 ? ExitOk : ExitFailed;
}

FileHandle ConversionRun::OpenInput(const Input& input, FileError& error)
{
    error = {};
    // Other conversions of the same file may read it at once; writers are
    // kept out. A copy per file is made of regular files only: a FIFO there
    // is refused, not waited on.
    if (!input.IsStandardInput) {
        const bool named = !input.Walked.Root;
        if (const std::optional<std::string> closed = named ? ClosedStreamBehind(input.Name, streams_) : std::nullopt) {
            closedWhy_ = *closed;
            error.Errno = EBADF;
            error.Own = FileReason::ClosedStandardStream;
            return {};
        }
        return OpenWalkedInput(input.Walked, inputFolders_, error,
                               options_.Mode == OutputMode::Stream ? OpenKind::AnyReadable : OpenKind::RegularOnly,
                               ReadSharing::DenyWrite);
    }
    if (streams_.WasClosed[0]) {
        error.Errno = EBADF;
        return {};
    }
    FileHandle in(::dup(streams_.In));
    if (!in.IsOpen())
        error.Errno = errno;
    return in;
}

Transcoder& ConversionRun::DetectedTranscoder(const Input& input, const FileHandle& in, FileError& error,
                                              bool& readFailed)
{
    // Tables are taken apart before: what comes here is plain bytes.
    DocumentDetection detected = DetectDocument(in, -1, {}, true);
    readFailed = !detected.Ok();
    if (readFailed) {
        error = detected.ReadError;
        sample_.clear();
        return transcoder_;
    }
    const Detection& found = detected.Found;
    SourcePage page = options_.AutoFrom ? found.Best : options_.From;
    double pageConfidence = found.Confidence;
    TextOrder order = options_.Order;
    std::string orderSaid;
    char confidence[16];
    if (options_.AutoOrder) {
        // With -f auto the page may be named again from the text in reading order.
        const DocumentOrder orderFound
            = DetectDocumentOrder(detected, options_.AutoFrom ? std::nullopt : std::optional<SourcePage>(page));
        page = orderFound.Page;
        pageConfidence = orderFound.PageConfidence;
        order = orderFound.Order.Order;
        if (order == TextOrder::Visual) {
            std::snprintf(confidence, sizeof confidence, "%.2f", orderFound.Order.Confidence);
            orderSaid = std::string("stored in display order, written in reading order (detected, confidence ") + confidence + ")";
        }
    }
    std::string said;
    if (options_.AutoFrom) {
        std::snprintf(confidence, sizeof confidence, "%.2f", pageConfidence);
        said = "converted from " + std::string(NameOf(page)) + " (detected, confidence " + confidence + ")";
    }
    if (!orderSaid.empty())
        said += (said.empty() ? "" : "; ") + orderSaid;
    sample_ = std::move(detected.Sample);
    detected_.emplace(page, options_.To, OrderStage(options_.To, order));
    if (!said.empty() && (options_.Mode != OutputMode::Stream || ::isatty(streams_.Err) == 1))
        reporter_.Note(input.Shown(), said);
    return *detected_;
}

ConversionRun::Pumped ConversionRun::Pump(const Input& input, const FileHandle& in, const FileHandle& out,
                                          FileError& error, std::uint64_t& written)
{
    // Every block goes through the writer: the next one is read and converted
    // while it is written.
    class WriterSink final : public ConvertedSink {
    public:
        WriterSink(BlockWriter& writer, const FileHandle& out, std::uint64_t& written)
            : writer_(writer), out_(out), written_(written)
        {
        }
        std::uint8_t* NextBlock() override { return writer_.Next(); }
        bool Put(std::span<const std::uint8_t> converted) override
        {
            if (!writer_.Send(out_, converted))
                return false;
            written_ += converted.size();
            return true;
        }
        bool Finish(FileError& error) override { return writer_.Flush(error); }

    private:
        BlockWriter& writer_;
        const FileHandle& out_;
        std::uint64_t& written_;
    } sink(writer_, out, written);

    Transcoder* transcoder = &transcoder_;
    std::span<const std::uint8_t> sample;
    if (options_.AutoFrom || options_.AutoOrder) {
        bool readFailed = false;
        transcoder = &DetectedTranscoder(input, in, error, readFailed);
        if (readFailed)
            return Pumped::ReadFailed;
        // The sample read for detection is converted like any other block.
        sample = sample_;
    }
    std::uint64_t reported = 0;
    const StreamOutcome converted = ConvertStream(in, *transcoder, sink, sample, [&](std::uint64_t done) {
        bar_->AddBytes(done - reported);
        reported = done;
        return true;
    });
    switch (converted.Failed) {
    case StreamOutcome::Failure::Read:
        error = converted.Error;
        return Pumped::ReadFailed;
    case StreamOutcome::Failure::Write:
    case StreamOutcome::Failure::Stopped:
        error = converted.Error;
        return Pumped::WriteFailed;
    default:
        break;
    }
    // Written all the same, with "?" (or U+FFFD) in their place, but the run
    // fails, as iconv's does: a wrong -f must not pass for a conversion.
    if (converted.Unrepresentable > 0)
        reporter_.Error(input.Shown(), LostCharactersReason(converted.Unrepresentable, converted.FirstAt, options_.To));
    return Pumped::Done;
}

std::string ConversionRun::TargetOf(const Input& input) const
{
    const std::filesystem::path path(input.Name);
    if (options_.Mode == OutputMode::Beside)
        return CopyPathBeside(input.Name);
    return (std::filesystem::path(options_.OutputDir) / (options_.Recursive ? input.Relative : path.filename().string()))
        .string();
}

const Input* ConversionRun::InputWithKey(const std::optional<IdentityKey>& key) const
{
    if (!key)
        return nullptr;
    const auto found = inputByKey_.find(*key);
    return found == inputByKey_.end() ? nullptr : &inputs_[found->second];
}

std::uint64_t ConversionRun::KnownInputBytes() const
{
    std::uint64_t total = 0;
    for (const Input& input : inputs_)
        total += input.IsStandardInput ? 0 : input.Walked.Size;
    return total;
}

unsigned ConversionRun::JoinedMode() const
{
    unsigned mode = 0777;
    bool anyFile = false;
    for (const Input& input : inputs_) {
        if (input.IsStandardInput || !input.Key)
            continue;
        mode &= input.Walked.Mode;
        anyFile = true;
    }
    return anyFile ? mode : 0666;
}

unsigned ConversionRun::NewModeFrom(const FileHandle& in)
{
    return PermissionBits(in);
}

} // namespace

std::string LostCharactersReason(std::uint64_t Count, std::uint64_t FirstAt, OutputEncoding To,
                                 const std::string& InFile)
{
    std::string reason = Count == 1 ? "1 character could not be converted, at byte "
                                    : std::to_string(Count) + " characters could not be converted, the first at byte ";
    reason += std::to_string(FirstAt);
    if (!InFile.empty())
        reason += " of " + InFile;
    reason += To == OutputEncoding::Utf8 ? " (written as U+FFFD)" : " (written as \"?\")";
    return reason;
}

int RunConversion(const CliOptions& Options, const StandardStreams& Streams)
{
    ConversionRun run(Options, Streams);
    return run.Run();
}

} // namespace zelmora::cli
