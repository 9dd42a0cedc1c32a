#pragma once

#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace palvo::test {

// Runs Qt's events (a bus, a process, sockets), the main queue and `alsoRun` until `done`
// holds; bounded, so that a fault fails the test rather than hanging it.
inline bool processUntil(const std::function<bool()>& done, const std::function<void()>& alsoRun = {})
{
    QDeadlineTimer bound(20000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        runUntilIdle();
        if (alsoRun)
            alsoRun();
    }
    return done();
}

} // namespace palvo::test
