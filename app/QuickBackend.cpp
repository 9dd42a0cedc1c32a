/*
 * Picks the scene graph backend from the cheapest evidence that settles it: a set environment
 * variable, then the absence of a GPU device, then the renderer name of a probe context.
 * applyQuickBackend gathers these and chooseQuickBackend judges them from its parameters alone.
 * Only the software choice changes a setting; the other two leave Qt as it is.
 */
#include "app/QuickBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace palvo {

QuickBackendChoice chooseQuickBackend(const QString& environmentBackend, const std::optional<QString>& openGLRenderer)
{
    if (!environmentBackend.trimmed().isEmpty())
        return QuickBackendChoice::asTheEnvironmentSays;
    // No name stands for a failed probe and also for one that was skipped because no GPU device
    // was found.
    if (!openGLRenderer || openGLRenderer->trimmed().isEmpty())
        return QuickBackendChoice::software;
    const QString renderer = openGLRenderer->toLower();
    // Matched anywhere in the lower-cased name, so "LLVMpipe (256 bits)" gives software.
    for (const char* rasteriser : { "llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer" })
        if (renderer.contains(QLatin1String(rasteriser)))
            return QuickBackendChoice::software;
    return QuickBackendChoice::gpu;
}

bool hasGPUDevice(const QString& deviceFolder)
{
    const QDir dri(deviceFolder + QStringLiteral("/dri"));
    // Device nodes are listed only under the System filter.
    if (!dri.entryList({ QStringLiteral("renderD*") }, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return true;
    return QFileInfo::exists(deviceFolder + QStringLiteral("/nvidiactl"));
}

std::optional<QString> probeOpenGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    // The string belongs to OpenGL, so it is copied while the context is still current.
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<QString> name;
    if (renderer)
        name = QString::fromLatin1(renderer);
    context.doneCurrent();
    return name;
}

QuickBackendChoice applyQuickBackend()
{
    const QString environment = qEnvironmentVariable("QT_QUICK_BACKEND");
    const bool probe = environment.trimmed().isEmpty() && hasGPUDevice();
    const QuickBackendChoice choice = chooseQuickBackend(environment, probe ? probeOpenGLRenderer() : std::nullopt);
    if (choice == QuickBackendChoice::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

} // namespace palvo
