#include "tests/journeys/Journey.h"

#include "tests/journeys/JourneyHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <utility>

namespace palvo::journey {

namespace {

// What counts as a fault in Palvo's output: QML errors and warnings, pictures that could
// not be made, and what the sanitizers and valgrind report.
const QRegularExpression& faultPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\.qml:\\d+|QML |TypeError|ReferenceError|Failed to get image|Cannot read property|Binding loop|QQmlComponent|"
        "AddressSanitizer|LeakSanitizer|runtime error:|Invalid (read|write|free)|Mismatched free|malloc\\(\\)|free\\(\\)|"
        "double free|corrupted|Segmentation fault|Aborted"));
    return pattern;
}

QPoint centre(const QRect& rect) { return rect.center(); }

} // namespace

Journey::Journey(Options options) : options_(std::move(options))
{
    QDir().mkpath(options_.artifacts);
    // A socket of this journey's own: journeys of other checkouts may run at the same time.
    const QString inspector = QDir::temp().filePath(QStringLiteral("palvo-journey-inspector-%1").arg(QCoreApplication::applicationPid()));
    palvo_ = std::make_unique<PalvoUnderTest>(options_.palvo, options_.wrapper, inspector, options_.artifacts + QStringLiteral("/palvo.log"));
}

Journey::~Journey() = default;

void Journey::startPalvo(const QStringList& arguments)
{
    if (!palvo_->start(arguments))
        throw StepFailure("Palvo did not start");
    waitForUi([](const UiSnapshot& ui) { return ui.window([](const UiWindow& w) { return w.className.contains("MainWindow"); }) != nullptr; }, 60,
        QStringLiteral("the dock window"));
}

void Journey::quitPalvo()
{
    if (!palvo_->stop(int(20000 * options_.slowdown)))
        throw StepFailure("Palvo did not quit when the session asked it to");
}

void Journey::waitUntil(const std::function<bool()>& done, double seconds, const QString& what)
{
    QDeadlineTimer deadline(qint64(seconds * 1000 * options_.slowdown));
    while (true) {
        palvo_->pump();
        if (done())
            return;
        if (!palvo_->isRunning())
            throw StepFailure(QStringLiteral("Palvo ended while waiting for %1").arg(what).toStdString());
        if (deadline.hasExpired())
            throw StepFailure(QStringLiteral("timed out waiting for %1").arg(what).toStdString());
        QThread::msleep(25);
    }
}

UiSnapshot Journey::ui()
{
    UiSnapshot snapshot = palvo_->inspect(int(5000 * options_.slowdown));
    noteForeignTexts(snapshot);
    return snapshot;
}

void Journey::noteForeignTexts(const UiSnapshot& snapshot)
{
    static const QRegularExpression foreign(QStringLiteral("Finder|System Settings|\u2318|\u2325"));
    const auto note = [&](const UiWindow& window, const QString& text) {
        if (!foreign.match(text).hasMatch())
            return;
        for (const QString& pattern : options_.allowedForeignTexts)
            if (QRegularExpression(pattern).match(text).hasMatch())
                return;
        const QString seen = (window.title.isEmpty() ? window.className : window.title) + QStringLiteral(": ") + text;
        if (!foreignTexts_.contains(seen))
            foreignTexts_ << seen;
    };
    for (const UiWindow& window : snapshot.windows) {
        note(window, window.title);
        for (const UiItem& item : window.items)
            note(window, item.text);
    }
}

UiSnapshot Journey::waitForUi(const std::function<bool(const UiSnapshot&)>& found, double seconds, const QString& what)
{
    UiSnapshot last;
    waitUntil([&] {
        last = ui();
        return last.valid && found(last);
    }, seconds, what);
    return last;
}

std::optional<XWindow> Journey::findClient(const std::function<bool(const XWindow&)>& matches)
{
    for (const XWindow& window : x_.clients())
        if (matches(window))
            return window;
    return std::nullopt;
}

