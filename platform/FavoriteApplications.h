#pragma once

#include <QList>
#include <QUrl>

#include <optional>

namespace palvo {

// One thing the user keeps at hand in this desktop's own launcher or dock: an application
// (its desktop entry) or a folder, each by its file URL.
struct DesktopFavorite {
    enum class Kind { application, folder };
    Kind kind = Kind::application;
    QUrl url;

    static DesktopFavorite application(QUrl entry) { return { Kind::application, std::move(entry) }; }
    static DesktopFavorite folder(QUrl folder) { return { Kind::folder, std::move(folder) }; }
    bool operator==(const DesktopFavorite&) const = default;
};

// The applications and folders the user already keeps at hand in this desktop's own
// launcher or dock, in their order: what a first start brings into the dock where there
// is no system Dock to import from.
class FavoriteApplications {
public:
    virtual ~FavoriteApplications() = default;
    // The favourites in order, those whose entry or folder no longer exists left out;
    // none when this desktop keeps no such list.
    virtual std::optional<QList<DesktopFavorite>> favorites() const = 0;
};

} // namespace palvo
