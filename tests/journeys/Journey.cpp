#include "tests/journeys/Journey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace palvo::journey {

namespace {

// What counts as a fault in Palvo's output: QML errors and warnings, pictures that could
// not be made or read, and what the sanitizers and valgrind report.
const QRegularExpression& faultPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\.qml:\\d+|QML |TypeError|ReferenceError|Failed to get image|Cannot open:|Cannot read property|Binding loop|QQmlComponent|"
        "AddressSanitizer|LeakSanitizer|runtime error:|Invalid (read|write|free)|Mismatched free|malloc\\(\\)|free\\(\\)|"
        "double free|corrupted|Segmentation fault|Aborted"));
    return pattern;
}

// The lines Palvo prints on its own and no fault: the diagnostics it is asked to print
// (a drag's arrival and drop, the trailing items as they change), what it logs of a desktop
// that refused it something, and a wrapper's own lines (valgrind's, whose error reports
// the fault pattern picks out). Any other line is a fault: Palvo's log is Palvo's, and
// what the programs it starts print goes elsewhere.
const QRegularExpression& expectedLogLine()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\[Palvo\\] (drag entered: |drag drop: |"
        // The trailing items, before and after each change of them.
        "(Before|After) \\w+( seeded)?: \\[|"
        // A window the previews ask for before the window list shows it (one just opened).
        "(App|Minimized) window preview: no shareable window for |"
        // A window closed or unmapped between the window list and its capture (the file
        // manager's, as a step closes it).
        "(App|Minimized) window preview capture failed for \\S+: The window could not be (captured|found)\\.$)|"
        // Qt's animation timer told to stop its driver when that no longer runs: Qt's own
        // bookkeeping (seen on a loaded machine as the folder's popover closed), after which
        // every animation still runs.
        "^\\[Qt warning default unknown\\] QUnifiedTimer::stopAnimationDriver: driver is not running$|"
        "^verinalt\\.Palvo\\[WindowSwitcher\\] notice: The window switcher's shortcut \\(key \\d+, modifiers 0x[0-9a-f]+\\) was refused by the desktop|"
        "^==\\d+=="));
    return pattern;
}

// A warning of QML's or Qt Quick's, as kQtMessagePattern marks Qt's warnings: one from a
// QML or JavaScript file (a binding, a console.warn, an element's complaint), of one of
// their logging categories, or naming their types. Not only errors: a warning of a view
// is a fault of that view.
bool isQmlWarning(const QString& line)
{
    static const QRegularExpression marked(QStringLiteral("^\\[Qt (?:warning|critical|fatal) (\\S+) (\\S*)\\] (.*)$"));
    const QRegularExpressionMatch match = marked.match(line);
    if (!match.hasMatch())
        return false;
    const QString category = match.captured(1);
    const QString file = match.captured(2);
    static const QRegularExpression qmlCategory(QStringLiteral("^(?:qml|js|qt\\.qml(?:\\..*)?|qt\\.quick(?:\\..*)?)$"));
    static const QRegularExpression qmlFile(QStringLiteral("\\.(?:qml|js|mjs)$"));
    static const QRegularExpression qmlText(QStringLiteral("\\.qml\\b|\\bQML\\b|QQml|QQuick|Qt Quick"));
    return qmlCategory.match(category).hasMatch() || qmlFile.match(file).hasMatch() || qmlText.match(match.captured(3)).hasMatch();
}

QPoint centre(const QRect& rect) { return rect.center(); }

} // namespace

Journey::Journey(Options options) : options_(std::move(options))
{
    QDir().mkpath(options_.artifacts);
    // In the session's own runtime folder: journeys of other sessions run beside this one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    palvo_ = std::make_unique<PalvoUnderTest>(options_.palvo, options_.wrapper, runtime + QStringLiteral("/palvo-inspector"),
        options_.artifacts + QStringLiteral("/palvo.log"));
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
    static const QRegularExpression foreign(QStringLiteral(
        "macOS|Finder|\\bSpaces\\b|System Settings|System Events|Full Disk Access|Screen Recording|com\\.apple\\.|\u2318|\u2325"));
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
    closeClients([&](const XWindow& w) {
        return expression.match(w.title).hasMatch() || expression.match(w.className).hasMatch() || expression.match(w.instance).hasMatch();
    }, QStringLiteral("no window matching \"%1\"").arg(pattern));
}