XWindow Journey::waitForClient(const QString& pattern, double seconds)
{
    const QRegularExpression expression(pattern);
    std::optional<XWindow> found;
    waitUntil([&] {
        found = findClient([&](const XWindow& w) {
            return w.viewable && (expression.match(w.title).hasMatch() || expression.match(w.className).hasMatch() || expression.match(w.instance).hasMatch());
        });
        return found.has_value();
    }, seconds, QStringLiteral("a window matching \"%1\"").arg(pattern));
    return *found;
}

void Journey::waitForNoClient(const QString& pattern, double seconds)
{
    const QRegularExpression expression(pattern);
    waitUntil([&] {
        return !findClient([&](const XWindow& w) {
            return expression.match(w.title).hasMatch() || expression.match(w.className).hasMatch() || expression.match(w.instance).hasMatch();
        });
    }, seconds, QStringLiteral("no window matching \"%1\"").arg(pattern));
}

void Journey::closeClients(const QString& pattern)
{
    const QRegularExpression expression(pattern);
    for (const XWindow& w : x_.clients())
        if (expression.match(w.title).hasMatch() || expression.match(w.className).hasMatch() || expression.match(w.instance).hasMatch())
            x_.closeWindow(w.id);
    waitForNoClient(pattern);
}

QList<xcb_window_t> Journey::clientIds()
{
    QList<xcb_window_t> ids;
    for (const XWindow& w : x_.clients())
        ids << w.id;
    return ids;
}

UiItem Journey::tile(const QString& tileId)
{
    // Where the tile rests: the dock glides to a new size as its tiles change, and a
    // click aimed at a moving tile lands beside it.
    std::optional<UiItem> found;
    std::optional<QRect> last;
    waitForUi([&](const UiSnapshot& ui) {
        found = ui.tile(tileId);
        const std::optional<QRect> frame = found ? std::optional(found->frame) : std::nullopt;
        return frame && std::exchange(last, frame) == frame;
    }, 10, QStringLiteral("the tile %1").arg(tileId));
    return *found;
}

QRect Journey::chrome()
{
    std::optional<UiItem> found;
    waitForUi([&](const UiSnapshot& ui) {
        found = ui.item([](const UiWindow& w, const UiItem& i) { return w.className.contains("MainWindow") && i.objectName == QLatin1String("chrome"); });
        return found.has_value();
    }, 10, QStringLiteral("the dock's chrome"));
    return found->frame;
}

void Journey::clickTile(const QString& tileId, int button)
{
    const UiItem item = tile(tileId);
    x_.click(centre(item.frame), button);
}

QStringList Journey::openTileMenu(const QString& tileId)
{
    clickTile(tileId, 3);
    const UiSnapshot shown = waitForUi([](const UiSnapshot& ui) { return ui.menu() != nullptr && !ui.menu()->items.isEmpty(); }, 10,
        QStringLiteral("the menu of %1").arg(tileId));
    return shown.menuTitles();
}

void Journey::chooseMenuEntry(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype level = 0; level < parts.size(); ++level) {
        const QString& title = parts.at(level);
        std::optional<UiItem> entry;
        waitForUi([&](const UiSnapshot& ui) {
            const UiWindow* menu = ui.menu();
            if (!menu)
                return false;
            for (const UiItem& item : menu->items)
                if (item.text == title && !item.separator)
                    entry = item;
            return entry.has_value();
        }, 10, QStringLiteral("the menu entry \"%1\"").arg(title));
        expect(entry->enabled, QStringLiteral("the menu entry \"%1\" is enabled").arg(title));
        if (level + 1 < parts.size()) {
            // A submenu opens when the pointer rests on its entry.
            x_.movePointer(centre(entry->frame));
            const QString next = parts.at(level + 1);
            waitForUi([&](const UiSnapshot& ui) { return ui.menuTitles().contains(next); }, 10, QStringLiteral("the submenu \"%1\"").arg(title));
        } else {
            x_.click(centre(entry->frame));
        }
    }
    waitForUi([](const UiSnapshot& ui) { return ui.menu() == nullptr; }, 10, QStringLiteral("the menu to close"));
}

