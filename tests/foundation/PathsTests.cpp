/*
 * Checks where the program's folders lie: below the XDG variables, below the home folder when such
 * a variable is unset or relative, or below a single root chosen with useFoldersBelow. The fixture
 * points the variables at a home inside the test's folder. All of this is state of the whole
 * process, so whatever a test changes has to be put back before the next one runs.
 */
#include "foundation/Paths.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;

namespace {

// The desktop's own folders in a fixture home, with the test root out of the way.
class DesktopFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = test::temporaryFolder() + QStringLiteral("/home");
        // Saved before they are overwritten. An unset variable is kept as a null byte array, which
        // differs from one set to nothing, and TearDown unsets it again instead of setting it.
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
            saved_.append({ name, qgetenv(name) });
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_ + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home_ + QStringLiteral("/.cache")));
        paths::setRootForTesting({});
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own reset, so the demo root is dropped here as
        // well; later tests would otherwise inherit it.
        paths::useFoldersBelow({});
        for (const auto& [name, value] : saved_)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        paths::setRootForTesting(test::temporaryFolder());
    }
    QString home_;
    // The names are string literals, so keeping bare pointers to them is enough.
    QList<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(DesktopFolders, ADemoRunKeepsEveryFolderOfItsOwnButTheTrash)
{
    // Taken before the switch, to compare with the demo's folders and to check at the end that the
    // switch was undone.
    const QStringList desktop { paths::preferencesDirectory(), paths::applicationSupportDirectory(), paths::cachesDirectory() };
    EXPECT_EQ(desktop, (QStringList { home_ + "/.config/palvo/preferences", home_ + "/.local/share/palvo", home_ + "/.cache/palvo" }));
    const QString trash = paths::trashFilesDirectory();

    const QString demo = paths::demoFoldersRoot();
    EXPECT_EQ(demo, home_ + "/.local/share/palvo/demo");
    paths::useFoldersBelow(demo);
    const QStringList own { paths::preferencesDirectory(), paths::applicationSupportDirectory(), paths::cachesDirectory() };
    // The demo root lies inside the desktop's data folder, so a demo folder may be below a desktop
    // one. Only the reverse is ruled out: a desktop folder equal to or below the demo folder of
    // the same kind.
    for (qsizetype i = 0; i < own.size(); ++i) {
        EXPECT_TRUE(own[i].startsWith(demo + "/")) << own[i].toStdString();
        // No file of the desktop's is one of the demo's.
        EXPECT_FALSE(desktop[i].startsWith(own[i] + "/") || own[i] == desktop[i]) << own[i].toStdString();
    }
    EXPECT_EQ(paths::trashFilesDirectory(), trash) << "the desktop's Trash is every Palvo's";
    // Asked again, the demo's folders stay below the desktop's data home.
    EXPECT_EQ(paths::demoFoldersRoot(), demo);

    // A program this Palvo starts (the watchdog, a helper) finds the same folders.
    QProcess child;
    // Without arguments, env prints the environment it inherited, one variable to a line, so the
    // output shows what a started program is given.
    child.start(QStringLiteral("/usr/bin/env"), {});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(child.readAllStandardOutput().split('\n').contains("PALVO_FOLDERS=" + QFile::encodeName(demo)));

    paths::useFoldersBelow({});
    EXPECT_EQ((QStringList { paths::preferencesDirectory(), paths::applicationSupportDirectory(), paths::cachesDirectory() }), desktop);
}

// A relative path in XDG_CONFIG_HOME, XDG_DATA_HOME or XDG_CACHE_HOME counts as unset.
// Palvo used it, and wrote below whatever folder it was started from.
TEST_F(DesktopFolders, ARelativeFolderInTheEnvironmentIsIgnored)
{
    const QByteArray savedHome = qgetenv("HOME");
    // The fallback starts from the home folder, so HOME has to point into the fixture for the
    // expected paths to hold. The fixture does not save HOME, so this test restores it itself.
    qputenv("HOME", QFile::encodeName(home_));
    const struct {
        const char* variable;
        // A function and not a finished path, because the folder must be worked out again under
        // each value of the variable.
        std::function<QString()> folder;
        QString expected;
    } cases[] = {
        { "XDG_CONFIG_HOME", paths::preferencesDirectory, home_ + "/.config/palvo/preferences" },
        { "XDG_DATA_HOME", paths::applicationSupportDirectory, home_ + "/.local/share/palvo" },
        { "XDG_DATA_HOME", paths::trashFilesDirectory, home_ + "/.local/share/Trash/files" },
        { "XDG_CACHE_HOME", paths::cachesDirectory, home_ + "/.cache/palvo" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // This is the fixture's value, put back after the case so that the next one, which may use
        // the same variable, starts from the same environment.
        const QByteArray saved = qgetenv(c.variable);
        // The tilde is expanded by a shell, not by the environment, so the last value is an
        // ordinary relative path.
        for (const char* relative : { "relative/folder", "./here", "~/not-expanded" }) {
            qputenv(c.variable, relative);
            EXPECT_EQ(c.folder().toStdString(), c.expected.toStdString()) << relative;
        }
        qunsetenv(c.variable);
        EXPECT_EQ(c.folder().toStdString(), c.expected.toStdString()) << "unset";
        qputenv(c.variable, saved);
    }
    qputenv("HOME", savedHome);
}

} // namespace
