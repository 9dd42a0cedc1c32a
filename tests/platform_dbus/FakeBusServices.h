#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QStringList>

namespace palvo::test {

// GeoClue on a connection of its own to the session bus: a manager that hands out one
// client, the client's properties, Start and Stop, and a location object. How Start
// answers is the test's choice.
class FakeGeoClue final : public QDBusVirtualObject {
public:
    enum class Answer { fix, deny, silent };

    FakeGeoClue();
    ~FakeGeoClue() override;

    bool isRegistered() const { return registered_; }

    Answer answer = Answer::fix;
    double latitude = 60.17;
    double longitude = 24.94;
    // What the client was told and asked.
    QString desktopId;
    uint requestedAccuracyLevel = 0;
    QString desktopIdAtStart;
    int getClientCalls = 0;
    int starts = 0;
    int stops = 0;
    bool active = false;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
    bool registered_ = false;
    int fixes_ = 0;
};

// The file manager's org.freedesktop.FileManager1 service on a connection of its own: it
// records each call and answers it, or (silent) never answers at all, as a file manager
// whose start never completes.
class FakeFileManager final : public QDBusVirtualObject {
public:
    explicit FakeFileManager(bool answers);
    ~FakeFileManager() override;

    bool isRegistered() const { return registered_; }
    // "ShowFolders file:///…", one line per call.
    QStringList calls;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
    bool answers_;
    bool registered_ = false;
};

// logind's manager, as far as its sleep signal goes.
class FakeLogind {
public:
    FakeLogind();
    ~FakeLogind();
    bool isRegistered() const { return registered_; }
    void prepareForSleep(bool starting);

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

// Counts the sleep signals that reached a connection, whatever they say.
class SleepSignalCounter final : public QObject {
    Q_OBJECT

public:
    explicit SleepSignalCounter(QDBusConnection bus);
    int count = 0;

public Q_SLOTS:
    void received(bool) { ++count; }
};

} // namespace palvo::test
