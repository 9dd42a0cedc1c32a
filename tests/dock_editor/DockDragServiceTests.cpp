/*
 * Exercises the service that tracks a drag over the dock. dragKind sorts the dragged URLs into an
 * application, a folder or documents, and updateDrag stores such a kind with the pointer position.
 * While the drag lasts, updateSpringLoadCandidate times the dwell on a tile and a poll watches the
 * mouse button; endDrag resets all of it. Apart from classification and descriptions, the tests
 * work on the shared instance and let time pass with advance(), so each counts on starting without
 * a drag.
 */
#include "dock_editor/DockDragService.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

using Drags = DockDragService;

// Only builds the address; nothing has to exist there. The missing-path case and the bundle
// addresses registered before their folders are made rely on that.
QUrl fileAt(const QString& relative) { return QUrl::fromLocalFile(temporaryFolder() + QLatin1Char('/') + relative); }

QUrl makeFolder(const QString& relative)
{
    // mkpath also creates missing parent folders and succeeds if the folder is already there.
    QDir().mkpath(temporaryFolder() + QLatin1Char('/') + relative);
    return fileAt(relative);
}

QUrl makeFile(const QString& relative, const QByteArray& contents = "x")
{
    QFile file(temporaryFolder() + QLatin1Char('/') + relative);
    // A failed open is recorded and the helper goes on, since the ASSERT macros cannot be used in
    // a function that returns a value. The file closes when the function ends, so the contents are
    // written out before the caller uses the address.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return fileAt(relative);
}

// What a kind says, in a line a table can hold.
QString summary(const std::optional<Drags::Kind>& kind)
{
    if (!kind)
        return QStringLiteral("none");
    if (const auto* app = std::get_if<Drags::AppDrag>(&*kind))
        return QStringLiteral("app ") + app->tile.bundleIdentifier + QLatin1Char(' ') + app->tile.displayName;
    if (const auto* folder = std::get_if<Drags::FolderDrag>(&*kind))
        return QStringLiteral("folder ") + folder->tile.displayName;
    // Documents are what remains after the two checks above. A further kind added to the variant
    // would make std::get throw here until it gets its own line.
    return QStringLiteral("documents %1").arg(std::get<Drags::DocumentDrag>(*kind).urls.size());
}

} // namespace

TEST(DockDragService, ClassifiesDraggedURLs)
{
    // The bundle folders made below are empty, so identifier and name can come only from these
    // registrations. Unknown.app is left out on purpose and therefore has no identifier.
    auto desktop = SimDesktopBuilder()
                       .installedApp("com.example.notes", "Notes").bundleURL(fileAt("Notes.app"))
                       .installedApp("com.example.shout", "Shout").bundleURL(fileAt("Shout.APP"))
                       .install();
    const QUrl notes = makeFolder("Notes.app");
    const QUrl shout = makeFolder("Shout.APP");
    const QUrl unknownBundle = makeFolder("Unknown.app");
    const QUrl folder = makeFolder("Projects");
    const QUrl document = makeFile("letter.txt");
    // The identifier of a desktop entry is its file name without the suffix, org.example.Editor,
    // and the display name is its Name line. Type decides whether it counts as an application, so
    // the Link entry below does not.
    const QUrl editor = makeFile("org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    const QUrl link = makeFile("site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    const QUrl web("https://example.org/page");
    // Named like desktop entries, but no regular files: never opened, taken for documents.
    const QUrl pipe = QUrl::fromLocalFile(makeNamedPipe(temporaryFolder() + "/pipe.desktop"));
    const QUrl endless = fileAt("endless.desktop");
    // The first argument is the target and the second the link to create. /dev/zero never reaches
    // an end, so reading the whole file would not finish.
    QFile::link("/dev/zero", endless.toLocalFile());

    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString kind;
    };
    // Applications go before folders and folders before documents, wherever they stand in the
    // list. Once a bundle turns out to have no identifier, the applications after it are not
    // tried: Unknown.app, Notes.app and Projects give the folder. A bundle is not taken for a
    // plain folder either, so Unknown.app with letter.txt makes two documents. Web addresses are
    // dropped before counting: three URLs with one web link leave two. The device link is passed
    // over, and the editor entry after it still wins.
    const Case cases[] = {
        { "nothing", {}, "none" },
        { "no file URL", { web }, "none" },
        { "an application bundle", { notes }, "app com.example.notes Notes" },
        { "the extension in any case", { shout }, "app com.example.shout Shout" },
        { "the first application wins", { document, notes, shout }, "app com.example.notes Notes" },
        { "a desktop entry of an application", { editor }, "app org.example.Editor Editor" },
        { "a desktop entry of a link is a document", { link }, "documents 1" },
        { "a bundle without identifier: then the folder", { unknownBundle, notes, folder }, "folder Projects" },
        { "a bundle without identifier and no folder", { unknownBundle, document }, "documents 2" },
        { "a plain folder", { document, folder }, "folder Projects" },
        { "documents only, web links left out", { document, web, link }, "documents 2" },
        { "a missing path is no folder", { fileAt("gone") }, "documents 1" },
        { "a pipe named like a desktop entry is a document", { pipe }, "documents 1" },
        { "a link to a device named like a desktop entry is a document", { endless, editor }, "app org.example.Editor Editor" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(Drags::dragKind(c.urls)), c.kind);
    }
}

