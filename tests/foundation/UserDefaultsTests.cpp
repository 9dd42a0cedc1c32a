#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "tests/support/HandBuiltPropertyLists.h"
#include "tests/support/LosingWritesStorage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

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
    auto storage = std::make_shared<FileDefaultsStorage>(folder, UnreadableFileRetry { 1, nullptr });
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

namespace {

const QString kDomain = QStringLiteral("verinalt.Palvo");

PlistValue::Dictionary fileValues(const QString& path)
{
    const auto parsed = plist::parse(readFile(path));
    return parsed ? parsed->dictionary() : PlistValue::Dictionary();
}

// What was kept aside: files, and pipes, sockets and links too.
QStringList setAside(const QString& folder)
{
    return QDir(folder).entryList({ kDomain + QStringLiteral(".plist.unreadable-*") }, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// A full set of preferences, as another program sees them too: Palvo's own keys and
// one of the other program's.
const PlistValue::Dictionary kFull {
    { QStringLiteral("palvo.pinnedItems"), QByteArray("[{\"id\":\"app:a\"}]") },
    { QStringLiteral("palvo.trailingItems"), QByteArray("[{\"id\":\"folder:1\"}]") },
    { QStringLiteral("palvo.launchpadLayout"), QByteArray("{\"items\":[]}") },
    { QStringLiteral("palvo.profiles"), QByteArray("[]") },
    { QStringLiteral("other.program.key"), QStringLiteral("theirs") },
};

} // namespace

// Another program rewrites the file in place (opens it truncated, writes one half, pauses,
// writes the other) while Palvo writes a change. Palvo's write must never start from the
// half file: it reads again until the other program is done, and when it never is, keeps
// the half file aside and writes everything it holds plus its change.
TEST(UserDefaults, AFileCaughtHalfWrittenByAnotherProgramNeverWipesThePreferences)
{
    struct Case {
        const char* name;
        int finishedAfterPause; // 0: the other program never finishes
    };
    const Case cases[] = { { "done after the first pause", 1 }, { "done after the third pause", 3 }, { "never done", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        const QString folder = QDir(test::temporaryFolder()).filePath(QString::fromLatin1(c.name).replace(u' ', u'-'));
        const QString path = QDir(folder).filePath(kDomain + QStringLiteral(".plist"));
        writeFile(path, plist::toXml(PlistValue(kFull)));

        PlistValue::Dictionary rewritten = kFull;
        rewritten[QStringLiteral("other.program.new")] = 1;
        const QByteArray bytes = plist::toXml(PlistValue(rewritten));
        const QByteArray firstHalf = bytes.left(bytes.size() / 2);
        QFile other(path);
        int pauses = 0;
        UnreadableFileRetry retry;
        retry.attempts = 5;
        retry.pause = [&](int attempt) {
            ++pauses;
            if (attempt == c.finishedAfterPause) {
                other.write(bytes.mid(firstHalf.size()));
                other.close();
            }
        };
        auto storage = std::make_shared<FileDefaultsStorage>(folder, retry);
        UserDefaults mine(kDomain, storage);
        ASSERT_EQ(mine.dictionaryRepresentation(), kFull);

        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(other.write(firstHalf), firstHalf.size());
        ASSERT_TRUE(other.flush());
        mine.set(QStringLiteral("palvo.hidesSystemDock"), true);
        mine.synchronize();

        PlistValue::Dictionary expected = c.finishedAfterPause ? rewritten : kFull;
        expected[QStringLiteral("palvo.hidesSystemDock")] = true;
        EXPECT_EQ(fileValues(path), expected) << "what is stored holds at least what Palvo held, and the change";
        EXPECT_EQ(mine.dictionaryRepresentation(), expected) << "nothing dropped from memory either";
        EXPECT_EQ(storage->writeCount(), 1);
        if (c.finishedAfterPause) {
            EXPECT_EQ(pauses, c.finishedAfterPause);
            EXPECT_TRUE(setAside(folder).isEmpty());
            EXPECT_TRUE(logs.messages(QStringLiteral("UserDefaults")).isEmpty());
        } else {
            EXPECT_EQ(pauses, retry.attempts - 1);
            const QStringList aside = setAside(folder);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readFile(QDir(folder).filePath(aside.front())), firstHalf) << "the half file is kept as it was";
            const QStringList messages = logs.messages(QStringLiteral("UserDefaults"));
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.front().contains(QDir(folder).filePath(aside.front()))) << messages.front().toStdString();
            other.close();
        }
    }
}

// A deeply nested file is as unreadable as a torn one: moved aside at load, never read
// into the library.
TEST(UserDefaults, ADeeplyNestedFileIsMovedAsideLikeAnyUnreadableOne)
{
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder, UnreadableFileRetry { 1, nullptr });
    const QByteArray deep = test::nestedXmlArrays(200000);
    writeFile(storage->pathFor(kDomain), deep);

    UserDefaults defaults(kDomain, storage);

    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    const QStringList aside = setAside(folder);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(QDir(folder).filePath(aside.front())), deep);
}

// A full disk: the write fails, the file keeps what it had, and the change waits in
// memory for the next write (the next change, or the last one when the domain goes away).
TEST(UserDefaults, AChangeTheDiskDidNotTakeStaysPendingUntilAWriteWorks)
{
    LogCapture logs;
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder);
    const QString path = storage->pathFor(kDomain);
    // A folder where the write puts its temporary file makes every write fail.
    const QString blocker = path + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    {
        UserDefaults mine(kDomain, storage);
        mine.set(QStringLiteral("palvo.tileSize"), 48);
        mine.synchronize();

        ASSERT_TRUE(QDir().mkdir(blocker));
        mine.set(QStringLiteral("palvo.tileSize"), 64);
        mine.set(QStringLiteral("palvo.autohide"), true);
        mine.synchronize();
        EXPECT_EQ(fileValues(path), (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 48 } }));
        EXPECT_EQ(mine.integer(QStringLiteral("palvo.tileSize")), 64) << "memory keeps the change";
        EXPECT_EQ(logs.messages(QStringLiteral("UserDefaults")).size(), 1);

        ASSERT_TRUE(QDir().rmdir(blocker));
        mine.set(QStringLiteral("palvo.magnification"), true);
        mine.synchronize();
        EXPECT_EQ(fileValues(path),
            (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 64 }, { QStringLiteral("palvo.autohide"), true },
                { QStringLiteral("palvo.magnification"), true } }))
            << "the next write takes the earlier changes along";

        ASSERT_TRUE(QDir().mkdir(blocker));
        mine.set(QStringLiteral("palvo.autohide"), false);
        mine.synchronize();
        EXPECT_EQ(fileValues(path).at(QStringLiteral("palvo.autohide")), PlistValue(true));
        ASSERT_TRUE(QDir().rmdir(blocker));
    } // the last write, as at quit
    EXPECT_EQ(fileValues(path).at(QStringLiteral("palvo.autohide")), PlistValue(false));
    EXPECT_EQ(storage->writeCount(), 3);
}

// What still could not be written when Palvo quits is named in the log, not dropped silently.
TEST(UserDefaults, ChangesStillUnsavedAtQuitAreNamed)
{
    LogCapture logs;
    UserDefaults::setStorage(std::make_shared<test::LosingWritesStorage>(UserDefaults::storage(), kDomain, true));
    UserDefaults::standard().set(QStringLiteral("palvo.tileSize"), 64);
    UserDefaults::standard().remove(QStringLiteral("palvo.missing"));
    UserDefaults::standard().set(QStringLiteral("palvo.autohide"), true);

    UserDefaults::synchronizeAll();

    EXPECT_EQ(logs.messages(QStringLiteral("UserDefaults")),
        QStringList { QStringLiteral("Could not save 2 changed values of verinalt.Palvo: palvo.autohide, palvo.tileSize") });
    EXPECT_TRUE(defaultsStorage().stored(kDomain).empty());
}

// The last write at quit can find what another program wrote meanwhile. Its observers read
// their preferences again, as the settings services do, and the quit goes on (it hung).
TEST(UserDefaults, TheLastWriteAtQuitHandsOutsideChangesToObserversThatReadPreferences)
{
    auto& defaults = UserDefaults::standard();
    std::optional<long long> seen;
    Cancellable observation = defaults.observeOutsideChanges([&seen](const QStringList& keys) {
        if (keys.contains(QStringLiteral("palvo.fromElsewhere")))
            seen = UserDefaults::standard().integer(QStringLiteral("palvo.fromElsewhere"));
    });
    defaults.set(QStringLiteral("palvo.tileSize"), 64);
    PlistValue::Dictionary elsewhere = defaultsStorage().stored(kDomain);
    elsewhere[QStringLiteral("palvo.fromElsewhere")] = 7;
    defaultsStorage().setDomain(kDomain, elsewhere);

    UserDefaults::synchronizeAll();

    EXPECT_EQ(seen, 7);
    const PlistValue::Dictionary stored = defaultsStorage().stored(kDomain);
    EXPECT_EQ(stored.at(QStringLiteral("palvo.tileSize")).asInteger(), 64);
    EXPECT_EQ(stored.at(QStringLiteral("palvo.fromElsewhere")).asInteger(), 7);
}

// A dotfiles setup links the preferences file from elsewhere: an unreadable linked file
// is kept aside beside the file it is, and the link stays a link to the new one.
TEST(UserDefaults, AnUnreadableLinkedFileIsKeptBesideItselfAndTheLinkStays)
{
    const QString dotfiles = QDir(test::temporaryFolder()).filePath(QStringLiteral("dotfiles"));
    const QString config = QDir(test::temporaryFolder()).filePath(QStringLiteral("config"));
    const QString file = writeFile(dotfiles + QStringLiteral("/palvo.plist"), "<plist><dict><key>torn");
    QDir().mkpath(config);
    auto storage = std::make_shared<FileDefaultsStorage>(config, UnreadableFileRetry { 1, nullptr });
    const QString link = storage->pathFor(kDomain);
    ASSERT_TRUE(QFile::link(file, link));
    {
        UserDefaults mine(kDomain, storage);
        mine.set(QStringLiteral("palvo.tileSize"), 64);
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileValues(file), (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 64 } }));
    EXPECT_EQ(QDir(dotfiles).entryList({ QStringLiteral("palvo.plist.unreadable-*") }).size(), 1);
    EXPECT_EQ(QDir(config).entryList({ QStringLiteral("*.unreadable-*") }), QStringList());
}

