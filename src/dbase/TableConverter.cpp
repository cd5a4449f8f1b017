/*
 * Converts a table file's text bytes through a byte map while copying it, and collects the memo
 * pointers its records hold so that the memo copy can follow. RecordConverter works out once, from
 * the layout, which record bytes are text. ConvertTable streams the header, the records a block at
 * a time and any trailing bytes to Out, converting each buffer before writing it and passing every
 * memo pointer to the MemoConverter's Add. Only after the last record does WriteMemo run the
 * memo's Write and fold its counts into the table's report.
 */
#include "TableConverter.h"

#include "AlignedBuffer.h"

#include <algorithm>

namespace zelmora::dbase {

RecordConverter::RecordConverter(const TableLayout& Layout, const TableMap& Map)
    : layout_(Layout), map_(Map), converter_(map_.Bytes)
{
    // Visual FoxPro gives each varchar field a bit in _NullFlags, saying its
    // length is in its last byte; a field that may be null has a bit after it.
    std::uint32_t bit = 0;
    // The _NullFlags field itself holds no text and takes no bit.
    for (std::size_t i = 0; i < Layout.Fields.size(); ++i) {
        const Field& field = Layout.Fields[i];
        if (Layout.NullFlagsField && i == *Layout.NullFlagsField)
            continue;
        // Bits are given in field order: a Visual FoxPro V or Q field takes one bit for its
        // length, then any field with flag 0x02 takes one more. So a flagged C field followed by a
        // flagged V field gets bits 0, 1 and 2, and the V's length bit is 1.
        const bool variable = Layout.VisualFoxPro && (field.Type == 'V' || field.Type == 'Q');
        if (field.IsText(Layout.VisualFoxPro)) {
            // A varchar's text length changes from record to record, so it is kept apart from the
            // fixed runs.
            if (variable && Layout.NullFlagsField) {
                varchars_.push_back({i, bit});
            } else if (!runs_.empty() && runs_.back().first + runs_.back().second == field.Offset) {
                runs_.back().second += field.Length;
            } else {
                runs_.emplace_back(field.Offset, field.Length);
            }
        }
        if (variable)
            ++bit;
        if (Layout.VisualFoxPro && (field.Flags & 0x02))
            ++bit;
    }

    // The mask repeats the runs once for each record in a full block. For example, with 100-byte
    // records and runs of 20 at 1 and 10 at 30, bytes 1 to 20 and 30 to 39 of each record are
    // 0xFF.
    const std::size_t length = Layout.RecordLength;
    const std::size_t perBlock = std::max<std::size_t>(1, RecordBlockBytes / length);
    blockMask_.assign(perBlock * length, 0);
    for (std::size_t r = 0; r < perBlock; ++r) {
        for (const auto& [offset, count] : runs_)
            std::fill_n(blockMask_.begin() + static_cast<std::ptrdiff_t>(r * length + offset), count, 0xFF);
    }
}

// Needs varField to be in varchars_ and the layout to have a _NullFlags field. A bit beyond the
// flags bytes, or a clear bit, means the full width. A set bit means the last byte holds the
// length, capped at one below the width: a V(10) with last byte 4 gives 4, and with last byte 200
// gives 9.
std::uint32_t RecordConverter::TextLength(const std::uint8_t* record, std::size_t varField) const
{
    const Field& field = layout_.Fields[varField];
    const Field& flags = layout_.Fields[*layout_.NullFlagsField];
    const auto it = std::find_if(varchars_.begin(), varchars_.end(), [&](const Varchar& v) { return v.Field == varField; });
    const std::uint32_t bit = it->FlagBit;
    if (bit / 8 >= flags.Length)
        return field.Length;
    const bool shorter = (record[flags.Offset + bit / 8] >> (bit % 8)) & 1;
    if (!shorter)
        return field.Length;
    return std::min<std::uint32_t>(record[field.Offset + field.Length - 1], field.Length - 1);
}

// Stops at the first descriptor that is not wholly inside the Length bytes read, so a short header
// is converted only as far as it goes.
void RecordConverter::ConvertHeader(std::uint8_t* Header, std::size_t Length) const
{
    if (Length > LanguageDriverOffset)
        Header[LanguageDriverOffset] = Windows1256Driver;
    for (std::size_t i = 0; i < layout_.Fields.size(); ++i) {
        std::uint8_t* name = Header + HeaderPrefixSize + i * DescriptorSize;
        if (HeaderPrefixSize + (i + 1) * DescriptorSize > Length)
            break;
        // A name ends at its first NUL or after FieldNameSize bytes. Names made only of bytes
        // below 0x80 are left untouched.
        const std::size_t used = static_cast<std::size_t>(std::find(name, name + FieldNameSize, 0) - name);
        if (std::any_of(name, name + used, [](std::uint8_t b) { return b >= 0x80; }))
            converter_.Convert(name, used);
    }
}

RecordConverter::Lost RecordConverter::ConvertRecords(std::uint8_t* Records, std::size_t Count) const
{
    Lost lost;
    const std::size_t length = layout_.RecordLength;
    // An identity converter leaves the records as they are and counts nothing.
    if (converter_.IsIdentity())
        return lost;
    // Lost bytes are counted before conversion overwrites them. FirstAt is an offset from Records,
    // which the caller turns into a file offset.
    if (map_.LosesAny()) {
        for (std::size_t r = 0; r < Count; ++r) {
            const std::uint8_t* record = Records + r * length;
            ForEachText(record, [&](std::uint32_t offset, std::uint32_t count) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    if (map_.Lost[record[offset + i]] && lost.Count++ == 0)
                        lost.FirstAt = r * length + offset + i;
                }
            });
        }
    }
    const std::size_t bytes = Count * length;
    // Varchar fields are not in the mask, so any layout with them, or a count above one block,
    // takes the per-record path.
    if (varchars_.empty() && bytes <= blockMask_.size()) {
        // The whole block in one pass, the mask keeping every byte outside the text.
        converter_.ConvertMasked(Records, blockMask_.data(), bytes);
        return lost;
    }
    for (std::size_t r = 0; r < Count; ++r) {
        std::uint8_t* record = Records + r * length;
        ForEachText(record, [&](std::uint32_t offset, std::uint32_t count) { converter_.Convert(record + offset, count); });
    }
    return lost;
}

