// IFF reader throughput: 16 MiB of chunk data of equal chunks under two levels of
// nested FORMs, walked the way the game's readers walk it (each FORM handler
// runs a fresh lexer over its body). Reports MB/s of file bytes.
#include <benchmark/benchmark.h>

#include "data/IffSaxLexer.h"
#include "support/IffWriter.h"

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kPayloadBytes = 16u << 20;  // chunk data, headers come on top
constexpr size_t kGroups = 16;

std::vector<uint8_t> makeFile(size_t chunkBytes)
{
    const size_t chunksPerGroup = kPayloadBytes / kGroups / chunkBytes;
    std::vector<uint8_t> payload(chunkBytes);
    for (size_t i = 0; i < chunkBytes; ++i) payload[i] = static_cast<uint8_t>(i * 31 + 7);
    vftest::IffWriter group;
    for (size_t i = 0; i < chunksPerGroup; ++i) group.chunk("DATA", payload);
    vftest::IffWriter root;
    for (size_t g = 0; g < kGroups; ++g) root.form("GRUP", group);
    vftest::IffWriter file;
    file.form("ROOT", root);
    return file.take();
}

void BM_ParseNestedIff(benchmark::State& state)
{
    const std::vector<uint8_t> file = makeFile(static_cast<size_t>(state.range(0)));
    uint64_t sum = 0;
    IffHandlerMap leaves;
    leaves["DATA"] = [&](const uint8_t* data, size_t size) { sum += data[0] + data[size - 1]; };
    IffHandlerMap groups;
    groups["GRUP"] = [&](const IffChunk& chunk) { IffSaxLexer().parseMemory(chunk, leaves); };
    IffHandlerMap top;
    top["ROOT"] = [&](const IffChunk& chunk) { IffSaxLexer().parseMemory(chunk, groups); };

    for (auto _ : state) {
        IffSaxLexer lexer;
        lexer.parseMemory(file.data(), file.size(), top);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    state.counters["chunks"] = static_cast<double>(kPayloadBytes / static_cast<size_t>(state.range(0)));
}

// A file of about a hundred bytes: five FORMs nested, each cut short but
// claiming nearly the 64 MiB that a cut-short FORM is padded to. Parsing it
// must cost time for the bytes present, not for the sizes claimed.
void BM_ParseNestedCutShortForms(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    const uint32_t claimed = static_cast<uint32_t>(IffSaxLexer::kMaxPaddedForm - 8);
    const std::vector<uint8_t> file = vftest::IffWriter::nestedCutShortForms(levels, "NEST", claimed);
    size_t leaves = 0;
    IffHandlerMap handlers;
    handlers["LEAF"] = [&](const uint8_t*, size_t) { ++leaves; };
    handlers["NEST"] = [&](const IffChunk& chunk) { IffSaxLexer().parseMemory(chunk, handlers); };
    for (auto _ : state) {
        IffSaxLexer lexer;
        lexer.parseMemory(file.data(), file.size(), handlers);
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

} // namespace

// 64 KiB chunks as asked of the reader; 64-byte chunks show the per-chunk cost.
BENCHMARK(BM_ParseNestedIff)->Arg(64 * 1024)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNestedCutShortForms)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
