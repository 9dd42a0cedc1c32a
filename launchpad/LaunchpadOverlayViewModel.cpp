/*
 * Turns the shared launchpad model and the preferences into what the view shows: grid metrics,
 * cards cut into pages, the current page and the backdrop. Changes of either source arrive through
 * the bridges set up in observeSources and rerun the affected rebuild. The visible entries, their
 * cards and the index by layout id are rebuilt together and stay in the same order. The current
 * page is not stored as a number but derived from visiblePageID_ and the page count, so methods
 * that can move it compare the page before and after and signal only a real change.
 */
#include "launchpad/LaunchpadOverlayViewModel.h"

#include "dock_model/IconCacheService.h"
#include "foundation/QmlBridge.h"
#include "launchpad/LaunchpadCardMetrics.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayViewModelHelpers.h"
#include "launchpad/LaunchpadSearch.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WorkspaceService.h"

#include <algorithm>
#include <cmath>

namespace palvo {

using launchpad_overlay::layoutFolderID;

LaunchpadOverlayViewModel::LaunchpadOverlayViewModel(QObject* parent)
    : QObject(parent)
{
    // The settings come first because they produce the metrics, and with them the page size that
    // the entries are divided by.
    readSettings();
    rebuildEntries();
    rebuildBackdrop();
    observeSources();
    // The opened folder's content depends on the entries, on which folder is expanded and on the
    // metrics, so a change of any of the three announces it. The connections follow the initial
    // builds, whose signals are therefore not forwarded.
    connect(this, &LaunchpadOverlayViewModel::entriesChanged, this, &LaunchpadOverlayViewModel::openedFolderChanged);
    connect(this, &LaunchpadOverlayViewModel::expandedFolderChanged, this, &LaunchpadOverlayViewModel::openedFolderChanged);
    connect(this, &LaunchpadOverlayViewModel::metricsChanged, this, &LaunchpadOverlayViewModel::openedFolderChanged);
}

LaunchpadOverlayViewModel::~LaunchpadOverlayViewModel() = default;

void LaunchpadOverlayViewModel::observeSources()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    bridgeTrackedChanges(this,
        [&prefs] {
            // These values are read only to be tracked and are then discarded. A preference used
            // by the rebuilds below but absent from this list would not refresh the view.
            prefs.launchpadBaseIconSize();
            prefs.launchpadColumnSpacing();
            prefs.launchpadGridColumnCount();
            prefs.launchpadGridRowCount();
            prefs.launchpadLayoutAxis();
            prefs.launchpadSortMode();
            prefs.launchpadOverlayTransparency();
            prefs.launchpadBackgroundImagePath();
            prefs.launchpadBackgroundBlursImage();
            prefs.appIconOverrides();
        },
        [this] {
            // Cards contain the icon address and padding, which depend on the icon overrides. They
            // must be dropped before rebuildEntries, which reuses any card it finds.
            cards_.clear();
            emit optionsChanged();
            readSettings();
            rebuildEntries();
            rebuildBackdrop();
        })
        .storeIn(cancellables_);
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    bridgePublishedChanges(this, overlay.entries().publisher(), [this] {
        cards_.clear();
        rebuildEntries();
    }).storeIn(cancellables_);
    // No card holds a date, so the cache stays. Dates matter only to the order, which
    // rebuildEntries computes anew.
    bridgePublishedChanges(this, overlay.appDatesByBundleID().publisher(), [this] { rebuildEntries(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, overlay.wallpaperURL().publisher(), [this] { rebuildBackdrop(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, overlay.wallpaperLuminance().publisher(), [this] { emit backdropChanged(); }).storeIn(cancellables_);
}

// ---- Grid ----

void LaunchpadOverlayViewModel::readSettings()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    gridSettings_ = LaunchpadOverlayService::gridSettings();
    const bool paged = prefs.launchpadLayoutAxis() == LaunchpadLayoutAxis::horizontal;
    const bool chrome = showsPageChrome();
    if (paged != paged_) {
        paged_ = paged;
        emit layoutAxisChanged();
    }
    if (chrome != showsPageChrome())
        emit pageChromeChanged();
    // The size is unchanged, but the call recomputes the metrics from the settings just read and
    // sends the page signals if the page size differs.
    setViewSize(width_, height_);
}

void LaunchpadOverlayViewModel::setViewSize(double width, double height)
{
    width_ = width;
    height_ = height;
    const LaunchpadGridMetrics metrics = LaunchpadGridMetrics::compute(width, height, gridSettings_);
    const bool pagesChange = metrics.pageSize() != metrics_.pageSize();
    // The page and the chrome are taken before metrics_ is replaced, because the page count
    // follows from its page size.
    const int page = currentPageIndex();
    const bool chrome = showsPageChrome();
    metrics_ = metrics;
    emit metricsChanged();
    // A resize that keeps the number of cells per page only changes measurements. Going from 35 to
    // 28 cells moves entries between pages, so the pages have to be read again.
    if (pagesChange) {
        ++revision_;
        emit entriesChanged();
        if (page != currentPageIndex())
            emit currentPageChanged();
        if (chrome != showsPageChrome())
            emit pageChromeChanged();
    }
}

double LaunchpadOverlayViewModel::cardSpacing() const { return launchpadCardSpacing(metrics_.cellSide); }
// Scale 1.2 gives 15.6, rounded to 16. Scale 0.5 gives 7, which is raised to the minimum of 9.
double LaunchpadOverlayViewModel::labelFontSize() const { return std::max(9.0, std::round(13 * metrics_.scale)); }
double LaunchpadOverlayViewModel::folderInset() const { return LaunchpadFolderCardMetrics::compute(metrics_.iconSide).inset; }
double LaunchpadOverlayViewModel::folderInnerPadding() const { return LaunchpadFolderCardMetrics::compute(metrics_.iconSide).innerPadding; }
double LaunchpadOverlayViewModel::folderGap() const { return LaunchpadFolderCardMetrics::compute(metrics_.iconSide).gap; }
double LaunchpadOverlayViewModel::folderMiniatureSide() const { return LaunchpadFolderCardMetrics::compute(metrics_.iconSide).miniatureSide; }
double LaunchpadOverlayViewModel::folderCornerRadius() const { return LaunchpadFolderCardMetrics::compute(metrics_.iconSide).cornerRadius; }

// ---- Entries ----

QUrl LaunchpadOverlayViewModel::iconSource(const QString& bundleIdentifier)
{
    const std::optional<QUrl> override = PalvoPreferences::shared().appIconURL(bundleIdentifier);
    return LaunchpadIconProvider::appIconURL(bundleIdentifier, override ? IconCacheService::fileSystemPath(*override) : QString());
}

double LaunchpadOverlayViewModel::iconPaddingFraction(const QString& bundleIdentifier)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Padding belongs to a replaced icon; without a replacement a stored fraction is ignored. A
    // negative fraction counts as 0.
    if (!prefs.appIconURL(bundleIdentifier))
        return 0;
    const std::optional<AppIconOverride> override = prefs.appIconOverride(bundleIdentifier);
    return override ? std::max(0.0, override->paddingFraction.value_or(0)) : 0;
}

QVariantMap LaunchpadOverlayViewModel::cardOf(const LaunchpadEntry& entry) const
{
    QVariantMap card;
    card.insert(QStringLiteral("entryID"), entry.id());
    card.insert(QStringLiteral("layoutItemID"), launchpad_drag::layoutItemID(entry));
    card.insert(QStringLiteral("name"), launchpad_search::displayName(entry));
    if (const AppTile* app = entry.app()) {
        card.insert(QStringLiteral("isFolder"), false);
        card.insert(QStringLiteral("icon"), iconSource(app->bundleIdentifier));
        card.insert(QStringLiteral("padding"), iconPaddingFraction(app->bundleIdentifier));
    } else {
        // A folder has no icon of its own, but the keys are filled so that both kinds of card can
        // be read alike. Its picture comes from the miniatures.
        card.insert(QStringLiteral("isFolder"), true);
        card.insert(QStringLiteral("icon"), QUrl());
        card.insert(QStringLiteral("padding"), 0.0);
        QVariantList miniatures;
        const QList<AppTile>& apps = entry.folder()->apps;
        // The miniatures are the first members in folder order, and a folder with fewer members
        // than miniatureCount gives a shorter list.
        for (qsizetype i = 0; i < std::min<qsizetype>(apps.size(), LaunchpadFolderCardMetrics::miniatureCount); ++i)
            miniatures.append(QVariantMap { { QStringLiteral("icon"), iconSource(apps[i].bundleIdentifier) },
                { QStringLiteral("padding"), iconPaddingFraction(apps[i].bundleIdentifier) } });
        card.insert(QStringLiteral("miniatures"), miniatures);
    }
    return card;
}

void LaunchpadOverlayViewModel::rebuildEntries()
{
    const LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    // The ids, page and chrome are recorded before visible_ is replaced, since all the comparisons
    // at the end need the old state.
    const QStringList before = visibleIDs();
    const int page = currentPageIndex();
    const bool chrome = showsPageChrome();
    visible_ = launchpad_search::visibleEntries(overlay.entries().get(), searchText_,
        PalvoPreferences::shared().launchpadSortMode(), overlay.appDatesByBundleID().get());
    displayed_.clear();
    displayed_.reserve(visible_.size());
    visibleIndexByLayoutID_.clear();
    visibleIndexByLayoutID_.reserve(visible_.size());
    for (const LaunchpadEntry& entry : visible_) {
        // The map's size before the insertion is the entry's index: 0 for the first, 1 for the
        // second. This relies on each entry having its own layout id.
        visibleIndexByLayoutID_.insert(launchpad_drag::layoutItemID(entry), visibleIndexByLayoutID_.size());
        const QString id = entry.id();
        // Typing in the search field reuses the cards already made. The key is the entry id alone,
        // so a renamed folder or a new icon shows only if the caller cleared the cache first.
        auto card = cards_.constFind(id);
        if (card == cards_.cend())
            card = cards_.insert(id, cardOf(entry));
        displayed_.append(*card);
    }
    ++revision_;
    emit entriesChanged();
    if (page != currentPageIndex())
        emit currentPageChanged();
    if (chrome != showsPageChrome())
        emit pageChromeChanged();
    // A rebuild that leaves the same ids in the same order keeps the selection as it is. The
    // selection is resolved after the new lists are in place.
    if (before != visibleIDs())
        resolveSelection();
}

QStringList LaunchpadOverlayViewModel::visibleIDs() const
{
    QStringList ids;
    ids.reserve(visible_.size());
    for (const LaunchpadEntry& entry : visible_)
        ids.append(entry.id());
    return ids;
}

QVariantList LaunchpadOverlayViewModel::pageEntries(int page, int) const
{
    const int size = metrics_.pageSize();
    if (page < 0 || size <= 0)
        return {};
    // With 35 cells, page 2 starts at entry 70. The last page may be shorter and a page past the
    // end is empty. The widening cast comes before the multiplication so that the product is not
    // limited to int.
    return displayed_.mid(static_cast<qsizetype>(page) * size, size);
}

int LaunchpadOverlayViewModel::pageCount() const { return launchpad_paging::pageCount(visible_.size(), metrics_.pageSize()); }

int LaunchpadOverlayViewModel::currentPageIndex() const { return launchpad_paging::currentPageIndex(visiblePageID_, pageCount()); }

std::optional<int> LaunchpadOverlayViewModel::pageIndexContaining(const QString& entryID) const
{
    const int size = metrics_.pageSize();
    // With 35 cells per page, the entry at index 40 is on page 1. Before the view has a usable
    // size everything counts as page 0, and an entry hidden by the search has no page.
    for (qsizetype i = 0; i < visible_.size(); ++i)
        if (visible_[i].id() == entryID)
            return size > 0 ? static_cast<int>(i / size) : 0;
    return std::nullopt;
}

void LaunchpadOverlayViewModel::setVisiblePageID(std::optional<QString> id)
{
    // The comparison is between resolved pages, not ids: a new id that leads to the same page
    // raises no signal.
    const int page = currentPageIndex();
    visiblePageID_ = std::move(id);
    if (page != currentPageIndex())
        emit currentPageChanged();
}

void LaunchpadOverlayViewModel::goToPage(int page)
{
    const int target = launchpad_paging::clampedPage(page, pageCount());
    setVisiblePageID(launchpad_paging::pageID(target));
    // The scroll is requested even when the target is already the current page, so the view can
    // settle back on it. A page outside the range is clamped first.
    emit pageScrollRequested(target);
}

void LaunchpadOverlayViewModel::pageScrolled(int page)
{
    // This is the way back from the view, which has already moved, so it records the page without
    // requesting a scroll. Going through goToPage would answer the view's own movement with
    // another one.
    if (page < 0 || page >= pageCount() || page == currentPageIndex())
        return;
    setVisiblePageID(launchpad_paging::pageID(page));
}

bool LaunchpadOverlayViewModel::scroll(double deltaX, double deltaY, bool notched)
{
    if (!paged_)
        return false;
    // The stronger axis decides, so a vertical wheel turns pages as well; on a tie the horizontal
    // one wins.
    const double delta = std::abs(deltaX) >= std::abs(deltaY) ? deltaX : deltaY;
    if (delta == 0)
        return false;
    // Reversing the direction discards the distance gathered so far, so the way back does not have
    // to undo it first.
    if ((delta > 0) != (scrollAccumulator_ > 0))
        scrollAccumulator_ = 0;
    // A wheel notch counts as a full page distance and turns a page at once, while smooth deltas
    // add up. Two deltas of 0.6 of the distance turn one page on the second, and the surplus 0.2
    // is dropped below.
    scrollAccumulator_ += notched ? std::copysign(swipePageDistance, delta) : delta;
    if (std::abs(scrollAccumulator_) < swipePageDistance)
        return false;
    // A negative total leads to the next page, a positive one to the previous.
    const int direction = scrollAccumulator_ < 0 ? 1 : -1;
    scrollAccumulator_ = 0;
    const int before = currentPageIndex();
    goToPage(before + direction);
    // At the first or last page the clamped target equals the old page, so the scroll reports that
    // nothing moved.
    return currentPageIndex() != before;
}
// ---- Actions ----

void LaunchpadOverlayViewModel::openEntry(const QString& entryID)
{
    // Only visible entries can be opened; an id that the search has filtered out does nothing.
    for (const LaunchpadEntry& entry : visible_) {
        if (entry.id() != entryID)
            continue;
        if (const AppTile* app = entry.app()) {
            // Opening an application closes the launchpad, while opening a folder leaves it up and
            // only changes which folder is expanded.
            LaunchpadOverlayService::shared().setPresented(false);
            WorkspaceService::shared().activateApplication(app->bundleIdentifier);
        } else {
            expandedFolderID_ = layoutFolderID(entry.folder()->identifier);
            emit expandedFolderChanged();
        }
        return;
    }
}

void LaunchpadOverlayViewModel::dismiss() { LaunchpadOverlayService::shared().setPresented(false); }

void LaunchpadOverlayViewModel::presentationBegan()
{
    // The search is cleared first so that the selection is resolved against the full list and not
    // against the previous search.
    setSearchText(QString());
    emit searchFocusRequested();
    // Called explicitly because rebuildEntries resolves the selection only when the visible ids
    // change, which they do not if the search was already empty.
    resolveSelection();
}

} // namespace palvo
