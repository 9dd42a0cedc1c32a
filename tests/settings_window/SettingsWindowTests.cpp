/*
 * Drives the settings window on a simulated desktop and reads the result back from its QML items
 * by object name. show() brings up the window and its controller, and the item and model helpers
 * go through that controller, so they work only while a window is open. Input enters through the
 * view model, the navigator, invoked QML signals or a synthetic key press, and settle() has to run
 * before the items are read. PalvoPreferences is a shared object, which lets a test change a value
 * behind the pane's back or check what the pane wrote.
 */
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/symbols/SymbolImages.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/SettingsNavigator.h"
#include "settings_window/SettingsPane.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/QuickItems.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::findItem;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    // The warnings list is static and outlives each fixture, so it is cleared here; otherwise
    // messages from an earlier test would count against this one.
    void SetUp() override
    {
        test::installSystemDoubles();
        desktop = SimDesktopBuilder().installedApp("com.example.mail", "Mail").install();
        previousHandler = qInstallMessageHandler(&SettingsWindowTest::collect);
        warnings().clear();
    }
    // The host goes first and the loop is drained while the collector is still installed, so
    // messages from closing the window land in the list. The previous handler comes back last.
    void TearDown() override
    {
        host.reset();
        test::runUntilIdle();
        qInstallMessageHandler(previousHandler);
    }

    // Qt takes a plain function pointer as message handler, which cannot carry a fixture instance,
    // so the list has to be reachable without one.
    static QStringList& warnings()
    {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Debug and info output is ignored. A platform plugin's note that it does not support
        // raise() depends on where the tests run, not on the panes, so it must not fail the
        // warnings check.
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QStringLiteral("does not support raise")))
            warnings() << message;
    }

    // Dereferences the controller, which is null once the window has closed. Call it only between
    // show() and closing.
    QQuickItem* item(const QString& name) const { return findItem(host->controller()->window()->rootObject(), name); }
    SettingsRootViewModel& model() const { return *host->controller()->model(); }
    // Lets the view lay itself out and load the pane.
    void settle()
    {
        // Idle work runs on both sides of processEvents(), so that work queued by the event
        // handlers is also done before the caller looks at the items.
        test::runUntilIdle();
        QCoreApplication::processEvents();
        test::runUntilIdle();
    }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<SettingsWindowHost> host = std::make_unique<SettingsWindowHost>();
    QtMessageHandler previousHandler = nullptr;
};