// What lies at the domain's path may be no file at all (a pipe, a socket, a device, or a
// link to one) or a file far beyond any preferences: opening it blindly would hold the
// main thread for good (a pipe), and reading it would fill the memory (a device). Each is
// refused at once, never read again in the retries, and treated like an unreadable file:
// kept aside where the domain's folder is, with one line that names it, and a write puts
// a regular file in its place. A device is never written beside or over.
TEST(UserDefaults, WhatIsNoRegularFileOrFarTooLargeIsRefusedAtOnceAndKeptAside)
{
    const QByteArray header = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>palvo.tileSize</key><integer>48</integer></dict></plist>\n";
    const QByteArray xmlOverTheBound = header + QByteArray(plist::kMaxDocumentBytes + 1 - header.size(), ' ');
    // Text and data of exactly the binary reader's own limit: it would read this list.
    const QByteArray binaryOverTheBound = plist::toBinary(PlistValue(PlistValue::Dictionary {
        { QStringLiteral("palvo.blob"), QByteArray(qsizetype(plist::kMaxBinaryBytes), 'x') } }));
    ASSERT_GT(binaryOverTheBound.size(), plist::kMaxDocumentBytes);
    const struct {
        const char* what;
        std::function<void(const QString& path, const QString& elsewhere)> make;
        const char* reason;
    } cases[] = {
        { "a named pipe", [](const QString& path, const QString&) { test::makeNamedPipe(path); }, "not a regular file (a named pipe)" },
        { "a link to a named pipe", [](const QString& path, const QString& elsewhere) { QFile::link(test::makeNamedPipe(elsewhere + "/pipe"), path); },
            "not a regular file (a named pipe)" },
        { "a socket", [](const QString& path, const QString&) { test::makeSocketFile(path); }, "not a regular file (a socket)" },
        { "a link to a device that never ends",
            [](const QString& path, const QString& elsewhere) { QFile::link(test::endlessDevice(elsewhere), path); }, "not a regular file (a device)" },
        { "an XML file over the bound", [&](const QString& path, const QString&) { writeFile(path, xmlOverTheBound); },
            "larger than 33554432 bytes" },
        { "a binary file over the bound", [&](const QString& path, const QString&) { writeFile(path, binaryOverTheBound); },
            "larger than 33554432 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        const QString root = QDir(test::temporaryFolder()).filePath(QString::fromLatin1(c.what).replace(u' ', u'-'));
        const QString folder = root + QStringLiteral("/preferences");
        QDir().mkpath(folder);
        QDir().mkpath(root + QStringLiteral("/elsewhere"));
        int pauses = 0;
        auto storage = std::make_shared<FileDefaultsStorage>(folder, UnreadableFileRetry { 5, [&pauses](int) { ++pauses; } });
        const QString path = storage->pathFor(kDomain);
        c.make(path, root + QStringLiteral("/elsewhere"));
        const QFileInfo before(path);
        const QString linkTarget = before.isSymLink() ? before.symLinkTarget() : QString();
        {
            UserDefaults mine(kDomain, storage);
            EXPECT_TRUE(mine.dictionaryRepresentation().empty());
            EXPECT_EQ(pauses, 0) << "refused at once, never waited for";
            const QStringList aside = setAside(folder);
            ASSERT_EQ(aside.size(), 1);
            const QString asidePath = QDir(folder).filePath(aside.front());
            const QStringList messages = logs.messages(QStringLiteral("UserDefaults"));
            ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
            EXPECT_TRUE(messages.front().contains(path) && messages.front().contains(QLatin1String(c.reason)) && messages.front().contains(asidePath))
                << messages.front().toStdString();
            // Kept as it was: the link as a link, the file with its bytes.
            EXPECT_EQ(QFileInfo(asidePath).symLinkTarget(), linkTarget);
            if (QByteArrayView(c.what).contains("over the bound")) {
                EXPECT_EQ(QFileInfo(asidePath).size(), before.size());
            }
            mine.set(QStringLiteral("palvo.tileSize"), 64);
            mine.synchronize();
        }
        const QFileInfo after(path);
        EXPECT_TRUE(after.isFile() && !after.isSymLink()) << "a regular file takes its place";
        EXPECT_EQ(fileValues(path), (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 64 } }));
        const QString device = test::endlessDevice(root + QStringLiteral("/elsewhere"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device is as it was";
        EXPECT_TRUE(QDir(QFileInfo(device).path()).entryList({ "*.unreadable-*", "*.tmp-*" }, QDir::System | QDir::AllEntries).isEmpty())
            << "nothing lands beside a device";
    }
}

// Another program puts a pipe where the domain's file was while Palvo runs: the folder's
// watch reads the domain again, which must neither wait for a writer nor drop the values
// in use. The next write keeps the pipe aside and stores everything Palvo held.
TEST(UserDefaults, ADomainFileReplacedByAPipeWhileInUseIsRefusedAndNothingIsLost)
{
    LogCapture logs;
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder, UnreadableFileRetry { 1, nullptr });
    const QString path = storage->pathFor(kDomain);
    const PlistValue::Dictionary held { { QStringLiteral("palvo.tileSize"), 48 }, { QStringLiteral("palvo.autohide"), true } };
    writeFile(path, plist::toXml(PlistValue(held)));
    UserDefaults mine(kDomain, storage);
    ASSERT_EQ(mine.dictionaryRepresentation(), held);

    const QString pipe = test::makeNamedPipe(QDir(folder).filePath(QStringLiteral("elsewhere/pipe")));
    ASSERT_EQ(std::rename(QFile::encodeName(pipe).constData(), QFile::encodeName(path).constData()), 0);
    mine.takeInOutsideChanges();
    mine.takeInOutsideChanges();
    EXPECT_EQ(mine.dictionaryRepresentation(), held) << "the values in use stay";
    QStringList messages = logs.messages(QStringLiteral("UserDefaults"));
    ASSERT_EQ(messages.size(), 1) << "said once: " << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.front().contains(path) && messages.front().contains("not a regular file (a named pipe)")) << messages.front().toStdString();

    mine.set(QStringLiteral("palvo.magnification"), true);
    mine.synchronize();
    PlistValue::Dictionary expected = held;
    expected[QStringLiteral("palvo.magnification")] = true;
    EXPECT_EQ(fileValues(path), expected);
    const QStringList aside = setAside(folder);
    ASSERT_EQ(aside.size(), 1);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(QDir(folder).filePath(aside.front())).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is kept as it was";
}

