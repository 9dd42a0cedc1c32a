/*
 * Lists the registered external widgets for the pane, filled by a task that the constructor posts
 * to the main loop. Until that task runs the list is empty and the marketplace reads as loading;
 * afterwards both change under one signal.
 */
#include "settings_window/WidgetsSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "widget_plugins/ExternalWidgetLoader.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

namespace palvo {

WidgetsSettingsViewModel::WidgetsSettingsViewModel(QObject* parent)
    : QObject(parent)
    , self_(std::make_shared<WidgetsSettingsViewModel*>(this))
{
    // The posted task may run after the model is destroyed, so it holds only a weak reference to
    // the slot that the destructor nulls.
    std::weak_ptr<WidgetsSettingsViewModel*> weak = self_;
    // As a catalogue would: the pane shows first, then what was found.
    postToMain([weak] {
        if (auto self = weak.lock(); self && *self)
            (*self)->load();
    });
}

WidgetsSettingsViewModel::~WidgetsSettingsViewModel() { *self_ = nullptr; }

void WidgetsSettingsViewModel::load()
{
    // Discovery has to come before the registry is read, or plug-ins not yet found would be
    // missing from the list.
    ExternalWidgetLoader::shared().discoverIfNeeded();
    entries_.clear();
    for (const ExternalWidgetRegistration& registration : ExternalWidgetRegistry::shared().registrations())
        entries_.append(QVariantMap { { QStringLiteral("name"), registration.metadata.displayName },
            { QStringLiteral("identifier"), registration.metadata.identifier },
            { QStringLiteral("symbolName"), registration.metadata.displaySystemImageName() } });
    marketplaceState_ = QStringLiteral("unavailable");
    emit stateChanged();
}

QString WidgetsSettingsViewModel::marketplaceMessage() const
{
    return marketplaceState_ == u"loading" ? localized("Loading the widget catalogue…")
                                           : localized("The widget catalogue is not available. Widgets can be installed from install links.");
}

QString WidgetsSettingsViewModel::widgetsFolder() const { return ExternalWidgetLoader::widgetsFolder(); }

} // namespace palvo
