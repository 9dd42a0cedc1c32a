/*
 * Runs the editing operations of the layout service on small arrangements and checks the result,
 * the number of writes and the value left in the user defaults. A test first stores an encoded
 * arrangement, then asks for the shared service, which loads it; edits change the arrangement in
 * memory and save it only if it differs. Storing must therefore come before the first use of the
 * service. Arrangements are written in the text form of the test helpers, such as "a F:n=b,c" for
 * an application and a folder of two.
 */
#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "tests/launchpad/LaunchpadTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;
using namespace palvo::test;

namespace {

// Writes straight to the defaults and past the service, so it does not add to writeCount.
void store(const LaunchpadLayout& layout)
{
    UserDefaults::standard().set(LaunchpadLayoutService::storageKey, PlistValue(layout.encode()));
}

// Gives std::nullopt both when nothing is stored and when the stored bytes cannot be decoded;
// tests that need to tell these apart read the raw data.
std::optional<LaunchpadLayout> stored()
{
    const auto data = UserDefaults::standard().data(LaunchpadLayoutService::storageKey);
    if (!data)
        return std::nullopt;
    return LaunchpadLayout::decode(*data);
}

struct EditCase {
    const char* name;
    const char* before;
    // May hold expectations of its own, as the createFolder cases do for the returned value. For
    // moves, the index counts places after the item has been taken out and is clamped: moving x in
    // "a b x" to 7 leaves a and b, so 7 becomes 2, the place it came from, and nothing is written.
    std::function<void(LaunchpadLayoutService&)> edit;
    // The arrangement afterwards (new folder ids masked as "<uuid>"); writes: 0 or 1.
    const char* after;
    // An edit that ends in the arrangement it started from counts 0, even when it named an
    // existing item.
    int writes;
};

class LaunchpadLayoutEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(LaunchpadLayoutEdits, ChangeTheArrangementAndWriteOnlyWhenChanged)
{
    const EditCase& c = GetParam();
    store(layoutFrom(QString::fromUtf8(c.before)));
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    // Makes sure the starting point was loaded as written; otherwise the outcome of the edit would
    // say nothing.
    ASSERT_EQ(textOf(service.layout()), QString::fromUtf8(c.before));
    c.edit(service);
    EXPECT_EQ(withUuidsMasked(textOf(service.layout())), QString::fromUtf8(c.after));
    EXPECT_EQ(service.writeCount(), c.writes);
    const std::optional<LaunchpadLayout> written = stored();
    // Holds for cases without a write too, because the test itself stored the starting
    // arrangement.
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, service.layout()) << "the stored value follows the arrangement";
}

using S = LaunchpadLayoutService;
// Builds the set of identifiers that pruning keeps. A folder left with one member by pruning turns
// into that member at its place and an emptied one disappears. The former also happens when
// nothing was uninstalled: "F:n=a" with a installed becomes "a", which counts as a write.
const QSet<QString> installed(std::initializer_list<const char*> ids)
{
    QSet<QString> set;
    for (const char* id : ids)
        set.insert(QString::fromUtf8(id));
    return set;
}

