#pragma once

class QQmlEngine;

namespace palvo {

// The QML engine the dock's windows share once the application has installed one: one
// type loader thread, one JavaScript heap, and each view's types compiled once for the
// whole process instead of once per window. Null while none is installed (tests, tools),
// so that each window makes an engine of its own, as a view does without one.
QQmlEngine* sharedQmlEngine();

// Installs `engine` as the shared one for as long as this object lives; the engine must
// outlive every window made while it is installed.
class SharedQmlEngineInstallation {
public:
    explicit SharedQmlEngineInstallation(QQmlEngine& engine);
    ~SharedQmlEngineInstallation();
    SharedQmlEngineInstallation(const SharedQmlEngineInstallation&) = delete;
    SharedQmlEngineInstallation& operator=(const SharedQmlEngineInstallation&) = delete;

private:
    QQmlEngine* previous_;
};

} // namespace palvo
