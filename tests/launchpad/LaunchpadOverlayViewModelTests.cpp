/*
 * Drives the launchpad's view model through keys, search, scrolling, renames and preferences, and
 * checks the selection, pages and cards it then reports. Tests build their model with model(),
 * which hands the overlay service an arrangement, sets the view's size and begins a presentation.
 * Presentation, layout and preferences live in shared services, so several tests check effects
 * there as well as in the model. Work that a service puts off needs runUntilIdle() before it can
 * be seen, while selection and paging answer at once. What Escape and Return do depends on what is
 * open, and the tests follow that order layer by layer.
 */
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/launchpad/LaunchpadOverlayTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class LaunchpadViewModel : public ::testing::Test {
protected:
    // Safari and Maps are installed on the simulated desktop so that opening one has something to
    // bring forward. The other applications need only the arrangement given to the service, which
    // is enough for showing them and moving among them.
    void SetUp() override { desktop = SimDesktopBuilder().installedApp("com.apple.Safari", "Safari").installedApp("com.apple.Maps", "Maps").install(); }

    // 7 columns × 5 rows on a 1728 × 1117 screen with the defaults.
    std::unique_ptr<LaunchpadOverlayViewModel> model(const char* layout, const QList<std::pair<QString, QString>>& apps)
    {
        // The order matters: the entries come first so that the presentation finds something to
        // select, the size decides columns and rows, and the service is presented before
        // presentationBegan(), as keys are turned down while it is hidden.
        giveLaunchpadEntries(layout, apps);
        auto vm = std::make_unique<LaunchpadOverlayViewModel>();
        vm->setViewSize(1728, 1117);
        LaunchpadOverlayService::shared().setPresented(true);
        vm->presentationBegan();
        return vm;
    }

    QString selected(const LaunchpadOverlayViewModel& vm) { return vm.selectedEntryID().value_or(QStringLiteral("<none>")); }

    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(LaunchpadViewModel, KeysMoveTheSelectionWithoutWrapping)
{
    // 80 entries at 35 a page make two full pages and a last one of 10, which lets the steps below
    // overshoot both ends.
    const auto apps = numberedApps(80);
    auto vm = model(qPrintable(layoutOf(apps)), apps);
    ASSERT_EQ(vm->columnCount(), 7);
    ASSERT_EQ(vm->rowCount(), 5);
    EXPECT_EQ(selected(*vm), QStringLiteral("app:app.001")); // the first entry once presented

    struct Step {
        Qt::Key key;
        const char* selection; // after the key
    };
    // Page keys move by 7 × 5 = 35 entries. From 9 they reach 44 and 79, and the next would be
    // 114, so it stops at 80; going back, 80 - 35 = 45 and 45 - 7 = 38.
    const Step steps[] = {
        { Qt::Key_Up, "app.001" },     // first row: stays at the first entry
        { Qt::Key_Left, "app.001" },   // no wrap
        { Qt::Key_Right, "app.002" },
        { Qt::Key_Down, "app.009" },   // one row: 7 on
        { Qt::Key_PageDown, "app.044" }, // 35 on
        { Qt::Key_PageDown, "app.079" },
        { Qt::Key_PageDown, "app.080" }, // clamped to the last
        { Qt::Key_Down, "app.080" },
        { Qt::Key_PageUp, "app.045" },
        { Qt::Key_Up, "app.038" },
        { Qt::Key_Home, "app.001" },
        { Qt::Key_End, "app.080" },
        { Qt::Key_Left, "app.079" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selection);
        // A key counts as handled even when the selection cannot move, as with Up and Left at the
        // first entry; otherwise it would go on to the search field.
        EXPECT_TRUE(vm->handleKeyDown(step.key, Qt::NoModifier));
        EXPECT_EQ(selected(*vm), QStringLiteral("app:") + QLatin1String(step.selection));
    }
    // Keys the launchpad does not use reach the search field.
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_A, Qt::NoModifier));
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_Space, Qt::NoModifier));
}

