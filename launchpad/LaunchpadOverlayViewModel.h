#pragma once

#include "foundation/Cancellable.h"
#include "launchpad/LaunchpadDrag.h"
#include "launchpad/LaunchpadExpandedFolder.h"
#include "launchpad/LaunchpadGrid.h"
#include "launchpad/LaunchpadOverlayService.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace palvo {

// Everything the launchpad's root view shows and does: the grid metrics for the view's
// size, the visible entries (search or sort order) and their pages, the selection and
// the keys that move it, the page in view, the backdrop and its colour scheme, and the
// actions of clicks (open an entry, dismiss, change page). It lives as long as the
// overlay window, so its state survives hiding; the search text is cleared and the
// selection resolved again each time the launchpad is presented. Main thread only.
class LaunchpadOverlayViewModel final : public QObject {
    Q_OBJECT
    // Metrics of the grid for the current view size.
    Q_PROPERTY(double iconSide READ iconSide NOTIFY metricsChanged)
    Q_PROPERTY(double labelHeight READ labelHeight NOTIFY metricsChanged)
    Q_PROPERTY(double cellSide READ cellSide NOTIFY metricsChanged)
    Q_PROPERTY(double columnSpacing READ columnSpacing NOTIFY metricsChanged)
    Q_PROPERTY(double rowSpacing READ rowSpacing NOTIFY metricsChanged)
    Q_PROPERTY(double sideInset READ sideInset NOTIFY metricsChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY metricsChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY metricsChanged)
    Q_PROPERTY(double gridWidth READ gridWidth NOTIFY metricsChanged)
    Q_PROPERTY(double contentTopInset READ contentTopInset CONSTANT)
    Q_PROPERTY(double contentBottomInset READ contentBottomInset CONSTANT)
    Q_PROPERTY(double continuousBottomInset READ continuousBottomInset CONSTANT)
    Q_PROPERTY(double searchBarWidth MEMBER searchBarWidth_ CONSTANT)
    Q_PROPERTY(double searchBarHeight MEMBER searchBarHeight_ CONSTANT)
    Q_PROPERTY(double searchBarTopInset MEMBER searchBarTopInset_ CONSTANT)
    Q_PROPERTY(double pageIndicatorBottomInset MEMBER pageIndicatorBottomInset_ CONSTANT)
    Q_PROPERTY(int revision READ revision NOTIFY entriesChanged)
    Q_PROPERTY(double cardSpacing READ cardSpacing NOTIFY metricsChanged)
    Q_PROPERTY(double labelFontSize READ labelFontSize NOTIFY metricsChanged)
    // The folder card's glass tile for the icon side.
    Q_PROPERTY(double folderInset READ folderInset NOTIFY metricsChanged)
    Q_PROPERTY(double folderInnerPadding READ folderInnerPadding NOTIFY metricsChanged)
    Q_PROPERTY(double folderGap READ folderGap NOTIFY metricsChanged)
    Q_PROPERTY(double folderMiniatureSide READ folderMiniatureSide NOTIFY metricsChanged)
    Q_PROPERTY(double folderCornerRadius READ folderCornerRadius NOTIFY metricsChanged)
    Q_PROPERTY(bool paged READ paged NOTIFY layoutAxisChanged)
    // Entries and pages.
    Q_PROPERTY(QVariantList displayedEntries READ displayedEntries NOTIFY entriesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY entriesChanged)
    Q_PROPERTY(int currentPageIndex READ currentPageIndex NOTIFY currentPageChanged)
    Q_PROPERTY(bool showsPageChrome READ showsPageChrome NOTIFY pageChromeChanged)
    Q_PROPERTY(bool canGoToPreviousPage READ canGoToPreviousPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool canGoToNextPage READ canGoToNextPage NOTIFY currentPageChanged)
    // Search.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedEntryID READ selectedEntryIDText NOTIFY selectionChanged)
    Q_PROPERTY(QString expandedFolderID READ expandedFolderIDText NOTIFY expandedFolderChanged)
    // Backdrop and colour scheme.
    Q_PROPERTY(QUrl backdropSource READ backdropSource NOTIFY backdropChanged)
    Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY backdropChanged)
    Q_PROPERTY(bool darkScheme READ darkScheme NOTIFY backdropChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY backdropChanged)
    Q_PROPERTY(bool showsRenameDialog READ showsRenameDialog NOTIFY renameChanged)
    Q_PROPERTY(QString renameDraft READ renameDraft WRITE setRenameDraft NOTIFY renameChanged)
    Q_PROPERTY(bool canSaveRename READ canSaveRename NOTIFY renameChanged)
    Q_PROPERTY(int sortModeIndex READ sortModeIndex NOTIFY optionsChanged)
    Q_PROPERTY(bool continuousNavigation READ continuousNavigation NOTIFY optionsChanged)
    Q_PROPERTY(QVariantMap openedFolder READ openedFolder NOTIFY openedFolderChanged)
    Q_PROPERTY(int folderDragRevision READ folderDragRevision NOTIFY folderDragChanged)
    Q_PROPERTY(QString folderDraggedBundleID READ folderDraggedBundleID NOTIFY folderDragChanged)
    Q_PROPERTY(QPointF folderDragLocation READ folderDragLocation NOTIFY folderDragChanged)
    Q_PROPERTY(bool isRenamingOpenedFolder READ isRenamingExpandedFolder NOTIFY openedFolderChanged)
    Q_PROPERTY(QString openedFolderRenameDraft READ openedFolderRenameDraft WRITE setExpandedFolderRenameDraft NOTIFY openedFolderChanged)
    Q_PROPERTY(int dragRevision READ dragRevision NOTIFY dragChanged)
    Q_PROPERTY(QString draggedItemID READ draggedItemIDText NOTIFY dragChanged)
    Q_PROPERTY(QString mergeTargetItemID READ mergeTargetItemIDText NOTIFY dragChanged)
    Q_PROPERTY(QPointF dragLocation READ dragLocation NOTIFY dragChanged)
    Q_PROPERTY(QVariantMap draggedCard READ draggedCard NOTIFY dragChanged)