// A pane passes only if the header shows its title, the loader holds an object, and nothing was
// logged. The last check catches binding errors in a pane that loads all the same.
TEST_F(SettingsWindowTest, EveryPaneLoadsWithoutWarnings)
{
    // With one hidden app the hidden apps pane has a row to build; with none it shows only its
    // empty state.
    PalvoPreferences::shared().setAppHidden(QStringLiteral("com.example.mail"), true);
    ASSERT_TRUE(host->show());
    settle();
    for (const SettingsPaneInfo& info : allSettingsPanes()) {
        model().select(QString::fromLatin1(info.rawValue));
        settle();
        auto* shownTitle = item(QStringLiteral("paneTitle"));
        ASSERT_NE(shownTitle, nullptr);
        EXPECT_EQ(shownTitle->property("text").toString(), title(info.pane)) << info.rawValue;
        auto* loader = item(QStringLiteral("paneLoader"));
        ASSERT_NE(loader, nullptr);
        // A QML Loader keeps a null item when its component fails to load, so this tells a broken
        // pane from a slow title change.
        EXPECT_NE(loader->property("item").value<QObject*>(), nullptr) << info.rawValue;
    }
    // Checked once after the loop, so a failure lists the messages of every pane together.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

// The sidebar's badges draw their symbols from pictures: each badge shows a shape of
// its own colour on its fill, whatever fonts the desktop has.
TEST_F(SettingsWindowTest, EverySidebarBadgeDrawsItsSymbol)
{
    ASSERT_TRUE(host->show());
    settle();
    QQuickItem* root = host->controller()->window()->rootObject();
    int badges = 0;
    for (const SettingsPaneInfo& info : allSettingsPanes()) {
        EXPECT_TRUE(SymbolImages::isKnown(QString::fromLatin1(info.symbolName))) << info.symbolName;
        QQuickItem* row = findItem(root, QStringLiteral("sidebar:") + QString::fromLatin1(info.rawValue));
        ASSERT_NE(row, nullptr) << info.rawValue;
        QQuickItem* symbol = findItem(row, QStringLiteral("paneSymbol"));
        ASSERT_NE(symbol, nullptr) << info.rawValue;
        EXPECT_EQ(symbol->property("symbol").toString(), QString::fromLatin1(info.symbolName));
        ++badges;
    }
    // Drawn: the badge's middle holds the fill and the symbol's colour.
    const QImage shown = host->controller()->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Pixels are sampled for the profiles badge alone. The area is in scene coordinates, which
    // match the grabbed image's pixels at a device pixel ratio of 1.
    QQuickItem* symbol = findItem(findItem(root, QStringLiteral("sidebar:profiles")), QStringLiteral("paneSymbol"));
    const QRect area = symbol->mapRectToScene(QRectF(0, 0, symbol->width(), symbol->height())).toRect();
    QSet<QRgb> colours;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. An area with
    // top 10 and height 20 covers rows 10 to 29.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(shown.pixel(x, y));
    // A bare fill would give one colour. Smoothed edges may add further shades, so the check is a
    // lower bound.
    EXPECT_GE(colours.size(), 2) << "a shape on the badge, not its fill alone";
    EXPECT_EQ(badges, int(allSettingsPanes().size()));
}

// While the window is open, show() reuses it and keeps the selection. Closing drops the
// controller, and the next show() starts with a new history.
TEST_F(SettingsWindowTest, OneWindowThatStartsAtProfilesAndForgetsItsHistoryWhenClosed)
{
    ASSERT_TRUE(host->show());
    settle();
    SettingsWindow* window = host->controller()->window();
    EXPECT_EQ(window->title(), QStringLiteral("Settings"));
    EXPECT_EQ(window->size(), QSize(820, 540));
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
    // flags() also carries hint bits such as the title bar and buttons; the mask leaves only the
    // window type to compare.
    EXPECT_EQ(window->flags() & Qt::WindowType_Mask, Qt::Window) << "a normal window, listed in the task list";
    EXPECT_FALSE(item(QStringLiteral("backButton"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("forwardButton"))->isEnabled());
    EXPECT_EQ(model().selectedPane(), QStringLiteral("profiles"));

    model().select(QStringLiteral("behaviorVisibility"));
    settle();
    EXPECT_TRUE(item(QStringLiteral("backButton"))->isEnabled());
    ASSERT_TRUE(host->show());
    EXPECT_EQ(host->controller()->window(), window) << "asked again: the same window";
    EXPECT_EQ(model().selectedPane(), QStringLiteral("behaviorVisibility"));

    // From here until the next show() there is no controller, so item() and model() must not be
    // called, nor the window pointer used.
    window->close();
    settle();
    EXPECT_EQ(host->controller(), nullptr);
    ASSERT_TRUE(host->show());
    settle();
    EXPECT_EQ(model().selectedPane(), QStringLiteral("profiles"));
    EXPECT_FALSE(model().canGoBack());
}

// The navigator opens the window through the presenter and hands over the requested pane. Profiles
// still lies beneath it in the history, which is why one step back ends there.
TEST_F(SettingsWindowTest, APaneAskedForBeforeOpeningIsShownAndBackReturnsToProfiles)
{
    int opened = 0;
    host->onOpenChanged = [&](bool open) { opened += open ? 1 : 0; };
    SettingsNavigator::shared().setPresenter([this] { host->show(); });
    ASSERT_TRUE(SettingsNavigator::shared().showSettingsWindow(QStringLiteral("hiddenApps")));
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(model().selectedPane(), QStringLiteral("hiddenApps"));
    // No app is hidden in this test, so the pane has no rows to show.
    EXPECT_NE(item(QStringLiteral("emptyState")), nullptr);
    // Sent to the window and not to the model, so the Ctrl+[ key binding itself is exercised.
    QTest::keyClick(host->controller()->window(), Qt::Key_BracketLeft, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model().selectedPane(), QStringLiteral("profiles"));
    EXPECT_TRUE(model().canGoForward());
}

TEST_F(SettingsWindowTest, TheBehaviourPaneWritesThroughAndGreysOutDependentRows)
{
    ASSERT_TRUE(host->show());
    model().select(QStringLiteral("behaviorVisibility"));
    settle();
    QQuickItem* delay = item(QStringLiteral("row:autohideWindowDelay"));
    QQuickItem* autohide = item(QStringLiteral("switch:autohidesWindow"));
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(autohide, nullptr);
    EXPECT_TRUE(delay->isVisible());
    EXPECT_FALSE(item(QStringLiteral("slider:autohideWindowDelay"))->isEnabled());

    // In Qt Quick Controls toggle() flips the checked state but does not emit toggled, which is
    // kept for user interaction. Both calls are needed: the first changes the switch, the second
    // runs the handler that writes the preference.
    QMetaObject::invokeMethod(autohide, "toggle");
    QMetaObject::invokeMethod(autohide, "toggled");
    settle();
    EXPECT_TRUE(PalvoPreferences::shared().autohidesWindow());
    EXPECT_TRUE(item(QStringLiteral("slider:autohideWindowDelay"))->isEnabled());
    EXPECT_EQ(item(QStringLiteral("valueText:autohideWindowDelay"))->property("text").toString(), QStringLiteral("0.50 s"));
}

TEST_F(SettingsWindowTest, TheResetAsksFirstAndCancelChangesNothing)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Set to the opposite of its default, so that a reset shows as a change back to false.
    prefs.autohidesWindow.set(true);
    ASSERT_TRUE(host->show());
    model().select(QStringLiteral("behaviorGeneral"));
    settle();
    QQuickItem* root = host->controller()->window()->rootObject();
    // Searched as a plain QObject, because a Qt Quick popup is not an item and a lookup that
    // returns items could not yield it.
    auto* confirmation = root->findChild<QObject*>(QStringLiteral("resetConfirmation"));
    ASSERT_NE(confirmation, nullptr);

    QMetaObject::invokeMethod(item(QStringLiteral("resetButton")), "clicked");
    settle();
    EXPECT_TRUE(confirmation->property("visible").toBool());
    auto* cancel = root->findChild<QObject*>(QStringLiteral("resetCancelButton"));
    ASSERT_NE(cancel, nullptr);
    QMetaObject::invokeMethod(cancel, "clicked");
    settle();
    EXPECT_TRUE(prefs.autohidesWindow()) << "cancelled";

    QMetaObject::invokeMethod(item(QStringLiteral("resetButton")), "clicked");
    settle();
    auto* confirm = root->findChild<QObject*>(QStringLiteral("resetConfirmButton"));
    ASSERT_NE(confirm, nullptr);
    QMetaObject::invokeMethod(confirm, "clicked");
    settle();
    EXPECT_FALSE(prefs.autohidesWindow()) << "reset";
}

} // namespace

