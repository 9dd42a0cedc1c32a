/*
 * Publishes the growth reported during layout on a later main-queue turn, and separately computes
 * the lengthened chrome from values its caller passes in.
 */
#include "dock_model/DockChromeMetricsService.h"

#include "foundation/RunLoop.h"

#include <cmath>

namespace palvo {

DockChromeMetricsService::DockChromeMetricsService()
    : self_(std::make_shared<DockChromeMetricsService*>(this))
{
}

DockChromeMetricsService::~DockChromeMetricsService() = default;

void DockChromeMetricsService::reportAlongAxisGrowth(double growth)
{
    // The queued job can outlive the service; locking then fails and the report is dropped.
    std::weak_ptr<DockChromeMetricsService*> weakSelf = self_;
    postToMain([weakSelf, growth] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        Published<double>& value = (*self)->alongAxisGrowth_;
        // Compared when the job runs, so earlier queued reports count.
        if (std::abs(value.get() - growth) > tolerance)
            value.set(growth);
    });
}

Size DockChromeMetricsService::displayedChromeSize(Size chromeSize, double growth, MagnificationAxis axis,
    bool magnificationEnabled, bool windowSpansWholeAxis)
{
    // The negated comparisons also reject NaN. A 400 by 80 chrome growing 24 along x becomes 424
    // by 80.
    if (!(chromeSize.width > 0 && chromeSize.height > 0) || !magnificationEnabled || windowSpansWholeAxis
        || !(growth > 0))
        return chromeSize;
    if (axis == MagnificationAxis::x)
        chromeSize.width += growth;
    else
        chromeSize.height += growth;
    return chromeSize;
}

} // namespace palvo
