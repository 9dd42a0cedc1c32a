#pragma once

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

class MenuCatalogService;
struct CatalogPackageSummary;

// "by <author> • <n> actions • <review status>".
QString catalogPackageByline(const CatalogPackageSummary& summary);
// The lines of one tile type's catalog menu as the pane lists them: entries by title,
// submenus' entries indented under them, dividers as a rule.
QStringList catalogMenuLines(const MenuCatalogService& catalog, int tileType);

// The model of ActionCatalogSettingsView.qml: the loaded packages, the menus for each
// tile type, and the diagnostics, following the catalog service.
class ActionCatalogSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList packages READ packages NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList menus READ menus NOTIFY catalogChanged)
    Q_PROPERTY(QStringList diagnostics READ diagnostics NOTIFY catalogChanged)
    Q_PROPERTY(QStringList aboutTexts READ aboutTexts CONSTANT)

public:
    explicit ActionCatalogSettingsViewModel(QObject* parent = nullptr);

    QVariantList packages() const { return packages_; }
    QVariantList menus() const { return menus_; }
    QStringList diagnostics() const { return diagnostics_; }
    QStringList aboutTexts() const;

    // "Reload Catalog".
    Q_INVOKABLE void reloadCatalog();

signals:
    void catalogChanged();

private:
    void rebuild();

    QVariantList packages_;
    QVariantList menus_;
    QStringList diagnostics_;
    // Published values are told before they are stored: the rebuild runs afterwards.
    CoalescedMainCall rebuildCall_ { [this] { rebuild(); } };
    Cancellable summaries_;
    Cancellable diagnosticsSink_;
};

} // namespace palvo
