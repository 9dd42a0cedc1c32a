#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace palvo {

// The model of WidgetsSettingsView.qml, the "Widget Store" pane: the installed widget
// plug-ins and the marketplace. It starts with no entries, the marketplace loading, no
// pending changes, no bundle pending deletion, no install error and no installs in
// progress; there is no catalogue to load on this desktop, so the marketplace then
// reads as unavailable. Plug-ins are added through install links.
class WidgetsSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY stateChanged)
    Q_PROPERTY(QString marketplaceState READ marketplaceState NOTIFY stateChanged)
    Q_PROPERTY(QString marketplaceMessage READ marketplaceMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingChanges READ hasPendingChanges NOTIFY stateChanged)
    Q_PROPERTY(QString bundlePendingDeletion READ bundlePendingDeletion NOTIFY stateChanged)
    Q_PROPERTY(QString installError READ installError NOTIFY stateChanged)
    Q_PROPERTY(QStringList installsInProgress READ installsInProgress NOTIFY stateChanged)
    Q_PROPERTY(QString widgetsFolder READ widgetsFolder CONSTANT)

public:
    explicit WidgetsSettingsViewModel(QObject* parent = nullptr);
    ~WidgetsSettingsViewModel() override;

    // Each entry: "name", "identifier", "symbolName".
    QVariantList entries() const { return entries_; }
    // "loading", then "unavailable".
    QString marketplaceState() const { return marketplaceState_; }
    QString marketplaceMessage() const;
    bool hasPendingChanges() const { return false; }
    QString bundlePendingDeletion() const { return {}; }
    QString installError() const { return {}; }
    QStringList installsInProgress() const { return {}; }
    QString widgetsFolder() const;

signals:
    void stateChanged();

private:
    void load();

    QVariantList entries_;
    QString marketplaceState_ = QStringLiteral("loading");
    std::shared_ptr<WidgetsSettingsViewModel*> self_;
};

} // namespace palvo