namespace {

// Writes the memo copy once the table's pointers are all known.
TableResult WriteMemo(TableResult& result, MemoConverter* memo)
{
    // A table without a memo copy returns its result unchanged.
    if (!memo)
        return result;
    const MemoConverter::Result written = memo->Write(&result.Error);
    switch (written.Failed) {
    case MemoConverter::Result::Failure::Read:
        result.Failed = TableResult::Failure::ReadMemo;
        return result;
    case MemoConverter::Result::Failure::Write:
        result.Failed = TableResult::Failure::WriteMemo;
        return result;
    case MemoConverter::Result::Failure::None:
        break;
    }
    TableReport& report = result.Report;
    report.MemoBlocks += written.Converted;
    report.BadMemoPointers += written.Bad;
    report.OverlappingMemoPointers += written.Overlapping;
    // The table's own first lost offset takes precedence. The memo's offset is recorded, flagged
    // as a memo-file offset, only when the table lost nothing.
    if (written.Lost > 0 && report.Unrepresentable == 0) {
        report.FirstUnrepresentableAt = written.FirstLostAt;
        report.FirstUnrepresentableInMemo = true;
    }
    report.Unrepresentable += written.Lost;
    return result;
}

} // namespace

TableResult ConvertTable(const FileHandle& In, const TableLayout& Layout, const FileHandle& Out, const TableMap& Map,
                         MemoConverter* Memo, const std::function<void(std::uint64_t)>& Progress)
{
    TableResult result;
    const auto fail = [&result](TableResult::Failure failure) {
        result.Failed = failure;
        return result;
    };
    const RecordConverter records(Layout, Map);
    const std::size_t recordLength = Layout.RecordLength;
    const std::size_t perBlock = std::max<std::size_t>(1, RecordBlockBytes / recordLength);
    // The buffer holds a block of records or the whole header, whichever is larger.
    const AlignedBuffer buffer(std::max<std::size_t>(perBlock * recordLength, Layout.HeaderLength));
    std::uint64_t done = 0;

    // The header.
    std::int64_t n = ReadFull(In, buffer.Data(), Layout.HeaderLength, &result.Error);
    if (n < 0)
        return fail(TableResult::Failure::ReadTable);
    // A header that was read short is converted and written only as far as it was read.
    records.ConvertHeader(buffer.Data(), static_cast<std::size_t>(n));
    if (!WriteFile(Out, buffer.Data(), static_cast<std::size_t>(n), &result.Error))
        return fail(TableResult::Failure::WriteTable);
    done += static_cast<std::uint64_t>(n);

    // The records, a block at a time; the memos they point at go with them.
    std::vector<const Field*> memoFields;
    for (const Field& field : Layout.Fields) {
        if (field.IsTextMemo())
            memoFields.push_back(&field);
    }
    std::uint64_t left = Layout.RecordCount;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, perBlock));
        n = ReadFull(In, buffer.Data(), want * recordLength, &result.Error);
        if (n < 0)
            return fail(TableResult::Failure::ReadTable);
        const std::size_t got = static_cast<std::size_t>(n);
        // Only whole records are converted and searched for memo pointers; a trailing partial
        // record is written exactly as read.
        const std::size_t whole = got / recordLength;
        const RecordConverter::Lost lost = records.ConvertRecords(buffer.Data(), whole);
        // done already counts the header and the earlier blocks, so this is an offset in the table
        // file.
        if (lost.Count > 0 && result.Report.Unrepresentable == 0)
            result.Report.FirstUnrepresentableAt = done + lost.FirstAt;
        result.Report.Unrepresentable += lost.Count;

        // The memos are converted once the table is: gathered here, each
        // memo once however many records point at it.
        if (Memo) {
            for (std::size_t r = 0; r < whole; ++r) {
                const std::uint8_t* record = buffer.Data() + r * recordLength;
                for (const Field* field : memoFields) {
                    const MemoPointer pointer = ReadMemoPointer(record + field->Offset, field->Length);
                    // A block pointer that Add refuses and a malformed pointer both count as bad;
                    // a blank pointer counts as nothing.
                    if ((pointer.What == MemoPointer::Kind::Block && !Memo->Add(pointer.Block))
                        || pointer.What == MemoPointer::Kind::Malformed)
                        ++result.Report.BadMemoPointers;
                }
            }
        }

        if (!WriteFile(Out, buffer.Data(), got, &result.Error))
            return fail(TableResult::Failure::WriteTable);
        result.Report.Records += whole;
        done += got;
        if (Progress)
            Progress(done);
        // A short read ends the records. For example, with 100-byte records, 2 records left and
        // 150 bytes got, 1 record is kept, 1 is missing and 50 bytes are partial. Trailing bytes
        // are then not copied, but the memo copy is still written.
        if (got < want * recordLength) {
            result.Report.MissingRecords = left - whole;
            result.Report.PartialBytes = got - whole * recordLength;
            return WriteMemo(result, Memo);
        }
        left -= want;
    }

    // The end mark and anything after it, as they are.
    bool first = true;
    for (;;) {
        n = ReadFull(In, buffer.Data(), buffer.Size(), &result.Error);
        if (n < 0)
            return fail(TableResult::Failure::ReadTable);
        if (n == 0)
            break;
        const auto got = static_cast<std::size_t>(n);
        // The first trailing byte is left out of the count when it is 0x1A; every later byte is
        // counted.
        result.Report.TrailingBytes += got - (first && buffer.Data()[0] == 0x1A ? 1 : 0);
        first = false;
        if (!WriteFile(Out, buffer.Data(), got, &result.Error))
            return fail(TableResult::Failure::WriteTable);
        done += got;
        if (Progress)
            Progress(done);
    }
    return WriteMemo(result, Memo);
}

} // namespace zelmora::dbase