// A tile springs open after the pointer dwelt on it for 0.7 s; moving to another tile
// restarts the dwell; leaving every tile keeps the spring-loaded one until the drag ends.
TEST(DockDragService, SpringLoadsAfterTheDwell)
{
    Drags& drags = Drags::shared();
    const auto tile = [](const char* id) { return std::optional<QString>(QString::fromLatin1(id)); };

    // 0.69 s is just short of the 0.7 s dwell, so nothing may be open yet. Moving to b then starts
    // a new dwell from zero.
    drags.updateSpringLoadCandidate(tile("a"));
    advance(0.69);
    EXPECT_EQ(drags.springLoadedTileID().get(), std::nullopt);
    drags.updateSpringLoadCandidate(tile("b"));
    advance(0.5);
    drags.updateSpringLoadCandidate(tile("b")); // the same tile does not restart the dwell
    // 0.5 + 0.2 reaches the 0.7 s counted from the first report of b. Had the repeated report
    // restarted the dwell, only 0.2 s would have passed.
    advance(0.2);
    EXPECT_EQ(drags.springLoadedTileID().get(), tile("b"));

    drags.updateSpringLoadCandidate(std::nullopt);
    advance(5);
    EXPECT_EQ(drags.springLoadedTileID().get(), tile("b")) << "kept while the drag lasts";

    // Leaving c after 0.3 s drops its pending dwell but not the tile already open, so b is still
    // there a second later.
    drags.updateSpringLoadCandidate(tile("c"));
    advance(0.3);
    drags.updateSpringLoadCandidate(std::nullopt); // left before the dwell was over
    advance(1);
    EXPECT_EQ(drags.springLoadedTileID().get(), tile("b"));

    drags.updateSpringLoadCandidate(tile("c"));
    advance(0.7);
    EXPECT_EQ(drags.springLoadedTileID().get(), tile("c"));

    // Two things have to go when the drag ends: the open tile c and the dwell running for d. If
    // the dwell survived, d would spring open during the following second.
    drags.updateSpringLoadCandidate(tile("d"));
    drags.endDrag();
    advance(1);
    EXPECT_EQ(drags.springLoadedTileID().get(), std::nullopt) << "the end of the drag cancels a pending dwell";
}

