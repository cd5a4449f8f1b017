// Fuzzes the dBASE table reader and converter with any bytes: a table and a
// memo file from one input. It must never read or write out of bounds (the
// sanitizers watch), and a table it accepts must come out the same size with
// its header numbers, deletion flags and what follows its records unchanged;
// the memo copy keeps its size.
//
// Input: two bytes (little-endian) giving the table's length, the table,
// then the memo file; the table's version picks the memo format.

#include "FuzzCheck.h"
#include "MemoFile.h"
#include "TableConverter.h"
#include "TableLayout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using zelmora::FileHandle;

FileHandle MemoryFile(const std::uint8_t* data, std::size_t size)
{
    FileHandle file(::memfd_create("fuzz", MFD_CLOEXEC));
    Check(file.IsOpen());
    Check(size == 0 || ::write(file.Fd(), data, size) == static_cast<ssize_t>(size));
    ::lseek(file.Fd(), 0, SEEK_SET);
    return file;
}

std::vector<std::uint8_t> Contents(const FileHandle& file)
{
    const off_t size = ::lseek(file.Fd(), 0, SEEK_END);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    Check(zelmora::dbase::ReadAt(file, bytes.data(), bytes.size(), 0) == size);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t tableSize = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::uint8_t* table = data + 2;
    const std::uint8_t* memo = table + tableSize;
    const std::size_t memoSize = size - 2 - tableSize;

    const FileHandle in = MemoryFile(table, tableSize);
    const auto layout = zelmora::dbase::ProbeTable(in);
    if (!layout)
        return 0;

    zelmora::ByteMap inverting{};
    for (std::size_t b = 0; b < inverting.size(); ++b)
        inverting[b] = static_cast<std::uint8_t>(~b);
    const FileHandle memoIn = MemoryFile(memo, memoSize);
    const FileHandle memoOut = MemoryFile(memo, memoSize);
    zelmora::dbase::MemoReader reader;
    zelmora::FileError error;
    Check(reader.Open(memoIn,
                      layout->IsFoxProFamily() ? zelmora::dbase::MemoFormat::FoxPro
                      : layout->Version == 0x83 ? zelmora::dbase::MemoFormat::Dbase3
                                                : zelmora::dbase::MemoFormat::Dbase4,
                      &error));
    zelmora::dbase::MemoConverter memoConverter(reader, memoOut, inverting);

    const FileHandle out = MemoryFile(nullptr, 0);
    const zelmora::dbase::TableResult result
        = zelmora::dbase::ConvertTable(in, *layout, out, inverting, &memoConverter);
    Check(result.Ok());

    const std::vector<std::uint8_t> converted = Contents(out);
    Check(converted.size() == tableSize);
    Check(std::equal(table, table + 29, converted.begin()));
    Check(converted[29] == 0x7E);
    const std::size_t length = layout->RecordLength;
    const std::size_t records = result.Report.Records;
    Check(records <= layout->RecordCount);
    for (std::size_t r = 0; r < records; ++r)
        Check(converted[layout->HeaderLength + r * length] == table[layout->HeaderLength + r * length]);
    const std::size_t end = layout->HeaderLength + records * length;
    Check(std::equal(table + end, table + tableSize, converted.begin() + static_cast<std::ptrdiff_t>(end)));
    Check(Contents(memoOut).size() == memoSize);
    return 0;
}
