// Reading object files: a synthetic object of 2,000 triangles with four levels
// of detail, parsed with and without eight 64x64 textures (raw, "LZ" and "P+"
// in turn). Reports parses per second and the most memory one parse holds at
// once (counted over the program's own allocations).
#include <benchmark/benchmark.h>

#include "formats/HXEntity.h"
#include "support/ObjectWriter.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

using namespace vftest;

namespace {

// Bytes currently held through the replaced operator new, counted by malloc_usable_size so each
// free subtracts exactly what was added; g_peak is the highest value since its last reset.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* counted(size_t n)
{
    // A zero-byte request still gets a distinct non-null block.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = g_live += malloc_usable_size(p);
    size_t peak = g_peak.load();
    // Raises the peak only while live exceeds it; a failed exchange reloads peak and retries.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void* p)
{
    if (!p) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

const Bytes& objectFile(bool textured)
{
    static const Bytes plain = objfile::realFile(objfile::polyAppr(objfile::meshPoly(2000, 4)));
    static const Bytes withTextures = objfile::realFile(objfile::polyAppr(objfile::meshPoly(2000, 4, 8)));
    return textured ? withTextures : plain;
}

void parseObject(benchmark::State& state, bool textured)
{
    const Bytes& file = objectFile(textured);
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = g_live.load();
        // Resetting the peak to the current live count makes g_peak - before this parse's own
        // high-water mark, e.g. before 1000 and peak 51000 give 50000.
        g_peak = before;
        {
            HXEntity entity;
            entity.parse(file.data(), file.size(), "..\\..\\DATA\\OBJECTS\\BENCH.IFF");
            benchmark::DoNotOptimize(entity.planformArea);
        }
        peak = std::max(peak, g_peak.load() - before);
    }
    state.counters["parses_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_bytes_per_entity"] = double(peak);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_ObjectMeshOnly(benchmark::State& state)
{
    parseObject(state, false);
}

void BM_ObjectWithTextures(benchmark::State& state)
{
    parseObject(state, true);
}

} // namespace

BENCHMARK(BM_ObjectMeshOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectWithTextures)->Unit(benchmark::kMicrosecond);

// These replacements route plain and array new and delete through the counters for the whole
// program, including the benchmark library's own allocations.
void* operator new(size_t n)
{
    return counted(n);
}
void* operator new[](size_t n)
{
    return counted(n);
}
void operator delete(void* p) noexcept
{
    uncounted(p);
}
void operator delete[](void* p) noexcept
{
    uncounted(p);
}
// The sized forms ignore the size and free by usable size, matching what counted added.
void operator delete(void* p, size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, size_t) noexcept
{
    uncounted(p);
}
