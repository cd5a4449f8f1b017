// Text stored in display order put back in reading order (--order visual):
// 16 MiB of Arabic lines of about 80 characters, without (/0) and with (/1)
// numbers, Latin words and brackets, as IBM864 shaped forms and as Windows-1256
// letters, converted block by block like a file, against the same text in
// reading order (no order stage).
#include "TextOrderStage.h"
#include "Transcoder.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace zelmora;

std::vector<std::uint8_t> Text(SourcePage page, bool mixed)
{
    // A display-order line of each page: words shown right to left, with a
    // number, a Latin word and a bracket.
    const std::string line = page == SourcePage::Ibm864
                                 ? "\xA9\x9D\xD7 \xE4\xBB\xC8 1998 \xDB\xE4\xA9 LVM (\xA9\xD7\xE4) \xA9\x9D\xD7 \xE4\xBB\xC8 \xDB\xE4\xA9 \xA9\x9D\xD7 \xE4\xBB\xC8 \xDB\xE4\xA9 \xA9\x9D\xD7\r\n"
                                 : "\xC8\xC7\xCA\xDF \xC9\xD3\xD1\xCF\xE3\xE1\xC7 1998 \xED\xDD LVM (\xE1\xE6\xC7) \xC8\xC7\xCA\xDF \xC9\xD3\xD1\xCF\xE3\xE1\xC7 \xED\xDD \xE1\xE6\xC7\r\n";
    std::string kept;
    for (const char c : line) {
        // Arabic lines only: no digit, Latin letter or bracket.
        if (mixed || !(std::isalnum(static_cast<unsigned char>(c)) || c == '(' || c == ')'))
            kept.push_back(c);
    }
    std::vector<std::uint8_t> text;
    while (text.size() < (16u << 20))
        text.insert(text.end(), kept.begin(), kept.end());
    return text;
}

void Convert(benchmark::State& state, TextOrder order)
{
    const auto page = static_cast<SourcePage>(state.range(0));
    const auto to = static_cast<TargetEncoding>(state.range(1));
    const std::vector<std::uint8_t> text = Text(page, state.range(2) != 0);
    std::vector<std::uint8_t> block(BlockSize);
    for (auto _ : state) {
        Transcoder transcoder(page, to, OrderStage(to, order));
        std::size_t written = 0;
        for (std::size_t at = 0; at < text.size(); at += BlockSize) {
            const std::size_t n = std::min(BlockSize, text.size() - at);
            std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), n, block.begin());
            written += transcoder.Convert(block.data(), n).size();
        }
        written += transcoder.Finish().Tail.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Visual(benchmark::State& state) { Convert(state, TextOrder::Visual); }
void Logical(benchmark::State& state) { Convert(state, TextOrder::Logical); }

void Arguments(benchmark::internal::Benchmark* b)
{
    for (const SourcePage page : {SourcePage::Ibm864, SourcePage::Windows})
        for (const TargetEncoding to : {TargetEncoding::Cp1256, TargetEncoding::Utf8})
            for (const int mixed : {0, 1})
                b->Args({static_cast<int>(page), static_cast<int>(to), mixed});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(Visual)->Apply(Arguments);
BENCHMARK(Logical)->Apply(Arguments);
BENCHMARK_MAIN();
