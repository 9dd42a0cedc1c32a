#pragma once

#include "foundation/Cancellable.h"
#include "start_menu/StartMenuCatalog.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// Everything the start menu view shows and does: the search text, the recent files,
// home folders and applications it filters, the all-applications column and the power
// menu. Lists are recomputed whenever a source or the query changes; the query
// survives closing and reopening the menu. Main thread only.
class StartMenuViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the start menu's window controller")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsAllApps READ showsAllApps NOTIFY showsAllAppsChanged)
    Q_PROPERTY(QVariantList recentFiles READ recentFiles NOTIFY listsChanged)
    Q_PROPERTY(QVariantList homeFolders READ homeFolders NOTIFY listsChanged)
    Q_PROPERTY(QVariantList apps READ apps NOTIFY listsChanged)
    Q_PROPERTY(QVariantList allApps READ allApps NOTIFY listsChanged)
    Q_PROPERTY(QString appsSectionTitle READ appsSectionTitle NOTIFY listsChanged)
    Q_PROPERTY(bool showsAppsSection READ showsAppsSection NOTIFY listsChanged)
    Q_PROPERTY(bool showsAllAppsButton READ showsAllAppsButton NOTIFY listsChanged)
    Q_PROPERTY(QVariantList powerCommands READ powerCommands CONSTANT)
    Q_PROPERTY(double mainWidth READ mainWidth CONSTANT)
    Q_PROPERTY(double allAppsWidth READ allAppsWidth CONSTANT)

public:
    explicit StartMenuViewModel(QObject* parent = nullptr);
    ~StartMenuViewModel() override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool showsAllApps() const;

    // Rows: {title, folder, fileName}; tiles: {name}; applications: {bundleIdentifier, name};
    // power items: {title, command, dividerBefore}.
    QVariantList recentFiles() const;
    QVariantList homeFolders() const;
    QVariantList apps() const;
    QVariantList allApps() const;
    QString appsSectionTitle() const { return StartMenuCatalog::appsSectionTitle(query_); }
    // The apps section stands while it lists something, and always while the query is
    // empty, so that "Show All" stays reachable before any application was recorded.
    bool showsAppsSection() const { return query_.isEmpty() || !visibleApps_.isEmpty(); }
    bool showsAllAppsButton() const { return query_.isEmpty(); }
    QVariantList powerCommands() const;
    double mainWidth() const;
    double allAppsWidth() const;

    const QList<QUrl>& visibleRecentFiles() const { return visibleRecentFiles_; }
    const QList<HomeFolderShortcut>& visibleHomeFolders() const { return visibleHomeFolders_; }
    const QList<AppTile>& visibleApps() const { return visibleApps_; }
    const QList<AppTile>& visibleAllApps() const { return visibleAllApps_; }

    Q_INVOKABLE void openRecentFile(int row);
    Q_INVOKABLE void openHomeFolder(int index);
    Q_INVOKABLE void openApplication(const QString& bundleIdentifier);
    Q_INVOKABLE void toggleAllApps();
    Q_INVOKABLE void hideAllApps();
    Q_INVOKABLE void openSettings();
    // Asks for the confirmation of a power command once the click is over; false for a
    // command that does not exist.
    Q_INVOKABLE bool performPowerCommand(int command);
    // The menu comes on screen: the search field takes the keyboard, wherever it was
    // last (the power menu's items, a column's buttons).
    void focusSearchField() { emit searchFieldFocusRequested(); }

signals:
    void searchFieldFocusRequested();
    void queryChanged();
    void showsAllAppsChanged();
    void listsChanged();

private:
    void rebuild();
    void takeEntries();

    QString query_;
    QList<AppTile> flattened_;
    // The flattened applications by name: sorted once per change of the launchpad.
    QList<AppTile> sorted_;
    QList<QUrl> visibleRecentFiles_;
    QList<HomeFolderShortcut> visibleHomeFolders_;
    QList<AppTile> visibleApps_;
    QList<AppTile> visibleAllApps_;
    CancellableSet cancellables_;
};

} // namespace palvo
