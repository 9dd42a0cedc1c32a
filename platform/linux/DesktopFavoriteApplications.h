#pragma once

#include "platform/FavoriteApplications.h"

#include <QString>

struct _GSettingsBackend;
struct _GSettingsSchemaSource;

namespace palvo {

// The favourites of the session: GNOME Shell's "favorite-apps" (through GSettings, where
// its schema is installed), else the first dock of the other dock's settings (its
// "dock-items" list, then any launcher file of its folder that list leaves out), else
// none. Desktop-file ids are looked up as GIO finds entries; launchers name their entry,
// or the folder they open, by its file URL.
class DesktopFavoriteApplications final : public FavoriteApplications {
public:
    // The session's own schemas, settings and home folder.
    DesktopFavoriteApplications();
    // These schemas and settings (tests: a fixture's compiled schemas and a memory
    // backend), and the other dock's launcher files below `configHome`.
    // The schema source and backend are referenced while this lives.
    DesktopFavoriteApplications(_GSettingsSchemaSource* schemas, _GSettingsBackend* backend, QString configHome);
    ~DesktopFavoriteApplications() override;
    DesktopFavoriteApplications(const DesktopFavoriteApplications&) = delete;
    DesktopFavoriteApplications& operator=(const DesktopFavoriteApplications&) = delete;

    std::optional<QList<DesktopFavorite>> favorites() const override;

    // The ids GNOME Shell's favourites are read from, and the other dock's first dock.
    static constexpr const char* shellSchema = "org.gnome.shell";
    static constexpr const char* shellKey = "favorite-apps";
    static constexpr const char* otherDockSchema = "net.launchpad.plank.dock.settings";
    static constexpr const char* otherDockPath = "/net/launchpad/plank/docks/dock1/";
    static constexpr const char* otherDockKey = "dock-items";

private:
    std::optional<QStringList> stringList(const char* schema, const char* path, const char* key) const;
    std::optional<QList<DesktopFavorite>> shellFavorites() const;
    std::optional<QList<DesktopFavorite>> otherDockFavorites() const;

    _GSettingsSchemaSource* schemas_ = nullptr;
    _GSettingsBackend* backend_ = nullptr;
    QString configHome_;
};

} // namespace palvo
