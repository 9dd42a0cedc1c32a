#include "app/LaunchpadTile.h"

#include "launchpad/LaunchpadOverlayService.h"
#include "tiles/TileNeighbours.h"

namespace palvo {

namespace {

// The tile's view of the launchpad: its presented state mirrors the overlay service's,
// and its requests go to the service.
class OverlayLaunchpadTile final : public TileLaunchpad {
public:
    OverlayLaunchpadTile()
    {
        mirror_ = LaunchpadOverlayService::shared().isPresented().sink([this](const bool& presented) { isPresented_.setIfChanged(presented); });
    }

    void setPresented(bool presented) override { LaunchpadOverlayService::shared().setPresented(presented); }
    void present() override { LaunchpadOverlayService::shared().present(); }

private:
    Cancellable mirror_;
};

} // namespace

void installLaunchpadTile() { SharedInstances::install<TileLaunchpad>(std::make_unique<OverlayLaunchpadTile>()); }

} // namespace palvo
