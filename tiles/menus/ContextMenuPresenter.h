#pragma once

#include "dock_model/model/ContextAction.h"
#include "foundation/Cancellable.h"
#include "foundation/Shared.h"
#include "settings_store/model/StoredEnumerations.h"
#include "tiles/TileNeighbours.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

namespace palvo {

// A platform menu built from `ContextAction` entries: an action's destructive title is
// drawn in red.
//
// Choosing an entry never runs its handler inside the menu's own event handling: a
// handler may open a dialog, whose nested event loop would otherwise delete the menu
// under the mouse release that is still being handled. The chosen handler goes to the
// outermost menu's `onChosen`, which runs it once the menu is gone; a menu without one
// runs it from the main queue.
class ContextActionMenu final : public QMenu {
    Q_OBJECT

public:
    // The dynamic property that marks an item destructive.
    static constexpr const char* destructiveProperty = "palvoDestructive";

    explicit ContextActionMenu(QWidget* parent = nullptr);
    explicit ContextActionMenu(const QString& title, QWidget* parent = nullptr);

    // Takes the handler of the entry the user chose in this menu or one of its submenus.
    std::function<void(std::function<void()>)> onChosen;
    // Hands a chosen entry's handler to the outermost menu of `menu`.
    static void choose(QMenu* menu, std::function<void()> handler);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The one presenter of the context menus of the dock (tiles, dividers, the dock's
// background): turns a list of entries into a menu, pops it against an edge of its
// anchor, keeps the dock shown while it is open and runs the chosen entry's handler.
// One menu is open at a time; presenting another closes the first. Main thread only.
class ContextMenuPresenter final : public QObject {
    Q_OBJECT
    PALVO_SHARED_INSTANCE(ContextMenuPresenter)

public:
    struct Request {
        QList<ContextAction> actions;
        // The owner's rectangle in Qt's global coordinates.
        QRect anchor;
        RectEdge preferredEdge = RectEdge::maxY;
        // The tile on whose behalf the dock is held; the hold ends with that tile too.
        QString ownerTileID;
        // Whether the menu holds the dock shown (false for menus of other windows).
        bool holdsDock = true;
        // Told true just before the menu opens and false once after it closed.
        std::function<void(bool)> onPresentationChanged;
    };

    ~ContextMenuPresenter() override;

    // Shows the menu; false, with nothing shown or held, when there are no entries.
    bool present(Request request);
    // Closes the open menu, if any.
    void dismiss();
    // The menu open now (tests, snapshots).
    QMenu* openMenu() const;

    // The menu of the entries, in order; submenus built the same way, a lazy submenu's
    // entries rebuilt each time it opens. Dividers become separators between groups of
    // entries: never two in a row, never one at the menu's top or bottom.
    static ContextActionMenu* makeMenu(const QList<ContextAction>& actions, QWidget* parent = nullptr);
    static void appendItem(QMenu* menu, const ContextAction& action);
    // Removes the separators that would stand at the top, at the bottom or right after
    // another separator.
    static void dropRedundantSeparators(QMenu* menu);
    // The 16 × 16 picture of an image key ("symbol:<name>" or an icon-cache key); null
    // when it has none.
    static QIcon icon(const QString& imageKey);
    // Where a menu of the size goes against the anchor's edge, kept inside the screen's
    // available area. The edges are those of the bottom-left screen space (`maxY` is the
    // anchor's top: the menu opens above it).
    static QPoint menuPosition(const QRect& anchor, const QSize& menuSize, RectEdge edge, const QRect& available);
    // The edge a menu of a tile opens against: away from the dock's screen edge.
    static RectEdge preferredEdge(ResolvedDockWindowPosition dockEdge);

private:
    ContextMenuPresenter() = default;

    struct Presentation {
        QPointer<QMenu> menu;
        Cancellable hold;
        std::function<void(bool)> onPresentationChanged;
        // The chosen entry's handler, run once the menu is released.
        std::function<void()> chosen;
        bool ended = false;
    };
    // How the menu goes when a presentation ends: deleted at once when nothing of it is
    // running (the presentation ends from the main queue after the menu closed), else later.
    enum class MenuRelease { now, later };
    void end(std::shared_ptr<Presentation> presentation, MenuRelease release);

    std::shared_ptr<Presentation> current_;
};

} // namespace palvo
