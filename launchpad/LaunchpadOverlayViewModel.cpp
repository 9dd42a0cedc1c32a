#include "launchpad/LaunchpadOverlayViewModel.h"

#include "dock_model/IconCacheService.h"
#include "foundation/QmlBridge.h"
#include "foundation/Text.h"
#include "launchpad/LaunchpadCardMetrics.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadSearch.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WorkspaceService.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace palvo {

namespace {

QString layoutFolderID(const QString& identifier)
{
    return identifier.startsWith(LaunchpadEntry::virtualFolderPrefix) ? identifier.mid(LaunchpadEntry::virtualFolderPrefix.size()) : identifier;
}

} // namespace

LaunchpadOverlayViewModel::LaunchpadOverlayViewModel(QObject* parent)
    : QObject(parent)
{
    readSettings();
    rebuildEntries();
    rebuildBackdrop();
    observeSources();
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
    bridgePublishedChanges(this, overlay.appDatesByBundleID().publisher(), [this] { rebuildEntries(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, overlay.wallpaperURL().publisher(), [this] { rebuildBackdrop(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, overlay.wallpaperLuminance().publisher(), [this] { emit backdropChanged(); }).storeIn(cancellables_);
}

// ---- Grid ----

void LaunchpadOverlayViewModel::readSettings()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    gridSettings_ = { prefs.launchpadBaseIconSize(), prefs.launchpadColumnSpacing(), prefs.launchpadGridColumnCount(),
        prefs.launchpadGridRowCount() };
    const bool paged = prefs.launchpadLayoutAxis() == LaunchpadLayoutAxis::horizontal;
    const bool chrome = showsPageChrome();
    if (paged != paged_) {
        paged_ = paged;
        emit layoutAxisChanged();
    }
    if (chrome != showsPageChrome())
        emit pageChromeChanged();
    setViewSize(width_, height_);
}

void LaunchpadOverlayViewModel::setViewSize(double width, double height)
{
    width_ = width;
    height_ = height;
    const LaunchpadGridMetrics metrics = LaunchpadGridMetrics::compute(width, height, gridSettings_);
    const bool pagesChange = metrics.pageSize() != metrics_.pageSize();
    const int page = currentPageIndex();
    const bool chrome = showsPageChrome();
    metrics_ = metrics;
    emit metricsChanged();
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
        card.insert(QStringLiteral("isFolder"), true);
        card.insert(QStringLiteral("icon"), QUrl());
        card.insert(QStringLiteral("padding"), 0.0);
        QVariantList miniatures;
        const QList<AppTile>& apps = entry.folder()->apps;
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
        visibleIndexByLayoutID_.insert(launchpad_drag::layoutItemID(entry), visibleIndexByLayoutID_.size());
        const QString id = entry.id();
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
    return displayed_.mid(static_cast<qsizetype>(page) * size, size);
}

int LaunchpadOverlayViewModel::pageCount() const { return launchpad_paging::pageCount(visible_.size(), metrics_.pageSize()); }

int LaunchpadOverlayViewModel::currentPageIndex() const { return launchpad_paging::currentPageIndex(visiblePageID_, pageCount()); }

std::optional<int> LaunchpadOverlayViewModel::pageIndexContaining(const QString& entryID) const
{
    const int size = metrics_.pageSize();
    for (qsizetype i = 0; i < visible_.size(); ++i)
        if (visible_[i].id() == entryID)
            return size > 0 ? static_cast<int>(i / size) : 0;
    return std::nullopt;
}

void LaunchpadOverlayViewModel::setVisiblePageID(std::optional<QString> id)
{
    const int page = currentPageIndex();
    visiblePageID_ = std::move(id);
    if (page != currentPageIndex())
        emit currentPageChanged();
}

void LaunchpadOverlayViewModel::goToPage(int page)
{
    const int target = launchpad_paging::clampedPage(page, pageCount());
    setVisiblePageID(launchpad_paging::pageID(target));
    emit pageScrollRequested(target);
}

void LaunchpadOverlayViewModel::pageScrolled(int page)
{
    if (page < 0 || page >= pageCount() || page == currentPageIndex())
        return;
    setVisiblePageID(launchpad_paging::pageID(page));
}

bool LaunchpadOverlayViewModel::scroll(double deltaX, double deltaY, bool notched)
{
    if (!paged_)
        return false;
    const double delta = std::abs(deltaX) >= std::abs(deltaY) ? deltaX : deltaY;
    if (delta == 0)
        return false;
    if ((delta > 0) != (scrollAccumulator_ > 0))
        scrollAccumulator_ = 0;
    scrollAccumulator_ += notched ? std::copysign(swipePageDistance, delta) : delta;
    if (std::abs(scrollAccumulator_) < swipePageDistance)
        return false;
    const int direction = scrollAccumulator_ < 0 ? 1 : -1;
    scrollAccumulator_ = 0;
    const int before = currentPageIndex();
    goToPage(before + direction);
    return currentPageIndex() != before;
}

// ---- Search and selection ----

void LaunchpadOverlayViewModel::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    rebuildEntries();
}

void LaunchpadOverlayViewModel::clearSearch()
{
    setSearchText(QString());
    emit searchFocusRequested();
}

std::optional<LaunchpadEntry> LaunchpadOverlayViewModel::selectedEntry() const
{
    if (visible_.isEmpty())
        return std::nullopt;
    if (selectedEntryID_)
        for (const LaunchpadEntry& entry : visible_)
            if (entry.id() == *selectedEntryID_)
                return entry;
    return visible_.front();
}

void LaunchpadOverlayViewModel::setSelectedEntryID(std::optional<QString> id)
{
    if (id == selectedEntryID_)
        return;
    selectedEntryID_ = std::move(id);
    emit selectionChanged();
    scrollToSelection();
}

void LaunchpadOverlayViewModel::scrollToSelection()
{
    if (!selectedEntryID_)
        return;
    if (paged_) {
        if (const std::optional<int> page = pageIndexContaining(*selectedEntryID_)) {
            setVisiblePageID(launchpad_paging::pageID(*page));
            emit pageScrollRequested(*page);
        }
        return;
    }
    const QStringList ids = visibleIDs();
    const qsizetype index = ids.indexOf(*selectedEntryID_);
    if (index >= 0)
        emit entryRevealRequested(static_cast<int>(index));
}

void LaunchpadOverlayViewModel::resolveSelection()
{
    const std::optional<LaunchpadEntry> entry = selectedEntry();
    setSelectedEntryID(entry ? std::optional<QString>(entry->id()) : std::nullopt);
}

void LaunchpadOverlayViewModel::selectEntry(qsizetype index)
{
    if (visible_.isEmpty())
        return;
    const qsizetype j = std::clamp<qsizetype>(index, 0, visible_.size() - 1);
    setSelectedEntryID(visible_[j].id());
    emit searchFocusRequested();
}

void LaunchpadOverlayViewModel::moveSelection(int delta)
{
    if (visible_.isEmpty())
        return;
    const qsizetype current = selectedEntryID_ ? std::max<qsizetype>(visibleIDs().indexOf(*selectedEntryID_), 0) : 0;
    selectEntry(current + delta);
}

// ---- Keys ----

bool LaunchpadOverlayViewModel::handleKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!LaunchpadOverlayService::shared().isPresented().get())
        return false;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isRenamingExpandedFolder_) {
        if (isReturn) {
            commitExpandedFolderRename();
            return true;
        }
        if (key == Qt::Key_Escape) {
            isRenamingExpandedFolder_ = false;
            expandedFolderRenameDraft_.clear();
            emit openedFolderChanged();
            return true;
        }
        return false;
    }
    if (renamingFolderID_) {
        if (isReturn) {
            if (!text::trimmingWhitespaceAndNewlines(renamingFolderDraft_).isEmpty())
                finishFolderRename(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            finishFolderRename(false);
            return true;
        }
        return false;
    }
    const int page = metrics_.columnCount * std::max(metrics_.rowCount, 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (expandedFolder())
            return false;
        const std::optional<LaunchpadEntry> entry = selectedEntry();
        if (!entry || !entry->app())
            return false;
        openEntry(entry->id());
        return true;
    }
    case Qt::Key_Escape:
        if (expandedFolder())
            collapseExpandedFolder();
        else
            dismiss();
        return true;
    case Qt::Key_Home:
        selectEntry(0);
        return true;
    case Qt::Key_End:
        selectEntry(std::numeric_limits<qsizetype>::max());
        return true;
    case Qt::Key_PageUp:
        moveSelection(-page);
        return true;
    case Qt::Key_PageDown:
        moveSelection(page);
        return true;
    case Qt::Key_Left:
        moveSelection(-1);
        return true;
    case Qt::Key_Right:
        moveSelection(1);
        return true;
    case Qt::Key_Down:
        moveSelection(metrics_.columnCount);
        return true;
    case Qt::Key_Up:
        moveSelection(-metrics_.columnCount);
        return true;
    default:
        return false;
    }
}

