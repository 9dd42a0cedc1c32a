#pragma once

#include "platform/ScreenAreaCapture.h"
#include "platform/WindowBackgroundBlur.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QWindow>

#include <functional>

namespace palvo::test {

// The screen as a test paints it: each area asked for is pictured by `paint` (a solid
// colour unless a test says otherwise).
class FakeScreenCapture final : public ScreenAreaCapture {
public:
    QColor colour = Qt::white;
    std::function<QImage(const QRect&)> paint;
    QList<QRect> asked;

    QImage capture(const QRect& area) override
    {
        asked << area;
        if (paint)
            return paint(area);
        QImage picture(area.size(), QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }
};

// A window server whose blur is on or off, recording what the windows ask of it.
class FakeWindowBlur final : public WindowBackgroundBlur {
public:
    bool blurs = false;
    QMap<QWindow*, int> radii;

    void setBackgroundBlurRadius(QWindow& window, int radius) override { radii[&window] = radius; }
    void setBackgroundBlurRegion(QWindow&, const QRect&) override { }
    bool blursBehindWindows() override { return blurs; }
};

} // namespace palvo::test
