#pragma once

#include <QString>

#include <optional>

namespace palvo {

// Which Qt Quick scene graph backend the dock renders with. Through a software OpenGL
// rasteriser every window compiles and runs its shaders on the CPU, which costs far
// more than Qt Quick's own software renderer; with a GPU, OpenGL stays.
enum class QuickBackendChoice {
    // QT_QUICK_BACKEND is set: Qt follows it, the dock does not interfere.
    asTheEnvironmentSays,
    software,
    gpu,
};

// `environmentBackend` is QT_QUICK_BACKEND's value (empty when unset); `openGLRenderer` is
// the GL_RENDERER string of a probe context, or nothing when no OpenGL context could be made.
QuickBackendChoice chooseQuickBackend(const QString& environmentBackend, const std::optional<QString>& openGLRenderer);

// Whether `deviceFolder` (normally /dev) holds a device a GPU driver renders through: a DRM
// render node (`dri/renderD*`) or the proprietary NVIDIA control device. Without one, any
// OpenGL would be a software rasteriser, so there is no need to load a driver to find out
// (loading one costs megabytes and a thread per core for the rest of the run).
bool hasGPUDevice(const QString& deviceFolder = QStringLiteral("/dev"));

// The GL_RENDERER string of a throwaway context, or nothing when none can be made. Needs
// the GUI application.
std::optional<QString> probeOpenGLRenderer();

// Chooses and applies the backend; call after the GUI application exists and before any
// Qt Quick window does.
QuickBackendChoice applyQuickBackend();

} // namespace palvo