public:
    // The colour scheme turns light above this brightness (transparency × luminance).
    static constexpr double lightSchemeThreshold = 0.55;
    // Horizontal pixels of a swipe, or notches of a wheel, that turn one page.
    static constexpr double swipePageDistance = 120;

    explicit LaunchpadOverlayViewModel(QObject* parent = nullptr);
    ~LaunchpadOverlayViewModel() override;

    // ---- Grid ----
    Q_INVOKABLE void setViewSize(double width, double height);
    const LaunchpadGridMetrics& metrics() const { return metrics_; }
    double iconSide() const { return metrics_.iconSide; }
    double labelHeight() const { return metrics_.labelHeight; }
    double cellSide() const { return metrics_.cellSide; }
    double columnSpacing() const { return metrics_.columnSpacing; }
    double rowSpacing() const { return metrics_.rowSpacing; }
    double sideInset() const { return metrics_.sideInset; }
    int columnCount() const { return metrics_.columnCount; }
    int rowCount() const { return metrics_.rowCount; }
    double gridWidth() const { return metrics_.gridWidth(); }
    double contentTopInset() const { return LaunchpadChrome::contentTopInset; }
    double contentBottomInset() const { return LaunchpadChrome::contentBottomInset; }
    double continuousBottomInset() const { return LaunchpadChrome::gridChromePadding; }
    double cardSpacing() const;
    // The body text size of a card's label, scaled with the grid.
    double labelFontSize() const;
    double folderInset() const;
    double folderInnerPadding() const;
    double folderGap() const;
    double folderMiniatureSide() const;
    double folderCornerRadius() const;
    bool paged() const { return paged_; }

    // ---- Entries and pages ----
    const QList<LaunchpadEntry>& visibleEntries() const { return visible_; }
    QStringList visibleIDs() const;
    QVariantList displayedEntries() const { return displayed_; }
    // Changes with every new list of cards or page size.
    int revision() const { return revision_; }
    // The cards of page `page` (the `revision` argument only makes QML bindings re-read).
    Q_INVOKABLE QVariantList pageEntries(int page, int revision = 0) const;
    int pageCount() const;
    int currentPageIndex() const;
    std::optional<QString> visiblePageID() const { return visiblePageID_; }
    bool showsPageChrome() const { return paged_ && pageCount() >= 2; }
    bool canGoToPreviousPage() const { return currentPageIndex() > 0; }
    bool canGoToNextPage() const { return currentPageIndex() < pageCount() - 1; }
    // The first page holding the entry, none when it is on no page.
    std::optional<int> pageIndexContaining(const QString& entryID) const;
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void goToPreviousPage() { goToPage(currentPageIndex() - 1); }
    Q_INVOKABLE void goToNextPage() { goToPage(currentPageIndex() + 1); }
    // The paged view settled on `page` after a swipe.
    Q_INVOKABLE void pageScrolled(int page);
    // A wheel or touchpad scroll over the paged grid: horizontal and vertical pixel
    // deltas (or wheel angles in eighths of a degree, `notched`). A page turns after
    // `swipePageDistance` in one direction; returns whether one did.
    Q_INVOKABLE bool scroll(double deltaX, double deltaY, bool notched);

    // ---- Search and selection ----
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool showsClearButton() const { return !searchText_.isEmpty(); }
    Q_INVOKABLE void clearSearch();
    std::optional<QString> selectedEntryID() const { return selectedEntryID_; }
    QString selectedEntryIDText() const { return selectedEntryID_.value_or(QString()); }
    // The selected entry, else the first visible one; none without visible entries.
    std::optional<LaunchpadEntry> selectedEntry() const;
    void resolveSelection();
    void moveSelection(int delta);
    void selectEntry(qsizetype index);

    // ---- Keys ----
    // A key press while the launchpad is presented; true when it was used here (the
    // press then goes no further), false to leave it to the focused field.
    bool handleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Escape or the exit command from the view: cancels a rename, else closes the
    // opened folder, else dismisses.
    Q_INVOKABLE void handleExitCommand();

    // ---- Folder state ----
    std::optional<QString> expandedFolderID() const { return expandedFolderID_; }
    QString expandedFolderIDText() const { return expandedFolderID_.value_or(QString()); }
    std::optional<AppFolderTile> expandedFolder() const;
    void collapseExpandedFolder();
    bool isRenamingExpandedFolder() const { return isRenamingExpandedFolder_; }
    void beginExpandedFolderRename(const QString& draft);
    std::optional<QString> renamingFolderID() const { return renamingFolderID_; }
    void beginFolderRename(const QString& folderID, const QString& draft);
    void setRenameDraft(const QString& draft);
    bool showsRenameDialog() const { return renamingFolderID_.has_value(); }
    QString renameDraft() const { return renamingFolderDraft_; }
    // Save needs a name with something besides spaces and tabs.
    bool canSaveRename() const;
    // The dialog's Save (true), Cancel or a click beside it (false).
    Q_INVOKABLE void finishRenameDialog(bool commit) { finishFolderRename(commit); }

    // ---- Menus ----
    // The context menu of a cell: [{ title, command, destructive }], empty while a query
    // is typed. Applications: "Add to Palvo" / "Remove from Palvo" (none for the file
    // manager, which the dock always shows); folders: "Rename…" and "Ungroup".
    Q_INVOKABLE QVariantList contextMenuItems(const QString& entryID) const;
    Q_INVOKABLE void performContextCommand(const QString& entryID, const QString& command);
    // The options menu: the sort order ("Default", "Alphabetical", "Date Created",
    // "Date Modified" by index), the navigation, and the inspector.
    Q_INVOKABLE QStringList sortModeTitles() const;
    int sortModeIndex() const;
    Q_INVOKABLE void setSortModeIndex(int index);
    bool continuousNavigation() const;
    Q_INVOKABLE void setContinuousNavigation(bool continuous);
    Q_INVOKABLE void toggleInspector();
    void setExpandedFolderRenameDraft(const QString& draft) { expandedFolderRenameDraft_ = draft; }
    QString openedFolderRenameDraft() const { return expandedFolderRenameDraft_; }

    // ---- The opened folder ----
    // Everything the opened folder's view shows: name, pages of cards (stored order),
    // the card's geometry, the page in view; empty when no folder is open.
    QVariantMap openedFolder() const;
    launchpad_folder::Geometry openedFolderGeometry() const;
    // The frames of the cells on the page in view, in the card's space.
    QHash<QString, Rect> openedFolderCellFrames() const;
    QList<AppTile> openedFolderDisplayedApps() const;
    const std::optional<FolderReorderDragState>& folderDragState() const { return folderDrag_; }
    int folderDragRevision() const { return folderDragRevision_; }
    QString folderDraggedBundleID() const { return folderDrag_ ? folderDrag_->bundleIdentifier : QString(); }
    QPointF folderDragLocation() const { return folderDrag_ ? folderDrag_->location.toQt() : QPointF(); }
    // The pointer at (x, y) in the card's space; a press moving 6 points drags.
    Q_INVOKABLE void folderDragChanged(const QString& bundleID, double x, double y);
    Q_INVOKABLE void folderDragEnded(const QString& bundleID);
    // How far a cell moves from its place to where the drag shows it.
    Q_INVOKABLE QPointF folderCellOffset(const QString& bundleID, int revision = 0) const;
    Q_INVOKABLE void folderPageScrolled(int page);
    Q_INVOKABLE void launchFolderApp(const QString& bundleID);
    Q_INVOKABLE void removeFromFolder(const QString& bundleID);
    // A double click on the title: the field opens with the folder's name.
    Q_INVOKABLE void startOpenedFolderRename();
    Q_INVOKABLE void commitOpenedFolderRename() { commitExpandedFolderRename(); }
    Q_INVOKABLE void collapseOpenedFolder() { collapseExpandedFolder(); }

    // ---- Actions ----
    // A click on a cell: an application dismisses the launchpad, then is brought
    // forward or launched; a folder opens.
    Q_INVOKABLE void openEntry(const QString& entryID);
    // A click on empty space.
    Q_INVOKABLE void dismiss();
    // The launchpad was presented: the query is cleared, the search field focused and
    // the selection resolved.
    void presentationBegan();

    // ---- Dragging entries ----
    // The gesture of a cell: the pointer at (x, y) in the view; `scrollOffset` is how far
    // the continuous grid is scrolled (0 for pages). While a query is typed both do nothing.
    Q_INVOKABLE void handleDragChanged(const QString& layoutItemID, double x, double y, double scrollOffset = 0);
    Q_INVOKABLE void handleDragEnded(const QString& layoutItemID);
    // How far the cell of `layoutItemID` moves from its laid-out place to where the drag
    // shows it (the `revision` argument only makes QML bindings re-read).
    Q_INVOKABLE QPointF dragOffset(const QString& layoutItemID, int revision = 0) const;
    // The frames of the cells laid out now, in the view's space, by layout item identifier.
    QHash<QString, Rect> cellFrames(double scrollOffset = 0) const;
    const std::optional<LaunchpadDragState>& dragState() const { return dragState_; }
    std::optional<QString> pendingMergeHoverID() const { return pendingMergeHoverID_; }
    // The visible entries in the order the grid shows them (the dragged one at its landing place).
    QList<LaunchpadEntry> displayedOrder() const;
    int dragRevision() const { return dragRevision_; }
    QString draggedItemIDText() const { return dragState_ ? dragState_->layoutItemID : QString(); }
    QString mergeTargetItemIDText() const { return dragState_ ? dragState_->mergeTargetItemID.value_or(QString()) : QString(); }
    QPointF dragLocation() const { return dragState_ ? dragState_->location.toQt() : QPointF(); }
    QVariantMap draggedCard() const;

    // ---- Backdrop ----
    QUrl backdropSource() const { return backdropSource_; }
    double dimOpacity() const;
    bool darkScheme() const;
    QColor primaryColor() const { return darkScheme() ? QColor(Qt::white) : QColor(Qt::black); }
    double blurRadius() const;
    // The picture file the backdrop draws: the chosen picture when it loads, else the
    // desktop picture when it loads; empty when neither does.
    static QString backdropPicturePath();
    // The luminance of the picture of the screen the launchpad stands on where it draws
    // no picture and the window server blurs nothing (none while there is none): the
    // colour scheme follows what is drawn behind the grid.
    void setCapturedBackdropLuminance(std::optional<double> luminance);

    // The icon of an application as the image provider serves it (an override file
    // first), and the margin around it as a fraction of the icon's side.
    static QUrl iconSource(const QString& bundleIdentifier);
    static double iconPaddingFraction(const QString& bundleIdentifier);

