/*
 * Turns a list of entries into a Qt menu, places it against one edge of its anchor and follows
 * that showing through to its end. `present` builds the menu and shares a `Presentation` record
 * with the menu's signal handlers through weak pointers. A click travels from the item's
 * `triggered` signal through `choose` to the outermost menu's `onChosen`, which only parks the
 * handler in that record. `end` takes it from there: it releases the menu, runs the parked
 * handler, drops the dock hold and reports the close, in that order. Hiding, destruction and
 * `dismiss` all lead to `end`, and the `ended` flag makes the first one count.
 */
#include "tiles/menus/ContextMenuPresenter.h"

#include "dock_model/IconCacheService.h"
#include "foundation/RunLoop.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QUrl>
#include <QWidgetAction>

#include <algorithm>

namespace palvo {

namespace {

constexpr int menuImageSize = 16;

// The desktop's icon names for the symbols the menus use; other symbols are looked up
// by their own name.
QString themeIconName(const QString& symbol)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("trash"), QStringLiteral("user-trash") },
        { QStringLiteral("folder"), QStringLiteral("folder") },
        { QStringLiteral("folder.badge.minus"), QStringLiteral("list-remove") },
        { QStringLiteral("arrow.up.forward.app"), QStringLiteral("document-open") },
        { QStringLiteral("app.badge"), QStringLiteral("applications-other") },
        { QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy") },
        { QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send") },
        { QStringLiteral("ellipsis"), QStringLiteral("view-more") },
    };
    return names.value(symbol, symbol);
}

// Asks the cache with the whole key first; on a miss, the text before the first colon picks the
// loader and everything after it is the value. "path:/tmp/a:b" splits into "path" and "/tmp/a:b",
// so later colons survive. An unknown family gives a null image, which `icon` turns into an empty
// icon.
QImage cachedImage(const QString& key)
{
    IconCacheService& icons = IconCacheService::shared();
    if (std::optional<QImage> cached = icons.cache().object(key))
        return *cached;
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString family = key.left(colon);
    const QString value = key.mid(colon + 1);
    if (family == QLatin1String("bundle"))
        return icons.appIcon(value);
    if (family == QLatin1String("path"))
        return icons.iconForFile(QUrl::fromLocalFile(value));
    if (family == QLatin1String("image"))
        return icons.imageFromFile(QUrl::fromLocalFile(value)).value_or(QImage());
    return {};
}

} // namespace

// ---- ContextActionMenu ----

// The separators a menu keeps are the ones `dropRedundantSeparators` left, placed as built.
ContextActionMenu::ContextActionMenu(QWidget* parent) : QMenu(parent) { setSeparatorsCollapsible(false); }

// Lazy submenus are made through this constructor, so it needs the same separator setting as the
// one above.
ContextActionMenu::ContextActionMenu(const QString& title, QWidget* parent) : QMenu(title, parent) { setSeparatorsCollapsible(false); }

void ContextActionMenu::choose(QMenu* menu, std::function<void()> handler)
{
    // Submenus are created with their containing menu as QObject parent, so climbing while the
    // parent is a menu ends at the top level. Only that menu is given `onChosen` by `present`; a
    // submenu created without its parent menu would miss it and fall through to the main queue.
    QObject* outermost = menu;
    while (qobject_cast<QMenu*>(outermost->parent()))
        outermost = outermost->parent();
    auto* root = qobject_cast<ContextActionMenu*>(outermost);
    if (root && root->onChosen)
        root->onChosen(std::move(handler));
    else
        postToMain(std::move(handler));
}

void ContextActionMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    // The base call fills in the whole option, palette included, so the red has to be written
    // afterwards or it would be overwritten.
    QMenu::initStyleOption(option, action);
    if (action && action->property(destructiveProperty).toBool()) {
        // Styles differ in the palette role they take menu text from, so three roles get the
        // colour.
        const QColor red(0xFF, 0x3B, 0x30);
        option->palette.setColor(QPalette::Text, red);
        option->palette.setColor(QPalette::WindowText, red);
        option->palette.setColor(QPalette::ButtonText, red);
    }
}

// ---- Building ----

QIcon ContextMenuPresenter::icon(const QString& imageKey)
{
    if (imageKey.isEmpty())
        return {};
    if (imageKey.startsWith(QLatin1String("symbol:"))) {
        // 7 is the length of "symbol:", so "symbol:trash" becomes "trash" and is looked up in the
        // theme as "user-trash".
        const QIcon themed = QIcon::fromTheme(themeIconName(imageKey.mid(7)));
        if (themed.isNull())
            return {};
        return QIcon(themed.pixmap(menuImageSize, menuImageSize));
    }
    const QImage image = cachedImage(imageKey);
    if (image.isNull())
        return {};
    // The longer side becomes 16 and the other follows: a 64 × 32 image ends up 16 × 8.
    return QIcon(QPixmap::fromImage(image.scaled(menuImageSize, menuImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Works recursively with `appendItem`, which calls back here for the children of a plain submenu.
// Without a parent the caller owns the result and has to delete it.
ContextActionMenu* ContextMenuPresenter::makeMenu(const QList<ContextAction>& actions, QWidget* parent)
{
    auto* menu = new ContextActionMenu(parent);
    for (const ContextAction& action : actions)
        appendItem(menu, action);
    // Done after the last entry, because only then is it known which separator stands at the
    // bottom.
    dropRedundantSeparators(menu);
    return menu;
}

void ContextMenuPresenter::dropRedundantSeparators(QMenu* menu)
{
    // Lists are put together from parts that each bring their dividers (a block that came
    // out empty leaves its divider behind the previous one); the menu shows each group
    // once, with one separator between two groups and none at either end.
    QAction* previous = nullptr;
    // `actions()` returns the list by value, so removing from the menu doesn't disturb the loop.
    // `previous` moves on only for actions that stay and so never points at a deleted one. With
    // separator, A, separator, separator, B, separator, the first and the third separator go here
    // and the last one goes below.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator())) {
            menu->removeAction(action);
            delete action;
            continue;
        }
        previous = action;
    }
    // The loop keeps a lone separator after an entry because it can't know that nothing follows;
    // at most one such separator is left over.
    if (previous && previous->isSeparator()) {
        menu->removeAction(previous);
        delete previous;
    }
}

void ContextMenuPresenter::appendItem(QMenu* menu, const ContextAction& entry)
{
    // Adds the entry exactly where it comes, dividers included; whoever calls this in a loop runs
    // `dropRedundantSeparators` afterwards, as `makeMenu` and the lazy submenu do.
    switch (entry.kind) {
    case ContextAction::Kind::action: {
        QAction* item = menu->addAction(icon(entry.image), entry.title);
        // An entry that is off isn't made checkable at all, so a style has no reason to draw an
        // empty check box beside it.
        item->setCheckable(entry.isOn);
        item->setChecked(entry.isOn);
        item->setProperty(ContextActionMenu::destructiveProperty, entry.isDestructive);
        // An action without a handler is a notice: shown, never chosen.
        item->setEnabled(static_cast<bool>(entry.handler));
        // The item belongs to `menu` and is also the connection's context, so the captured menu
        // pointer is not used after the menu is gone.
        QObject::connect(item, &QAction::triggered, item, [menu, handler = entry.handler] {
            if (handler)
                ContextActionMenu::choose(menu, handler);
        });
        break;
    }
    case ContextAction::Kind::submenu: {
        // `addMenu` doesn't take ownership; passing `menu` as the parent does, and it is also the
        // link that `choose` climbs.
        ContextActionMenu* submenu = makeMenu(entry.children, menu);
        submenu->setTitle(entry.title);
        submenu->setIcon(icon(entry.image));
        menu->addMenu(submenu);
        break;
    }
    case ContextAction::Kind::lazySubmenu: {
        auto* submenu = new ContextActionMenu(entry.title, menu);
        submenu->setIcon(icon(entry.image));
        // The submenu owns its provider: the entries are made again before each opening.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, provider = entry.childrenProvider] {
            // Without clearing, a second opening would list the entries twice.
            submenu->clear();
            if (!provider)
                return;
            // Only the level being opened is made; a lazy submenu among these children waits for
            // its own opening before its provider runs.
            for (const ContextAction& child : provider())
                appendItem(submenu, child);
            dropRedundantSeparators(submenu);
        });
        menu->addMenu(submenu);
        break;
    }
    case ContextAction::Kind::customView:
        if (entry.customView) {
            if (QWidget* view = entry.customView(menu)) {
                auto* item = new QWidgetAction(menu);
                // The action takes ownership of the view and the menu owns the action, so the view
                // is destroyed with the menu. A missing factory or a null view adds nothing.
                item->setDefaultWidget(view);
                menu->addAction(item);
            }
        }
        break;
    case ContextAction::Kind::divider:
        menu->addSeparator();
        break;
    }
}

// ---- Placement ----

QPoint ContextMenuPresenter::menuPosition(const QRect& anchor, const QSize& menuSize, RectEdge edge, const QRect& available)
{
    const int w = menuSize.width();
    const int h = menuSize.height();
    const QPoint centre = anchor.center();
    QPoint position;
    // QRect's `right()` and `bottom()` are the last pixel inside, hence the + 1. An anchor at x
    // 100, y 200 of 50 × 40 has `right()` 149 and `bottom()` 239, so the menu starts at x 150 for
    // `maxX` and at y 240 for `minY`.
    switch (edge) {
    case RectEdge::minX:
        position = { anchor.left() - w, centre.y() - h / 2 };
        break;
    case RectEdge::maxX:
        position = { anchor.right() + 1, centre.y() - h / 2 };
        break;
    case RectEdge::minY:
        position = { centre.x() - w / 2, anchor.bottom() + 1 };
        break;
    case RectEdge::maxY:
        position = { centre.x() - w / 2, anchor.top() - h };
        break;
    }
    // An invalid area means no screen was found, and the position stays as computed. Otherwise the
    // far side is limited first and the near side last, so a menu too big for the area keeps its
    // top left corner visible: with top 0, height 1080 and a menu 1200 high, the limit is -120 and
    // the result 0.
    if (available.isValid()) {
        position.setX(std::max(available.left(), std::min(position.x(), available.right() + 1 - w)));
        position.setY(std::max(available.top(), std::min(position.y(), available.bottom() + 1 - h)));
    }
    return position;
}

