/*
 * Follows external widget bundles from manifest decoding and unpacking through installation and
 * discovery to the download. The zip helper writes real archives with libarchive, including
 * entries that a package must not hold, so the refusals are tested on genuine zip bytes. Unpacking
 * gives the path of a bundle, and installing is a separate step that copies it into the widgets
 * folder. Tests that use the shared loader or client install a simulated desktop first, and the
 * download tests pump the event loop to serve their own loopback servers.
 */
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/HttpStub.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "widget_plugins/ExternalWidgetLoader.h"
#include "widget_plugins/MarketplaceClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// One member of an archive, by default a regular file. The content is written only for regular
// files, and linkTarget matters only for links.
struct Entry {
    Entry(QString p, QByteArray c, int t = AE_IFREG, QString link = {})
        : path(std::move(p)), content(std::move(c)), type(t), linkTarget(std::move(link))
    {
    }
    QString path;
    QByteArray content;
    int type;
    QString linkTarget;
};

// Writes the archive to a file in the temporary folder and returns its bytes. The list must not be
// empty, since the first path names the file; lists with the same first path reuse it, which works
// because the bytes have been read back by then.
QByteArray zip(const std::vector<Entry>& entries)
{
    const QString path = QDir(test::temporaryFolder()).filePath(QStringLiteral("package-%1.zip").arg(qHash(entries.front().path)));
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_filetype(entry, e.type);
        // Folders need the execute bits to be entered once unpacked; files do not.
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (!e.linkTarget.isEmpty())
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
        // The size belongs to the header, so it is set before the header is written. Folders and
        // links carry no data and get 0.
        archive_entry_set_size(entry, e.type == AE_IFREG ? e.content.size() : 0);
        archive_write_header(a, entry);
        if (e.type == AE_IFREG && !e.content.isEmpty())
            archive_write_data(a, e.content.constData(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the central directory at the end of the zip. Reading the file before this
    // would give an incomplete archive.
    archive_write_close(a);
    archive_write_free(a);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The install test also compares an installed manifest with these bytes, so they must reach the
// archive unchanged.
const QByteArray kManifest = R"({"identifier": "com.example.clock", "displayName": "Clock", "isExpandable": true})";

QByteArray goodPackage()
{
    return zip({ { "clock.palvowidget/", {}, AE_IFDIR }, { "clock.palvowidget/manifest.json", kManifest } });
}

// mkpath makes missing parents as well and leaves an existing folder as it is, so each caller
// passes a name of its own.
QString freshFolder(const QString& name)
{
    const QString folder = QDir(test::temporaryFolder()).filePath(name);
    QDir().mkpath(folder);
    return folder;
}

TEST(WidgetManifest, CarriesEveryMetadataFieldAndRefusesWrongKinds)
{
    QString error;
    const auto manifest = ExternalWidgetManifest::decode(R"({"identifier": "com.example.w", "displayName": "W", "version": "2.1",
        "defaultSpan": 2, "supportedSpans": [1, 2], "expansionExtent": {"width": 4, "height": 2},
        "includesInPalette": false, "includesInSmartStack": false, "isExpandable": true, "systemImageName": "clock"})", &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    const ExternalWidgetMetadata& m = manifest->metadata;
    // Spans are plain numbers in the manifest and become enum values, 2 giving TileSpan::two.
    EXPECT_EQ(m.defaultSpan, TileSpan::two);
    EXPECT_EQ(m.supportedSpans, (std::vector<TileSpan> { TileSpan::one, TileSpan::two }));
    EXPECT_EQ(m.expansionExtent, (WidgetExpansionExtent { 4, 2 }));
    EXPECT_FALSE(m.includesInPalette);
    EXPECT_TRUE(m.isExpandable);
    EXPECT_EQ(m.displaySystemImageName(), "clock");
    // An identifier and a display name are enough for a manifest; without a symbol of its own the
    // widget shows the puzzle piece.
    EXPECT_EQ(ExternalWidgetManifest::decode(R"({"identifier": "a", "displayName": "A"})", nullptr)->metadata.displaySystemImageName(),
        "puzzlepiece.extension");

    // Wrong values are refused, not replaced by defaults: a list in place of the object, a missing
    // or empty identifier, a span of 5, text for a flag, a fraction among the spans and a width of
    // 0.
    for (const char* bad : { R"([])", R"({"displayName": "A"})", R"({"identifier": "", "displayName": "A"})",
             R"({"identifier": "a", "displayName": "A", "defaultSpan": 5})", R"({"identifier": "a", "displayName": "A", "isExpandable": "yes"})",
             R"({"identifier": "a", "displayName": "A", "supportedSpans": [1, 2.5]})",
             R"({"identifier": "a", "displayName": "A", "expansionExtent": {"width": 0, "height": 2}})" })
        EXPECT_FALSE(ExternalWidgetManifest::decode(bad, &error)) << bad;
}

TEST(WidgetPackage, IsVerifiedAndUnpackedOrRefused)
{
    const QByteArray good = goodPackage();
    const QByteArray digest = QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex();
    // Without a digest the bytes are unpacked unchecked against one. The upper-case row shows that
    // the comparison ignores case, and the 64 letters of the mismatch have the length of a SHA-256
    // in hex, so that row fails on the value and not on the form.
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QByteArray> digest;
        bool accepted;
    } cases[] = {
        { "Plain", good, std::nullopt, true },
        { "DigestMatches", good, digest.toUpper(), true },
        { "DigestMismatch", good, QByteArray(64, 'a'), false },
        { "NotAZip", "<html>not found</html>", std::nullopt, false },
        { "EscapingPath", zip({ { "clock.palvowidget/manifest.json", kManifest }, { "../../evil.sh", "rm -rf ~" } }), std::nullopt, false },
        { "Link", zip({ { "clock.palvowidget/manifest.json", kManifest }, { "clock.palvowidget/key", {}, AE_IFLNK, "/home" } }), std::nullopt, false },
        { "NoManifest", zip({ { "clock.palvowidget/readme", "x" } }), std::nullopt, false },
        { "TwoBundles", zip({ { "a.palvowidget/manifest.json", kManifest }, { "b.palvowidget/manifest.json", kManifest } }), std::nullopt, false },
    };
    for (const auto& c : cases) {
        QString error;
        // A folder for each row keeps one row's unpacked files from being found by the next.
        const QString folder = freshFolder(QString::fromLatin1(c.name));
        const auto bundle = unpackWidgetPackage(folder, "w.zip", c.bytes, c.digest, &error);
        EXPECT_EQ(bundle.has_value(), c.accepted) << c.name << " " << error.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(test::temporaryFolder()).filePath("evil.sh"))) << c.name;
        // A refusal must also say why.
        if (!c.accepted) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
}