// A new folder takes the target's place and lists the target first: a dropped on b in "b c a"
// gives b,a and then c. Taking an application out of a folder puts it right behind, and a folder
// left with one member dissolves, so removing a from "x y F:n=a,d z" gives "x y d a z". In
// "F:n=a,a" both copies go, the folder vanishes and a single a remains. A createFolder whose
// target sits inside a folder fails and must leave the dragged application where it was.
INSTANTIATE_TEST_SUITE_P(Operations, LaunchpadLayoutEdits,
    ::testing::Values(
        // Seeding.
        EditCase { "SeedNonEmptyDoesNothing", "a", [](S& s) { s.seedIfEmpty(layoutFrom("b c")); }, "a", 0 },
        // Moving a top-level item.
        EditCase { "MoveToNegativeGoesFirst", "a b x", [](S& s) { s.moveItem("app:x", -5); }, "x a b", 1 },
        EditCase { "MovePastEndGoesLast", "x a b", [](S& s) { s.moveItem("app:x", 99); }, "a b x", 1 },
        EditCase { "MoveToOwnClampedPlaceWritesNothing", "a b x", [](S& s) { s.moveItem("app:x", 7); }, "a b x", 0 },
        EditCase { "MoveAppInsideFolderMovesNothing", "a F:n=x,y", [](S& s) { s.moveItem("app:x", 0); }, "a F:n=x,y", 0 },
        EditCase { "MoveFolderItem", "a b F:n=x,y", [](S& s) { s.moveItem("folder:F", 0); }, "F:n=x,y a b", 1 },
        // Making folders.
        EditCase { "CreateFolderAtTargetsPlace", "b c a", [](S& s) { EXPECT_TRUE(s.createFolder("a", "b", "Games")); }, "<uuid>:Games=b,a c", 1 },
        EditCase { "CreateFolderSameIDs", "a b", [](S& s) { EXPECT_FALSE(s.createFolder("a", "a", "G")); }, "a b", 0 },
        EditCase { "CreateFolderTargetInFolderRestores", "a F:n=b,c,d", [](S& s) { EXPECT_FALSE(s.createFolder("a", "b", "G")); }, "a F:n=b,c,d", 0 },
        EditCase { "CreateFolderFromFolderMember", "F:n=a,d b", [](S& s) { EXPECT_TRUE(s.createFolder("a", "b", "G")); }, "d <uuid>:G=b,a", 1 },
        EditCase { "CreateFolderKeepsNameUntrimmed", "a b", [](S& s) { EXPECT_TRUE(s.createFolder("a", "b", "\tG\n")); }, "<uuid>:\tG\n=b,a", 1 },
        // Adding to a folder.
        EditCase { "AddTopLevelToFolder", "a F:n=b,c", [](S& s) { s.addToFolder("a", "F"); }, "F:n=b,c,a", 1 },
        EditCase { "AddToMissingFolderChangesNothing", "a F:n=b,c", [](S& s) { s.addToFolder("a", "G"); }, "a F:n=b,c", 0 },
        EditCase { "AddMemberAgainMovesItToTheEnd", "F:n=a,b,c", [](S& s) { s.addToFolder("a", "F"); }, "F:n=b,c,a", 1 },
        // Taking out of a folder.
        EditCase { "RemoveLeavesOneMember", "x y F:n=a,d z", [](S& s) { s.removeFromFolder("a"); }, "x y d a z", 1 },
        EditCase { "RemoveFromFolderOfOnlyIt", "x F:n=a,a", [](S& s) { s.removeFromFolder("a"); }, "x a", 1 },
        EditCase { "RemoveKeepsLargerFolder", "F:n=a,b,c", [](S& s) { s.removeFromFolder("b"); }, "F:n=a,c b", 1 },
        EditCase { "RemoveTopLevelAppDoesNothing", "a F:n=b,c", [](S& s) { s.removeFromFolder("a"); }, "a F:n=b,c", 0 },
        // Reordering a folder.
        EditCase { "MoveInFolderPastEnd", "F:n=a,b,c", [](S& s) { s.moveInFolder("F", "a", 99); }, "F:n=b,c,a", 1 },
        EditCase { "MoveInFolderToSamePlace", "F:n=a,b,c", [](S& s) { s.moveInFolder("F", "a", 0); }, "F:n=a,b,c", 0 },
        EditCase { "MoveInFolderNegative", "F:n=a,b,c", [](S& s) { s.moveInFolder("F", "c", -1); }, "F:n=c,a,b", 1 },
        EditCase { "MoveInFolderUnknownMember", "F:n=a,b", [](S& s) { s.moveInFolder("F", "z", 0); }, "F:n=a,b", 0 },
        // Renaming.
        EditCase { "RenameBlanksOnly", "F:Old=a,b", [](S& s) { s.renameFolder("F", "  \t "); }, "F:Old=a,b", 0 },
        EditCase { "RenameTrimsBlanksAndNewlines", "F:Old=a,b", [](S& s) { s.renameFolder("F", " \n Work\n "); }, "F:Work=a,b", 1 },
        EditCase { "RenameToSameName", "F:Work=a,b", [](S& s) { s.renameFolder("F", "Work "); }, "F:Work=a,b", 0 },
        EditCase { "RenameUnknownFolder", "F:Old=a,b", [](S& s) { s.renameFolder("G", "New"); }, "F:Old=a,b", 0 },
        // Ungrouping.
        EditCase { "UngroupInPlace", "x F:n=a,b,c y", [](S& s) { s.ungroupFolder("F"); }, "x a b c y", 1 },
        EditCase { "UngroupEmptyFolderRemovesIt", "x F:n= y", [](S& s) { s.ungroupFolder("F"); }, "x y", 1 },
        // Appending.
        EditCase { "AppendAllPlacedWritesNothing", "a F:n=b,c", [](S& s) { s.appendMissing({ "c", "a", "b" }); }, "a F:n=b,c", 0 },
        EditCase { "AppendInGivenOrder", "a", [](S& s) { s.appendMissing({ "z", "a", "m" }); }, "a z m", 1 },
        EditCase { "AppendKeepsDuplicates", "a F:n=a,b", [](S& s) { s.appendMissing({ "a", "b", "c" }); }, "a F:n=a,b c", 1 },
        // Pruning.
        EditCase { "PruneFolderToOneMember", "x F:n=a,b", [](S& s) { s.pruneUninstalled(installed({ "x", "a" })); }, "x a", 1 },
        EditCase { "PruneEmptiedFolder", "x F:n=a,b", [](S& s) { s.pruneUninstalled(installed({ "x" })); }, "x", 1 },
        EditCase { "PruneNothingGone", "x F:n=a,b", [](S& s) { s.pruneUninstalled(installed({ "x", "a", "b", "q" })); }, "x F:n=a,b", 0 },
        EditCase { "PruneMembersOfLargerFolder", "F:n=a,b,c", [](S& s) { s.pruneUninstalled(installed({ "a", "c" })); }, "F:n=a,c", 1 },
        EditCase { "PruneKeepsDuplicates", "a F:n=a,b,a", [](S& s) { s.pruneUninstalled(installed({ "a", "b" })); }, "a F:n=a,b,a", 0 },
        EditCase { "PruneDissolvesOneMemberFolder", "F:n=a", [](S& s) { s.pruneUninstalled(installed({ "a" })); }, "a", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchpadLayoutService, FirstLaunchHasNoItemsAndWritesNothingUntilSeeded)
{
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    EXPECT_TRUE(service.layout().items.isEmpty());
    // Seeding with nothing must not use up the chance to seed: the arrangement is still empty, so
    // the next call takes effect.
    service.seedIfEmpty(LaunchpadLayout {});
    EXPECT_FALSE(stored().has_value()) << "seeding with nothing writes nothing";
    service.seedIfEmpty(layoutFrom("a b"));
    EXPECT_EQ(stored(), layoutFrom("a b"));
    EXPECT_EQ(service.writeCount(), 1);
}

TEST(LaunchpadLayoutService, UnreadableStoredDataIsEmptyAndStaysUntilTheFirstSave)
{
    // The element has neither of the known keys, so decoding refuses the document and the service
    // starts empty.
    UserDefaults::standard().set(LaunchpadLayoutService::storageKey, PlistValue(QByteArray(R"({"items":[{}]})")));
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    EXPECT_TRUE(service.layout().items.isEmpty());
    // Loading must not replace bytes it could not read; they stay until an edit saves a new
    // arrangement.
    EXPECT_EQ(UserDefaults::standard().data(LaunchpadLayoutService::storageKey), QByteArray(R"({"items":[{}]})"));
    service.appendMissing({ "a" });
    EXPECT_EQ(stored(), layoutFrom("a"));
}

TEST(LaunchpadLayoutService, NewFolderGetsAnUpperCaseUuidAndItsItemIdentity)
{
    store(layoutFrom("b a"));
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    const std::optional<QString> id = service.createFolder("a", "b", "Games");
    ASSERT_TRUE(id.has_value());
    // The masked text must be the placeholder and nothing else, so the identifier is a bare UUID
    // without a prefix.
    EXPECT_EQ(withUuidsMasked(*id), QStringLiteral("<uuid>"));
    // The returned identifier is what renameFolder and addToFolder take, while moveItem needs the
    // item's identity with "folder:" in front.
    EXPECT_EQ(service.layout().items.first().id(), QStringLiteral("folder:") + *id);
}

TEST(LaunchpadLayoutService, ObserversAreToldOfEachChange)
{
    store(layoutFrom("a b"));
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    int told = 0;
    // The first function has to read the arrangement, since that read is what gets observed; the
    // second counts the notices.
    withObservationTracking([&] { (void)service.layout(); }, [&] { ++told; });
    service.moveItem("app:a", 0); // no change
    EXPECT_EQ(told, 0);
    // With a taken out only b is left, so place 1 is behind it and the order becomes "b a", a real
    // change.
    service.moveItem("app:a", 1);
    EXPECT_EQ(told, 1);
}

} // namespace