RectEdge ContextMenuPresenter::preferredEdge(ResolvedDockWindowPosition dockEdge)
{
    // Each case answers with the opposite side. `minY` means below the anchor, as `menuPosition`
    // reads it, so a dock at the top opens its menus downwards.
    switch (dockEdge) {
    case ResolvedDockWindowPosition::left:
        return RectEdge::maxX;
    case ResolvedDockWindowPosition::right:
        return RectEdge::minX;
    case ResolvedDockWindowPosition::top:
        return RectEdge::minY;
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return RectEdge::maxY;
}

// ---- Presenting ----

ContextMenuPresenter::~ContextMenuPresenter()
{
    // Going away with the application: the dock is released, its owner is not told.
    if (!current_)
        return;
    // Copied out because the reset below may free the record that holds the pointer. `ended` is
    // set before the menu is deleted, so a signal raised by the deletion can't start `end`.
    QPointer<QMenu> menu = current_->menu;
    current_->ended = true;
    current_->chosen = nullptr;
    current_->hold.cancel();
    current_.reset();
    delete menu.data();
}

bool ContextMenuPresenter::present(Request request)
{
    // An empty request returns before `dismiss` and leaves an open menu alone; a list of dividers
    // gets past this test and closes it.
    if (request.actions.isEmpty())
        return false;
    // Runs `end` for the former menu to completion, so its owner hears false before the new owner
    // hears true.
    dismiss();

    ContextActionMenu* menu = makeMenu(request.actions);
    if (menu->actions().isEmpty()) {
        // Only dividers: nothing to show.
        delete menu;
        return false;
    }
    auto presentation = std::make_shared<Presentation>();
    // Deleting the menu is left to `end`, which decides between at once and later.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    presentation->menu = menu;
    presentation->onPresentationChanged = std::move(request.onPresentationChanged);
    current_ = presentation;

    if (presentation->onPresentationChanged)
        presentation->onPresentationChanged(true);
    if (request.holdsDock)
        presentation->hold = DockInteractionHolds::shared().beginInteraction(request.ownerTileID);

    // Weak, so that neither the menu nor its connections keep a finished presentation alive.
    std::weak_ptr<Presentation> weak = presentation;
    menu->onChosen = [weak](std::function<void()> handler) {
        if (auto chosen = weak.lock(); chosen && !chosen->ended)
            chosen->chosen = std::move(handler);
    };
    // The menu is chosen from as it hides; the presentation ends from the main queue,
    // once the menu's own handling of the click or key is over.
    QObject::connect(menu, &QMenu::aboutToHide, this, [this, weak] {
        if (auto ending = weak.lock())
            end(ending, MenuRelease::now);
    }, Qt::QueuedConnection);
    // Covers a menu deleted by something else, which might otherwise leave the dock held and the
    // owner without its closing call.
    QObject::connect(menu, &QObject::destroyed, this, [this, weak] {
        if (auto ending = weak.lock())
            end(ending, MenuRelease::later);
    });

    // A centre that lies on no screen falls back to the primary screen.
    QScreen* screen = QGuiApplication::screenAt(request.anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The style affects the menu's measurements, so it is applied before `sizeHint` is asked for.
    // `popup` returns at once, so true means shown, not chosen.
    menu->ensurePolished();
    menu->popup(menuPosition(request.anchor, menu->sizeHint(), request.preferredEdge, available));
    return true;
}

void ContextMenuPresenter::end(std::shared_ptr<Presentation> presentation, MenuRelease release)
{
    if (presentation->ended)
        return;
    // Set before anything else runs: deleting the menu raises `destroyed`, which comes back into
    // this method and has to be turned away. The by-value parameter keeps the record alive after
    // `current_` lets go of it, and clearing `current_` early lets the handler present a menu of
    // its own.
    presentation->ended = true;
    if (current_ == presentation)
        current_.reset();
    if (QMenu* menu = presentation->menu.data()) {
        presentation->menu.clear();
        if (release == MenuRelease::now)
            delete menu;
        else
            menu->deleteLater();
    }
    // The chosen entry runs with the dock still held (a dialog it opens keeps the dock
    // shown), and with the menu already gone, whatever event loop the handler runs.
    if (std::function<void()> chosen = std::exchange(presentation->chosen, nullptr))
        chosen();
    // If the handler runs a dialog's event loop, the hold and the closing call wait until it
    // returns.
    presentation->hold.cancel();
    if (presentation->onPresentationChanged)
        presentation->onPresentationChanged(false);
}

void ContextMenuPresenter::dismiss()
{
    if (!current_)
        return;
    // A local copy, since `end` resets `current_`.
    std::shared_ptr<Presentation> presentation = current_;
    if (presentation->menu)
        presentation->menu->hide();
    // `hide` has only queued its own call to `end`; this one comes first and the queued one then
    // finds nothing to do. The menu is deleted later because the caller may be running inside one
    // of its events.
    end(presentation, MenuRelease::later);
}

QMenu* ContextMenuPresenter::openMenu() const { return current_ ? current_->menu.data() : nullptr; }

} // namespace palvo