TEST(WidgetInstall, NeverReplacesAnInstalledPlugInUnlessAsked)
{
    SimDesktopBuilder().install();
    ExternalWidgetLoader& loader = ExternalWidgetLoader::shared();
    QString error;
    const auto first = unpackWidgetPackage(freshFolder("one"), "w.zip", goodPackage(), std::nullopt, &error);
    ASSERT_TRUE(first);
    ASSERT_TRUE(loader.install(*first, false, &error)) << error.toStdString();
    EXPECT_TRUE(loader.isInstalled("clock.palvowidget"));

    const QString installedManifest = QDir(ExternalWidgetLoader::widgetsFolder()).filePath("clock.palvowidget/manifest.json");
    // Removing the manifest first makes the write below create a new file instead of changing the
    // old one in place.
    QFile::remove(QDir(*first).filePath("manifest.json"));
    QFile changed(QDir(*first).filePath("manifest.json"));
    changed.open(QIODevice::WriteOnly);
    changed.write(R"({"identifier": "com.example.clock", "displayName": "Clock 2"})");
    // Closing flushes the text, so that install reads the whole manifest.
    changed.close();
    EXPECT_FALSE(loader.install(*first, false, &error));
    EXPECT_TRUE(error.contains("already installed"));
    QFile kept(installedManifest);
    kept.open(QIODevice::ReadOnly);
    // The refused install left the installed manifest as it was, byte for byte. It also shows that
    // the installed bundle is a copy, as the source has changed meanwhile.
    EXPECT_EQ(kept.readAll(), kManifest);
    kept.close();

    ASSERT_TRUE(loader.install(*first, true, &error));
    QFile replaced(installedManifest);
    replaced.open(QIODevice::ReadOnly);
    EXPECT_TRUE(replaced.readAll().contains("Clock 2"));
    // Hidden entries are listed too, so a leftover folder whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(ExternalWidgetLoader::widgetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "clock.palvowidget" }) << "no staging folders left behind";
}

