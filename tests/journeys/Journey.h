#pragma once

#include "tests/journeys/PalvoUnderTest.h"
#include "tests/journeys/X11Driver.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace palvo::journey {

// A step's expectation that did not hold; ends the step.
struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The journey's hands, eyes and memory: the session, the Palvo under test, and the
// helpers a step uses to act as a user and to check what it sees. Every wait is for a
// condition, bounded by a time that grows with the slowdown (valgrind runs Palvo tens of
// times slower).
class Journey {
public:
    struct Options {
        QString palvo;
        QStringList wrapper;
        double slowdown = 1;
        QString artifacts; // where logs and screenshots go
        // Log lines that are not faults although they match a fault's pattern.
        QStringList allowedLogLines;
        // Texts Palvo may show although they hold a word of the other system (regular
        // expressions; a user's own file could be called "Finder notes").
        QStringList allowedForeignTexts;
    };

    explicit Journey(Options options);
    ~Journey();

    X11Driver& x() { return x_; }
    PalvoUnderTest& palvo() { return *palvo_; }
    const Options& options() const { return options_; }
    QString home() const { return QDir::homePath(); }

    // Starts Palvo and waits for its dock window.
    void startPalvo(const QStringList& arguments = {});
    // Quits Palvo as the session does and waits for it to end.
    void quitPalvo();

    // ---- Waiting ----
    // Waits until `done` holds, pumping Palvo's output; fails the step with `what` after
    // `seconds` (times the slowdown).
    void waitUntil(const std::function<bool()>& done, double seconds, const QString& what);
    // Waits until Palvo shows what `found` picks; returns the snapshot that showed it.
    UiSnapshot waitForUi(const std::function<bool(const UiSnapshot&)>& found, double seconds, const QString& what);
    UiSnapshot ui();

    // ---- Windows of the session ----
    std::optional<XWindow> findClient(const std::function<bool(const XWindow&)>& matches);
    // Waits for a managed window whose title or class matches (a regular expression).
    XWindow waitForClient(const QString& pattern, double seconds = 10);
    void waitForNoClient(const QString& pattern, double seconds = 10);
    // Closes every managed window whose title or class matches, and waits for them to go;
    // an application that lets the request pass is ended as a session ends it.
    void closeClients(const QString& pattern);
    void closeClients(const std::function<bool(const XWindow&)>& matches, const QString& what);
    QList<xcb_window_t> clientIds();

    // ---- Palvo's own surfaces ----
    UiItem tile(const QString& tileId);
    // The visible chrome of the dock on the screen.
    QRect chrome();
    void clickTile(const QString& tileId, int button = 1);
    // Opens a tile's context menu and waits for it; returns its entries' titles.
    QStringList openTileMenu(const QString& tileId);
    // Chooses the entry with the title in the open menu (submenus by their path, "A/B").
    void chooseMenuEntry(const QString& path);
    void dismissMenus();
    // Waits for the first item that matches and for it to stand still (a window the
    // window manager is still placing moves under the pointer); returns it.
    UiItem settledItem(const std::function<bool(const UiWindow&, const UiItem&)>& matches, const QString& what, double seconds = 10);
    // Clicks the centre of the first visible item with that text (in a window whose title
    // matches `window`, when given).
    void clickText(const QString& text, const QString& window = {}, int button = 1);
    void waitForText(const QString& text, double seconds = 10);
    // Waits until the settings pane `what` shows its own texts below its title (a pane
    // loads after its title changes).
    void waitForPaneContents(const QString& what);
    void waitForNoWindow(const QString& title, double seconds = 10);
    void waitForWindow(const QString& title, double seconds = 10);
    // Waits until Palvo's window with that title or object name is on the screen and
    // drawn: its area shows more than one colour.
    void waitForDrawnWindow(const QString& titleOrObjectName, double seconds = 10);
    void pressKey(const QString& key, const QStringList& modifiers = {});
    // Waits until Palvo's window with that title or object name has the keyboard: a key
    // pressed before the window system handed it over goes elsewhere.
    void waitForKeyboard(const QString& titleOrObjectName);
    // Presses the key once that window has the keyboard.
    void pressKeyIn(const QString& titleOrObjectName, const QString& key);
    // Drags with the first button as a hand does: each move waits until Palvo has answered
    // once, so that Palvo sees the gesture at its own pace (valgrind's too).
    void drag(QPoint from, QPoint to, int steps = 16);
    // Moves the pointer away from the dock and everything Palvo shows.
    void restPointer();
    // After a failed step: closes Palvo's menus, overlays and windows and every other
    // application's windows, so that the next step starts from a quiet desktop.
    void recover();

    // ---- Checks ----
    // Fails unless `condition` holds.
    void expect(bool condition, const QString& what);
    // Saves a screenshot (and returns it) under the artifacts folder.
    QImage screenshot(const QString& name, const QRect& area = {});
    // Saves a picture taken earlier, numbered with the screenshots.
    void keepPicture(const QImage& image, const QString& name);
    // The faults Palvo printed since line `from` of its log (QML errors and every QML
    // warning, failed images, sanitizer and valgrind reports, and every line it is not
    // expected to print).
    QStringList faultsSince(qsizetype from) const;
    // Those of lines `from` up to (not including) `to`.
    QStringList faultsBetween(qsizetype from, qsizetype to) const;
    // What is on the screen now, for a failure's report: Palvo's windows and the session's.
    QStringList describeScreen();
    qsizetype logMark() const { return palvo_->log().size(); }
    // Every text Palvo showed in a snapshot (window titles, menu entries, pane titles,
    // buttons, labels, alerts) that speaks of the system Palvo was written for instead
    // of this desktop: "Finder", "System Settings", "⌘" or "⌥". Each once, as
    // "window: text", in the order seen; `foreignTextsSince` those after a mark.
    const QStringList& foreignTexts() const { return foreignTexts_; }
    QStringList foreignTextsSince(qsizetype from) const { return foreignTexts_.mid(from); }

private:
    Options options_;
    X11Driver x_;
    std::unique_ptr<PalvoUnderTest> palvo_;
    int screenshots_ = 0;
    QStringList foreignTexts_;
    void noteForeignTexts(const UiSnapshot& snapshot);
};

// Inside a `catch`: runs `undo` (what a failed step leaves behind for the next), then
// throws the failure being handled again. An undo that fails too is told beside it, never
// in its place: the first failure says why the step failed.
[[noreturn]] void rethrowAfter(const QString& undoing, const std::function<void()>& undo);

// One step of a journey: what a user does, and what must hold afterwards. After every
// step, Palvo must still run and its log must hold no new fault.
struct Step {
    QString name;
    std::function<void(Journey&)> run;
    // The step ends Palvo on purpose.
    bool endsPalvo = false;
};

} // namespace palvo::journey
