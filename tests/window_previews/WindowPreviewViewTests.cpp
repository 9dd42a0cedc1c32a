/*
 * Checks the windows that the hover preview and the window switcher really put up: which items
 * they draw, whether they are visible and where they stand. The preview is opened through its
 * controller and the switcher by a simulated hot key; the tests then walk the item tree from the
 * view's root object and match object names. Two tests build a desktop of their own, one that
 * denies screen capture and one with two screens. Opening and closing the switcher takes effect
 * only after runUntilIdle(), and the preview panel stays visible until its fade has run.
 */
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/SwitcherDesktop.h"
#include "tests/support/TestWorld.h"
#include "window_previews/WindowPreviewPanelModel.h"
#include "window_previews/WindowPreviewWindowController.h"
#include "window_previews/WindowSwitcherOverlayWindowController.h"
#include "window_previews/WindowSwitcherService.h"
#include "workspace/DockWindowGeometry.h"
#include "workspace/WorkspaceService.h"

#include <QQuickItem>
#include <QQuickView>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace palvo;
using namespace palvo::test;

namespace {

class WindowPreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that a test can press keys on the same simulated hot keys the desktop was
        // installed with.
        hotKeys = SwitcherDesktop::install().hotKeys;
    }

    // Every item under `root` in the item tree (repeated delegates included).
    static QList<QQuickItem*> allItems(QQuickItem* root)
    {
        // Goes through childItems(), the visual tree, because findChildren() follows QObject
        // parents and can miss a Repeater's delegates. Each parent comes before its children, and
        // `root` itself is left out.
        QList<QQuickItem*> result;
        for (QQuickItem* child : root->childItems()) {
            result.append(child);
            result.append(allItems(child));
        }
        return result;
    }
    // Returns the first match in tree order, hidden or not, or null when there is none.
    static QQuickItem* item(QQuickItem* root, const QString& objectName)
    {
        for (QQuickItem* candidate : allItems(root))
            if (candidate->objectName() == objectName)
                return candidate;
        return nullptr;
    }
    // Unlike item(), this skips hidden items, so leftovers that are no longer shown do not count.
    static QStringList texts(QQuickItem* root, const QString& objectName)
    {
        QStringList result;
        for (QQuickItem* candidate : allItems(root))
            if (candidate->objectName() == objectName && candidate->isVisible())
                result.append(candidate->property("text").toString());
        return result;
    }

    std::shared_ptr<SimGlobalHotKeys> hotKeys;
};

TEST_F(WindowPreviewViewTest, TheHoverPanelDrawsOneCardPerWindowAndDimsMinimizedOnes)
{
    auto& controller = WindowPreviewWindowController::install();
    ASSERT_TRUE(controller.showPreview({ "com.example.notes" }, "tile-notes", Rect(600, 10, 64, 64), RectEdge::maxY));
    QQuickView* window = controller.window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->rootObject(), nullptr) << "the panel view loads";
    EXPECT_TRUE(window->isVisible());
    QQuickItem* root = window->rootObject();
    auto* first = item(root, "previewCard0");
    auto* second = item(root, "previewCard1");
    // Both are checked here because the opacity checks dereference them.
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->opacity(), 1.0);
    EXPECT_LT(second->opacity(), 1.0) << "a minimized window is dimmed";
    const QStringList titles = texts(root, "cardTitle");
    EXPECT_TRUE(titles.contains("Draft"));
    EXPECT_TRUE(titles.contains("Old (minimized)"));
    // The window takes its width from the model, so the two must agree once the panel is shown.
    EXPECT_EQ(window->width(), controller.model()->panelWidth());

    // The one window is re-pointed for the next tile, never made again.
    ASSERT_TRUE(controller.showPreview({ "com.example.mail" }, "tile-mail", Rect(700, 10, 64, 64), RectEdge::maxY));
    // The same window also means that `root` from the first preview is still the one to search,
    // and the old tile's titles must be gone from it.
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(texts(root, "cardTitle"), QStringList { "Inbox" });

    controller.dismissPreview("tile-mail");
    // Dismissing only begins the fade; the window is hidden when the fade ends.
    advance(WindowPreviewWindowController::fadeDuration);
    EXPECT_FALSE(window->isVisible());
}

