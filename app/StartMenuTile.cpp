#include "app/StartMenuTile.h"

#include "start_menu/StartMenuService.h"
#include "tiles/TileNeighbours.h"

namespace palvo {

namespace {

// The tile's view of the start menu: its two flags mirror the service's, and its
// requests go to the service.
class ServiceStartMenuTile final : public TileStartMenu {
public:
    ServiceStartMenuTile()
    {
        StartMenuService& service = StartMenuService::shared();
        presented_ = service.isPresented().sink([this](const bool& presented) { isPresented_.setIfChanged(presented); });
        allApps_ = service.showsAllApps().sink([this](const bool& shows) { showsAllApps_.setIfChanged(shows); });
    }

    void setPresented(bool presented) override
    {
        if (presented)
            StartMenuService::shared().open();
        else
            StartMenuService::shared().close();
    }
    void setShowsAllApps(bool shows) override { StartMenuService::shared().setShowsAllApps(shows); }
    void toggle() override { StartMenuService::shared().toggle(); }

private:
    Cancellable presented_;
    Cancellable allApps_;
};

} // namespace

void installStartMenuTile() { SharedInstances::install<TileStartMenu>(std::make_unique<ServiceStartMenuTile>()); }

} // namespace palvo
