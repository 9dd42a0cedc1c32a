// Reading property lists: the time grows with the document's size, never with its square.
// The library checks every open level above each binary object it reads, so a chain of n
// levels used to cost n² (120,000 levels froze for 15 s): the nesting limit bounds that
// factor, and a document beyond the limits costs one scan to refuse. Its binary arrays
// have no index, so their elements are read in order, never looked up by position (a
// list of 200,000 entries took 37 s that way).
#include "foundation/PropertyList.h"
#include "tests/support/HandBuiltPropertyLists.h"

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// `chains` arrays in one root array, each nested down to the limit.
QByteArray chainsAtTheLimit(int chains)
{
    const int levels = plist::kMaxNesting - 1;
    std::vector<test::BinaryObject> objects;
    objects.push_back({ test::kBinaryArray, quint64(chains), {}, {} });
    for (int chain = 0; chain < chains; ++chain) {
        objects.front().references.push_back(objects.size());
        for (int level = 0; level < levels; ++level) {
            const quint64 next = level + 1 < levels ? objects.size() + 1 : quint64(1) + quint64(chains) * quint64(levels);
            objects.push_back({ test::kBinaryArray, 1, { next }, {} });
        }
    }
    objects.push_back({ test::kBinaryInteger, 0, {}, QByteArray(1, '\1') });
    return test::binaryPropertyList(objects);
}

void BM_ParseBinaryChainsAtTheNestingLimit(benchmark::State& state)
{
    const QByteArray bytes = chainsAtTheLimit(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plist::parse(bytes));
    state.SetComplexityN(state.range(0) * plist::kMaxNesting);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseBinaryChainsAtTheNestingLimit)->RangeMultiplier(4)->Range(1, 64)->Complexity(benchmark::oN);

// One array of n entries (references to one shared value).
void BM_ParseBinaryWideArray(benchmark::State& state)
{
    const auto entries = static_cast<quint64>(state.range(0));
    const QByteArray bytes = test::binaryPropertyList(
        { { test::kBinaryArray, entries, std::vector<quint64>(entries, 1), {} }, { test::kBinaryInteger, 0, {}, QByteArray(1, '\1') } });
    for (auto _ : state)
        benchmark::DoNotOptimize(plist::parse(bytes));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseBinaryWideArray)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

void BM_RefuseBinaryNestedBeyondTheLimit(benchmark::State& state)
{
    const QByteArray bytes = test::nestedBinaryArrays(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plist::parse(bytes));
    state.SetComplexityN(state.range(0));
}
// The walk stops at the limit, whatever lies below it.
BENCHMARK(BM_RefuseBinaryNestedBeyondTheLimit)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::o1);

// Linear in the size: the document is searched for NUL characters before its markup.
void BM_RefuseXmlNestedBeyondTheLimit(benchmark::State& state)
{
    const QByteArray bytes = test::nestedXmlArrays(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plist::parse(bytes));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_RefuseXmlNestedBeyondTheLimit)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN);

} // namespace