signals:
    void metricsChanged();
    void layoutAxisChanged();
    void entriesChanged();
    void currentPageChanged();
    void pageChromeChanged();
    void searchTextChanged();
    void selectionChanged();
    void expandedFolderChanged();
    void backdropChanged();
    void dragChanged();
    void openedFolderChanged();
    void folderDragChanged();
    void renameChanged();
    void optionsChanged();
    // The search field takes the keyboard focus.
    void searchFocusRequested();
    // The paged view scrolls page `page` to its leading edge.
    void pageScrollRequested(int page);
    // The continuous view scrolls the cell at `index` to its centre.
    void entryRevealRequested(int index);

private:
    void observeSources();
    void readSettings();
    void rebuildEntries();
    void rebuildBackdrop();
    void setSelectedEntryID(std::optional<QString> id);
    void setVisiblePageID(std::optional<QString> id);
    void scrollToSelection();
    QVariantMap cardOf(const LaunchpadEntry& entry) const;
    void commitExpandedFolderRename();
    void setDragState(std::optional<LaunchpadDragState> state);
    void updatePendingMerge(const std::optional<QString>& candidate, const QString& dragged);
    void cancelPendingMerge();
    void performMerge(const QString& dragged, const QString& target);
    void createFolderFromDrop(const QString& draggedBundleID, const AppTile& target);
    QList<AppTile> appTiles(const QStringList& bundleIDs) const;
    void requestSuggestedFolderName(const QString& folderID, const QStringList& bundleIDs);
    Rect slotFrame(qsizetype index, double scrollOffset) const;
    // The visible index of the entry, -1 when it is not visible.
    qsizetype visibleIndex(const QString& layoutItemID) const { return visibleIndexByLayoutID_.value(layoutItemID, -1); }
    void finishFolderRename(bool commit);

    double searchBarWidth_ = LaunchpadChrome::searchBarWidth;
    double searchBarHeight_ = LaunchpadChrome::searchBarHeight;
    double searchBarTopInset_ = LaunchpadChrome::searchBarTopInset;
    double pageIndicatorBottomInset_ = LaunchpadChrome::pageIndicatorBottomInset;
    int revision_ = 0;
    double width_ = 0;
    double height_ = 0;
    LaunchpadGridSettings gridSettings_;
    LaunchpadGridMetrics metrics_;
    bool paged_ = true;

    QList<LaunchpadEntry> visible_;
    // Where each visible entry stands, by layout item identifier: a drag asks for every cell.
    QHash<QString, qsizetype> visibleIndexByLayoutID_;
    QVariantList displayed_;
    QString searchText_;
    std::optional<QString> selectedEntryID_;
    std::optional<QString> visiblePageID_;
    std::optional<QString> expandedFolderID_;
    std::optional<QString> renamingFolderID_;
    QString renamingFolderDraft_;
    bool isRenamingExpandedFolder_ = false;
    QString expandedFolderRenameDraft_;
    double scrollAccumulator_ = 0;
    std::optional<FolderReorderDragState> folderDrag_;
    std::optional<QString> folderVisiblePageID_;
    int folderDragRevision_ = 0;
    std::optional<LaunchpadDragState> dragState_;
    std::optional<QString> pendingMergeHoverID_;
    Cancellable mergeDwellTask_;
    double dragScrollOffset_ = 0;
    int dragRevision_ = 0;

    // The cards of the entries, kept while only the query changes.
    QHash<QString, QVariantMap> cards_;
    QUrl backdropSource_;
    std::optional<double> capturedBackdropLuminance_;
    CancellableSet cancellables_;
};

} // namespace palvo
