/*
 * Lists the hidden applications from the shared preferences and lets the user bring them back.
 * Data flows one way: restoreApp changes only the preference, the observation notices it, and
 * reload rebuilds the rows. A change made elsewhere in the program takes the same path.
 */
#include "settings_window/HiddenAppsSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsImageProvider.h"

namespace palvo {

std::vector<AppSettingsEntry> hiddenAppEntries()
{
    const auto workspace = Platform::find<Workspace>();
    // Without a workspace the own identifier is unknown, and then no entry is filtered out.
    const std::optional<QString> own = workspace ? workspace->mainBundleIdentifier() : std::nullopt;
    std::vector<AppSettingsEntry> entries;
    for (const QString& identifier : PalvoPreferences::shared().hiddenAppBundleIdentifiers()) {
        if (own && identifier == *own)
            continue;
        entries.push_back(makeAppSettingsEntry(identifier));
    }
    sortAppSettingsEntries(entries);
    return entries;
}

HiddenAppsSettingsViewModel::HiddenAppsSettingsViewModel(QObject* parent)
    : QAbstractListModel(parent)
    , entries_(hiddenAppEntries())
{
    // The first function reads the list just so that it is tracked, and its result is dropped. The
    // second runs when that list changes.
    observation_ = bridgeTrackedChanges(
        this, [] { PalvoPreferences::shared().hiddenAppBundleIdentifiers(); }, [this] { reload(); });
}

HiddenAppsSettingsViewModel::~HiddenAppsSettingsViewModel() = default;

QString HiddenAppsSettingsViewModel::sectionTitle() const { return localized("Restore"); }
QString HiddenAppsSettingsViewModel::explanation() const
{
    return localized("Apps hidden with \"Hide in Palvo\" stay out of Palvo's pinned and running app surfaces until you restore them here.");
}
QString HiddenAppsSettingsViewModel::emptyText() const { return localized("No apps are currently hidden from Palvo."); }
QString HiddenAppsSettingsViewModel::restoreLabel() const { return localized("Show in Palvo"); }

// The swap has to sit between the begin and end calls, so views drop their old indexes before the
// rows change. entriesChanged is separate because isEmpty is a property, which the model's reset
// signals do not update.
void HiddenAppsSettingsViewModel::reload()
{
    beginResetModel();
    entries_ = hiddenAppEntries();
    endResetModel();
    emit entriesChanged();
}

int HiddenAppsSettingsViewModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant HiddenAppsSettingsViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const AppSettingsEntry& entry = entries_[std::size_t(index.row())];
    switch (role) {
    case BundleIdentifierRole: return entry.bundleIdentifier;
    case DisplayNameRole: return entry.displayName;
    case SubtitleRole: return entry.subtitle;
    // The view gets a source string to load the icon through, not the image itself.
    case IconSourceRole: return SettingsImageProvider::appIconSource(entry.bundleIdentifier);
    default: return {};
    }
}

QHash<int, QByteArray> HiddenAppsSettingsViewModel::roleNames() const
{
    return { { BundleIdentifierRole, "bundleIdentifier" }, { DisplayNameRole, "displayName" }, { SubtitleRole, "subtitle" },
        { IconSourceRole, "iconSource" } };
}

void HiddenAppsSettingsViewModel::restoreApp(const QString& bundleIdentifier)
{
    // entries_ is left alone here; the row disappears through reload.
    PalvoPreferences::shared().setAppHidden(bundleIdentifier, false);
}

} // namespace palvo
