// Code page detection on 1 MiB samples (the most it reads of a file), and the
// standard pages' decoders on 1 MiB.

#include "DetectCodePage.h"
#include "StandardPages.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// This is 1 MiB, the size of every sample and decode input here.
constexpr std::size_t MiB = 1024 * 1024;

// Arabic words in UTF-8, strung together at random into lines.
const char* const Words[] = {
    "\u0643\u062A\u0627\u0628", "\u0627\u0644\u0645\u062F\u064A\u0646\u0629", "\u0641\u064A", "\u0645\u0646",
    "\u0639\u0644\u0649", "\u0627\u0644\u0631\u062D\u0644\u0629", "\u062C\u0645\u064A\u0644\u0629",
    "\u0648\u0635\u0644\u0646\u064A", "\u0627\u0644\u0623\u062E\u064A\u0631", "\u0627\u0644\u0645\u0643\u062A\u0628\u0629",
    "\u0625\u0644\u0649", "\u0627\u0644\u0642\u062F\u064A\u0645\u0629", "\u0633\u0646\u0632\u0648\u0631\u0643\u0645",
};

std::string ArabicUtf8(std::size_t bytes)
{
    // The fixed seed gives the same text on every run.
    std::mt19937 random(1256);
    std::string text;
    while (text.size() < bytes) {
        text += Words[random() % std::size(Words)];
        // About one word in twelve is followed by an Arabic comma and a line break; the rest get a
        // space.
        text += random() % 12 == 0 ? "\u060C\n" : " ";
    }
    // Cutting to an exact byte count can split a two-byte UTF-8 letter at the end.
    text.resize(bytes);
    return text;
}

Bytes Converted(zelmora::SourcePage from, const std::string& utf8)
{
    zelmora::SourceDecoder decoder(zelmora::SourcePage::Utf8, zelmora::TargetEncoding::Cp1256);
    // The UTF-8 text is first turned into Windows-1256, which is the sample itself for the Windows
    // page.
    const auto out = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    Bytes cp1256(out.begin(), out.end());
    if (from == zelmora::SourcePage::Windows)
        return cp1256;
    // Written in NAFITHA: the inverse of its table.
    zelmora::CodePageTable table{};
    zelmora::BuildCodePageTable(1, table);
    // Starting from the identity leaves bytes that the table does not produce unchanged.
    Bytes byteFor(256);
    for (int b = 0; b < 256; ++b)
        byteFor[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    // Going from 255 down means that when several bytes map to the same Windows byte, the lowest
    // one is written last and wins. Zero entries are skipped.
    for (int b = 255; b >= 0; --b) {
        if (table[static_cast<std::size_t>(b)] > 0)
            byteFor[static_cast<std::size_t>(table[static_cast<std::size_t>(b)])] = static_cast<std::uint8_t>(b);
    }
    for (std::uint8_t& c : cp1256)
        c = byteFor[c];
    return cp1256;
}

Bytes Sample(int kind)
{
    switch (kind) {
    case 0:
        // Two MiB of UTF-8 is needed because the Arabic letters take two bytes each and shrink to
        // one, which leaves a bit over 1 MiB of single-byte text.
        return Converted(zelmora::SourcePage::Nafitha, ArabicUtf8(2 * MiB));
    case 1: {
        const std::string utf8 = ArabicUtf8(MiB);
        return Bytes(utf8.begin(), utf8.end());
    }
    case 2: {
        const std::string ascii = std::string("Plain English text, nothing to convert here.\n");
        Bytes bytes;
        // The 45-byte line is repeated until 1 MiB is reached, so the sample runs past it: 23,302
        // copies make 1,048,590 bytes.
        while (bytes.size() < MiB)
            bytes.insert(bytes.end(), ascii.begin(), ascii.end());
        return bytes;
    }
    default: {
        std::mt19937 random(1);
        Bytes bytes(MiB);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    }
    }
}

void Detect(benchmark::State& state)
{
    const Bytes sample = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zelmora::DetectCodePage(sample));
    // Throughput counts only up to DetectSampleSize bytes of the sample, the most the detector is
    // counted as reading.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::min(sample.size(), zelmora::DetectSampleSize)));
}
// 0: NAFITHA Arabic, 1: UTF-8 Arabic, 2: ASCII, 3: random bytes
BENCHMARK(Detect)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state)
{
    const auto from = static_cast<zelmora::SourcePage>(state.range(0));
    const auto to = static_cast<zelmora::TargetEncoding>(state.range(1));
    const std::string utf8 = ArabicUtf8(MiB);
    Bytes input(utf8.begin(), utf8.end());
    // For a single-byte page the UTF-8 text is replaced by random bytes of the same length.
    if (from != zelmora::SourcePage::Utf8) {
        // Any bytes will do for a single-byte page: the cost is per byte.
        std::mt19937 random(1);
        for (auto& b : input)
            b = static_cast<std::uint8_t>(random());
    }
    for (auto _ : state) {
        // A new decoder on each pass starts without state left from the previous pass.
        zelmora::SourceDecoder decoder(from, to);
        benchmark::DoNotOptimize(decoder.Convert(input.data(), input.size()).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
// The four pairs are IBM864 and UTF-8 sources, each decoded into Windows-1256 and into UTF-8.
BENCHMARK(Decode)
    ->Args({static_cast<int>(zelmora::SourcePage::Ibm864), static_cast<int>(zelmora::TargetEncoding::Cp1256)})
    ->Args({static_cast<int>(zelmora::SourcePage::Ibm864), static_cast<int>(zelmora::TargetEncoding::Utf8)})
    ->Args({static_cast<int>(zelmora::SourcePage::Utf8), static_cast<int>(zelmora::TargetEncoding::Cp1256)})
    ->Args({static_cast<int>(zelmora::SourcePage::Utf8), static_cast<int>(zelmora::TargetEncoding::Utf8)});

} // namespace

BENCHMARK_MAIN();
