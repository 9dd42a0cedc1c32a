/*
 * Checks that Xfce's desktop picture is found through xfconf, first by reading properties straight
 * from a fake settings daemon and then by asking for the picture of one monitor. The fake must own
 * its bus name before the first query, and the picture is a real file saved in the temporary
 * folder.
 */
#include "platform/linux/SessionDesktopPictures.h"
#include "tests/platform_dbus/FakeXfconf.h"
#include "tests/support/TestWorld.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Xfce keeps its desktop picture in xfconf; the session's settings daemon tells it.
TEST(XfconfDesktopPicture, TheSettingsDaemonTellsXfcesPicture)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    const QString picture = test::temporaryFolder() + QStringLiteral("/lake.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    // The path names the monitor after the prefix "monitor", which is how HDMI-1 finds this entry
    // below.
    const QString key = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image");

    // Registered before anything asks: the bus would start the installed daemon.
    test::FakeXfconf xfconf({ { QStringLiteral("xfce4-desktop"),
        { { key, picture }, { QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/image-style"), 5 },
            { QStringLiteral("/desktop-icons/style"), 2 } } } });
    ASSERT_TRUE(xfconf.isRegistered());
    const SessionDesktopPictureSources session;
    const QVariantMap properties = session.xfconfProperties(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop"));
    EXPECT_EQ(properties.value(key).toString(), picture);
    EXPECT_EQ(properties.value(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/image-style")).toInt(), 5);
    EXPECT_FALSE(properties.contains(QStringLiteral("/desktop-icons/style"))) << "only below the base asked for";
    EXPECT_TRUE(session.xfconfProperties(QStringLiteral("missing-channel"), QStringLiteral("/")).isEmpty()) << "an error answer: nothing";

    // The whole way, on an Xfce session.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    // Built after the variable is set, so that the session is seen as Xfce.
    const SessionDesktopPictures pictures(std::make_shared<SessionDesktopPictureSources>(), test::temporaryFolder() + QStringLiteral("/cache"));
    EXPECT_EQ(pictures.desktopImageURL(QStringLiteral("HDMI-1")), QUrl::fromLocalFile(picture));
    // The environment belongs to the whole process, so tests that run later would otherwise also
    // see an Xfce session.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

} // namespace