void LaunchpadOverlayViewModel::handleExitCommand()
{
    if (isRenamingExpandedFolder_) {
        isRenamingExpandedFolder_ = false;
        expandedFolderRenameDraft_.clear();
        emit openedFolderChanged();
    } else if (renamingFolderID_) {
        finishFolderRename(false);
    } else if (expandedFolder()) {
        collapseExpandedFolder();
    } else {
        dismiss();
    }
}

// ---- Folders ----

std::optional<AppFolderTile> LaunchpadOverlayViewModel::expandedFolder() const
{
    if (!expandedFolderID_)
        return std::nullopt;
    for (const LaunchpadEntry& entry : LaunchpadOverlayService::shared().entries().get())
        if (const AppFolderTile* folder = entry.folder(); folder && layoutFolderID(folder->identifier) == *expandedFolderID_)
            return *folder;
    return std::nullopt;
}

void LaunchpadOverlayViewModel::collapseExpandedFolder()
{
    isRenamingExpandedFolder_ = false;
    expandedFolderRenameDraft_.clear();
    folderDrag_.reset();
    folderVisiblePageID_.reset();
    if (expandedFolderID_) {
        expandedFolderID_.reset();
        emit expandedFolderChanged();
    }
    emit openedFolderChanged();
}

void LaunchpadOverlayViewModel::beginExpandedFolderRename(const QString& draft)
{
    isRenamingExpandedFolder_ = true;
    expandedFolderRenameDraft_ = draft;
    emit openedFolderChanged();
}

