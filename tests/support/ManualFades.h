#pragma once

#include "platform/OverlayWindow.h"

#include <QList>

#include <functional>
#include <utility>

namespace palvo::test {

// Fades of an overlay window that end only when the test says so, in any order.
struct ManualFades {
    struct Fade {
        double target;
        std::function<void()> completion;
    };
    QList<Fade> started;

    OverlayWindowFade::Fader fader()
    {
        return [this](double target, std::function<void()> completion) { started.append({ target, std::move(completion) }); };
    }
    void finish(qsizetype index)
    {
        if (auto completion = std::exchange(started[index].completion, {}))
            completion();
    }
};

} // namespace palvo::test
