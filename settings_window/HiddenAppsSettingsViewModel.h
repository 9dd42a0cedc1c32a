#pragma once

#include "foundation/Cancellable.h"
#include "settings_window/AppSettingsEntries.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace palvo {

// The applications hidden from the dock, as the hidden apps pane lists them: every
// hidden identifier but Palvo's own, sorted by name, rebuilt whenever the list changes.
std::vector<AppSettingsEntry> hiddenAppEntries();

// The model of HiddenAppsSettingsView.qml.
class HiddenAppsSettingsViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY entriesChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel CONSTANT)

public:
    enum Role { BundleIdentifierRole = Qt::UserRole + 1, DisplayNameRole, SubtitleRole, IconSourceRole };

    explicit HiddenAppsSettingsViewModel(QObject* parent = nullptr);
    ~HiddenAppsSettingsViewModel() override;

    bool isEmpty() const { return entries_.empty(); }
    QString sectionTitle() const;
    QString explanation() const;
    QString emptyText() const;
    QString restoreLabel() const;
    const std::vector<AppSettingsEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Show in Palvo": the application takes part in the dock again.
    Q_INVOKABLE void restoreApp(const QString& bundleIdentifier);

signals:
    void entriesChanged();

private:
    void reload();

    std::vector<AppSettingsEntry> entries_;
    Cancellable observation_;
};

} // namespace palvo