TEST_F(LaunchpadViewModel, SelectingAnEntryOnAnotherPageTurnsToIt)
{
    const auto apps = numberedApps(80);
    auto vm = model(qPrintable(layoutOf(apps)), apps);
    // Connected after the model is presented, so only the scrolls asked for by the keys are
    // counted.
    QSignalSpy scrolls(vm.get(), &LaunchpadOverlayViewModel::pageScrollRequested);
    EXPECT_EQ(vm->pageCount(), 3);
    EXPECT_TRUE(vm->showsPageChrome());
    vm->handleKeyDown(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(vm->currentPageIndex(), 2);
    EXPECT_EQ(vm->visiblePageID(), QStringLiteral("page-2"));
    EXPECT_FALSE(vm->canGoToNextPage());
    vm->handleKeyDown(Qt::Key_Left, Qt::NoModifier); // same page: aligned again all the same
    ASSERT_EQ(scrolls.size(), 2);
    EXPECT_EQ(scrolls.last().first().toInt(), 2);
    vm->handleKeyDown(Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(vm->currentPageIndex(), 0);
    EXPECT_FALSE(vm->canGoToPreviousPage());
}

TEST_F(LaunchpadViewModel, ContinuousLayoutRevealsTheSelectedCell)
{
    PalvoPreferences::shared().launchpadLayoutAxis.set(LaunchpadLayoutAxis::vertical);
    const auto apps = numberedApps(80);
    auto vm = model(qPrintable(layoutOf(apps)), apps);
    QSignalSpy reveals(vm.get(), &LaunchpadOverlayViewModel::entryRevealRequested);
    EXPECT_FALSE(vm->paged());
    EXPECT_FALSE(vm->showsPageChrome());
    // Page Down keeps its step of 35 although there are no pages, and the signal carries the
    // entry's index counted from zero: 0 + 35 = 35, which is app.036.
    vm->handleKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    ASSERT_EQ(reveals.size(), 1);
    EXPECT_EQ(reveals.first().first().toInt(), 35);
}

TEST_F(LaunchpadViewModel, TypingKeepsTheSelectionWhileItMatchesAndReturnOpensIt)
{
    auto vm = model("com.apple.Safari com.apple.Maps org.x.Mail", { { "com.apple.Safari", "Safari" }, { "com.apple.Maps", "Maps" }, { "org.x.Mail", "Mail" } });
    // Moves off the first entry, so that keeping the selection can be told apart from falling back
    // to the first result.
    vm->handleKeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(selected(*vm), QStringLiteral("app:com.apple.Maps"));
    vm->setSearchText(QStringLiteral("a")); // all three match: Maps stays selected
    EXPECT_EQ(selected(*vm), QStringLiteral("app:com.apple.Maps"));
    vm->setSearchText(QStringLiteral("saf")); // Maps is gone: the first result
    EXPECT_EQ(selected(*vm), QStringLiteral("app:com.apple.Safari"));
    EXPECT_TRUE(vm->showsClearButton());

    desktop->clearRequests();
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    // The launchpad is dismissed and the application asked to come forward.
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
    // Dismissal is checked before the queue runs and the request after it: the launchpad must be
    // hidden at once, while the request may come later.
    runUntilIdle();
    EXPECT_TRUE(desktop->requests().join(u'\n').contains(QStringLiteral("Safari.app activates=1"))) << desktop->requests().join(u'\n').toStdString();

    // Keys arriving while hidden are not handled.
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_Down, Qt::NoModifier));
    // The query survives until the next presentation, which clears it.
    EXPECT_EQ(vm->searchText(), QStringLiteral("saf"));
    LaunchpadOverlayService::shared().setPresented(true);
    // Clearing the query belongs to the start of a presentation, which also brings all three
    // entries back.
    vm->presentationBegan();
    EXPECT_EQ(vm->searchText(), QString());
    EXPECT_EQ(vm->visibleEntries().size(), 3);
}

TEST_F(LaunchpadViewModel, WithNothingVisibleSelectionKeysAreUsedAndReturnIsNot)
{
    auto vm = model("com.apple.Safari", { { "com.apple.Safari", "Safari" } });
    vm->setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(vm->selectedEntryID(), std::nullopt);
    EXPECT_EQ(vm->pageCount(), 1);
    EXPECT_FALSE(vm->showsPageChrome());
    // Taking these keys with nothing to select keeps them from going on to the search field.
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown })
        EXPECT_TRUE(vm->handleKeyDown(key, Qt::NoModifier)) << key;
    EXPECT_EQ(vm->selectedEntryID(), std::nullopt);
    // Return has nothing to open, so it is passed on and must not dismiss the launchpad.
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
}

