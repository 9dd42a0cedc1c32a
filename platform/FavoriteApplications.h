#pragma once

#include <QList>
#include <QUrl>

#include <optional>

namespace palvo {

// The applications the user already keeps at hand in this desktop's own launcher or
// dock, in their order: what a first start brings into the dock where there is no
// system Dock to import from.
class FavoriteApplications {
public:
    virtual ~FavoriteApplications() = default;
    // The desktop entries (file URLs) of the favourites, in order, those whose entry no
    // longer exists left out; none when this desktop keeps no such list.
    virtual std::optional<QList<QUrl>> favoriteApplications() const = 0;
};

} // namespace palvo
