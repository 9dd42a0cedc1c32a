#pragma once

#include "foundation/Cancellable.h"
#include "settings_window/SettingsNavigation.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of SettingsRootView.qml: the sidebar's sections and panes, the selected
// pane and the view that shows it, back and forward. While the window is on screen it
// takes every pane asked for through `SettingsNavigator`.
class SettingsRootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(QVariantList sections READ sections NOTIFY appearanceChanged)
    Q_PROPERTY(QString selectedPane READ selectedPane NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QUrl paneSource READ paneSource NOTIFY selectionChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY selectionChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY selectionChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY appearanceChanged)

public:
    explicit SettingsRootViewModel(QObject* parent = nullptr);
    ~SettingsRootViewModel() override;

    // Each section: {id, title (empty: no header), panes: [{id, title, glyph, fill, symbolColor}]}.
    QVariantList sections() const;
    QString selectedPane() const { return rawValue(navigation_.selection()); }
    QString selectedTitle() const { return title(navigation_.selection()); }
    QUrl paneSource() const { return paneViewSource(navigation_.selection()); }
    bool canGoBack() const { return navigation_.canGoBack(); }
    bool canGoForward() const { return navigation_.canGoForward(); }
    bool darkAppearance() const { return dark_; }
    void setDarkAppearance(bool dark);
    const SettingsNavigation& navigation() const { return navigation_; }

    // A click in the sidebar; unknown identifiers change nothing.
    Q_INVOKABLE void select(const QString& paneID);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();

    // The window came on screen: take a pending request now and every later one.
    void comeOnScreen();

    // The view that shows a pane.
    static QUrl paneViewSource(SettingsPane pane);

signals:
    void selectionChanged();
    void appearanceChanged();

private:
    void applyPendingPane();

    SettingsNavigation navigation_;
    bool dark_ = false;
    Cancellable navigatorObservation_;
};

} // namespace palvo
