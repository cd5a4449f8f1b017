// ConvertBytes through the table, through the byte map, and through the
// vector converter, on one window chunk and on 1 MiB.

#include "ByteConverter.h"
#include "uCodePage.h"
#include "uFileRourtin.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    std::mt19937 random(1);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

zelmora::CodePageTable Table(zelmora::CodePageIndex index)
{
    zelmora::CodePageTable table{};
    zelmora::BuildCodePageTable(index, table);
    return table;
}

// Each form converts the same buffer over and over: after the first pass the
// bytes are already converted, which costs the same per byte.
void ConvertThroughTable(benchmark::State& state)
{
    const zelmora::CodePageTable table = Table(static_cast<zelmora::CodePageIndex>(state.range(1)));
    std::vector<std::uint8_t> bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        zelmora::ConvertBytes(table, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void ConvertThroughByteMap(benchmark::State& state)
{
    const zelmora::ByteMap map = zelmora::MakeByteMap(Table(static_cast<zelmora::CodePageIndex>(state.range(1))));
    std::vector<std::uint8_t> bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        zelmora::ConvertBytes(map, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void ConvertThroughByteConverter(benchmark::State& state)
{
    const zelmora::ByteConverter converter(Table(static_cast<zelmora::CodePageIndex>(state.range(1))));
    std::vector<std::uint8_t> bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        converter.Convert(bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Sizes: one chunk of the window, and 1 MiB. Code pages: NAFITHA (4 rows of
// 16 bytes changed) and IBM (9 rows, the most of the seven).
void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"bytes", "codepage"});
    for (std::int64_t size : {static_cast<std::int64_t>(zelmora::ChunkSize), std::int64_t{1} << 20})
        for (std::int64_t index : {1, 4})
            b->Args({size, index});
}

} // namespace

BENCHMARK(ConvertThroughTable)->Apply(Arguments);
BENCHMARK(ConvertThroughByteMap)->Apply(Arguments);
BENCHMARK(ConvertThroughByteConverter)->Apply(Arguments);

BENCHMARK_MAIN();