// The end of a drag clears every field, in its order, and stops the release poll.
TEST(DockDragService, EndDragClearsEverythingInOrder)
{
    Drags& drags = Drags::shared();
    // Declared before the subscriptions, which write into it through a reference, so it is
    // destroyed after them.
    std::vector<std::string> order;
    CancellableSet subscriptions;
    // Makes a subscriber that notes a field's name when its value becomes empty and ignores other
    // values. It is generic because the fields have different types.
    auto record = [&](const char* name) {
        return [&order, name](const auto& value) {
            if (!value)
                order.push_back(name);
        };
    };
    // Every field gets a value first, so that clearing it is a real change.
    drags.updateDrag(Drags::DocumentDrag { { QUrl::fromLocalFile("/tmp/a") } }, Point { 3, 4 });
    drags.setDestinationIndex(2);
    drags.setDestinationSection(Drags::Section::pinned);
    drags.setDocumentTargetTileID(QStringLiteral("t"));
    drags.setSourceFolderTileID(QStringLiteral("f"));
    drags.setSourceFolderBundleIdentifier(QStringLiteral("b"));
    // The spring-loaded tile is set by dwelling on it, so the test waits 1 s, longer than the 0.7
    // s needed. The poll starts after that wait, so none of its ticks can end the drag early.
    drags.updateSpringLoadCandidate(QStringLiteral("s"));
    advance(1);
    drags.startMouseReleasePolling();
    drags.kind().publisher().dropFirst().sink(record("kind")).storeIn(subscriptions);
    drags.cursorLocation().publisher().dropFirst().sink(record("cursor")).storeIn(subscriptions);
    drags.destinationIndex().publisher().dropFirst().sink(record("index")).storeIn(subscriptions);
    drags.destinationSection().publisher().dropFirst().sink(record("section")).storeIn(subscriptions);
    drags.documentTargetTileID().publisher().dropFirst().sink(record("document")).storeIn(subscriptions);
    drags.sourceFolderTileID().publisher().dropFirst().sink(record("folder")).storeIn(subscriptions);
    drags.sourceFolderBundleIdentifier().publisher().dropFirst().sink(record("bundle")).storeIn(subscriptions);
    drags.springLoadedTileID().publisher().dropFirst().sink(record("spring")).storeIn(subscriptions);

    drags.endDrag();
    // The exact list also fails when a field is cleared twice or left out.
    EXPECT_EQ(order, (std::vector<std::string> { "kind", "cursor", "index", "section", "document", "folder", "bundle", "spring" }));
    EXPECT_FALSE(drags.isPollingMouseRelease());
}

// The poll ends a drag at the first tick after the left button, once seen down, is up.
TEST(DockDragService, ReleasePollEndsTheDragAfterTheButtonGoesUp)
{
    Drags& drags = Drags::shared();
    unsigned buttons = 0;
    // The reader returns a bit mask and reads the local variable each time, so the test presses
    // and releases buttons by assigning to it.
    drags.setPressedMouseButtonsReader([&buttons] { return buttons; });
    drags.updateDrag(Drags::DocumentDrag { { QUrl::fromLocalFile("/tmp/a") } }, Point { 1, 1 });
    drags.startMouseReleasePolling();

    advance(0.5); // up all along: never seen down, the drag goes on
    EXPECT_TRUE(drags.kind().get().has_value());
    buttons = 1;
    advance(0.1);
    EXPECT_TRUE(drags.kind().get().has_value());
    // The mask changes from 1 to 2 and never becomes zero. The drag ends only if the poll looks at
    // the left button's bit instead of asking whether anything is pressed.
    buttons = 2; // another button does not hold the drag
    advance(0.1);
    EXPECT_FALSE(drags.kind().get().has_value());
    EXPECT_FALSE(drags.isPollingMouseRelease());
}

TEST(DockDragService, DescribesKinds)
{
    // The application text takes the identifier from the tile and the path from the URL; the
    // display name N does not appear. The folder text needs only the URL, so an empty tile is
    // enough, and document paths keep the order of the list.
    EXPECT_EQ(Drags::description(Drags::AppDrag { QUrl::fromLocalFile("/A/N.app"), AppTile { "com.n", "N", std::nullopt } }),
        QStringLiteral("app(bundle=com.n, path=/A/N.app)"));
    EXPECT_EQ(Drags::description(Drags::FolderDrag { QUrl::fromLocalFile("/h/P"), FolderTile {} }), QStringLiteral("folder(path=/h/P)"));
    EXPECT_EQ(Drags::description(Drags::DocumentDrag { { QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b") } }),
        QStringLiteral("document(paths=[/a, /b])"));
}