TEST_F(LaunchpadViewModel, EscapeCancelsARenameThenClosesTheOpenedFolderThenDismisses)
{
    // The same folder goes by three names here: folder:virtual:F1 for its entry, virtual:F1 for
    // the rename dialog, and F1 in the stored layout and for the opened folder.
    auto vm = model("F1:Games=com.chess,com.go com.apple.Safari",
        { { "com.chess", "Chess" }, { "com.go", "Go" }, { "com.apple.Safari", "Safari" } });
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    // Return on a selected folder does nothing and leaves the key to the field.
    EXPECT_EQ(selected(*vm), QStringLiteral("folder:virtual:F1"));
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(vm->expandedFolderID(), std::nullopt);

    // A click opens the folder, under its stored identifier.
    vm->openEntry(QStringLiteral("folder:virtual:F1"));
    EXPECT_EQ(vm->expandedFolderID(), QStringLiteral("F1"));
    ASSERT_TRUE(vm->expandedFolder());
    EXPECT_EQ(vm->expandedFolder()->displayName, QStringLiteral("Games"));
    EXPECT_TRUE(overlay.isPresented().get());

    // Renaming the opened folder: Escape cancels only the rename, letters go to its field.
    vm->beginExpandedFolderRename(QStringLiteral("Gam"));
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_E, Qt::NoModifier));
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(vm->isRenamingExpandedFolder());
    EXPECT_EQ(vm->expandedFolderID(), QStringLiteral("F1"));
    // Return is nothing while a folder is open; Escape closes it.
    EXPECT_FALSE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(vm->expandedFolderID(), std::nullopt);
    EXPECT_TRUE(overlay.isPresented().get());

    // The rename dialog: Return with a blank name keeps it open; Escape closes it.
    vm->beginFolderRename(QStringLiteral("virtual:F1"), QStringLiteral("  "));
    // A blank name is not committed, yet the key is taken, so it does not go on to the field.
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(vm->renamingFolderID(), QStringLiteral("virtual:F1"));
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(vm->renamingFolderID(), std::nullopt);
    EXPECT_TRUE(overlay.isPresented().get());

    // Nothing left to cancel: Escape dismisses, the query untouched.
    vm->setSearchText(QStringLiteral("g"));
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(overlay.isPresented().get());
    // Unlike a rename or an opened folder, the query is not a layer that Escape peels off: one
    // press dismisses even with text in the field.
    EXPECT_EQ(vm->searchText(), QStringLiteral("g"));
}

TEST_F(LaunchpadViewModel, RenamesCommitThroughTheLayoutService)
{
    auto vm = model("F1:Games=com.chess,com.go", { { "com.chess", "Chess" }, { "com.go", "Go" } });
    vm->beginFolderRename(QStringLiteral("virtual:F1"), QStringLiteral("Board games"));
    // Enter and Return both commit: the keypad's key is tried on the dialog and the main one on
    // the opened folder.
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Enter, Qt::NoModifier));
    runUntilIdle();
    EXPECT_EQ(textOf(LaunchpadLayoutService::shared().layout()), QStringLiteral("F1:Board games=com.chess,com.go"));

    vm->openEntry(QStringLiteral("folder:virtual:F1"));
    vm->beginExpandedFolderRename(QStringLiteral("Puzzles"));
    EXPECT_TRUE(vm->handleKeyDown(Qt::Key_Return, Qt::NoModifier));
    runUntilIdle();
    EXPECT_EQ(textOf(LaunchpadLayoutService::shared().layout()), QStringLiteral("F1:Puzzles=com.chess,com.go"));
    EXPECT_FALSE(vm->isRenamingExpandedFolder());
}

TEST_F(LaunchpadViewModel, ExitCommandFollowsTheSameOrder)
{
    auto vm = model("F1:Games=com.chess,com.go", { { "com.chess", "Chess" }, { "com.go", "Go" } });
    vm->openEntry(QStringLiteral("folder:virtual:F1"));
    vm->beginExpandedFolderRename(QStringLiteral("x"));
    // Each call undoes one layer only: first the rename, then the opened folder, then the
    // presentation.
    vm->handleExitCommand();
    EXPECT_FALSE(vm->isRenamingExpandedFolder());
    EXPECT_TRUE(vm->expandedFolderID());
    vm->handleExitCommand();
    EXPECT_FALSE(vm->expandedFolderID());
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get());
    vm->handleExitCommand();
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

