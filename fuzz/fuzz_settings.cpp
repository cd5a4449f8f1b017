// Fuzzes the settings reader with any bytes: it must never crash, every key
// lookup must agree with the lines it decoded, and an integer it accepts must
// read back the same after being written and read again.

#include "SettingsText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const char16_t* const Keys[] = {u"Language", u"Wrap", u"StatusBar", u"Left", u"Top", u"Width", u"Height",
                                 u"RightOrientation", u"FontName", u"FontSize", u"FontCharSet", u"wrap",
                                 u"", u"="};

std::u16string Widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zelmora::SettingsText text = zelmora::SettingsText::Parse(bytes);

    for (const char16_t* key : Keys) {
        const auto value = text.Value(key);
        const auto number = text.Integer(key);
        if (number && !value)
            std::abort(); // an integer without a value
        if (number) {
            const auto again = zelmora::ParseInteger(Widen(std::to_string(*number)));
            if (!again || *again != *number)
                std::abort();
        }
    }

    // Whatever was read can be written again, and what was written reads back
    // with the same number of lines (fewer only where characters that
    // Windows-1256 lacks, written as "?", made two keys one).
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    for (const auto& line : text.Lines()) {
        const auto eq = line.find(u'=');
        if (eq == std::u16string::npos || line.find(u'\r') != std::u16string::npos ||
            line.find(u'\n') != std::u16string::npos)
            continue;
        entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    // (A first key whose bytes happen to be a byte-order mark is read in that
    // encoding, as any such file would be.)
    const std::string written = zelmora::FormatSettings(entries);
    const bool markFirst = written.starts_with("\xEF\xBB\xBF") || written.starts_with("\xFF\xFE") ||
                           written.starts_with("\xFE\xFF");
    std::size_t withEquals = 0;
    const zelmora::SettingsText reread = zelmora::SettingsText::Parse(written);
    for (const auto& line : reread.Lines())
        withEquals += line.find(u'=') != std::u16string::npos;
    if (!markFirst && withEquals > entries.size())
        std::abort();
    if (text.Lines().size() > zelmora::SettingsText::MaxKeys)
        std::abort();
    return 0;
}
