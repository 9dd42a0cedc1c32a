/*
 * Checks that a window handed to keepAbovePopups is stacked again over popups that are shown or
 * raised, until its token is cancelled. A recording WindowLayering goes into Platform before the
 * chip window is first shown, so stacking requests end up in a list of window pairs. The tests
 * move popups about and then ask whether the list holds the chip with a given popup. Asking also
 * empties the list, so an answer covers just the time since the last question.
 */
#include "platform/Platform.h"
#include "platform/WindowLayering.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace palvo;

namespace {

// Records each restacking it is asked for.
class RecordingLayering final : public WindowLayering {
public:
    void setAboveFullScreenWindows(QWindow&, bool) override {}
    void leaveWindowManagerStacking(QWindow&) override {}
    bool stackAbove(QWindow& window, QWindow& below) override
    {
        stacked.emplace_back(&window, &below);
        return true;
    }
    std::vector<std::pair<QWindow*, QWindow*>> stacked;
};

class PopupStacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        layering = std::make_shared<RecordingLayering>();
        Platform::install<WindowLayering>(layering);
        chip.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        show(chip);
    }
    void TearDown() override { Platform::resetForTesting(); }

    static void show(QWindow& window)
    {
        window.resize(60, 20);
        window.show();
        const QDeadlineTimer deadline(5000);
        // Exposure comes through the event loop, so events are pumped until it arrives. After 5
        // seconds the wait ends without failing the test.
        while (!window.isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void popup(QWindow& window)
    {
        // The tooltip type is set before the window is shown and is what tells a popup from the
        // plain window used further down.
        window.setFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        show(window);
    }
    // Whether the chip was stacked directly above `below` since the last look.
    bool chipStackedAbove(QWindow& below)
    {
        const auto stacked = std::exchange(layering->stacked, {});
        for (const auto& [window, under] : stacked)
            if (window == &chip && under == &below)
                return true;
        return false;
    }

    std::shared_ptr<RecordingLayering> layering;
    QWindow chip;
};

} // namespace

TEST_F(PopupStacking, AKeptWindowStandsAboveThePopupsShownOrRaisedWhileItIsKept)
{
    QWindow earlier;
    popup(earlier);
    Cancellable kept = keepAbovePopups(chip);
    EXPECT_TRUE(chipStackedAbove(earlier)) << "above the popups already shown";

    QWindow later;
    popup(later);
    EXPECT_TRUE(chipStackedAbove(later)) << "above a popup shown later";
    raisePopup(earlier);
    EXPECT_TRUE(chipStackedAbove(earlier)) << "above a popup raised later";

    // Other windows are the window manager's to stack.
    QWindow managed;
    show(managed);
    EXPECT_FALSE(chipStackedAbove(managed));

    kept.cancel();
    later.hide();
    show(later);
    raisePopup(earlier);
    // The question about the managed window emptied the list, so an entry here could only come
    // from the steps after the cancel.
    EXPECT_TRUE(layering->stacked.empty()) << "nothing kept above the popups any more";
}

TEST_F(PopupStacking, AWindowKeptTwiceStaysKeptUntilBothKeepingsEnd)
{
    Cancellable first = keepAbovePopups(chip);
    Cancellable second = keepAbovePopups(chip);
    first.cancel();
    QWindow tooltip;
    popup(tooltip);
    EXPECT_TRUE(chipStackedAbove(tooltip));
    second.cancel();
    raisePopup(tooltip);
    EXPECT_FALSE(chipStackedAbove(tooltip));
}