TEST_F(LaunchpadViewModel, PagesFollowSwipesWheelsAndDots)
{
    const auto apps = numberedApps(80);
    auto vm = model(qPrintable(layoutOf(apps)), apps);
    // dx and dy are one scroll event, notched marks a wheel that clicks, turned is what scroll()
    // returns and page is the page in view afterwards.
    struct Step {
        double dx, dy;
        bool notched;
        bool turned;
        int page;
    };
    // Swipe distances add up in one direction. After -60 the next -70 makes -130 and turns the
    // page; later 40 starts again from zero, and 90 more makes 130 and turns back. A notch turns a
    // page by itself. At either end nothing turns, and scroll() returns false.
    const Step steps[] = {
        { 0, -120, true, true, 1 },   // one notch down: next page
        { -60, 0, false, false, 1 },  // half a swipe: nothing yet
        { -70, 5, false, true, 2 },   // the rest of it: next page
        { -500, 0, false, false, 2 }, // past the last page: stays
        { 40, 0, false, false, 2 },   // a change of direction starts over
        { 90, 0, false, true, 1 },
        { 0, 120, true, true, 0 },
        { 0, 120, true, false, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.dx << "," << step.dy);
        EXPECT_EQ(vm->scroll(step.dx, step.dy, step.notched), step.turned);
        EXPECT_EQ(vm->currentPageIndex(), step.page);
    }
    vm->goToPage(9);
    EXPECT_EQ(vm->currentPageIndex(), 2);
    vm->goToPreviousPage();
    EXPECT_EQ(vm->currentPageIndex(), 1);
    vm->pageScrolled(0); // the view settled after a drag
    EXPECT_EQ(vm->visiblePageID(), QStringLiteral("page-0"));

    // Fewer entries (a search): the page in view falls back to the last one.
    vm->goToPage(2);
    // Names are padded to three digits, so this matches all 80, from 001 to 080, and keeps three
    // pages. One more zero leaves 001 to 009, nine entries on one page, and the page index falls
    // from 2 to 0.
    vm->setSearchText(QStringLiteral("Application 0"));
    EXPECT_EQ(vm->pageCount(), 3);
    vm->setSearchText(QStringLiteral("Application 00"));
    EXPECT_EQ(vm->pageCount(), 1);
    EXPECT_EQ(vm->currentPageIndex(), 0);
    EXPECT_FALSE(vm->showsPageChrome());
}

