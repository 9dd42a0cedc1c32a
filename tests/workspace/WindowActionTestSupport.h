#pragma once

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "workspace/WindowRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace palvo::test {

// A fixture for tests that act on the windows of a simulated desktop: it starts a
// service on the desktop and finds the tracked and the simulated windows by title.
class WindowActionTest : public ::testing::Test {
protected:
    std::shared_ptr<SimDesktop> desktop;

    // Installs the desktop, brings up `Service` (which tracks the windows), lets it
    // settle and forgets the requests made so far.
    template <class Service>
    Service& startService(const SimDesktopBuilder& builder)
    {
        desktop = builder.install();
        auto& service = Service::shared();
        runUntilIdle();
        desktop->clearRequests();
        return service;
    }

    AppWindow tracked(const QString& title) const
    {
        for (const auto& window : WindowRegistry::shared().windows().get())
            if (window.windowTitle == title)
                return window;
        ADD_FAILURE() << "no tracked window " << title.toStdString();
        return {};
    }

    QList<AppWindow> trackedAll(const QStringList& titles) const
    {
        QList<AppWindow> result;
        for (const auto& title : titles)
            result.append(tracked(title));
        return result;
    }

    const SimWindow& simWindow(const QString& title) const { return *desktop->window(*desktop->windowTitled(title)); }
    std::int32_t pid(const QString& bundle) const { return *desktop->pidOf(bundle); }
};

} // namespace palvo::test
