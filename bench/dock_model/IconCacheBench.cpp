// The icon cache under eviction: a dock scrolling through twice as many icons as the
// cache holds, so every store evicts the entry used least recently.
#include "dock_model/IconCache.h"

#include <QStringList>

#include <vector>

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// One pass over the cache's capacity: `limit` stores, each evicting, and `limit` reads
// of icons stored shortly before. Per operation the cost must stay flat as the cache grows.
void BM_IconCacheEvictingPass(benchmark::State& state)
{
    const int limit = static_cast<int>(state.range(0));
    IconCache cache(limit);
    QStringList keys;
    for (int i = 0; i < 2 * limit; ++i)
        keys.append(QStringLiteral("com.example.app%1@96").arg(i));
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (const QString& key : keys)
        cache.setObject(key, image);
    if (cache.count() != limit)
        state.SkipWithError("the cache did not stop at its limit");
    qsizetype next = 0;
    for (auto _ : state) {
        for (int i = 0; i < limit; ++i) {
            cache.setObject(keys.at(next), image);
            benchmark::DoNotOptimize(cache.object(keys.at((next + limit + i) % keys.size())));
            next = (next + 1) % keys.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * limit);
    state.SetComplexityN(limit);
}
// 10 to 10,000 entries.
BENCHMARK(BM_IconCacheEvictingPass)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// The release before a heap trim over a full cache of distinct pictures, half of them
// still drawn by a view (kept) and half held by the cache alone (dropped); the dropped
// half is stored again between iterations, outside the timing.
void BM_IconCacheReleaseFetchable(benchmark::State& state)
{
    const int limit = static_cast<int>(state.range(0));
    IconCache cache(limit);
    std::vector<QImage> drawn;
    QStringList released;
    const auto picture = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    };
    for (int i = 0; i < limit; ++i) {
        const QString key = QStringLiteral("path:/usr/share/applications/app%1.desktop").arg(i);
        QImage image = picture();
        if (i % 2 == 0)
            drawn.push_back(image);
        else
            released.append(key);
        cache.setObject(key, std::move(image));
    }
    for (auto _ : state) {
        cache.releaseFetchable();
        state.PauseTiming();
        if (cache.count() != limit - static_cast<int>(released.size()))
            state.SkipWithError("the release kept a picture only the cache held, or dropped a drawn one");
        for (const QString& key : released)
            cache.setObject(key, picture());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * limit);
    state.SetComplexityN(limit);
}
BENCHMARK(BM_IconCacheReleaseFetchable)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