TEST_F(LaunchpadViewModel, BackdropAndColourScheme)
{
    auto vm = model("com.apple.Safari", { { "com.apple.Safari", "Safari" } });
    PalvoPreferences& prefs = PalvoPreferences::shared();
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    EXPECT_TRUE(vm->darkScheme()); // luminance not measured yet
    EXPECT_DOUBLE_EQ(vm->dimOpacity(), 0.25);

    // A white wallpaper: its luminance decides with the transparency.
    const QString white = temporaryFolder() + "/white.png";
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(white));
    overlay.setWallpaperURL(QUrl::fromLocalFile(white));
    // One drain may return before the measurement is done, so it is repeated, with a bound of 200
    // so that a value that never comes fails the assertion below rather than hanging the test.
    for (int i = 0; i < 200 && overlay.wallpaperLuminance().get() == 0; ++i)
        runUntilIdle();
    ASSERT_DOUBLE_EQ(overlay.wallpaperLuminance().get(), 1.0);
    runUntilIdle();
    struct Case {
        double transparency;
        bool dark;
        double dim;
    };
    // Dimming is 1 minus the transparency: 0.55 gives 0.45. With a white wallpaper the scheme
    // turns from dark to light between 0.55 and 0.56, so those two cases stand on either side of
    // the limit. At 0 the wallpaper is fully covered, and the scheme is dark however bright the
    // picture is.
    const Case cases[] = { { 0.75, false, 0.25 }, { 0.55, true, 0.45 }, { 0.56, false, 0.44 }, { 0, true, 1 }, { 1, false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        // No drain follows: the colours and the dimming have to reflect the preference as soon as
        // it is set.
        prefs.launchpadOverlayTransparency.set(c.transparency);
        EXPECT_EQ(vm->darkScheme(), c.dark);
        EXPECT_EQ(vm->primaryColor(), c.dark ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_NEAR(vm->dimOpacity(), c.dim, 1e-12);
    }

    // The wallpaper is the backdrop, blurred; a chosen picture wins; a missing or empty
    // path falls back to the wallpaper.
    EXPECT_TRUE(vm->backdropSource().toString().contains(QStringLiteral("white.png"))) << vm->backdropSource().toString().toStdString();
    // Blurring is part of the image's address, so switching it changes the source itself.
    EXPECT_TRUE(vm->backdropSource().toString().contains(QStringLiteral("blur=50")));
    const QString chosen = temporaryFolder() + "/chosen.png";
    ASSERT_TRUE(image.save(chosen));
    prefs.launchpadBackgroundImagePath.set(chosen);
    prefs.launchpadBackgroundBlursImage.set(false);
    runUntilIdle();
    EXPECT_TRUE(vm->backdropSource().toString().contains(QStringLiteral("chosen.png")));
    EXPECT_FALSE(vm->backdropSource().toString().contains(QStringLiteral("blur=")));
    for (const QString& path : { QString(), temporaryFolder() + "/missing.png" }) {
        prefs.launchpadBackgroundImagePath.set(path);
        runUntilIdle();
        EXPECT_TRUE(vm->backdropSource().toString().contains(QStringLiteral("white.png"))) << path.toStdString();
    }
    // The chosen path left by the loop is missing, so without a wallpaper no picture remains and
    // the source is empty.
    overlay.setWallpaperURL(std::nullopt);
    runUntilIdle();
    EXPECT_TRUE(vm->backdropSource().isEmpty());
}

TEST_F(LaunchpadViewModel, CardsCarryIconsOverridesAndFolderMiniatures)
{
    QString layout = QStringLiteral("F1:Many=");
    QList<std::pair<QString, QString>> apps;
    // Twelve members are more than a card shows, which puts the limit on miniatures to the test.
    for (int i = 1; i <= 12; ++i) {
        layout += QStringLiteral("m.%1,").arg(i);
        apps.append({ QStringLiteral("m.%1").arg(i), QStringLiteral("M%1").arg(i) });
    }
    layout += QStringLiteral(" com.apple.Safari");
    apps.append(std::pair<QString, QString>(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari")));
    const QString icon = temporaryFolder() + "/icon.png";
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(icon));
    PalvoPreferences::shared().setAppIconOverride(QStringLiteral("com.apple.Safari"), icon, 0.1);
    auto vm = model(qPrintable(layout), apps);

    const QVariantList cards = vm->displayedEntries();
    ASSERT_EQ(cards.size(), 2);
    const QVariantMap folder = cards[0].toMap();
    EXPECT_TRUE(folder.value("isFolder").toBool());
    const QVariantList miniatures = folder.value("miniatures").toList();
    ASSERT_EQ(miniatures.size(), 9); // only the first nine, in order
    EXPECT_TRUE(miniatures[8].toMap().value("icon").toString().endsWith(QStringLiteral("/app/m.9")));
    const QVariantMap safari = cards[1].toMap();
    EXPECT_DOUBLE_EQ(safari.value("padding").toDouble(), 0.1);
    EXPECT_TRUE(safari.value("icon").toString().contains(QStringLiteral("override="))) << safari.value("icon").toString().toStdString();
    // The folder's members have no override, so their margin stays 0 while Safari's is 0.1.
    EXPECT_DOUBLE_EQ(miniatures[0].toMap().value("padding").toDouble(), 0);

    // Changing only the margin keeps the icon's address (no reload), and changes the margin.
    PalvoPreferences::shared().setAppIconOverridePaddingFraction(QStringLiteral("com.apple.Safari"), 0.2);
    runUntilIdle();
    EXPECT_EQ(vm->displayedEntries()[1].toMap().value("icon"), safari.value("icon"));
    EXPECT_DOUBLE_EQ(vm->displayedEntries()[1].toMap().value("padding").toDouble(), 0.2);
}

} // namespace