TEST(WidgetDiscovery, AManifestThatIsNoRegularFileLeavesItsBundleOutWithoutHoldingTheStart)
{
    SimDesktopBuilder().install();
    const QDir widgets(ExternalWidgetLoader::widgetsFolder());
    test::writeFile(widgets.filePath("clock.palvowidget/manifest.json"), kManifest);
    // Opening a named pipe for reading normally blocks until something writes to it, so discovery
    // has to look at the kind of file before it opens the manifest, or this test would hang.
    test::makeNamedPipe(widgets.filePath("pipe.palvowidget/manifest.json"));
    // Makes a folder that bears the name of the manifest.
    QDir().mkpath(widgets.filePath("folder.palvowidget/manifest.json"));
    // The capture must exist before discovery runs, since that is when the bundles left out are
    // reported.
    LogCapture log;

    ExternalWidgetLoader::shared().discoverIfNeeded();

    // The two odd bundles do not keep the good one from being found.
    EXPECT_EQ(ExternalWidgetLoader::shared().bundleNames(), QStringList { "clock.palvowidget" });
    const QString messages = log.messages("ExternalWidgetLoader").join('\n');
    EXPECT_TRUE(messages.contains("pipe.palvowidget left out")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("folder.palvowidget left out")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("not a regular file")) << messages.toStdString();
}

TEST(WidgetInstall, ABundleHoldingAPipeIsRefusedWholeAndNamesIt)
{
    SimDesktopBuilder().install();
    const QString bundle = freshFolder("source/odd.palvowidget");
    test::writeFile(QDir(bundle).filePath("manifest.json"), kManifest);
    // The manifest is good and the pipe lies a level deeper, so the refusal must come from looking
    // through the whole bundle.
    test::makeNamedPipe(QDir(bundle).filePath("Resources/feed"));
    QString error;
    EXPECT_FALSE(ExternalWidgetLoader::shared().install(bundle, false, &error));
    EXPECT_TRUE(error.contains("feed")) << error.toStdString();
    EXPECT_EQ(QDir(ExternalWidgetLoader::widgetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList {})
        << "no partial copy";
}

TEST(WidgetDownload, ComesOverTheNetworkAndIsRefusedOverPlainHttp)
{
    SimDesktopBuilder().install();
    test::HttpStub stub(test::HttpStub::response(200, goodPackage()));
    MarketplaceClient& client = MarketplaceClient::shared();
    std::optional<QString> bundle;
    QString error;
    bool done = false;
    client.downloadArchive(stub.url("/w.zip"), std::nullopt, [&](std::optional<QString> b, QString e) {
        bundle = b, error = e, done = true;
    });
    // No event is processed after the call, so the answer must have come from within it.
    ASSERT_TRUE(done) << "plain HTTP is refused at once";
    EXPECT_FALSE(bundle);
    // The refusal comes before a request is sent.
    EXPECT_EQ(stub.requests(), 0);

    // Lifts the refusal for the loopback stub, so the same address can now be fetched.
    client.permitPlainHttpToLoopbackForTesting(true);
    // The first answer left this true, and the wait below would end at once without the reset.
    done = false;
    client.downloadArchive(stub.url("/w.zip"), std::nullopt, [&](std::optional<QString> b, QString e) {
        bundle = b, error = e, done = true;
    });
    ASSERT_TRUE(test::processUntil([&] { return done; }));
    ASSERT_TRUE(bundle) << error.toStdString();
    // The bundle ends up unpacked under the caches folder; downloading alone does not install it.
    EXPECT_TRUE(bundle->startsWith(paths::cachesDirectory()));
    EXPECT_TRUE(bundle->endsWith("clock.palvowidget"));
}

TEST(WidgetDownload, ADownloadStillDrippingAtTheDeadlineFails)
{
    SimDesktopBuilder().install();
    // A byte every 20 ms: never idle for the transfer time-out.
    test::StreamingHttpStub dripping(test::StreamingHttpStub::okHead("application/zip"), "x", 20);
    MarketplaceClient& client = MarketplaceClient::shared();
    client.permitPlainHttpToLoopbackForTesting(true);
    // The callback fills this on success as well, so having a value only means that it was called;
    // the text compared at the end shows the failure.
    std::optional<QString> error;
    client.downloadArchive(dripping.address().resolved(QUrl("/w.zip")), std::nullopt, [&](std::optional<QString>, QString e) { error = e; });
    bool deadlinePassed = false;
    ASSERT_TRUE(test::processUntil([&] {
        // Waits for a body byte so that the deadline falls into a running download, then moves the
        // clock once, however often this condition is polled.
        if (!deadlinePassed && dripping.bodyBytesSent() > 0) {
            deadlinePassed = true;
            test::advance(MarketplaceClient::downloadDeadline);
        }
        return error.has_value();
    }));
    // The five minutes pass on the test clock, so the wait in real time stays short.
    EXPECT_EQ(*error, "The download did not finish within 5 minutes.");
}

} // namespace
