#pragma once

#include "foundation/RunLoop.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

// Small pieces the parts of the simulated desktop share.
namespace palvo::sim_desktop {

// The run loop's wall clock where one runs (virtual time in tests), else the machine's.
inline QDateTime currentWallClock()
{
    return RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc();
}

template <class T>
void eraseValue(std::vector<T>& values, const T& value)
{
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

} // namespace palvo::sim_desktop