void LaunchpadOverlayViewModel::beginFolderRename(const QString& folderID, const QString& draft)
{
    renamingFolderID_ = folderID;
    renamingFolderDraft_ = draft;
    emit renameChanged();
}

void LaunchpadOverlayViewModel::setRenameDraft(const QString& draft)
{
    if (renamingFolderDraft_ == draft)
        return;
    renamingFolderDraft_ = draft;
    emit renameChanged();
}

void LaunchpadOverlayViewModel::commitExpandedFolderRename()
{
    if (!isRenamingExpandedFolder_)
        return;
    isRenamingExpandedFolder_ = false;
    // Without an opened folder the typed text stays, for a folder opened again.
    if (expandedFolderID_) {
        const QString name = text::trimmingWhitespaceAndNewlines(expandedFolderRenameDraft_);
        if (!name.isEmpty())
            LaunchpadLayoutService::shared().renameFolder(*expandedFolderID_, name);
        expandedFolderRenameDraft_.clear();
    }
    emit openedFolderChanged();
}

void LaunchpadOverlayViewModel::finishFolderRename(bool commit)
{
    if (commit && renamingFolderID_)
        LaunchpadLayoutService::shared().renameFolder(layoutFolderID(*renamingFolderID_), renamingFolderDraft_);
    renamingFolderID_.reset();
    renamingFolderDraft_.clear();
    emit renameChanged();
    emit searchFocusRequested();
}

// ---- Actions ----

void LaunchpadOverlayViewModel::openEntry(const QString& entryID)
{
    for (const LaunchpadEntry& entry : visible_) {
        if (entry.id() != entryID)
            continue;
        if (const AppTile* app = entry.app()) {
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
    setSearchText(QString());
    emit searchFocusRequested();
    resolveSelection();
}

// ---- Backdrop ----

void LaunchpadOverlayViewModel::rebuildBackdrop()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    IconCacheService& icons = IconCacheService::shared();
    QString path;
    if (const std::optional<QString> chosen = prefs.launchpadBackgroundImagePath(); chosen && !chosen->isEmpty()
        && icons.imageFromFile(QUrl::fromLocalFile(*chosen)))
        path = *chosen;
    else if (const std::optional<QUrl>& wallpaper = LaunchpadOverlayService::shared().wallpaperURL().get();
        wallpaper && icons.imageFromFile(*wallpaper))
        path = IconCacheService::fileSystemPath(*wallpaper);
    const QUrl source = path.isEmpty() ? QUrl() : LaunchpadIconProvider::pictureURL(path, blurRadius());
    backdropSource_ = source;
    emit backdropChanged();
}

double LaunchpadOverlayViewModel::blurRadius() const
{
    return PalvoPreferences::shared().launchpadBackgroundBlursImage() ? LaunchpadChrome::wallpaperBlurRadius : 0;
}

double LaunchpadOverlayViewModel::dimOpacity() const { return 1 - PalvoPreferences::shared().launchpadOverlayTransparency(); }

bool LaunchpadOverlayViewModel::darkScheme() const
{
    const double brightness = PalvoPreferences::shared().launchpadOverlayTransparency()
        * LaunchpadOverlayService::shared().wallpaperLuminance().get();
    return !(brightness > lightSchemeThreshold);
}

} // namespace palvo
