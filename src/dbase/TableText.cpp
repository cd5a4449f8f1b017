/*
 * Builds a byte sample of a table's text for naming its code page. One read takes the records
 * after the header. Each record's text runs are trimmed and joined by spaces, with a line break
 * after each record. Meanwhile the block pointers of its text memo fields are collected. If room
 * remains, one read of the memo file's start supplies those memos' text, and the result is cut to
 * Limit.
 */
#include "TableText.h"

#include "MemoFile.h"
#include "TableConverter.h"

#include <algorithm>

#include <sys/stat.h>

namespace zelmora::dbase {

std::vector<std::uint8_t> TableTextSample(const FileHandle& Table, std::uint64_t Base, const TableLayout& Layout,
                                          const FileHandle* Memo, MemoFormat Format, std::size_t Limit)
{
    std::vector<std::uint8_t> sample;
    sample.reserve(std::min<std::size_t>(Limit, TableSampleReadBytes));
    const RecordConverter fields(Layout, ByteMap{});
    const std::size_t length = Layout.RecordLength;
    std::vector<std::uint64_t> memos;
    const bool wantMemos = Memo && Memo->IsOpen();

    // The records in the table's first MiB, read at once.
    const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(Layout.RecordCount) * length,
                                                         TableSampleReadBytes > Layout.HeaderLength
                                                             ? TableSampleReadBytes - Layout.HeaderLength
                                                             : 0);
    // The buffer is rounded down to whole records: wanted 1000 with a 300-byte record length gives
    // 900 bytes, three records.
    std::vector<std::uint8_t> records(static_cast<std::size_t>(wanted / length * length));
    const std::int64_t n = ReadAt(Table, records.data(), records.size(), Base + Layout.HeaderLength);
    // A short read keeps only its complete records; a failed read (n of zero or less) yields none.
    const std::size_t whole = n > 0 ? static_cast<std::size_t>(n) / length : 0;
    for (std::size_t r = 0; r < whole && sample.size() < Limit; ++r) {
        const std::uint8_t* record = records.data() + r * length;
        fields.ForEachText(record, [&](std::uint32_t offset, std::uint32_t count) {
            // A run may hold several neighbouring fields: their spaces go too.
            const std::uint8_t* begin = record + offset;
            const std::uint8_t* end = begin + count;
            while (end > begin && (end[-1] == ' ' || end[-1] == 0))
                --end;
            // A run that is all spaces or NULs adds nothing, not even its separating space.
            if (end > begin) {
                sample.insert(sample.end(), begin, end);
                sample.push_back(' ');
            }
        });
        // Each record ends with a line break, even one without text.
        sample.push_back('\n');
        if (wantMemos) {
            for (const Field& field : Layout.Fields) {
                if (!field.IsTextMemo())
                    continue;
                const MemoPointer pointer = ReadMemoPointer(record + field.Offset, field.Length);
                if (pointer.What == MemoPointer::Kind::Block)
                    memos.push_back(pointer.Block);
            }
        }
    }

    if (wantMemos && sample.size() < Limit && !memos.empty()) {
        struct stat st {};
        if (::fstat(Memo->Fd(), &st) == 0) {
            const auto size = static_cast<std::uint64_t>(st.st_size);
            std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, TableSampleReadBytes)));
            const std::int64_t got = ReadAt(*Memo, head.data(), head.size(), 0);
            // Keeps only the bytes actually read, none on failure, so TextMemosIn sees just those.
            head.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
            for (const MemoText& text : TextMemosIn(head, size, Format, memos)) {
                // Room is positive here, since the loop breaks once the sample reaches Limit: with
                // Limit 100 and 95 bytes already taken, at most 5 memo bytes are copied.
                const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(text.Length, Limit - sample.size()));
                const auto from = head.begin() + static_cast<std::ptrdiff_t>(text.Offset);
                sample.insert(sample.end(), from, from + static_cast<std::ptrdiff_t>(count));
                sample.push_back('\n');
                if (sample.size() >= Limit)
                    break;
            }
        }
    }
    // The record loop checks Limit only before each record, so a long record can run past it; this
    // cuts the sample back.
    if (sample.size() > Limit)
        sample.resize(Limit);
    return sample;
}

} // namespace zelmora::dbase
