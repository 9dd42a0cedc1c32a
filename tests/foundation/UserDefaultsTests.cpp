#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::defaultsStorage;
using palvo::test::readFile;
using palvo::test::runUntilIdle;
using palvo::test::writeFile;

TEST(UserDefaults, TypedReadsTreatAValueOfTheWrongKindAsMissing)
{
    auto& defaults = UserDefaults::standard();
    defaults.set(QStringLiteral("bool"), true);
    defaults.set(QStringLiteral("int"), 3);
    defaults.set(QStringLiteral("integralReal"), 4.0);
    defaults.set(QStringLiteral("fraction"), 4.5);
    defaults.set(QStringLiteral("text"), QStringLiteral("12"));

    EXPECT_EQ(defaults.boolValue(QStringLiteral("bool")), true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("int")), std::nullopt) << "a bool key accepts only a bool";
    EXPECT_EQ(defaults.integer(QStringLiteral("int")), 3);
    EXPECT_EQ(defaults.integer(QStringLiteral("integralReal")), 4);
    EXPECT_EQ(defaults.integer(QStringLiteral("fraction")), std::nullopt) << "an integer key rejects fractions";
    EXPECT_EQ(defaults.integer(QStringLiteral("bool")), std::nullopt);
    EXPECT_EQ(defaults.real(QStringLiteral("int")), 3.0) << "a real key accepts any number";
    EXPECT_EQ(defaults.real(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults.string(QStringLiteral("int")), std::nullopt);
    EXPECT_TRUE(defaults.objectExists(QStringLiteral("text")));
    EXPECT_FALSE(defaults.objectExists(QStringLiteral("missing")));
}

TEST(UserDefaults, WritesAreCoalescedToOnePerMainLoopTurn)
{
    auto& defaults = UserDefaults::standard();
    for (int i = 0; i < 100; ++i)
        defaults.set(QStringLiteral("key%1").arg(i % 5), i);
    EXPECT_EQ(defaultsStorage().saveCount(QStringLiteral("verinalt.Palvo")), 0);
    runUntilIdle();
    EXPECT_EQ(defaultsStorage().saveCount(QStringLiteral("verinalt.Palvo")), 1);
    EXPECT_EQ(defaultsStorage().stored(QStringLiteral("verinalt.Palvo")).at(QStringLiteral("key4")).asInteger(), 99);

    defaults.remove(QStringLiteral("key0"));
    defaults.remove(QStringLiteral("not-there"));
    defaults.synchronize();
    EXPECT_EQ(defaultsStorage().saveCount(QStringLiteral("verinalt.Palvo")), 2) << "synchronize flushes at once";
    runUntilIdle();
    EXPECT_EQ(defaultsStorage().saveCount(QStringLiteral("verinalt.Palvo")), 2) << "nothing left to write";
}

TEST(UserDefaults, DomainRoundTripsThroughItsPropertyListFile)
{
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder);
    {
        UserDefaults dock(QStringLiteral("com.apple.dock"), storage);
        dock.set(QStringLiteral("autohide"), true);
        dock.set(QStringLiteral("orientation"), QStringLiteral("left"));
        dock.set(QStringLiteral("tilesize"), 48.0);
        dock.set(QStringLiteral("persistent-apps"), PlistValue(PlistValue::Array { PlistValue(PlistValue::Dictionary { { QStringLiteral("GUID"), 12 } }) }));
    } // written when it goes away
    EXPECT_TRUE(readFile(storage->pathFor(QStringLiteral("com.apple.dock"))).contains("<key>orientation</key>"));

    UserDefaults reread(QStringLiteral("com.apple.dock"), storage);
    EXPECT_EQ(reread.boolValue(QStringLiteral("autohide")), true);
    EXPECT_EQ(reread.string(QStringLiteral("orientation")), QStringLiteral("left"));
    EXPECT_EQ(reread.real(QStringLiteral("tilesize")), 48.0);
    EXPECT_EQ(reread.array(QStringLiteral("persistent-apps"))->size(), 1u);
}

TEST(UserDefaults, ReloadPicksUpWhatAnotherProcessWrote)
{
    auto storage = std::make_shared<FileDefaultsStorage>(test::temporaryFolder());
    UserDefaults mine(QStringLiteral("verinalt.Palvo"), storage);
    EXPECT_FALSE(mine.objectExists(QStringLiteral("palvo.snapshot")));
    {
        UserDefaults theirs(QStringLiteral("verinalt.Palvo"), storage);
        theirs.set(QStringLiteral("palvo.snapshot"), 1);
    }
    mine.reload();
    EXPECT_EQ(mine.integer(QStringLiteral("palvo.snapshot")), 1);
}

