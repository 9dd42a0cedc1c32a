#pragma once

#include "foundation/Cancellable.h"
#include "platform/PrivacyPermissions.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// One block of the permissions pane.
struct PermissionBlock {
    Permission permission;
    QString title;
    QString statusWord;     // "Granted", "Missing", "Not Determined"
    QString statusColor;    // "green", "orange", "secondary"
    QString methodName;     // empty while there is no grant method
    QString explanation;    // where nobody asks for the permission, the sentence that says so
    QString settingsTitle;  // empty: no button that opens the desktop's settings
    QString requestTitle;   // empty: no request button
    bool showsForget = false;
};

// The model of PermissionsSettingsView.qml: for each permission its status, how it was
// granted, what it is for, and the actions (open the system's settings, ask for it,
// forget a stored automation result, re-check everything). Follows the permissions
// service. System Events automation has its block too: the automation code's failure
// message sends the user to it. A permission nobody on this desktop decides on shows
// its status and a sentence that says so, and no button: there is nothing to open,
// ask or forget.
class PermissionsSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList blocks READ blocksForView NOTIFY blocksChanged)

public:
    explicit PermissionsSettingsViewModel(QObject* parent = nullptr);

    // In the pane's order.
    static const QList<Permission>& shownPermissions();
    QList<PermissionBlock> blocks() const;
    QVariantList blocksForView() const;

    Q_INVOKABLE void openSystemSettings(const QString& permission);
    Q_INVOKABLE void request(const QString& permission);
    Q_INVOKABLE void forgetStatus(const QString& permission);
    Q_INVOKABLE void recheck();

signals:
    void blocksChanged();

private:
    Cancellable observation_;
};

} // namespace palvo
