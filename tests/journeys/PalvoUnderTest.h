#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace palvo::journey {

// One thing Palvo shows: a window, or an item in one (a text, a tile, a menu entry).
struct UiItem {
    QString type;
    QString text;
    QString objectName;
    QString tileId;
    QRect frame; // on the screen
    bool enabled = true;
    bool separator = false;
    bool submenu = false;
    bool checked = false;
    // A picture's source, and how its loading stands: 0 nothing, 1 drawn, 2 loading, 3 failed.
    QString source;
    int imageStatus = 0;
};

struct UiWindow {
    QString title;
    QString className;
    QString widgetClass;
    QString objectName;
    QRect frame;
    bool popup = false;
    double opacity = 1;
    bool exposed = false;
    QString mouseGrabber;
    QList<UiItem> items;
    quint32 windowId = 0; // the X window
};

// What Palvo shows, as its inspector tells it.
struct UiSnapshot {
    QList<UiWindow> windows;
    bool valid = false;
    // Diagnostics: the popup that has Qt's input, the focus window, the application state.
    QString activePopup;
    QString focusWindow;
    QString focusWindowObjectName;
    // The keyboard focus is still in a window Palvo has hidden: the window system has not
    // yet told Palvo where it went (Qt waits a moment for that), and when it does, Palvo
    // turns inactive and every menu open then closes.
    bool focusInHiddenWindow = false;
    int applicationState = 0;

    const UiWindow* window(const std::function<bool(const UiWindow&)>& matches) const;
    const UiWindow* windowTitled(const QString& title) const;
    // The first item, in any window, that matches.
    std::optional<UiItem> item(const std::function<bool(const UiWindow&, const UiItem&)>& matches) const;
    std::optional<UiItem> tile(const QString& tileId) const;
    // The open menu (the last one shown when submenus are open).
    const UiWindow* menu() const;
    QStringList menuTitles() const;
    // Every text shown anywhere.
    QStringList texts() const;
};

// How Palvo prints Qt's messages under test: a warning (or worse) is marked as one, with
// its logging category and the file it came from ("unknown" when none), so that a QML
// warning is told from Palvo's own lines:
//     [Qt warning default qrc:/qt-project.org/imports/Palvo/Tiles/TileView.qml] qrc:/...
inline constexpr char kQtMessagePattern[] = "%{if-warning}[Qt warning %{category} %{file}] %{endif}"
                                            "%{if-critical}[Qt critical %{category} %{file}] %{endif}"
                                            "%{if-fatal}[Qt fatal %{category} %{file}] %{endif}%{message}";

// The Palvo binary under test: started with the session's environment (optionally
// inside a wrapper such as valgrind), its output kept line by line, its inspector asked.
class PalvoUnderTest {
public:
    PalvoUnderTest(QString program, QStringList wrapper, QString inspectorSocket, QString logPath);
    ~PalvoUnderTest();

    bool start(const QStringList& arguments = {});
    bool isRunning() const;
    // Asks Palvo to quit as the session would (SIGTERM) and waits for it; false when it
    // had to be killed.
    bool stop(int milliseconds);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    qint64 pid() const;

    // Reads what Palvo printed since the last call.
    void pump();
    const QStringList& log() const { return log_; }
    UiSnapshot inspect(int milliseconds = 5000);

private:
    QString program_;
    QStringList wrapper_;
    QString inspectorSocket_;
    QString logPath_;
    QProcess process_;
    QStringList log_;
    QByteArray partial_;
};

} // namespace palvo::journey
