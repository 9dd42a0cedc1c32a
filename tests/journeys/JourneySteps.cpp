#include "tests/journeys/JourneySteps.h"

namespace palvo::journey {

QList<Step> journeySteps()
{
    QList<Step> steps;
    steps << dockSteps();
    steps << fileSteps();
    steps << pictureSteps();
    steps << desktopWordsSteps();
    steps << windowSteps();
    steps << folderFallbackSteps();
    steps << menuClickSteps();
    steps << backdropSteps();
    steps << counterpartSteps();
    steps << surfaceSteps();
    steps << edgeSteps();
    steps << outsideRequestsSteps();
    // Its last step starts Palvo anew, as on a first start.
    steps << appsSteps();
    // Last: the session ends.
    steps << quittingSteps();
    return steps;
}

} // namespace palvo::journey