void Journey::closeClients(const std::function<bool(const XWindow&)>& matches, const QString& what)
{
    const auto matching = [&] {
        QList<XWindow> found;
        for (const XWindow& w : x_.clients())
            if (matches(w))
                found << w;
        return found;
    };
    const auto none = [&] { return matching().isEmpty(); };
    for (const XWindow& w : matching())
        x_.closeWindow(w.id);
    try {
        waitUntil(none, 5, what);
        return;
    } catch (const StepFailure&) {
        // An application that let the close request pass (a terminal busy starting its
        // shell, or one a loaded machine keeps from its hang-up) is ended as a session
        // would end it; Palvo's part is what comes after.
        for (const XWindow& w : matching())
            if (w.pid > 0)
                ::kill(pid_t(w.pid), SIGTERM);
    }
    waitUntil(none, 10, what);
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
    std::optional<UiItem> found;
    waitForUi([&](const UiSnapshot& ui) {
        found = ui.tile(tileId);
        return found.has_value();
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
    // A menu opened while the focus is still in a surface Palvo closed would be closed
    // again as Palvo learns it lost the focus.
    waitForUi([](const UiSnapshot& ui) { return !ui.focusInHiddenWindow; }, 10, QStringLiteral("the focus to leave the windows Palvo closed"));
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
        QStringList seen;
        try {
            waitForUi([&](const UiSnapshot& ui) {
                seen = ui.menu() ? ui.menuTitles() : QStringList { QStringLiteral("no menu open") };
                const UiWindow* menu = ui.menu();
                if (!menu)
                    return false;
                for (const UiItem& item : menu->items)
                    if (item.text == title && !item.separator)
                        entry = item;
                return entry.has_value();
            }, 10, QStringLiteral("the menu entry \"%1\"").arg(title));
        } catch (const StepFailure& failure) {
            // Which menu was open instead tells a menu that never opened from the wrong one.
            throw StepFailure(QStringLiteral("%1 (the menu showed: %2)").arg(QString::fromUtf8(failure.what()), seen.join(QStringLiteral(" | "))).toStdString());
        }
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
    // The chosen entry runs once the menu is released, from the main queue: one more
    // answer from Palvo comes after it, so the next step sees what the entry did.
    ui();
}

void Journey::dismissMenus()
{
    for (int i = 0; i < 4 && ui().menu(); ++i)
        x_.key(QStringLiteral("Escape"));
    waitForUi([](const UiSnapshot& ui) { return ui.menu() == nullptr; }, 10, QStringLiteral("the menus to close"));
}

UiItem Journey::settledItem(const std::function<bool(const UiWindow&, const UiItem&)>& matches, const QString& what, double seconds)
{
    std::optional<UiItem> last;
    std::optional<UiItem> found;
    waitForUi([&](const UiSnapshot& ui) {
        found = ui.item(matches);
        const bool still = found && last && found->frame == last->frame;
        last = found;
        return still;
    }, seconds, what);
    return *found;
}

void Journey::clickText(const QString& text, const QString& window, int button)
{
    const UiItem found = settledItem([&](const UiWindow& w, const UiItem& i) { return i.text == text && (window.isEmpty() || w.title == window); },
        QStringLiteral("the text \"%1\"").arg(text));
    x_.click(centre(found.frame), button);
}

void Journey::waitForText(const QString& text, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.texts().contains(text); }, seconds, QStringLiteral("the text \"%1\"").arg(text));
}

void Journey::waitForPaneContents(const QString& what)
{
    waitForUi([](const UiSnapshot& ui) {
        const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
        return title && ui.item([&](const UiWindow&, const UiItem& i) {
            return !i.text.isEmpty() && i.frame.top() > title->frame.bottom() && i.frame.left() >= title->frame.left() - 40;
        }).has_value();
    }, 10, QStringLiteral("the texts of the pane %1").arg(what));
}

void Journey::waitForWindow(const QString& title, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.windowTitled(title) != nullptr; }, seconds, QStringLiteral("the window \"%1\"").arg(title));
}

void Journey::waitForDrawnWindow(const QString& titleOrObjectName, double seconds)
{
    QString state = QStringLiteral("not shown");
    const auto drawn = [&] {
        const UiSnapshot shown = ui();
        const UiWindow* window = shown.window([&](const UiWindow& w) { return w.title == titleOrObjectName || w.objectName == titleOrObjectName; });
        if (!window)
            return false;
        state = QStringLiteral("shown at %1,%2 %3x%4, opacity %5, %6").arg(window->frame.x()).arg(window->frame.y()).arg(window->frame.width())
                    .arg(window->frame.height()).arg(window->opacity).arg(window->exposed ? QStringLiteral("exposed") : QStringLiteral("not exposed"));
        const QImage image = x_.screenshot(window->frame);
        if (image.isNull())
            return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    };
    try {
        waitUntil(drawn, seconds, QStringLiteral("\"%1\" drawn on the screen").arg(titleOrObjectName));
    } catch (const StepFailure& failure) {
        throw StepFailure(QStringLiteral("%1 (it was %2)").arg(QString::fromUtf8(failure.what()), state).toStdString());
    }
}

void Journey::waitForNoWindow(const QString& title, double seconds)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.windowTitled(title) == nullptr; }, seconds, QStringLiteral("the window \"%1\" to go").arg(title));
}

void Journey::pressKey(const QString& key, const QStringList& modifiers) { x_.key(key, modifiers); }

void Journey::waitForKeyboard(const QString& titleOrObjectName)
{
    waitForUi([&](const UiSnapshot& ui) { return ui.focusWindow == titleOrObjectName || ui.focusWindowObjectName == titleOrObjectName; }, 10,
        QStringLiteral("\"%1\" to have the keyboard").arg(titleOrObjectName));
}

void Journey::pressKeyIn(const QString& titleOrObjectName, const QString& key)
{
    waitForKeyboard(titleOrObjectName);
    x_.key(key);
}

