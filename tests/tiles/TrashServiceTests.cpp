/*
 * Checks how a trash folder's emptiness is decided and republished, using real folders under the
 * test's temporary folder. The static isFolderEmpty() is tried on its own against missing, empty,
 * filled and unreadable folders. The later tests install a TestTrash as the shared service, change
 * the disk directly and then call trashDidChange(), so the recount happens at a known point. They
 * read isEmpty() and watchedPaths() back to see what it found.
 */
#include "tiles/TrashService.h"

#include "foundation/Paths.h"
#include "foundation/Shared.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WithoutPrivileges.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


using namespace palvo;

namespace {

// The parent folder must exist already. ASSERT_TRUE returns from this helper only, so after a
// failed open the test is marked failed but its caller runs on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A Trash at a path of the test's own.
class TestTrash final : public TrashService {
public:
    explicit TestTrash(QString path)
        : TrashService(std::move(path))
    {
    }
};

} // namespace

TEST(TrashService, TheDesktopTrashIsTheFilesFolderOfTheDataHome)
{
    const QString expected = QDir::cleanPath(paths::trashFilesDirectory());
    EXPECT_TRUE(expected.endsWith("/Trash/files"));
    // Shows that the data home was redirected, so the shared service looks at the test's folder
    // and not at the desktop's real Trash.
    EXPECT_TRUE(expected.startsWith(test::temporaryFolder()));
    EXPECT_EQ(TrashService::shared().trashPath(), expected);
    EXPECT_TRUE(TrashService::shared().isEmpty().get()) << "no Trash folder yet counts as empty";
}

TEST(TrashService, EmptinessOfFolders)
{
    const QString root = test::temporaryFolder();
    struct Case {
        const char* what;
        std::function<QString()> make;
        bool empty;
    };
    const QList<Case> cases {
        { "missing folder", [&] { return root + "/missing"; }, true },
        { "empty folder", [&] { QDir(root).mkpath("empty"); return root + "/empty"; }, true },
        { "only hidden files", [&] { QDir(root).mkpath("hidden"); touch(root + "/hidden/.DS_Store"); return root + "/hidden"; }, true },
        { "a file", [&] { QDir(root).mkpath("file"); touch(root + "/file/report.pdf"); return root + "/file"; }, false },
        { "a folder", [&] { QDir(root).mkpath("folder/Old Stuff"); return root + "/folder"; }, false },
        { "a file instead of a folder", [&] { touch(root + "/plain"); return root + "/plain"; }, true },
    };
    // Each folder is made here, just before it is examined. The cases share one root but use names
    // of their own, so none sees another's files.
    for (const Case& c : cases)
        EXPECT_EQ(TrashService::isFolderEmpty(c.make()), c.empty) << c.what;
}

TEST(TrashServiceWithoutPrivileges, AnUnreadableFolderCountsAsEmpty)
{
    PALVO_REQUIRE_PERMISSIONS_BIND();
    const QString path = test::temporaryFolder() + "/locked";
    QDir().mkpath(path);
    touch(path + "/secret.txt");
    // With no permission bits the folder cannot be listed although it holds a file, so the result
    // comes from the failed reading and not from real emptiness.
    QFile::setPermissions(path, QFileDevice::Permissions());
    EXPECT_TRUE(TrashService::isFolderEmpty(path));
    // Given back so that the folder can be listed and its contents deleted afterwards.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(TrashService, FollowsItemsMovedInAndOut)
{
    const QString path = test::temporaryFolder() + "/Trash/files";
    QDir().mkpath(path);
    TrashService& trash = SharedInstances::install<TrashService>(std::make_unique<TestTrash>(path));
    int publications = 0;
    // dropFirst() leaves out the value a new subscriber receives at once, so the counter holds
    // recounts alone.
    Cancellable token = trash.isEmpty().publisher().dropFirst().sink([&](const bool&) { ++publications; });
    EXPECT_TRUE(trash.isEmpty().get());

    touch(path + "/draft.txt");
    trash.trashDidChange();
    EXPECT_FALSE(trash.isEmpty().get());
    trash.trashDidChange();
    EXPECT_EQ(publications, 2) << "published each time it is counted, changed or not";

    QFile::remove(path + "/draft.txt");
    trash.trashDidChange();
    EXPECT_TRUE(trash.isEmpty().get());
}

TEST(TrashService, TheWatcherIsSetUpAgainAfterEveryChange)
{
    const QString trashRoot = test::temporaryFolder() + "/Trash";
    const QString path = trashRoot + "/files";
    // No Trash yet: its nearest existing parent is watched, so its creation is noticed.
    TrashService& trash = SharedInstances::install<TrashService>(std::make_unique<TestTrash>(path));
    // Both Trash/files and Trash are missing, so the search climbs two levels to the temporary
    // folder.
    EXPECT_EQ(trash.watchedPaths(), QStringList { test::temporaryFolder() });

    QDir().mkpath(path);
    touch(path + "/photo.png");
    trash.trashDidChange();
    EXPECT_FALSE(trash.isEmpty().get());
    // The watch has moved from the parent to the folder itself.
    EXPECT_EQ(trash.watchedPaths(), QStringList { path });

    // The folder goes away: back to watching its parent.
    QDir(trashRoot).removeRecursively();
    trash.trashDidChange();
    EXPECT_TRUE(trash.isEmpty().get());
    EXPECT_EQ(trash.watchedPaths(), QStringList { test::temporaryFolder() });

    // A new folder at the same path is watched and counted.
    QDir().mkpath(path);
    touch(path + "/again.txt");
    trash.trashDidChange();
    EXPECT_FALSE(trash.isEmpty().get());
    EXPECT_EQ(trash.watchedPaths(), QStringList { path });
}
