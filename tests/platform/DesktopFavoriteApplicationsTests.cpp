// GIO first: its headers use names that Qt's keywords would otherwise replace.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
// The memory backend is one of the backend interface's.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include "platform/linux/DesktopFavoriteApplications.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Schemas of the two sources as the desktop installs them: GNOME Shell's fixed schema
// and the other dock's relocatable one.
const char* const kSchemas = R"(<schemalist>
  <schema id="org.gnome.shell" path="/org/gnome/shell/">
    <key name="favorite-apps" type="as"><default>[]</default></key>
  </schema>
  <schema id="net.launchpad.plank.dock.settings">
    <key name="dock-items" type="as"><default>[]</default></key>
  </schema>
</schemalist>
)";

const char* const kOtherDockOnly = R"(<schemalist>
  <schema id="net.launchpad.plank.dock.settings">
    <key name="dock-items" type="as"><default>[]</default></key>
  </schema>
</schemalist>
)";

// CTest gives this program a data home of its own, where GIO finds the fixture's entries.
class FavoriteApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataHome_ = qEnvironmentVariable("XDG_DATA_HOME");
        if (!dataHome_.endsWith(QLatin1String("/palvo-test-data-home")))
            GTEST_SKIP() << "runs under CTest, with a data home of its own";
        for (const char* id : { "palvo-fav-alpha", "palvo-fav-beta", "palvo-fav-gamma" })
            test::writeFile(entryPath(id), "[Desktop Entry]\nType=Application\nName=" + QByteArray(id) + "\nExec=true\n");
        // GIO reads the applications folders once and follows them while its main context
        // runs: wait until it knows the fixture's entries.
        QDeadlineTimer deadline(10000);
        while (!knows("palvo-fav-gamma.desktop") && !deadline.hasExpired())
            g_main_context_iteration(nullptr, FALSE);
        ASSERT_TRUE(knows("palvo-fav-gamma.desktop"));
        backend_ = g_memory_settings_backend_new();
        configHome_ = test::temporaryFolder() + QStringLiteral("/config");
    }
    void TearDown() override
    {
        if (backend_)
            g_object_unref(backend_);
        if (schemas_)
            g_settings_schema_source_unref(schemas_);
    }

    static bool knows(const char* id)
    {
        GDesktopAppInfo* info = g_desktop_app_info_new(id);
        if (info)
            g_object_unref(info);
        return info != nullptr;
    }
    QString entryPath(const char* id) const { return dataHome_ + QStringLiteral("/applications/") + QString::fromLatin1(id) + QStringLiteral(".desktop"); }
    QUrl entryUrl(const char* id) const { return QUrl::fromLocalFile(entryPath(id)); }
    DesktopFavorite entry(const char* id) const { return DesktopFavorite::application(entryUrl(id)); }

    void compileSchemas(const char* xml)
    {
        const QString folder = test::temporaryFolder() + QStringLiteral("/schemas");
        test::writeFile(folder + QStringLiteral("/palvo-fixture.gschema.xml"), xml);
        QProcess compile;
        compile.start(QStringLiteral("glib-compile-schemas"), { folder });
        ASSERT_TRUE(compile.waitForFinished(30000));
        ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();
        GError* error = nullptr;
        schemas_ = g_settings_schema_source_new_from_directory(QFile::encodeName(folder).constData(), nullptr, TRUE, &error);
        ASSERT_TRUE(schemas_) << (error ? error->message : "");
    }
    void setList(const char* schemaId, const char* path, const char* key, const QStringList& values)
    {
        GSettingsSchema* schema = g_settings_schema_source_lookup(schemas_, schemaId, FALSE);
        ASSERT_TRUE(schema);
        GSettings* settings = g_settings_new_full(schema, backend_, path);
        QList<QByteArray> bytes;
        std::vector<const gchar*> strings;
        for (const QString& value : values)
            bytes.append(value.toUtf8());
        for (const QByteArray& value : bytes)
            strings.push_back(value.constData());
        strings.push_back(nullptr);
        ASSERT_TRUE(g_settings_set_strv(settings, key, strings.data()));
        g_object_unref(settings);
        g_settings_schema_unref(schema);
    }
    void writeLauncher(const char* name, const QByteArray& launcher)
    {
        test::writeFile(configHome_ + QStringLiteral("/plank/dock1/launchers/") + QString::fromLatin1(name),
            "[PlankDockItemPreferences]\nLauncher=" + launcher + "\n");
    }

    QString dataHome_;
    QString configHome_;
    GSettingsBackend* backend_ = nullptr;
    GSettingsSchemaSource* schemas_ = nullptr;
};

