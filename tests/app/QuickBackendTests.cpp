/*
 * Checks the two decisions behind the choice of Qt Quick renderer: which backend follows from the
 * environment and the OpenGL renderer's name, and whether a device folder shows a GPU. Both take
 * their inputs as arguments, so the tables need neither a graphics driver nor the real device
 * folder.
 */
#include "app/QuickBackend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace palvo;

TEST(QuickBackend, SoftwareRasterisersAndMissingOpenGLChooseTheSoftwareRendererAndTheEnvironmentWins)
{
    // A renderer without a value means no OpenGL context could be had; an empty string means there
    // was one but it gave no name. Both lead to software.
    struct Case {
        const char* name;
        QString environment;
        std::optional<QString> renderer;
        QuickBackendChoice expected;
    };
    // The AMD row names LLVM too, so that word alone must not count as a software rasteriser. A
    // set environment wins in both directions, but one of blanks only counts as unset.
    const Case cases[] = {
        { "llvmpipe", "", QString("llvmpipe (LLVM 15.0.6, 256 bits)"), QuickBackendChoice::software },
        { "softpipe", "", QString("softpipe"), QuickBackendChoice::software },
        { "classic swrast", "", QString("Software Rasterizer"), QuickBackendChoice::software },
        { "no context", "", std::nullopt, QuickBackendChoice::software },
        { "empty renderer", "", QString(""), QuickBackendChoice::software },
        { "a GPU", "", QString("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), QuickBackendChoice::gpu },
        { "another GPU", "", QString("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"), QuickBackendChoice::gpu },
        { "environment over rasteriser", "opengl", QString("llvmpipe (LLVM 15.0.6, 256 bits)"), QuickBackendChoice::asTheEnvironmentSays },
        { "environment over GPU", "software", QString("Mesa Intel(R) UHD Graphics 620"), QuickBackendChoice::asTheEnvironmentSays },
        { "blank environment is unset", "  ", std::nullopt, QuickBackendChoice::software },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseQuickBackend(c.environment, c.renderer), c.expected) << c.name;
}

TEST(QuickBackend, OnlyARenderNodeOrTheNVIDIAControlDeviceCountsAsAGPU)
{
    struct Case {
        const char* name;
        QStringList files;
        bool expected;
    };
    const Case cases[] = {
        { "no dri folder", {}, false },
        { "card node only (display without rendering)", { "dri/card0" }, false },
        { "render node", { "dri/card0", "dri/renderD128" }, true },
        { "NVIDIA control device", { "nvidiactl", "nvidia0" }, true },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder in place of the device folder, so no file carries over to
        // the next.
        QTemporaryDir dev;
        ASSERT_TRUE(dev.isValid());
        // Opening a file does not create its parent folder, so this one must exist before the
        // "dri/..." entries are written.
        QDir(dev.path()).mkpath(QStringLiteral("dri"));
        for (const QString& file : c.files) {
            // Empty regular files are enough for a positive answer: the check goes by the entries'
            // names, not by whether they are working devices.
            QFile f(dev.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        }
        EXPECT_EQ(hasGPUDevice(dev.path()), c.expected) << c.name;
    }
}