TEST(UserDefaults, AnUnreadableFileIsMovedAsideWithOneMessageThatSaysWhere)
{
    LogCapture logs;
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder);
    const QString path = storage->pathFor(QStringLiteral("verinalt.Palvo"));
    const QByteArray garbage("<?xml version=\"1.0\"?><plist><dict><key>torn");
    writeFile(path, garbage);

    UserDefaults defaults(QStringLiteral("verinalt.Palvo"), storage);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    const QStringList aside = QDir(folder).entryList({ QStringLiteral("verinalt.Palvo.plist.unreadable-*") });
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = QDir(folder).filePath(aside.first());
    EXPECT_EQ(readFile(asidePath), garbage) << "the user's file is kept intact";

    defaults.set(QStringLiteral("palvo.tileSize"), 64);
    defaults.synchronize();
    EXPECT_TRUE(readFile(path).contains("palvo.tileSize"));
    EXPECT_EQ(readFile(asidePath), garbage);

    const QStringList messages = logs.messages(QStringLiteral("UserDefaults"));
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.front().contains(path) && messages.front().contains(asidePath)) << messages.front().toStdString();
    EXPECT_FALSE(messages.front().contains(QStringLiteral("keeping"))) << "one account of what happened";
}

TEST(UserDefaults, TwoWritersOfOneDomainNeverLoseEachOthersKeys)
{
    // Two processes' views of one file: each changes its own keys, both write in turns.
    const QString folder = test::temporaryFolder();
    auto first = std::make_shared<FileDefaultsStorage>(folder);
    auto second = std::make_shared<FileDefaultsStorage>(folder);
    UserDefaults mine(QStringLiteral("verinalt.Palvo"), first);
    UserDefaults theirs(QStringLiteral("verinalt.Palvo"), second);
    mine.set(QStringLiteral("shared"), 1);
    mine.synchronize();
    theirs.reload();

    mine.set(QStringLiteral("palvo.mine"), 1);
    theirs.set(QStringLiteral("palvo.theirs"), 2);
    theirs.remove(QStringLiteral("shared"));
    theirs.synchronize();
    mine.synchronize(); // written after theirs, from a view that predates their write

    const PlistValue::Dictionary stored = FileDefaultsStorage(folder).load(QStringLiteral("verinalt.Palvo"));
    EXPECT_EQ(stored, (PlistValue::Dictionary { { QStringLiteral("palvo.mine"), 1 }, { QStringLiteral("palvo.theirs"), 2 } }));
    EXPECT_EQ(mine.integer(QStringLiteral("palvo.theirs")), 2) << "a write takes in what the other wrote";
    EXPECT_FALSE(mine.objectExists(QStringLiteral("shared"))) << "and what it removed";
}

TEST(UserDefaults, AnOutsideChangeReachesTheObserversThroughTheFolderWatch)
{
    const QString folder = test::temporaryFolder();
    UserDefaults mine(QStringLiteral("verinalt.Palvo"), std::make_shared<FileDefaultsStorage>(folder));
    mine.set(QStringLiteral("palvo.pending"), 1); // changed here, not written yet
    QList<QStringList> heard;
    Cancellable observation = mine.observeOutsideChanges([&heard](const QStringList& keys) { heard.append(keys); });

    // Another program replaces the file by renaming a new one over it.
    const QString path = QDir(folder).filePath(QStringLiteral("verinalt.Palvo.plist"));
    const PlistValue::Dictionary outside { { QStringLiteral("palvo.windowPosition"), QStringLiteral("left") },
        { QStringLiteral("palvo.pending"), 7 } };
    ASSERT_TRUE(writeFileAtomically(path, plist::toXml(PlistValue(outside))));

    QElapsedTimer elapsed;
    elapsed.start();
    while (heard.isEmpty() && elapsed.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        runUntilIdle();
    }
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.front(), QStringList { QStringLiteral("palvo.windowPosition") });
    EXPECT_EQ(mine.string(QStringLiteral("palvo.windowPosition")), QStringLiteral("left"));
    EXPECT_EQ(mine.integer(QStringLiteral("palvo.pending")), 1) << "a change not yet written keeps its value";

    mine.synchronize();
    EXPECT_EQ(FileDefaultsStorage(folder).load(QStringLiteral("verinalt.Palvo")),
        (PlistValue::Dictionary { { QStringLiteral("palvo.windowPosition"), QStringLiteral("left") }, { QStringLiteral("palvo.pending"), 1 } }));
}

TEST(UserDefaults, AFileBeingWrittenInPlaceIsLeftAloneWhileTheDomainIsInUse)
{
    const QString folder = test::temporaryFolder();
    UserDefaults mine(QStringLiteral("verinalt.Palvo"), std::make_shared<FileDefaultsStorage>(folder));
    mine.set(QStringLiteral("palvo.tileSpacing"), 3);
    mine.synchronize();
    const QString path = QDir(folder).filePath(QStringLiteral("verinalt.Palvo.plist"));
    writeFile(path, "<?xml version=\"1.0\"?><plist><dict><key>palvo.tile");

    mine.takeInOutsideChanges();
    EXPECT_EQ(mine.integer(QStringLiteral("palvo.tileSpacing")), 3) << "the values in use stay";
    EXPECT_TRUE(QDir(folder).entryList({ QStringLiteral("*.unreadable-*") }).isEmpty()) << "nothing moved while another writes";
}

TEST(AtomicFile, CrashBetweenTemporaryFileAndRenameLeavesTheOldFileIntact)
{
    const QString path = QDir(test::temporaryFolder()).filePath(QStringLiteral("state.plist"));
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    {
        AtomicFileWriter writer(path);
        ASSERT_TRUE(writer.writeTemporary("new"));
        EXPECT_EQ(readFile(path), "old");
        // the process "dies" here: no commit
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(QDir(test::temporaryFolder()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";

    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(readFile(path), "new");
}