// GNOME Shell's favourites come first, in their order, without those whose entry is gone,
// even where the other dock keeps launchers too.
TEST_F(FavoriteApplicationsTest, TheShellsFavouritesInTheirOrder)
{
    compileSchemas(kSchemas);
    setList("org.gnome.shell", nullptr, "favorite-apps", { "palvo-fav-gamma.desktop", "palvo-fav-gone.desktop", "palvo-fav-alpha.desktop" });
    writeLauncher("beta.dockitem", entryUrl("palvo-fav-beta").toEncoded());
    const DesktopFavoriteApplications favorites(schemas_, backend_, configHome_);
    EXPECT_EQ(favorites.favorites(), (QList<DesktopFavorite> { entry("palvo-fav-gamma"), entry("palvo-fav-alpha") }));
}

// Without the shell's schema, the other dock's first dock: the launchers in the order of
// its list, then those it leaves out by name, applications and folders each in their
// place; launchers of something else (a plain file), of an entry or a folder that is
// gone, or that the list names but that do not exist are left out.
TEST_F(FavoriteApplicationsTest, ElseTheOtherDocksLaunchersInItsOrder)
{
    compileSchemas(kOtherDockOnly);
    const QString projects = test::temporaryFolder() + QStringLiteral("/Projects");
    const QString notes = test::temporaryFolder() + QStringLiteral("/notes.txt");
    ASSERT_TRUE(QDir().mkpath(projects));
    test::writeFile(notes, "a file, not a folder\n");
    setList("net.launchpad.plank.dock.settings", "/net/launchpad/plank/docks/dock1/", "dock-items",
        { "gamma.dockitem", "missing.dockitem", "folder.dockitem", "file.dockitem", "alpha.dockitem", "projects.dockitem" });
    writeLauncher("alpha.dockitem", entryUrl("palvo-fav-alpha").toEncoded());
    writeLauncher("gamma.dockitem", entryUrl("palvo-fav-gamma").toEncoded());
    writeLauncher("folder.dockitem", QUrl::fromLocalFile(dataHome_).toEncoded());
    writeLauncher("file.dockitem", QUrl::fromLocalFile(notes).toEncoded());
    // Named with a closing slash, as a folder often is; it is the same folder.
    writeLauncher("projects.dockitem", QUrl::fromLocalFile(projects + QStringLiteral("/")).toEncoded());
    writeLauncher("beta.dockitem", entryUrl("palvo-fav-beta").toEncoded());
    writeLauncher("gone.dockitem", entryUrl("palvo-fav-gone").toEncoded());
    writeLauncher("gone-folder.dockitem", QUrl::fromLocalFile(test::temporaryFolder() + QStringLiteral("/Gone")).toEncoded());
    const DesktopFavorite data = DesktopFavorite::folder(QUrl::fromLocalFile(dataHome_));
    const DesktopFavorite projectsFolder = DesktopFavorite::folder(QUrl::fromLocalFile(projects));
    const DesktopFavoriteApplications favorites(schemas_, backend_, configHome_);
    EXPECT_EQ(favorites.favorites(),
        (QList<DesktopFavorite> { entry("palvo-fav-gamma"), data, entry("palvo-fav-alpha"), projectsFolder, entry("palvo-fav-beta") }));

    // Without its settings, the launchers alone, by name.
    const DesktopFavoriteApplications filesOnly(nullptr, backend_, configHome_);
    EXPECT_EQ(filesOnly.favorites(),
        (QList<DesktopFavorite> { entry("palvo-fav-alpha"), entry("palvo-fav-beta"), data, entry("palvo-fav-gamma"), projectsFolder }));
}

TEST_F(FavoriteApplicationsTest, NoSourceGivesNoList)
{
    const DesktopFavoriteApplications nothing(nullptr, backend_, configHome_);
    EXPECT_EQ(nothing.favorites(), std::nullopt);
}

} // namespace