void Journey::drag(QPoint from, QPoint to, int steps)
{
    x_.movePointer(from);
    ui();
    x_.press(1);
    ui();
    for (int i = 1; i <= steps; ++i) {
        x_.movePointer(from + (to - from) * i / steps);
        ui();
    }
    x_.release(1);
    ui();
}

void Journey::restPointer()
{
    const QSize screen = x_.screenSize();
    x_.movePointer(QPoint(screen.width() / 2, screen.height() / 3));
    x_.sync();
}

void Journey::recover()
{
    // A step that failed in the middle of a shortcut lets its modifiers go.
    for (const char* key : { "Alt_L", "Control_L", "Shift_L", "Super_L" })
        x_.keyUp(QString::fromLatin1(key));
    restPointer();
    for (int i = 0; i < 3; ++i)
        x_.key(QStringLiteral("Escape"));
    if (ui().windowTitled(QStringLiteral("Palvo Edit Dock")))
        clickText(QStringLiteral("Done"), QStringLiteral("Palvo Edit Dock"));
    // Palvo's own windows and the others' hidden ones are asked to close; the others'
    // shown windows are closed as a session closes them, and ended if they stay.
    const quint32 palvo = quint32(palvo_->pid());
    for (const XWindow& w : x_.clients())
        if (w.pid == palvo ? w.title == QLatin1String("Settings") || w.title == QLatin1String("About Palvo") : !w.viewable)
            x_.closeWindow(w.id);
    closeClients([palvo](const XWindow& w) { return w.viewable && w.pid != palvo; }, QStringLiteral("the other applications' windows to close"));
    // An overlay fading out still takes the clicks meant for the dock below it.
    waitUntil([this] {
        const UiSnapshot shown = ui();
        return shown.valid && !shown.menu() && !shown.window([](const UiWindow& w) {
            return w.title == QLatin1String("Launchpad") || w.title == QLatin1String("Start Menu") || w.title == QLatin1String("Window Previews")
                || w.objectName == QLatin1String("folderPopover");
        });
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
    keepPicture(image, name);
    return image;
}

void Journey::keepPicture(const QImage& image, const QString& name)
{
    image.save(QStringLiteral("%1/%2-%3.png").arg(options_.artifacts).arg(++screenshots_, 2, 10, QLatin1Char('0')).arg(name));
}

void rethrowAfter(const QString& undoing, const std::function<void()>& undo)
{
    const std::exception_ptr failure = std::current_exception();
    try {
        undo();
    } catch (const std::exception& undoFailure) {
        QString why = QStringLiteral("the step failed");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& first) {
            why = QString::fromUtf8(first.what());
        } catch (...) {
        }
        throw StepFailure(QStringLiteral("%1 (then %2 failed too: %3)").arg(why, undoing, QString::fromUtf8(undoFailure.what())).toStdString());
    }
    std::rethrow_exception(failure);
}

QStringList Journey::describeScreen()
{
    QStringList lines;
    const auto frameText = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    if (palvo_->isRunning()) {
        const UiSnapshot shown = palvo_->inspect(2000);
        for (const UiWindow& w : shown.windows)
            lines << QStringLiteral("Palvo's window \"%1\" (%2%3) at %4, opacity %5%6%7").arg(w.title, w.className, w.widgetClass.isEmpty() ? QString() : QStringLiteral(" ") + w.widgetClass,
                frameText(w.frame)).arg(w.opacity).arg(w.exposed ? QString() : QStringLiteral(", not exposed"),
                w.mouseGrabber.isEmpty() ? QString() : QStringLiteral(", mouse grabbed by ") + w.mouseGrabber);
        lines << QStringLiteral("Palvo's state %1, focus window \"%2\"%3").arg(shown.applicationState).arg(shown.focusWindow,
            shown.activePopup.isEmpty() ? QString() : QStringLiteral(", active popup ") + shown.activePopup);
    }
    for (const XWindow& w : x_.clients())
        lines << QStringLiteral("client \"%1\" (%2) at %3%4%5").arg(w.title, w.className, frameText(w.frame), w.viewable ? QString() : QStringLiteral(", unmapped"),
            w.states.isEmpty() ? QString() : QStringLiteral(", ") + w.states.join(QLatin1Char(' ')));
    for (const XWindow& w : x_.overrideRedirectWindows())
        lines << QStringLiteral("unmanaged \"%1\" (%2) at %3").arg(w.title, w.className, frameText(w.frame));
    lines << QStringLiteral("pointer at %1,%2").arg(x_.pointer().x()).arg(x_.pointer().y());
    return lines;
}

QStringList Journey::faultsSince(qsizetype from) const { return faultsBetween(from, palvo_->log().size()); }

QStringList Journey::faultsBetween(qsizetype from, qsizetype to) const
{
    QStringList faults;
    const QStringList& log = palvo_->log();
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, log.size()); ++i) {
        const QString& line = log.at(i);
        if (!faultPattern().match(line).hasMatch() && !isQmlWarning(line) && expectedLogLine().match(line).hasMatch())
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
