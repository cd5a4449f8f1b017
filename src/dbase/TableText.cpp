#include "TableText.h"

#include "MemoFile.h"
#include "TableConverter.h"

#include <algorithm>

namespace zelmora::dbase {

std::vector<std::uint8_t> TableTextSample(const FileHandle& Table, std::uint64_t Base, const TableLayout& Layout,
                                          const std::optional<std::string>& MemoPath, std::size_t Limit)
{
    std::vector<std::uint8_t> sample;
    sample.reserve(std::min<std::size_t>(Limit, 1 << 20));
    const RecordConverter fields(Layout, ByteMap{});
    const std::size_t length = Layout.RecordLength;
    const std::size_t perBlock = std::max<std::size_t>(1, (64 * 1024) / length);
    std::vector<std::uint8_t> block(perBlock * length);
    std::vector<std::uint64_t> memos;
    const bool wantMemos = MemoPath.has_value();

    std::uint64_t at = Base + Layout.HeaderLength;
    for (std::uint64_t left = Layout.RecordCount; left > 0 && sample.size() < Limit;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, perBlock));
        const std::int64_t n = ReadAt(Table, block.data(), want * length, at);
        if (n <= 0)
            break;
        const std::size_t whole = static_cast<std::size_t>(n) / length;
        for (std::size_t r = 0; r < whole && sample.size() < Limit; ++r) {
            const std::uint8_t* record = block.data() + r * length;
            fields.ForEachText(record, [&](std::uint32_t offset, std::uint32_t count) {
                // A run may hold several neighbouring fields: their spaces go too.
                const std::uint8_t* begin = record + offset;
                const std::uint8_t* end = begin + count;
                while (end > begin && (end[-1] == ' ' || end[-1] == 0))
                    --end;
                if (end > begin) {
                    sample.insert(sample.end(), begin, end);
                    sample.push_back(' ');
                }
            });
            sample.push_back('\n');
            if (wantMemos && memos.size() < 4096) {
                for (const Field& field : Layout.Fields) {
                    if (!field.IsTextMemo())
                        continue;
                    const MemoPointer pointer = ReadMemoPointer(record + field.Offset, field.Length);
                    if (pointer.What == MemoPointer::Kind::Block)
                        memos.push_back(pointer.Block);
                }
            }
        }
        if (whole < want)
            break;
        left -= want;
        at += static_cast<std::uint64_t>(n);
    }

    if (wantMemos && sample.size() < Limit) {
        FileError error;
        const FileHandle memo = OpenForReading(*MemoPath, &error, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        MemoReader reader;
        if (memo.IsOpen() && reader.Open(memo, MemoFormatOf(*MemoPath, Layout), &error)) {
            for (const std::uint64_t block : memos) {
                bool failed = false;
                const MemoText text = reader.Locate(block, failed, &error);
                if (failed)
                    break;
                if (text.What != MemoText::Kind::Text)
                    continue;
                const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(text.Length, Limit - sample.size()));
                const std::size_t start = sample.size();
                sample.resize(start + count);
                const std::int64_t n = ReadAt(memo, sample.data() + start, count, text.Offset);
                sample.resize(start + static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
                sample.push_back('\n');
                if (sample.size() >= Limit)
                    break;
            }
        }
    }
    if (sample.size() > Limit)
        sample.resize(Limit);
    return sample;
}

} // namespace zelmora::dbase
