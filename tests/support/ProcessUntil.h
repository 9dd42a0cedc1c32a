#pragma once

#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace palvo::test {

// Runs Qt's events (a bus, a process, sockets) and the main queue until `done` holds;
// bounded, so that a fault fails the test rather than hanging it.
inline bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer bound(20000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        runUntilIdle();
    }
    return done();
}

} // namespace palvo::test