TEST(WindowPreviewCardsView, ACardWithoutAPictureShowsItsApplicationsIcon)
{
    // Windows nobody may take pictures of, shown as thumbnails all the same.
    SimDesktopBuilder builder;
    // Installed without the fixture, since the denied permission has to be in place before the
    // services start.
    addNotesAndMailWindows(builder).screenCapture(PermissionStatus::denied).install();
    WorkspaceService::shared();
    runUntilIdle();
    // Thumbnails are chosen explicitly because the automatic layout can fall back to a list, which
    // would not exercise a card without a picture.
    PalvoPreferences::shared().windowPreviewLayout.set(WindowSwitcherLayout::thumbnails);
    auto& controller = WindowPreviewWindowController::install();
    ASSERT_TRUE(controller.showPreview({ "com.example.notes" }, "tile-notes", Rect(600, 10, 64, 64), RectEdge::maxY));
    ASSERT_NE(controller.window(), nullptr);
    QQuickItem* root = controller.window()->rootObject();
    ASSERT_NE(root, nullptr);
    QList<QQuickItem*> icons;
    // A std::function, because the lambda calls itself by name. Unlike allItems(), the result
    // includes the starting item.
    std::function<QList<QQuickItem*>(QQuickItem*)> tree = [&](QQuickItem* parent) {
        QList<QQuickItem*> all { parent };
        for (QQuickItem* child : parent->childItems())
            all << tree(child);
        return all;
    };
    for (QQuickItem* candidate : tree(root))
        if (candidate->objectName() == "cardAppIcon" && candidate->isVisible())
            icons << candidate;
    // The notes application has two windows, Draft and Old, so each card must show one icon.
    ASSERT_EQ(icons.size(), 2) << "no window has a picture";
    for (QQuickItem* icon : icons) {
        EXPECT_EQ(icon->property("source").toUrl().toString(), "image://windowpreview/app/com.example.notes");
        // 1 is Image.Ready. The source alone would match even if the image provider had failed to
        // deliver the icon.
        EXPECT_EQ(icon->property("status").toInt(), 1) << "the icon is drawn";
        EXPECT_GT(icon->width(), 16);
    }
}

TEST_F(WindowPreviewViewTest, TheSwitcherOverlayShowsTheWindowsAndTheSelection)
{
    // The overlay controller has to exist before the key press, so that it is there when the
    // switcher opens.
    WindowSwitcherOverlayWindowController overlay(nullptr, {});
    hotKeys->press(48, GlobalHotKeys::optionKey);
    runUntilIdle();
    ASSERT_NE(overlay.window(), nullptr);
    QQuickItem* root = overlay.window()->rootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(overlay.window()->isVisible());
    const auto items = allItems(root);
    // Counts by prefix, so an inner item whose name also began with switcherCard would raise the
    // number.
    EXPECT_EQ(std::count_if(items.cbegin(), items.cend(), [](QQuickItem* item) { return item->objectName().startsWith("switcherCard"); }), 3);
    // The selection starts on the second entry, not the first, and the card's index matches the
    // index in the service's entries.
    auto* selected = item(root, "switcherCard1");
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->property("selected").toBool());
    auto* title = item(root, "selectedTitle");
    ASSERT_NE(title, nullptr);
    const auto& entry = WindowSwitcherService::shared().entries().get().at(1);
    // A containment check, which leaves room for other text around the window title.
    EXPECT_TRUE(title->property("text").toString().contains(entry.windowTitle));

    // The view forwards its keys to the view model.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the root item, so the result does not depend on which window has the
    // keyboard focus. sendEvent() delivers at once and does not take ownership, so an event on the
    // stack is fine.
    QCoreApplication::sendEvent(root, &escape);
    runUntilIdle();
    EXPECT_FALSE(overlay.window()->isVisible());
}

// The switcher comes up in the middle of the monitor the dock stands on, whichever the
// dock window's own rectangle lies mostly on (a hidden dock's window may lie on the
// neighbouring monitor).
TEST_F(WindowPreviewViewTest, TheSwitcherOpensOnTheDocksScreen)
{
    SimDesktopBuilder builder;
    // The second screen stands to the right of the first, and their bottom edges are level at y =
    // 0.
    builder.screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 }).screen(Rect { 1440, 0, 1280, 800 }, Rect { 1440, 0, 1280, 800 });
    addNotesAndMailWindows(builder).install();
    // These hot keys take the place of the fixture's, so the press below must go through `keys`
    // and not `hotKeys`.
    auto keys = std::make_shared<SimGlobalHotKeys>();
    Platform::install<GlobalHotKeys>(keys);
    WorkspaceService::shared();
    runUntilIdle();

    // A left dock hidden on the second screen: its window lies mostly on the first.
    struct HiddenDock final : DockWindowGeometry {
        // Spans x from 1374 to 1442: 66 of its 68 units lie on the first screen and 2 on the
        // second, so choosing by overlap would pick the wrong one.
        Rect frame() const override { return Rect { 1374, 100, 68, 600 }; }
        std::optional<Screen> screen() const override { return Platform::get<Screens>().screens().at(1); }
        VisibilityState visibilityState() const override { return VisibilityState::hidden; }
        bool keepsBandFreeThroughWindowManager() const override { return false; }
    } dock;
    // Declared after `dock`, so it is destroyed before the object it announces.
    const Cancellable announced = DockWindowGeometry::announce(dock);
    QWindow dockWindow;
    dockWindow.setGeometry(1374, 100, 68, 600);

    WindowSwitcherOverlayWindowController overlay(&dockWindow, {});
    keys->press(48, GlobalHotKeys::optionKey);
    runUntilIdle();
    ASSERT_NE(overlay.window(), nullptr);
    // Qt's space: the second screen's top stands 100 above the first's.
    const QRect second(1440, 900 - 800, 1280, 800);
    const QRect shown = overlay.window()->geometry();
    // Two pixels of slack allow for rounding of odd sizes on both axes. The expected centre is
    // (2079, 499); on the first screen it would be (719, 449), which is 1410 away.
    EXPECT_LE((shown.center() - second.center()).manhattanLength(), 2) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

} // namespace
