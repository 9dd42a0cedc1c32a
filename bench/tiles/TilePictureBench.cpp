// The pictures of a magnified dock's frame: every tile moves at every step, so the
// renderer draws every tile's picture again. Drawn from the picture loaded at the
// largest size a tile is drawn, each is resampled; drawn from a copy at the size it
// covers (as a tile picture at rest is), each is copied.
#include "tiles/TileImageItem.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

constexpr int tiles = 15;

void BM_RestingTilePicturesFrame(benchmark::State& state)
{
    const bool exact = state.range(0) != 0;
    // A rounded icon loaded at 64 pixels, drawn at a tile's 48.
    QImage loaded(64, 64, QImage::Format_ARGB32_Premultiplied);
    loaded.fill(Qt::transparent);
    {
        QPainter painter(&loaded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 120, 220));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    }
    const TileImagePlacement placement = TileImagePlacement::place(loaded.size(), { 48, 48 }, TileImagePlacement::Fill::fit, 1);
    const QImage copy = loaded.scaled(placement.exactPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage frame(tiles * 56 + 16, 64, QImage::Format_ARGB32_Premultiplied);
    double shift = 0;
    for (auto _ : state) {
        // The dock's growth shifts the tiles by a fraction of a pixel at each step.
        shift = shift > 6 ? 0 : shift + 0.37;
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < tiles; ++i) {
            const QPointF origin(8 + i * 56 + shift, 8);
            if (exact)
                painter.drawImage(placement.exactTarget.translated(origin), copy, QRectF(QPointF(0, 0), copy.size()));
            else
                painter.drawImage(placement.target.translated(origin), loaded, placement.source);
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_RestingTilePicturesFrame)->ArgName("exact")->Arg(0)->Arg(1);

} // namespace
