// A large dBASE table converted with its structure kept, against the plain
// byte-for-byte conversion of the same file: both read the table from disk
// (the page cache after the first pass) and write a new file beside it.
//
// The table is made once in $ZELMORA_BENCH_DIR (default: the system's temp
// folder) and is ZELMORA_BENCH_TABLE_MIB MiB (default 256; 1024 for the
// 1 GiB figure). The figure to read is the ratio of the two times; peak
// memory (ru_maxrss) is reported as a counter and stays a few blocks
// whatever the table's size.
//
// A second pair: a small dBASE III table whose 16,000 records point at the
// memos of a 16 MiB memo file (some records sharing a memo, some pointing
// inside another memo), converted with its memo copy, against the plain
// conversion of both files. Every memo byte is read once, so the ratio stays
// near one whatever the number of pointers.

#include "ConvertStream.h"
#include "MemoFile.h"
#include "TableConverter.h"
#include "TableLayout.h"
#include "uCodePage.h"
#include "uFileRourtin.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Uses $ZELMORA_BENCH_DIR only when it is set and not empty; otherwise the system's temp folder
// holds every file these benchmarks write.
fs::path BenchFolder()
{
    const char* dir = std::getenv("ZELMORA_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

// Reads a whole number of MiB in base 10 and shifts it into bytes, so "1024" gives 1024 << 20 = 1
// GiB. When the variable is unset or empty, it gives 256 MiB.
std::uint64_t TableBytes()
{
    const char* mib = std::getenv("ZELMORA_BENCH_TABLE_MIB");
    return (mib && *mib ? std::strtoull(mib, nullptr, 10) : 256) << 20;
}

// A customer table: names and addresses in a legacy page, numbers, dates,
// logicals and a memo pointer; 160 bytes a record.
fs::path MakeTable()
{
    // The size is in the file name, so tables of different sizes sit side by side and each one is
    // reused by later runs.
    const std::uint64_t size = TableBytes();
    const fs::path path = BenchFolder() / ("zelmora-bench-" + std::to_string(size >> 20) + ".dbf");
    struct FieldDef {
        const char* name;
        char type;
        std::uint8_t length;
    };
    const FieldDef fields[] = {{"NAME", 'C', 40}, {"CITY", 'C', 25}, {"ADDRESS", 'C', 50}, {"BALANCE", 'N', 12},
                               {"JOINED", 'D', 8}, {"ACTIVE", 'L', 1}, {"PHONE", 'C', 13}, {"NOTE", 'M', 10}};
    const std::size_t count = std::size(fields);
    const std::size_t recordLength = 160;
    // The record count fills the requested size after the header of 32 + 32 × 8 + 1 = 289 bytes.
    // For 256 MiB, (268,435,456 − 289) / 160 gives 1,677,719 records.
    const std::uint64_t records = (size - 32 - 32 * count - 1) / recordLength;
    // An existing file is kept when its size is exactly the header, the records and the one end
    // byte. The contents are not checked, and a file of any other size is written again.
    if (fs::exists(path) && fs::file_size(path) == 32 + 32 * count + 1 + records * recordLength + 1)
        return path;

    std::vector<std::uint8_t> header(32 + 32 * count + 1, 0);
    // Byte 0 is the dBASE III version byte with a memo. Bytes 1 to 3 are the last update as years
    // since 1900, month and day.
    header[0] = 0x83;
    header[1] = 124;
    header[2] = 6;
    header[3] = 15;
    // The record count is stored as a 32-bit little-endian number at offset 4.
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(records >> (8 * i));
    // The header length is stored as a 16-bit little-endian number at offset 8. The record length
    // goes at offset 10; since 160 fits in one byte, byte 11 stays zero from the fill.
    header[8] = static_cast<std::uint8_t>(header.size());
    header[9] = static_cast<std::uint8_t>(header.size() >> 8);
    header[10] = static_cast<std::uint8_t>(recordLength);
    // Each 32-byte field descriptor follows the 32-byte main header. The name starts at offset 0
    // and is zero-padded by the vector's fill, the type is at offset 11 and the length at offset
    // 16.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* d = header.data() + 32 + 32 * i;
        std::copy_n(fields[i].name, std::char_traits<char>::length(fields[i].name), d);
        d[11] = static_cast<std::uint8_t>(fields[i].type);
        d[16] = fields[i].length;
    }
    // 0x0D ends the descriptor array and is the header's last byte.
    header.back() = 0x0D;

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::mt19937 random(19);
    std::vector<std::uint8_t> block;
    // Records are written 4096 at a time, about 640 KiB a block, so making the table holds the
    // same memory whatever its size.
    const std::size_t perBlock = 4096;
    for (std::uint64_t r = 0; r < records;) {
        block.clear();
        for (std::size_t k = 0; k < perBlock && r < records; ++k, ++r) {
            // The first byte is the deletion flag. It is '*' on every 50th record, counting from
            // record 0.
            block.push_back(r % 50 == 0 ? '*' : ' ');
            // These are the 115 bytes of NAME, CITY and ADDRESS. Every seventh byte is a space and
            // the rest are 0x80 to 0xFF, so most bytes go through the page's table.
            for (int i = 0; i < 40 + 25 + 50; ++i)
                block.push_back(i % 7 == 6 ? ' ' : static_cast<std::uint8_t>(0x80 + random() % 128));
            // BALANCE is right-justified in 12 bytes. For record 1,234,567 the value is
            // "234567.25", 9 characters after 3 spaces.
            const std::string number = std::to_string(r % 1000000) + ".25";
            block.insert(block.end(), 12 - number.size(), ' ');
            block.insert(block.end(), number.begin(), number.end());
            // These 22 fixed bytes fill JOINED (8), ACTIVE (1) and PHONE (13) the same way in
            // every record.
            for (const char c : std::string("20240615T0123456789012"))
                block.push_back(static_cast<std::uint8_t>(c));
            // NOTE holds a right-justified block number from 1 to 100,000, which brings the record
            // to 160 bytes.
            const std::string memo = std::to_string(r % 100000 + 1);
            block.insert(block.end(), 10 - memo.size(), ' ');
            block.insert(block.end(), memo.begin(), memo.end());
        }
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }
    // This is the end-of-file byte counted as the final + 1 in the size check above.
    out.put(0x1A);
    return path;
}

const fs::path& Table()
{
    // The function-local static makes the table on the first call only; every later call returns
    // the same path.
    static const fs::path path = MakeTable();
    return path;
}

zelmora::CodePageTable Nafitha()
{
    zelmora::CodePageTable table{};
    // This builds the table for page index 1, which is also the page the plain conversions name as
    // their source.
    zelmora::BuildCodePageTable(1, table);
    return table;
}

zelmora::FileHandle Output()
{
    const fs::path out = BenchFolder() / "zelmora-bench-out.dbf";
    // Every call truncates the same output file, so each pass writes a whole new file instead of
    // appending.
    return zelmora::FileHandle(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

void Report(benchmark::State& state)
{
    // Throughput counts the input table's bytes once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(Table())));
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's highest resident size since it started, in KiB on Linux. It
    // therefore also covers what earlier benchmarks and the file making held.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void PlainConversion(benchmark::State& state)
{
    for (auto _ : state) {
        // Both files are opened inside the timed loop, so each pass reads the table from the start
        // and writes its output anew.
        const zelmora::FileHandle in = zelmora::OpenForReading(Table().string());
        const zelmora::FileHandle out = Output();
        zelmora::Transcoder transcoder(zelmora::SourcePage::Nafitha, zelmora::TargetEncoding::Cp1256);
        zelmora::FileSink sink(out);
        const zelmora::StreamOutcome result = zelmora::ConvertStream(in, transcoder, sink);
        if (!result.Ok())
            state.SkipWithError("plain conversion failed");
    }
    Report(state);
}

void TableConversion(benchmark::State& state)
{
    // The byte map is made once, outside the timed loop.
    const zelmora::ByteMap map = zelmora::MakeByteMap(Nafitha());
    for (auto _ : state) {
        const zelmora::FileHandle in = zelmora::OpenForReading(Table().string());
        // The table is probed on every pass because each pass opens a fresh handle.
        const auto layout = zelmora::dbase::ProbeTable(in);
        if (!layout) {
            state.SkipWithError("no table");
            // With no layout there is nothing to convert, so the timed loop is left at once.
            break;
        }
        const zelmora::FileHandle out = Output();
        const zelmora::dbase::TableResult result = zelmora::dbase::ConvertTable(in, *layout, out, map, nullptr);
        if (!result.Ok())
            state.SkipWithError("table conversion failed");
    }
    Report(state);
}

// The memo pair: t.dbf (16,000 records, a name and a memo pointer) and
// t.dbt (16 MiB: 16,384 memos of two blocks each, 1,000 bytes of text).
constexpr std::uint32_t MemoCount = 16384;
// Record r points at memo r, except for the shared and inside pointers below. Only memos 0 to
// 15,999 are reached, so the last 384 memos are never pointed at.
constexpr std::uint32_t MemoRecords = 16000;

fs::path MemoTablePath() { return BenchFolder() / "zelmora-bench-memo.dbf"; }
fs::path MemoFilePath() { return BenchFolder() / "zelmora-bench-memo.dbt"; }

// Both files are built whole in memory and written again on every run. The table is 97 header
// bytes plus 16,000 × 31 record bytes plus one end byte.
bool MakeMemoTable()
{
    const std::size_t recordLength = 1 + 20 + 10;
    const std::size_t headerLength = 32 + 2 * 32 + 1;
    std::vector<std::uint8_t> table(headerLength + MemoRecords * recordLength + 1, ' ');
    std::fill_n(table.begin(), headerLength, 0);
    table[0] = 0x83;
    table[1] = 124;
    table[2] = 6;
    table[3] = 15;
    for (int i = 0; i < 4; ++i)
        table[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(MemoRecords >> (8 * i));
    table[8] = static_cast<std::uint8_t>(headerLength);
    table[9] = static_cast<std::uint8_t>(headerLength >> 8);
    table[10] = static_cast<std::uint8_t>(recordLength);
    const struct {
        const char* name;
        char type;
        std::uint8_t length;
    } fields[] = {{"NAME", 'C', 20}, {"NOTE", 'M', 10}};
    for (std::size_t i = 0; i < 2; ++i) {
        std::uint8_t* d = table.data() + 32 + 32 * i;
        // Exactly four bytes are copied because both field names have four letters.
        std::copy_n(fields[i].name, 4, d);
        d[11] = static_cast<std::uint8_t>(fields[i].type);
        d[16] = fields[i].length;
    }
    table[headerLength - 1] = 0x0D;
    std::mt19937 random(23);
    for (std::uint32_t r = 0; r < MemoRecords; ++r) {
        std::uint8_t* record = table.data() + headerLength + r * recordLength;
        for (int i = 0; i < 20; ++i)
            record[1 + i] = i % 6 == 5 ? ' ' : static_cast<std::uint8_t>(0x80 + random() % 128);
        // Mostly a memo of its own; every tenth shares the one before, every
        // hundredth points inside one (its second block).
        std::uint32_t memo = 1 + 2 * r;
        // For example, record 9 first gets 1 + 18 = 19, which becomes 17, the memo of record 8.
        if (r % 10 == 9)
            memo -= 2;
        // For example, record 51 gets 102, one block past block 101, where the memo of record 50
        // starts. The r % 10 == 9 case never meets this one.
        if (r % 100 == 51)
            memo = 2 * r;   // the second block of the memo before
        const std::string block = std::to_string(memo);
        // The number is right-justified in NOTE, so 17 fills the last two bytes after eight
        // spaces.
        std::copy(block.begin(), block.end(), record + 1 + 20 + 10 - block.size());
    }
    table.back() = 0x1A;

    // The file has a 512-byte header block, then 1024 bytes (two 512-byte blocks) per memo. Memo m
    // therefore starts at block 1 + 2m, matching the pointers.
    std::vector<std::uint8_t> memo(512 + std::size_t(MemoCount) * 1024, 0);
    // The next free block, 1 + 2 × 16,384 = 32,769, fits in two bytes, so bytes 2 and 3 of the
    // little-endian header field stay zero.
    memo[0] = static_cast<std::uint8_t>((1 + 2 * MemoCount) & 0xFF);
    memo[1] = static_cast<std::uint8_t>((1 + 2 * MemoCount) >> 8);
    for (std::uint32_t m = 0; m < MemoCount; ++m) {
        std::uint8_t* text = memo.data() + 512 + std::size_t(m) * 1024;
        // Each memo has 1000 bytes of text with every ninth byte a space.
        for (int i = 0; i < 1000; ++i)
            text[i] = i % 9 == 8 ? ' ' : static_cast<std::uint8_t>(0x80 + random() % 128);
        // Two 0x1A bytes end each memo. The other 22 bytes of its second block stay zero.
        text[1000] = 0x1A;
        text[1001] = 0x1A;
    }
    // Each temporary stream is flushed and closed at the end of its statement, before any
    // benchmark opens the file.
    std::ofstream(MemoTablePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    std::ofstream(MemoFilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(memo.data()), static_cast<std::streamsize>(memo.size()));
    // The result is always true, so the initializer of TableMade chains this call after Table().
    return true;
}

void ReportMemoPair(benchmark::State& state)
{
    // Throughput counts both files: 496,098 bytes of table and 16,777,728 bytes of memo file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()
                                                      * (fs::file_size(MemoTablePath()) + fs::file_size(MemoFilePath()))));
}

zelmora::FileHandle MemoOutput()
{
    const fs::path out = BenchFolder() / "zelmora-bench-out.dbt";
    return zelmora::FileHandle(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

void PlainMemoPair(benchmark::State& state)
{
    for (auto _ : state) {
        // Each file gets its own transcoder, so no state carries from the table into the memo
        // file.
        for (const fs::path& path : {MemoTablePath(), MemoFilePath()}) {
            const zelmora::FileHandle in = zelmora::OpenForReading(path.string());
            // The table's output shares its path with the large-table benchmarks.
            const zelmora::FileHandle out = path == MemoTablePath() ? Output() : MemoOutput();
            zelmora::Transcoder transcoder(zelmora::SourcePage::Nafitha, zelmora::TargetEncoding::Cp1256);
            zelmora::FileSink sink(out);
            if (!zelmora::ConvertStream(in, transcoder, sink).Ok())
                state.SkipWithError("plain conversion failed");
        }
    }
    ReportMemoPair(state);
}

void TableWithMemo(benchmark::State& state)
{
    const zelmora::ByteMap map = zelmora::MakeByteMap(Nafitha());
    // The report is kept outside the loop so that the counters can read the last pass after
    // timing.
    zelmora::dbase::TableReport report;
    for (auto _ : state) {
        const zelmora::FileHandle in = zelmora::OpenForReading(MemoTablePath().string());
        const auto layout = zelmora::dbase::ProbeTable(in);
        const zelmora::FileHandle memoIn = zelmora::OpenForReading(MemoFilePath().string());
        zelmora::dbase::MemoReader reader;
        // A memo file that fails to open skips the benchmark the same way as a table that fails
        // its probe.
        if (!layout || !reader.Open(memoIn, zelmora::dbase::MemoFormat::Dbase3, nullptr)) {
            state.SkipWithError("no table");
            break;
        }
        const zelmora::FileHandle out = Output();
        const zelmora::FileHandle memoOut = MemoOutput();
        // The memo converter writes the memo output through the same byte map as the table. It
        // reaches ConvertTable through the last argument, which the large table leaves null.
        zelmora::dbase::MemoConverter memo(reader, memoOut, map);
        const zelmora::dbase::TableResult result = zelmora::dbase::ConvertTable(in, *layout, out, map, &memo);
        if (!result.Ok())
            state.SkipWithError("table conversion failed");
        report = result.Report;
    }
    ReportMemoPair(state);
    // These figures come from the last pass only.
    state.counters["memos"] = static_cast<double>(report.MemoBlocks);
    state.counters["inside_another"] = static_cast<double>(report.OverlappingMemoPointers);
}

// Made before anything is timed.
const bool TableMade = !Table().empty() && MakeMemoTable();

} // namespace

// Real time is measured because much of each pass is file reading and writing, not CPU work.
BENCHMARK(PlainConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TableConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlainMemoPair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(TableWithMemo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

BENCHMARK_MAIN();
