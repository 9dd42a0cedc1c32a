// What `cmake --install` (or the Debian package) lays down: the programs and their data
// where the programs look for them, a desktop entry a desktop accepts, and the icon it names.
#include "platform/linux/SessionProgram.h"
#include "tests/install/InstalledTree.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.error.isEmpty()) << tree.error.toStdString(); }
    const InstalledTree& tree = installedTree();
};

TEST_F(InstalledLayout, TheProgramsAndTheirDataLieWhereTheProgramsLookForThem)
{
    // The three programs side by side, and nothing else: no tool or test of the build.
    EXPECT_EQ(filesBelow(tree.path("bin")), (QStringList { "Palvo", "PalvoDockWatchdog", "palvo-now-playing" }));
    for (const QString& program : filesBelow(tree.path("bin")))
        EXPECT_TRUE(isRunnableProgram(tree.path("bin/" + program))) << program.toStdString();

#ifdef PALVO_HAS_CALENDARS_MODULE
    // The calendars' module, where the program loads it from (../lib/palvo beside bin).
    EXPECT_EQ(filesBelow(tree.path("lib")), QStringList { "palvo/palvo-calendars.so" });
#else
    EXPECT_FALSE(QFileInfo::exists(tree.path("lib")));
#endif

    // Every file of the built-in themes and the onboarding videos, as they are in the sources.
    for (const char* data : { "themes", "onboarding" }) {
        const QString source = QDir(PALVO_SOURCE_DIR "/resources").filePath(data);
        const QString installed = tree.path(QStringLiteral("share/palvo/") + (QLatin1String(data) == "themes" ? "BuiltInThemes" : "onboarding"));
        ASSERT_FALSE(filesBelow(source).isEmpty()) << data;
        EXPECT_EQ(contentsBelow(installed), contentsBelow(source)) << data;
    }
    // Installed for one user (prefix ~/.local), share/palvo is also the folder where Palvo
    // keeps the user's own themes, widget plug-ins and its watchdog state file: the
    // installed data takes none of their names.
    for (const char* usersOwn : { "Themes", "Widgets", "SystemDockVisibilityState.plist" })
        EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("share/palvo/") + usersOwn))) << usersOwn;
}

TEST_F(InstalledLayout, TheDesktopEntryIsValidAndStartsTheInstalledPalvoForPalvoLinks)
{
    const QString entry = tree.path("share/applications/verinalt.Palvo.desktop");
    ASSERT_TRUE(QFileInfo(entry).isFile());
    EXPECT_EQ(desktopEntryComplaints(entry), QString());

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(desktopEntryValue(text, "Type"), "Application");
    EXPECT_EQ(desktopEntryValue(text, "Name"), "Palvo");
    EXPECT_EQ(desktopEntryValue(text, "Icon"), "verinalt.Palvo");
    EXPECT_FALSE(desktopEntryValue(text, "Categories").value_or(QString()).isEmpty());
    EXPECT_TRUE(desktopEntryValue(text, "MimeType").value_or(QString()).split(u';').contains("x-scheme-handler/palvo"));
    const QString exec = desktopEntryValue(text, "Exec").value_or(QString());
    EXPECT_EQ(programOfDesktopEntryExec(exec), QDir(tree.prefix).filePath("bin/Palvo")) << exec.toStdString();
    EXPECT_TRUE(exec.endsWith(" %u")) << "a palvo: link is handed to the program";
}

TEST_F(InstalledLayout, TheBuildFolderInstalledIntoAPrefixWithSpacesNamesItsProgramInQuotes)
{
    if (!tree.fromThisBuild)
        GTEST_SKIP() << "the package's prefix is fixed";
    const QString prefix = QDir(temporaryFolder()).filePath("a home/with $pecial%/.local");
    ASSERT_EQ(installThisBuild(prefix), QString());
    const QString entry = QDir(prefix).filePath("share/applications/verinalt.Palvo.desktop");
    EXPECT_EQ(desktopEntryComplaints(entry), QString());
    EXPECT_EQ(programOfEntry(entry), QDir(prefix).filePath("bin/Palvo"));
}

TEST_F(InstalledLayout, TheIconComesScalableAndInTheSizesItsFoldersName)
{
    const QString icons = tree.path("share/icons/hicolor");
    QFile svg(QDir(icons).filePath("scalable/apps/verinalt.Palvo.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&svg);
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QLatin1String("svg"));
    EXPECT_EQ(reader.attributes().value("viewBox"), QLatin1String("0 0 256 256"));

    QStringList sizes = QDir(icons).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sizes.removeAll("scalable");
    EXPECT_GE(sizes.size(), 3) << "a few sizes beside the scalable one";
    for (const QString& size : sizes) {
        SCOPED_TRACE(size.toStdString());
        const int pixels = size.section(u'x', 0, 0).toInt();
        ASSERT_EQ(size, QStringLiteral("%1x%1").arg(pixels));
        const QImage image(QDir(icons).filePath(size + "/apps/verinalt.Palvo.png"));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(pixels, pixels));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are clear";
        EXPECT_EQ(qAlpha(image.pixel(pixels / 2, pixels / 4)), 255) << "the tile is opaque";
    }
}

} // namespace