// The writers' lock file is read while another holds it, to see whether that one still
// runs: a pipe or a device in its place would hold every write. Such a lock is not taken
// (the write goes on without it, and says so) and never opened.
TEST(UserDefaults, ALockFileThatIsNoFileIsNeverOpened)
{
    const struct {
        const char* what;
        std::function<void(const QString& lock)> make;
        const char* reason;
    } cases[] = {
        { "a named pipe", [](const QString& lock) { test::makeNamedPipe(lock); }, "(a named pipe)" },
        { "a link to a device", [](const QString& lock) { QFile::link(test::endlessDevice(QFileInfo(lock).path() + "/elsewhere"), lock); }, "(a device)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        const QString folder = QDir(test::temporaryFolder()).filePath(QString::fromLatin1(c.what).replace(u' ', u'-'));
        QDir().mkpath(folder);
        auto storage = std::make_shared<FileDefaultsStorage>(folder);
        const QString path = storage->pathFor(kDomain);
        c.make(path + QStringLiteral(".lock"));
        {
            UserDefaults mine(kDomain, storage);
            mine.set(QStringLiteral("palvo.tileSize"), 64);
            mine.synchronize();
        }
        EXPECT_EQ(fileValues(path), (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 64 } }));
        const QStringList messages = logs.messages(QStringLiteral("UserDefaults"));
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.front().contains(path + ".lock is not a regular file " + c.reason) && messages.front().contains("writing without it"))
            << messages.front().toStdString();
    }
}

// A private preferences file (0600) that cannot be read at start is moved aside; the file
// written in its place is as private as it was, not readable by everyone.
TEST(UserDefaults, AnUnreadablePrivateFileSetAsideAtStartIsReplacedByAPrivateOne)
{
    const QString folder = test::temporaryFolder();
    auto storage = std::make_shared<FileDefaultsStorage>(folder, UnreadableFileRetry { 1, nullptr });
    const QString path = writeFile(storage->pathFor(kDomain), "<plist><dict><key>torn");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    {
        UserDefaults mine(kDomain, storage);
        ASSERT_EQ(setAside(folder).size(), 1);
        ASSERT_FALSE(QFileInfo::exists(path)) << "moved aside at start";
        mine.set(QStringLiteral("palvo.tileSize"), 64);
        mine.synchronize();
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fileValues(path), (PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 64 } }));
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

// A link is written through to the file it names (a dotfiles folder), but a link to a
// pipe, a socket or a device is no such file: the link itself is replaced, and nothing
// is ever written beside the device or renamed over it (as root, that replaced it).
TEST(AtomicFile, ALinkToAPipeASocketOrADeviceIsReplacedNeverWrittenThrough)
{
    const QString root = test::temporaryFolder();
    const QString elsewhere = root + QStringLiteral("/elsewhere");
    const struct {
        const char* what;
        QString target;
        bool (*kind)(mode_t);
    } cases[] = {
        { "a pipe", test::makeNamedPipe(elsewhere + "/pipe"), [](mode_t m) { return S_ISFIFO(m); } },
        { "a socket", test::makeSocketFile(elsewhere + "/socket"), [](mode_t m) { return S_ISSOCK(m); } },
        { "a device", test::endlessDevice(elsewhere), [](mode_t m) { return S_ISCHR(m); } },
        { "a regular file", writeFile(elsewhere + "/file", "old"), [](mode_t m) { return S_ISREG(m); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString link = root + QStringLiteral("/link-to-") + QString::fromLatin1(c.what).replace(u' ', u'-');
        ASSERT_TRUE(QFile::link(c.target, link));
        QString error;
        ASSERT_TRUE(writeFileAtomically(link, "new", &error)) << error.toStdString();
        const bool regular = QByteArrayView(c.what) == "a regular file";
        EXPECT_EQ(QFileInfo(link).isSymLink(), regular) << "only a link to a file stays a link";
        EXPECT_EQ(readFile(link), "new");
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.target).constData(), &info), 0);
        EXPECT_TRUE(c.kind(info.st_mode)) << "the target is what it was";
        if (regular) {
            EXPECT_EQ(readFile(c.target), "new");
        }
        EXPECT_TRUE(QDir(elsewhere).entryList({ "*.tmp-*" }, QDir::AllEntries | QDir::System | QDir::Hidden).isEmpty());
    }
}
