#pragma once

#include "foundation/Cancellable.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of UpdatesSettingsView.qml: the updater's values as the pane shows them and
// the rules for what is enabled (the download switch and the interval follow automatic
// checks, the download switch also whether the updater downloads anything; the check
// button follows whether a check can start).
class UpdatesSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY changed)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates NOTIFY changed)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE setAutomaticallyDownloadsUpdates NOTIFY changed)
    Q_PROPERTY(bool scheduleEnabled READ automaticallyChecksForUpdates NOTIFY changed)
    Q_PROPERTY(bool downloadsEnabled READ downloadsEnabled NOTIFY changed)
    Q_PROPERTY(QString downloadsNote READ downloadsNote CONSTANT)
    Q_PROPERTY(QStringList intervalNames READ intervalNames CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY changed)
    Q_PROPERTY(QString intervalName READ intervalName NOTIFY changed)
    Q_PROPERTY(QString note READ note CONSTANT)

public:
    explicit UpdatesSettingsViewModel(QObject* parent = nullptr);

    bool canCheckForUpdates() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool checks);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool downloads);
    // The download switch works only with automatic checks and an updater that
    // downloads; where it downloads nothing, the note says why the switch is off.
    bool downloadsEnabled() const;
    QString downloadsNote() const;
    // The four intervals by name; the index of the current one, -1 for any other value.
    QStringList intervalNames() const;
    int intervalIndex() const;
    void setIntervalIndex(int index);
    // The current interval's name ("Custom" for a value not offered).
    QString intervalName() const;
    QString note() const;

    Q_INVOKABLE void checkForUpdates();

signals:
    void changed();

private:
    CancellableSet observations_;
};

} // namespace palvo