void Journey::dismissMenus()
{
    for (int i = 0; i < 4 && ui().menu(); ++i)
        x_.key(QStringLiteral("Escape"));
    waitForUi([](const UiSnapshot& ui) { return ui.menu() == nullptr; }, 10, QStringLiteral("the menus to close"));
}

void Journey::clickText(const QString& text, const QString& window, int button)
{
    std::optional<UiItem> found;
    waitForUi([&](const UiSnapshot& ui) {
        found = ui.item([&](const UiWindow& w, const UiItem& i) { return i.text == text && (window.isEmpty() || w.title == window); });
        return found.has_value();
    }, 10, QStringLiteral("the text \"%1\"").arg(text));
    x_.click(centre(found->frame), button);
}

void Journey::waitForText(const QString& text, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.texts().contains(text); }, seconds, QStringLiteral("the text \"%1\"").arg(text));
}

UiItem Journey::scrollUntil(const std::function<bool(const UiWindow&, const UiItem&)>& area,
    const std::function<bool(const UiWindow&, const UiItem&)>& wanted, const QString& what, const std::function<void(const UiSnapshot&)>& seen)
{
    // Where the items of the scrolled window are: a turn of the wheel moves them, unless
    // the end is reached. (Other windows, such as the dock's live widgets, change on
    // their own.)
    QString scrolled;
    const auto layout = [&](const UiSnapshot& shown) {
        QList<QRect> places;
        for (const UiWindow& w : shown.windows)
            if (w.title + w.className == scrolled)
                for (const UiItem& i : w.items)
                    places << i.frame;
        return places;
    };
    UiSnapshot shown = ui();
    for (int wheel = 0; wheel < 40; ++wheel) {
        if (seen)
            seen(shown);
        if (const std::optional<UiItem> found = shown.item(wanted))
            return *found;
        std::optional<UiItem> over;
        for (const UiWindow& w : shown.windows)
            for (const UiItem& i : w.items)
                if (!over && area(w, i)) {
                    over = i;
                    scrolled = w.title + w.className;
                }
        expect(over.has_value(), QStringLiteral("something to scroll for %1").arg(what));
        const QList<QRect> before = layout(shown);
        x_.movePointer(centre(over->frame));
        x_.click(x_.pointer(), 5);
        try {
            shown = waitForUi([&](const UiSnapshot& now) { return layout(now) != before; }, 3, what);
        } catch (const StepFailure&) {
            break; // nothing moves any more
        }
        // The view glides on for a moment: wait until it rests.
        QList<QRect> last = layout(shown);
        shown = waitForUi([&](const UiSnapshot& now) {
            const QList<QRect> places = layout(now);
            return std::exchange(last, places) == places;
        }, 5, what + QStringLiteral(" at rest"));
    }
    throw StepFailure(QStringLiteral("expected %1 after scrolling").arg(what).toStdString());
}

