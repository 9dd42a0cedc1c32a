#pragma once

#include "foundation/Cancellable.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDate>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace palvo {

class ThemeManager;
struct ThemeManifest;

// A theme's thumbnail: its tint (none: the secondary fill) and its picture (none: no picture).
struct ThemePreview {
    std::optional<QColor> tint;
    std::optional<QString> imagePath;
    bool operator==(const ThemePreview&) const = default;
};
// The cover of the installed theme of that id, else the window background image of the
// manifest, found inside the theme's folder through the manager's checked lookups; only a
// file that reads as an image counts.
ThemePreview themePreview(const ThemeManifest& manifest, const ThemeManager& manager);

// One installed theme as the themes pane lists it.
struct ThemeRow {
    QString id;
    QString name;
    QString author; // empty: no "by" line
    QString description;
    bool isActive = false;
    bool isBundled = false;
    ThemePreview preview;
    bool operator==(const ThemeRow&) const = default;
};

// The installed themes by name, case-insensitively in the user's locale.
std::vector<ThemeRow> themeRows(const ThemeManager& manager);
// "My Palvo Theme 2026-03-05.palvotheme" with no active theme, else "<name> Copy.palvotheme".
QString defaultThemeExportFileName(const ThemeManager& manager, const QDate& today);
// "You have 3 appearance override(s)."
QString themeOverrideNotice(qsizetype count);

// The model of ThemesSettingsView.qml: the active theme, the override notice, the installed
// themes and the actions of the pane. Follows the theme manager and the settings store,
// whoever changes them. Failures of import, export and deletion are shown in one alert,
// titled for the operation that failed.
class ThemesPaneModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(bool hasActiveTheme READ hasActiveTheme NOTIFY stateChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY stateChanged)
    Q_PROPERTY(QString activeAuthor READ activeAuthor NOTIFY stateChanged)
    Q_PROPERTY(QColor activeTint READ activeTint NOTIFY stateChanged)
    Q_PROPERTY(QString activeImage READ activeImage NOTIFY stateChanged)
    Q_PROPERTY(int overrideCount READ overrideCount NOTIFY stateChanged)
    Q_PROPERTY(QString overrideNotice READ overrideNotice NOTIFY stateChanged)
    Q_PROPERTY(QString pendingDeletion READ pendingDeletion NOTIFY pendingDeletionChanged)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AuthorRole,
        DescriptionRole,
        IsActiveRole,
        IsBundledRole,
        PreviewTintRole,
        PreviewImageRole,
    };

    explicit ThemesPaneModel(QObject* parent = nullptr);
    ~ThemesPaneModel() override;

    int count() const { return int(rows_.size()); }
    bool hasActiveTheme() const;
    QString activeName() const;
    QString activeAuthor() const;
    QColor activeTint() const;
    QString activeImage() const;
    int overrideCount() const;
    QString overrideNotice() const { return themeOverrideNotice(overrideCount()); }
    QString pendingDeletion() const { return pendingDeletion_; }
    QString errorTitle() const { return errorTitle_; }
    QString errorMessage() const { return errorMessage_; }
    bool importing() const { return importing_; }

    const std::vector<ThemeRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void apply(const QString& id);
    Q_INVOKABLE void deactivate();
    Q_INVOKABLE void clearOverrides();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void revealThemesFolder();
    // The trash button, then the confirmation's "Delete" or "Cancel".
    Q_INVOKABLE void requestDeletion(const QString& id);
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();
    // A package chosen in the open dialog; unpacked off the main thread.
    Q_INVOKABLE void importPackage(const QUrl& file);
    // The destination chosen in the save dialog; the theme is named after the file. An
    // author is written only when the user typed one.
    Q_INVOKABLE void exportTo(const QUrl& file, const QString& author);
    Q_INVOKABLE QString defaultExportFileName() const;
    Q_INVOKABLE QUrl themesFolderURL() const;
    Q_INVOKABLE void dismissError();

signals:
    void stateChanged();
    void pendingDeletionChanged();
    void errorChanged();
    void importingChanged();
    // An import finished (successfully or not); tests wait for it.
    void importFinished();

private:
    void observe();
    void refresh();
    void showError(const QString& title, const QString& message);

    std::vector<ThemeRow> rows_;
    QString pendingDeletion_;
    QString errorTitle_;
    QString errorMessage_;
    bool importing_ = false;
    Cancellable observation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo
