/*
 * Turns the pane tables and the navigation history into properties that QML can bind to. Clicks,
 * back and forward, and requests from the navigator all go through the navigation object, and
 * selectionChanged follows only when something moved. That one signal refreshes the selected pane,
 * its title, its view and both arrow states together. Light or dark appearance is a separate state
 * that affects only how the sidebar's badges are coloured.
 */
#include "settings_window/SettingsRootViewModel.h"

#include "foundation/QmlBridge.h"
#include "settings_store/SettingsNavigator.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVariantMap>

namespace palvo {

namespace {
// Prefix of the QML module's files in the resource system. It has to match the module's URI,
// Palvo.SettingsWindow, or none of the view URLs below resolve.
const QString kModulePath = QStringLiteral("qrc:/qt-project.org/imports/Palvo/SettingsWindow/");

bool paletteIsDark()
{
    // Without a GUI application there is no palette to judge by, so the answer is light. The cast
    // also yields null when no application object exists at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255 and the middle divides the two: a window colour of #1E1E1E has
    // 30 and counts as dark, #ECECEC has 236 and counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
} // namespace

SettingsRootViewModel::SettingsRootViewModel(QObject* parent)
    : QObject(parent)
    , dark_(paletteIsDark())
{
}

SettingsRootViewModel::~SettingsRootViewModel() = default;

// Builds the whole list anew on each read, with the badge colours already resolved for the current
// appearance. That is why the property is notified by appearanceChanged.
QVariantList SettingsRootViewModel::sections() const
{
    QVariantList result;
    for (const SettingsSection& section : settingsSections()) {
        QVariantList panes;
        for (SettingsPane pane : section.panes) {
            const QColor color = badgeColor(paneInfo(pane).color, dark_);
            panes.append(QVariantMap {
                { QStringLiteral("id"), rawValue(pane) },
                { QStringLiteral("title"), title(pane) },
                { QStringLiteral("symbol"), symbolName(pane) },
                // Light: a coloured square with a white symbol; dark: black with a coloured one.
                { QStringLiteral("fill"), dark_ ? QColor(Qt::black) : color },
                { QStringLiteral("symbolColor"), dark_ ? color : QColor(Qt::white) },
            });
        }
        result.append(QVariantMap {
            { QStringLiteral("id"), section.id },
            { QStringLiteral("title"), section.title.value_or(QString()) },
            { QStringLiteral("panes"), panes },
        });
    }
    return result;
}

void SettingsRootViewModel::setDarkAppearance(bool dark)
{
    // Stops a repeated value from making QML rebuild the sidebar list.
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

// Several panes share one view, so the URL does not identify the pane: going from behaviorGeneral
// to behaviorLaunch leaves it unchanged, and only selectedPane tells them apart.
QUrl SettingsRootViewModel::paneViewSource(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::behaviorGeneral:
    case SettingsPane::behaviorPlacement:
    case SettingsPane::behaviorVisibility:
    case SettingsPane::behaviorAppTileClick:
    case SettingsPane::behaviorAppFolders:
    case SettingsPane::behaviorWidgets:
    case SettingsPane::behaviorLaunch:
    case SettingsPane::behaviorSystemDock:
        return QUrl(kModulePath + QStringLiteral("BehaviorSettingsView.qml"));
    case SettingsPane::hiddenApps:
        return QUrl(kModulePath + QStringLiteral("HiddenAppsSettingsView.qml"));
    case SettingsPane::appearanceGeneral:
    case SettingsPane::appearanceIndicators:
    case SettingsPane::appearanceTileLayout:
    case SettingsPane::appearanceWindowShape:
    case SettingsPane::appearanceWindowBackground:
    case SettingsPane::appearanceWidgets:
        return QUrl(kModulePath + QStringLiteral("AppearanceSettingsView.qml"));
    case SettingsPane::appearanceThemes:
        return QUrl(kModulePath + QStringLiteral("ThemesSettingsView.qml"));
    case SettingsPane::appIcons:
        return QUrl(kModulePath + QStringLiteral("AppIconsSettingsView.qml"));
    case SettingsPane::feedback:
        return QUrl(kModulePath + QStringLiteral("FeedbackSettingsView.qml"));
    case SettingsPane::actions:
        return QUrl(kModulePath + QStringLiteral("ActionCatalogSettingsView.qml"));
    case SettingsPane::profiles:
        return QUrl(kModulePath + QStringLiteral("ProfilesSettingsView.qml"));
    case SettingsPane::launchpad:
        return QUrl(kModulePath + QStringLiteral("LaunchpadSettingsView.qml"));
    case SettingsPane::startMenu:
        return QUrl(kModulePath + QStringLiteral("StartMenuSettingsView.qml"));
    case SettingsPane::windowManagement:
        return QUrl(kModulePath + QStringLiteral("WindowManagementSettingsView.qml"));
    case SettingsPane::permissions:
        return QUrl(kModulePath + QStringLiteral("PermissionsSettingsView.qml"));
    case SettingsPane::updates:
        return QUrl(kModulePath + QStringLiteral("UpdatesSettingsView.qml"));
    case SettingsPane::externalWidgets:
        return QUrl(kModulePath + QStringLiteral("WidgetsSettingsView.qml"));
    // Every pane declared now has a case above, so this catches a newly added one until it gets a
    // view.
    default:
        return QUrl(kModulePath + QStringLiteral("PlaceholderSettingsView.qml"));
    }
}

void SettingsRootViewModel::select(const QString& paneID)
{
    // The history is touched only if the identifier names a pane, and choosing the pane already
    // shown emits nothing.
    if (auto pane = settingsPaneFromRawValue(paneID); pane && navigation_.select(*pane))
        emit selectionChanged();
}

void SettingsRootViewModel::goBack()
{
    if (navigation_.goBack())
        emit selectionChanged();
}

void SettingsRootViewModel::goForward()
{
    if (navigation_.goForward())
        emit selectionChanged();
}

void SettingsRootViewModel::comeOnScreen()
{
    applyPendingPane();
    // Set up after the first take and only once, so coming on screen again does not stack
    // observers. Taking a request clears it, and a callback that finds nothing pending changes
    // nothing.
    if (!navigatorObservation_.isActive())
        navigatorObservation_ = bridgeTrackedChanges(this, [] { SettingsNavigator::shared().pendingPaneID(); }, [this] { applyPendingPane(); });
}

void SettingsRootViewModel::applyPendingPane()
{
    // The state is compared before and after because the navigation's own result means that a
    // request was taken, which is also true when it named the pane already shown.
    const SettingsPane before = navigation_.selection();
    const std::size_t historyBefore = navigation_.history().size();
    navigation_.applyPendingPane(SettingsNavigator::shared());
    if (navigation_.selection() != before || navigation_.history().size() != historyBefore)
        emit selectionChanged();
}

} // namespace palvo
