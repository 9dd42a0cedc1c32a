#include "tests/journeys/JourneySteps.h"

namespace palvo::journey {

QList<Step> journeySteps()
{
    QList<Step> steps;
    steps << dockSteps();
    steps << fileSteps();
    steps << pictureSteps();
    steps << desktopWordsSteps();
    // Last: the session ends.
    steps << quittingSteps();
    return steps;
}

} // namespace palvo::journey