// Covers both directions: a preference set in code changes which rows show, and a switch in the
// pane writes the preference.
TEST_F(SettingsWindowTest, TheAppearancePaneWritesThroughAndShowsRowsAsTheyApply)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Without an indicator shape there is nothing to colour. The row is hidden but still exists,
    // so the same pointer serves after the shape changes.
    prefs.activeIndicatorShape.set(DockTileIndicatorShape::none);
    ASSERT_TRUE(host->show());
    model().select(QStringLiteral("appearanceIndicators"));
    settle();
    QQuickItem* colourRow = item(QStringLiteral("colorToggle:activeIndicatorColor"));
    ASSERT_NE(colourRow, nullptr);
    EXPECT_FALSE(colourRow->isVisible());

    prefs.activeIndicatorShape.set(DockTileIndicatorShape::pill);
    settle();
    EXPECT_TRUE(colourRow->isVisible());
    QQuickItem* colourSwitch = item(QStringLiteral("switch:activeIndicatorColor"));
    ASSERT_NE(colourSwitch, nullptr);
    QMetaObject::invokeMethod(colourSwitch, "toggle");
    QMetaObject::invokeMethod(colourSwitch, "toggled");
    settle();
    // The colour is optional: switching it on gives it a value, and the colour well appears with
    // it.
    EXPECT_TRUE(prefs.activeIndicatorColor().has_value());
    EXPECT_TRUE(item(QStringLiteral("colorWell:activeIndicatorColor"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("valueText:activeIndicatorScale"))->property("text").toString(), QStringLiteral("1.00x"));
}
