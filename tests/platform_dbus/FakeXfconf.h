#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QThread>
#include <QVariantMap>

namespace palvo::test {

// Xfce's settings daemon on a connection of its own to the session bus, answering
// GetAllProperties for its channels from a thread of its own (the client under test
// waits for the answer without serving events).
class FakeXfconf final : public QDBusVirtualObject {
public:
    explicit FakeXfconf(QHash<QString, QVariantMap> channels);
    ~FakeXfconf() override;

    bool isRegistered() const { return registered_; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QHash<QString, QVariantMap> channels_;
    QThread thread_;
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace palvo::test
