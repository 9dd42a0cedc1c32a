#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"
#include "settings_window/AppIconsPane.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace palvo {

// The model of AppIconsSettingsView.qml: the rows of its six sections, rebuilt whenever
// a setting they show changes, and the "Other Apps" scan, started again whenever the
// set of known applications changes.
class AppIconsSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList trashRows READ trashRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList folderRows READ folderRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList launchpadRows READ launchpadRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList startMenuRows READ startMenuRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList knownAppRows READ knownAppRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList otherAppRows READ otherAppRows NOTIFY otherAppsChanged)
    Q_PROPERTY(bool otherAppsLoaded READ otherAppsLoaded NOTIFY otherAppsChanged)
    Q_PROPERTY(QString otherAppsEmptyText READ otherAppsEmptyText CONSTANT)

public:
    // Asks the user for an image file; none when the dialog is cancelled.
    using ImageChooser = std::function<std::optional<QString>()>;

    explicit AppIconsSettingsViewModel(QObject* parent = nullptr);
    ~AppIconsSettingsViewModel() override;

    QVariantList trashRows() const { return trashRows_; }
    QVariantList folderRows() const { return folderRows_; }
    QVariantList launchpadRows() const { return launchpadRows_; }
    QVariantList startMenuRows() const { return startMenuRows_; }
    QVariantList knownAppRows() const { return knownAppRows_; }
    QVariantList otherAppRows() const { return otherAppRows_; }
    bool otherAppsLoaded() const { return loader_.isLoaded(); }
    QString otherAppsEmptyText() const;

    Q_INVOKABLE QString sectionDescription(const QString& section) const;
    // "Choose Image...": a file dialog limited to images; a cancel changes nothing.
    Q_INVOKABLE void chooseImage(const QString& kind, const QString& key);
    Q_INVOKABLE void setPadding(const QString& kind, const QString& key, double value);
    Q_INVOKABLE void clear(const QString& kind, const QString& key);
    Q_INVOKABLE void useThemeIcon(const QString& key);

    // The dialog "Choose Image..." opens (tests replace it).
    static void setImageChooser(ImageChooser chooser);

signals:
    void rowsChanged();
    void otherAppsChanged();

private:
    void reload();
    void rebuildOtherApps();
    QVariantMap rowMap(const IconOverrideRowState& row) const;

    OtherAppsLoader loader_;
    QVariantList trashRows_, folderRows_, launchpadRows_, startMenuRows_, knownAppRows_, otherAppRows_;
    quint64 revision_ = 0;
    Cancellable observation_;
    // The running applications are published (told before they are stored).
    CoalescedMainCall reloadCall_ { [this] { reload(); } };
    Cancellable runningApps_;
};

} // namespace palvo