void Journey::showSettingsPane(const QString& pane)
{
    if (!findClient([](const XWindow& w) { return w.viewable && w.title == QLatin1String("Settings"); })) {
        openTileMenu(tiles::trailingDivider);
        chooseMenuEntry(QStringLiteral("Settings..."));
        waitForClient(QStringLiteral("^Settings$"));
    }
    const QString row = QStringLiteral("sidebar:") + pane;
    const auto sidebar = [](const UiWindow&, const UiItem& i) { return i.objectName.startsWith(QLatin1String("sidebar:")); };
    waitForUi([&](const UiSnapshot& ui) { return ui.item(sidebar).has_value(); }, 10, QStringLiteral("the settings sidebar"));
    // The sidebar may still glide when the row comes into view, and a click then lands
    // on its neighbour: the pane's title tells, and the row is clicked again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UiSnapshot last;
        // Rows below the sidebar's fold come into view as a user scrolls.
        const UiItem found = scrollUntil(sidebar, [&](const UiWindow&, const UiItem& i) { return i.objectName == row && i.frame.height() >= 20; },
            QStringLiteral("the sidebar row %1 in view").arg(row), [&](const UiSnapshot& shown) { last = shown; });
        const QString label = last.item([&](const UiWindow&, const UiItem& i) { return i.type.startsWith(QLatin1String("Label")) && found.frame.contains(i.frame); })
                                  .value_or(UiItem {})
                                  .text;
        x_.click(centre(found.frame));
        try {
            waitForUi([&](const UiSnapshot& ui) {
                const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
                return title && (label.isEmpty() || title->text == label);
            }, 3, QStringLiteral("the pane %1").arg(pane));
        } catch (const StepFailure&) {
            continue;
        }
        // The pane's own texts, below its title, once it has loaded.
        waitForUi([](const UiSnapshot& ui) {
            const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
            return title && ui.item([&](const UiWindow&, const UiItem& i) {
                return !i.text.isEmpty() && i.frame.top() > title->frame.bottom() && i.frame.left() >= title->frame.left() - 40;
            }).has_value();
        }, 10, QStringLiteral("the pane %1's contents").arg(pane));
        return;
    }
    throw StepFailure(QStringLiteral("expected the pane %1 to show").arg(pane).toStdString());
}

void Journey::waitForWindow(const QString& title, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.windowTitled(title) != nullptr; }, seconds, QStringLiteral("the window \"%1\"").arg(title));
}

void Journey::waitForNoWindow(const QString& title, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.windowTitled(title) == nullptr; }, seconds, QStringLiteral("the window \"%1\" to go").arg(title));
}

void Journey::pressKey(const QString& key, const QStringList& modifiers) { x_.key(key, modifiers); }

void Journey::restPointer()
{
    const QSize screen = x_.screenSize();
    x_.movePointer(QPoint(screen.width() / 2, screen.height() / 3));
    x_.sync();
}

void Journey::recover()
{
    restPointer();
    for (int i = 0; i < 3; ++i)
        x_.key(QStringLiteral("Escape"));
    if (ui().windowTitled(QStringLiteral("Palvo Edit Dock")))
        clickText(QStringLiteral("Done"), QStringLiteral("Palvo Edit Dock"));
    for (const XWindow& w : x_.clients())
        if (w.pid != quint32(palvo_->pid()) || w.title == QLatin1String("Settings") || w.title == QLatin1String("About Palvo"))
            x_.closeWindow(w.id);
    waitUntil([this] {
        for (const XWindow& w : x_.clients())
            if (w.viewable && w.pid != quint32(palvo_->pid()))
                return false;
        const UiSnapshot shown = ui();
        return shown.valid && !shown.menu();
    }, 15, QStringLiteral("a quiet desktop"));
}

void Journey::expect(bool condition, const QString& what)
{
    if (!condition)
        throw StepFailure(QStringLiteral("expected %1").arg(what).toStdString());
}

QImage Journey::screenshot(const QString& name, const QRect& area)
{
    const QImage image = x_.screenshot(area);
    image.save(QStringLiteral("%1/%2-%3.png").arg(options_.artifacts).arg(++screenshots_, 2, 10, QLatin1Char('0')).arg(name));
    return image;
}

QStringList Journey::faultsSince(qsizetype from) const
{
    QStringList faults;
    const QStringList& log = palvo_->log();
    for (qsizetype i = std::max<qsizetype>(0, from); i < log.size(); ++i) {
        const QString& line = log.at(i);
        if (!faultPattern().match(line).hasMatch())
            continue;
        bool allowed = false;
        for (const QString& pattern : options_.allowedLogLines)
            allowed = allowed || QRegularExpression(pattern).match(line).hasMatch();
        if (!allowed)
            faults << line;
    }
    return faults;
}

} // namespace palvo::journey
