#pragma once

#include "foundation/Observation.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "themes/ThemeManager.h"
#include "tests/support/RecordingLoginItem.h"
#include "tests/support/RecordingProcessLauncher.h"
#include "tests/support/RecordingSystemDockControl.h"
#include "tests/support/StoredDefaults.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace palvo::test {

inline QByteArray jsonData(const char* json) { return QByteArray(json); }

// The outside world the settings reach through the application services: the system
// Dock's relaunches, the watchdog's launches and the login item, all recorded.
struct SystemDoubles {
    std::shared_ptr<RecordingSystemDockControl> dock = std::make_shared<RecordingSystemDockControl>();
    std::shared_ptr<RecordingProcessLauncher> launcher = std::make_shared<RecordingProcessLauncher>();
    std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>();
};

inline SystemDoubles installSystemDoubles()
{
    SystemDoubles doubles;
    Platform::install<SystemDockControl>(doubles.dock);
    Platform::install<ProcessLauncher>(doubles.launcher);
    Platform::install<LoginItem>(doubles.loginItem);
    return doubles;
}

// The system Dock's preferences as the restarted Dock reads them.
inline PlistValue::Dictionary storedSystemDock() { return defaultsStorage().stored(QString::fromLatin1(kSystemDockDomain)); }

inline QString temporaryPath(const QString& name) { return QDir(temporaryFolder()).filePath(name); }

// Counts the changes a tracked read sees, like a view that redraws on each one. It
// re-arms at once (so a nested second change is counted too) and again once the change
// is stored, on the main loop (so a read whose inputs depend on the new value tracks
// them): run the loop before a change that depends on that.
class ChangeCounter {
public:
    explicit ChangeCounter(std::function<void()> read)
        : state_(std::make_shared<State>())
    {
        state_->read = std::move(read);
        arm(state_);
    }
    int count() const { return state_->count; }

private:
    struct State {
        std::function<void()> read;
        int count = 0;
        int generation = 0;
    };
    static void arm(const std::shared_ptr<State>& state)
    {
        const int generation = ++state->generation;
        std::weak_ptr<State> weak = state;
        withObservationTracking(state->read, [weak, generation] {
            auto s = weak.lock();
            if (!s || generation != s->generation)
                return;
            ++s->count;
            arm(s);
            postToMain([weak] {
                if (auto later = weak.lock())
                    arm(later);
            });
        });
    }
    std::shared_ptr<State> state_;
};

// Writes a theme folder "<user themes>/<id>" whose manifest has `appearance` (and
// `behavior` when given), rescans and makes it the active theme. Returns the folder.
inline QString activateTheme(const QString& id, const char* appearanceJson, const char* behaviorJson = nullptr)
{
    const QString folder = QDir(ThemeManager::userThemesDirectory()).filePath(id);
    QByteArray manifest = "{\"schemaVersion\":1,\"id\":\"" + id.toUtf8() + "\",\"name\":\"" + id.toUtf8()
        + "\",\"appearance\":" + QByteArray(appearanceJson);
    if (behaviorJson)
        manifest += ",\"behavior\":" + QByteArray(behaviorJson);
    manifest += "}";
    writeFile(QDir(folder).filePath(QStringLiteral("theme.json")), manifest);
    ThemeManager::shared().reloadThemes();
    ThemeManager::shared().activateTheme(id);
    return folder;
}

} // namespace palvo::test
