/*
 * Puts tile view models through changes of the simulated desktop, the preferences and the tile
 * value, then checks what they expose: rectangles, visibility flags, image requests and change
 * signals. Each test first creates a TileWorld, then takes its view models from it or constructs
 * them directly. Changes to the desktop, the preferences or the services reach a view model
 * through queued work, so runUntilIdle comes before the view is read. Hover, drop-target and size
 * setters are read back at once, except inside a LayoutBatch, which holds the recomputation back
 * until its outermost scope ends.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "dock_model/DockBadgeService.h"
#include "foundation/Paths.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileImages.h"
#include "tiles/TrashService.h"

#include <QDir>
#include <QImage>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// QImage::save picks the format from the suffix of the name, so the name has to end in one such as
// .png. A failed save is recorded as a test failure, but the path is returned all the same.
// Writing the same name twice in one folder replaces the earlier picture.
QString writeImage(const QString& name, QColor color = Qt::red)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    const QString path = test::temporaryFolder() + "/" + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

// Cuts the provider prefix off by its length alone and expects the rest to parse, so it suits
// sources known to be set. A face without a shadow has an empty source, which leaves nothing to
// parse: check isEmpty() for that case instead.
TileImageRequest requestOf(const QUrl& url) { return TileImageRequest::parse(url.toString().mid(QStringLiteral("image://palvo-tile/").size())).value(); }

} // namespace

TEST(TileAppearance, TheRunningIndicatorFollowsTheApplication)
{
    TileWorld world;
    auto mail = world.view(appTile("com.example.mail", "Mail"));
    EXPECT_FALSE(mail->showsIndicator());
    world.desktop->launch("com.example.mail");
    runUntilIdle();
    EXPECT_TRUE(mail->showsIndicator());
    // The mark is 4 points wide and centred across the 48-point tile: (48 - 4) / 2 = 22.
    EXPECT_EQ(mail->indicatorRect(), QRectF(22, 54, 4, 4));

    // pidOf is dereferenced directly, so the application has to be running at this point; the
    // launch above sees to that.
    world.desktop->terminate(*world.desktop->pidOf("com.example.mail"));
    runUntilIdle();
    EXPECT_FALSE(mail->showsIndicator());

    // The editor runs from the start in this world, unlike mail, which has just been terminated.
    // With a running application the missing indicator can come only from the shape.
    PalvoPreferences::shared().activeIndicatorShape.set(DockTileIndicatorShape::none);
    runUntilIdle();
    auto editor = world.view(appTile("com.example.editor", "Editor"));
    EXPECT_FALSE(editor->showsIndicator()) << "no shape, no indicator";
}

TEST(TileAppearance, BadgesComeFromTheSystemDock)
{
    TileWorld world(SimDesktopBuilder(officeDesktop()).app("com.example.chat", "Chat").badge("3"));
    // The badge text sits in the simulated desktop. The test asks the service to read it, then
    // lets the result reach the views, and repeats both steps after each change of a badge.
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();
    auto chat = world.view(appTile("com.example.chat", "Chat"));
    EXPECT_TRUE(chat->showsBadge());
    EXPECT_EQ(chat->badge()->displayText(), "3");
    // The height is 0.285 of the 48-point icon: 0.285 * 48 = 13.68. The trailing edge then lies
    // 0.05 * 13.68 = 0.684 past the icon, at 48.684.
    EXPECT_NEAR(chat->badge()->badgeHeight(), 13.68, 1e-9);
    EXPECT_NEAR(chat->badge()->trailingX(), 48 + 0.05 * 13.68, 1e-9);

    world.desktop->setBadge("com.example.chat", "12345");
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();
    // A long number is capped while the 3 above is shown as it is. The exact count at which the
    // cap starts is not pinned by this test.
    EXPECT_EQ(chat->badge()->displayText(), "999+");

    // The desktop still has its badge here, so it is the preference that hides it.
    PalvoPreferences::shared().showsAppBadges.set(false);
    runUntilIdle();
    EXPECT_FALSE(chat->showsBadge());
}

// The 64 - 48 = 16 points of padding lie along the height on a bottom dock and along the width on
// a side dock. The badge is therefore measured from faceRect: measured from the frame, a side dock
// would add its padding to the overhang.
TEST(TileAppearance, TheBadgeOverhangsTheIconsTopTrailingCornerByItsOffsetOnEveryEdge)
{
    TileWorld world(SimDesktopBuilder(officeDesktop()).app("com.example.mail", "Mail").badge("7"));
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();
    struct Case {
        DockWindowPosition position;
        QSizeF frame; // the tile padding lies across the dock
    };
    for (const Case& c : { Case { DockWindowPosition::bottom, { 48, 64 } }, Case { DockWindowPosition::right, { 64, 48 } },
             Case { DockWindowPosition::left, { 64, 48 } } }) {
        SCOPED_TRACE(rawValue(c.position).toStdString());
        PalvoPreferences::shared().windowPosition.set(c.position);
        runUntilIdle();
        auto mail = world.view(appTile("com.example.mail", "Mail"), c.frame);
        ASSERT_TRUE(mail->showsBadge());
        const QRectF icon = mail->faceRect();
        ASSERT_EQ(icon.size(), QSizeF(48, 48));
        const double b = mail->badge()->badgeHeight();
        // With a 48-point icon b is 13.68, so the two offsets checked next are 0.05 * b = 0.684
        // from the trailing edge and 0.3 * b = 4.104 from the top.
        EXPECT_NEAR(b, 0.285 * 48, 1e-9);
        // About 0.7 point past the icon's trailing edge, never the tile padding besides.
        EXPECT_NEAR(mail->badge()->trailingX() - icon.right(), 0.05 * b, 1e-9);
        EXPECT_NEAR(mail->badge()->topY() - icon.top(), 0.3 * b, 1e-9);
        // This is an upper bound and not an equality, because on a side dock the icon may end
        // before the frame does, which leaves the badge further inside.
        EXPECT_LE(mail->badge()->trailingX() - c.frame.width(), 0.05 * b + 1e-9) << "nothing more past the tile's frame";
    }
}

TEST(TileAppearance, HoverScaleOpacityAndThemedBackgrounds)
{
    TileWorld world;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.tileHoverScale.set(1.2);
    prefs.tileHoverOpacity.set(0.8);
    prefs.tileHoverBackgroundColor.set(DockColor { 1, 1, 1 });
    prefs.tileActiveBackgroundColor.set(DockColor { 0, 0, 1 });
    runUntilIdle();

    // The three views differ in what they may show: the editor is frontmost, the viewer runs
    // behind it, and the third is a minimized window rather than an application.
    auto editor = world.view(appTile("com.example.editor", "Editor")); // frontmost
    auto viewer = world.view(appTile("com.example.viewer", "Viewer"));
    auto window = world.view(Tile { "minimized:x", WorkspaceService::shared().minimizedWindows().get().value(0) });

    // The hover preferences are already set but must have no effect before the pointer arrives,
    // while the active background does not wait for hovering.
    EXPECT_EQ(editor->faceScale(), 1);
    EXPECT_FALSE(editor->showsHoverBackground());
    EXPECT_TRUE(editor->showsActiveBackground());
    EXPECT_EQ(editor->activeBackgroundColor(), QColor(0, 0, 255));
    EXPECT_FALSE(viewer->showsActiveBackground());

    editor->handleHover(true);
    EXPECT_DOUBLE_EQ(editor->faceScale(), 1.2);
    EXPECT_DOUBLE_EQ(editor->faceOpacity(), 0.8);
    EXPECT_TRUE(editor->showsHoverBackground());
    window->handleHover(true);
    EXPECT_FALSE(window->showsHoverBackground()) << "never behind a minimized window";

    // Activation moves the background from one tile to the other, so both are checked: a view that
    // missed the change would leave two tiles marked.
    world.desktop->activate(*world.desktop->pidOf("com.example.viewer"));
    runUntilIdle();
    EXPECT_TRUE(viewer->showsActiveBackground());
    EXPECT_FALSE(editor->showsActiveBackground());
}

TEST(TileAppearance, TheApplicationIconChain)
{
    TileWorld world;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    EXPECT_EQ(view->faceKind(), "app");
    EXPECT_EQ(view->appFace()->iconRequest(), (TileImageRequest { TileImageRequest::Source::app, "com.example.viewer" }));

    const QString icon = writeImage("viewer.png");
    prefs.setAppIconOverride("com.example.viewer", icon, 0.1);
    runUntilIdle();
    EXPECT_EQ(view->appFace()->iconRequest(), (TileImageRequest { TileImageRequest::Source::file, icon }));
    // The fraction applies to each side of the 48-point icon: 0.1 * 48 = 4.8 is the inset, and 48
    // - 2 * 4.8 = 38.4 is the size that remains.
    EXPECT_EQ(view->appFace()->iconRect(), QRectF(4.8, 4.8, 38.4, 38.4)) << "the override's padding fraction";

    // An override file that no longer loads falls back to the application's icon.
    QFile(icon).resize(0);
    // No image is written under missing.png, so the override has a path with nothing to load
    // behind it. The request must return to the application source instead of naming that file.
    prefs.setAppIconOverride("com.example.viewer", test::temporaryFolder() + "/missing.png", std::nullopt);
    runUntilIdle();
    EXPECT_EQ(view->appFace()->iconRequest().source, TileImageRequest::Source::app);

    // Launchpad: its own icon file comes first.
    const QString launchpadIcon = writeImage("launchpad.png", Qt::blue);
    prefs.launchpadIconPath.set(launchpadIcon);
    runUntilIdle();
    auto launchpad = world.view(Tile { "pinned:launchpad", LaunchpadTile { "pinned:launchpad", "Apps" } });
    EXPECT_EQ(launchpad->appFace()->iconRequest(), (TileImageRequest { TileImageRequest::Source::file, launchpadIcon }));
    // Without a file of its own the tile takes the icon of a fixed application identifier, since a
    // LaunchpadTile is built from an id and a label and brings no bundle identifier along.
    prefs.launchpadIconPath.set(std::nullopt);
    runUntilIdle();
    EXPECT_EQ(launchpad->appFace()->iconRequest(), (TileImageRequest { TileImageRequest::Source::app, "com.apple.Spotlight" }));
    EXPECT_EQ(launchpad->tooltipText(), "Apps");
}

TEST(TileAppearance, HiddenApplicationsAreDimmedAndCirclesAreBaked)
{
    TileWorld world;
    auto viewer = world.view(appTile("com.example.viewer", "Viewer"));
    EXPECT_EQ(viewer->appFace()->iconOpacity(), 1);
    world.desktop->hide(*world.desktop->pidOf("com.example.viewer"));
    runUntilIdle();
    EXPECT_EQ(viewer->appFace()->iconOpacity(), 0.5);

    PalvoPreferences::shared().tileClipShape.set(DockClipShape::circle);
    runUntilIdle();
    EXPECT_TRUE(viewer->appFace()->showsGlass());
    // The 36-point icon is centred in the 48-point tile: (48 - 36) / 2 = 6 on each side.
    EXPECT_EQ(viewer->appFace()->iconRect(), QRectF(6, 6, 36, 36)) << "drawn at the circle";
    // 36 / 51 is 0.70588, which rounds to 0.71. The ratio is part of the image request, so the
    // rounded value is what has to match.
    EXPECT_DOUBLE_EQ(viewer->appFace()->iconRequest().circleRatio, 0.71) << "36 of 51, two decimals";
    // The pressed look is an image with a source of its own, and its request carries the
    // darkening.
    EXPECT_TRUE(requestOf(viewer->appFace()->pressedIconSource()).darkened);
}

TEST(TileAppearance, TheTrashFaceFollowsTheTrash)
{
    TileWorld world;
    const QString path = paths::trashFilesDirectory();
    // Opening a file for writing does not create its parent folders, so the folder has to exist
    // before old.txt is made in it.
    QDir().mkpath(path);
    auto trash = world.view(Tile { "trailing:trash", TileContent::trash() });
    EXPECT_EQ(trash->faceKind(), "trash");
    EXPECT_EQ(trash->trashFace()->iconRequest().payload, "empty");
    EXPECT_FALSE(trash->showsIndicator());
    EXPECT_FALSE(trash->showsBadge());

    QFile file(path + "/old.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The test announces the change itself and so does not depend on the file system being
    // watched.
    TrashService::shared().trashDidChange();
    runUntilIdle();
    EXPECT_EQ(trash->trashFace()->iconRequest().payload, "full");

    trash->setTrashDropTarget(true);
    EXPECT_TRUE(trash->trashFace()->isDropTarget());
}

TEST(TileAppearance, TheMinimizedWindowFace)
{
    TileWorld world;
    // value(0) gives a default window when the list is empty, so a world without a minimized
    // window would show up as failed expectations further down and not as a crash here.
    const AppWindow window = WorkspaceService::shared().minimizedWindows().get().value(0);
    auto view = world.view(Tile { "minimized:report", window });
    EXPECT_EQ(view->faceKind(), "minimizedWindow");
    runUntilIdle();
    EXPECT_TRUE(view->minimizedWindowFace()->hasPreview()) << "captured: its picture shows";
    EXPECT_FALSE(view->minimizedWindowFace()->previewSource().isEmpty());
    // The permission is withdrawn after a picture was captured, so this also checks that a picture
    // already held is dropped.
    world.desktop->setPermission(Permission::screenCapture, PermissionStatus::denied);
    runUntilIdle();
    EXPECT_FALSE(view->minimizedWindowFace()->hasPreview()) << "no picture without screen capture: the symbol shows";
    EXPECT_TRUE(view->minimizedWindowFace()->previewSource().isEmpty());
    EXPECT_EQ(view->minimizedWindowFace()->appIconRequest(), (TileImageRequest { TileImageRequest::Source::app, "com.example.quiet" }));
    EXPECT_EQ(view->tooltipText(), "Minimized Report");
    EXPECT_FALSE(view->showsIndicator());
}

TEST(TileAppearance, TheIconShadowOfATheme)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    EXPECT_FALSE(view->showsShadow());
    EXPECT_TRUE(view->appFace()->shadowSource().isEmpty()) << "no shadow colour, no shadow";

    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.iconShadowColor.set(DockColor { 0, 0, 0 });
    prefs.iconShadowOpacity.set(0.5);
    prefs.iconShadowRadius.set(4.8);
    runUntilIdle();
    EXPECT_TRUE(view->showsShadow());
    EXPECT_EQ(view->shadowRadius(), 4.8);
    const TileImageRequest shadow = requestOf(view->appFace()->shadowSource());
    // The radius is stored relative to the tile: 4.8 / 48 = 0.1.
    EXPECT_DOUBLE_EQ(shadow.shadowRatio, 0.1) << "4.8 points of a 48-point tile";
    // An opacity of 0.5 is 127.5 on the scale of 255, rounded up to 128.
    EXPECT_EQ(qAlpha(shadow.shadowTint), 128);
    // The shadow image reaches one radius past the icon on each side, so it starts at -4.8 and
    // measures 48 + 2 * 4.8 = 57.6.
    EXPECT_EQ(view->appFace()->shadowRect(), QRectF(-4.8, -4.8, 57.6, 57.6));

    // A magnified tile keeps its shadow image; only its frame grows.
    view->setRenderedTileSize(72);
    // If the ratio followed the rendered size it would now be 4.8 / 72, about 0.067, and each step
    // of a magnification would ask for a different image.
    view->setFrameSize({ 72, 88 });
    EXPECT_EQ(requestOf(view->appFace()->shadowSource()), shadow);
}

TEST(TileAppearance, TheDropHighlightOfAnApplication)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    EXPECT_FALSE(view->showsDropHighlight());
    view->setAppFolderDropTarget(true);
    EXPECT_TRUE(view->showsDropHighlight());
    // The highlight covers the icon and not the padding: (64 - 48) / 2 = 8 is its distance from
    // the top of the frame.
    EXPECT_EQ(view->dropHighlightRect(), QRectF(0, 8, 48, 48));
    EXPECT_DOUBLE_EQ(view->dropHighlightRadius(), 10.8);

    view->setDocumentDropTarget(true);
    EXPECT_TRUE(view->isPressHighlighted()) << "a document drop darkens like a press";
}

TEST(TileAppearance, ANewValueOfTheTileUpdatesTheViewInPlace)
{
    TileWorld world;
    TileViewModel view;
    view.setFrameSize({ 48, 64 });
    // A variant that holds something other than a Tile must leave the view model without a tile.
    // The counter is connected after this, so it counts real tiles only.
    view.setTileValue(QVariant(QStringLiteral("not a tile")));
    EXPECT_FALSE(view.hasTile());

    int tileChanges = 0;
    QObject::connect(&view, &TileViewModel::tileChanged, [&tileChanges] { ++tileChanges; });
    view.setTileValue(QVariant::fromValue(appTile("com.example.viewer", "Viewer")));
    ASSERT_TRUE(view.hasTile());
    EXPECT_EQ(view.kind(), "app");
    EXPECT_EQ(view.tooltipText(), "Viewer");
    EXPECT_TRUE(view.showsIndicator());
    // Reads the id by its property name, the way a binding does, to check that the property gives
    // the same id as the C++ getter.
    EXPECT_EQ(qvariant_cast<QString>(view.property("tileId")), view.tile().id);

    view.handleHover(true);
    view.setTileValue(QVariant::fromValue(appTile("com.example.viewer", "Viewer")));
    EXPECT_EQ(tileChanges, 1) << "an equal value changes nothing";
    // Only the label differs from the previous value, which is enough to count as a change.
    view.setTileValue(QVariant::fromValue(appTile("com.example.viewer", "Photo Viewer")));
    EXPECT_EQ(tileChanges, 2);
    EXPECT_EQ(view.tooltipText(), "Photo Viewer");
    EXPECT_TRUE(view.isHovering()) << "the view's state stays with its tile";
}

// The values of `object`'s properties announced by `signal`.
static QVariantMap valuesAnnouncedBy(const QObject& object, const QMetaMethod& signal)
{
    QVariantMap values;
    const QMetaObject* meta = object.metaObject();
    // Starting at 0 takes in inherited properties too. A property without a notify signal has an
    // invalid method there and matches no real signal, so it is left out.
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (meta->property(i).notifySignal() == signal)
            values.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
    return values;
}

TEST(TileAppearance, AMagnifiedSizeChangesOnlyWhatTheGeometrySignalAnnounces)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    ASSERT_TRUE(view->showsIndicator());
    const QMetaMethod lookSignal = QMetaMethod::fromSignal(&TileViewModel::appearanceChanged);
    const QVariantMap before = valuesAnnouncedBy(*view, lookSignal);
    // Comparing two empty maps would always succeed, so the check further down means something
    // only if the signal announces at least one property.
    ASSERT_FALSE(before.isEmpty());
    const QRectF faceBefore = view->faceRect();
    const QRectF indicatorBefore = view->indicatorRect();
    // The application face likewise: its rectangles have a signal of their own.
    AppTileViewModel& face = *view->appFace();
    const QMetaMethod faceLookSignal = QMetaMethod::fromSignal(&AppTileViewModel::changed);
    const QVariantMap faceLookBefore = valuesAnnouncedBy(face, faceLookSignal);
    const QRectF iconBefore = face.iconRect();

    // The backgrounds' corners do not follow the size: neither announced nor changed.
    const QMetaMethod cornersSignal = QMetaMethod::fromSignal(&TileViewModel::backgroundGeometryChanged);
    const QVariantMap cornersBefore = valuesAnnouncedBy(*view, cornersSignal);
    ASSERT_FALSE(cornersBefore.isEmpty());

    int geometryChanges = 0;
    int indicatorChanges = 0;
    int cornerChanges = 0;
    int lookChanges = 0;
    int faceGeometryChanges = 0;
    int faceLookChanges = 0;
    QObject::connect(view.get(), &TileViewModel::geometryChanged, [&geometryChanges] { ++geometryChanges; });
    QObject::connect(view.get(), &TileViewModel::indicatorGeometryChanged, [&indicatorChanges] { ++indicatorChanges; });
    QObject::connect(view.get(), &TileViewModel::backgroundGeometryChanged, [&cornerChanges] { ++cornerChanges; });
    QObject::connect(view.get(), &TileViewModel::appearanceChanged, [&lookChanges] { ++lookChanges; });
    QObject::connect(&face, &AppTileViewModel::geometryChanged, [&faceGeometryChanges] { ++faceGeometryChanges; });
    QObject::connect(&face, &AppTileViewModel::changed, [&faceLookChanges] { ++faceLookChanges; });
    view->setRenderedTileSize(72);
    view->setFrameSize({ 72, 88 });
    EXPECT_NE(view->faceRect(), faceBefore);
    EXPECT_NE(view->indicatorRect(), indicatorBefore);
    // Each of the two setters may recompute by itself outside a batch, so the tests ask for at
    // least one signal and not for an exact number.
    EXPECT_GE(geometryChanges, 1);
    EXPECT_GE(indicatorChanges, 1);
    EXPECT_EQ(lookChanges, 0) << "a size change re-evaluates no colour, image or visibility";
    // A silent signal alone does not prove that nothing changed. Reading the properties again also
    // catches one that moved without being announced, which would leave its bindings stale.
    EXPECT_EQ(valuesAnnouncedBy(*view, lookSignal), before) << "every property that moved is announced by a geometry signal";
    EXPECT_EQ(cornerChanges, 0);
    EXPECT_EQ(valuesAnnouncedBy(*view, cornersSignal), cornersBefore);
    EXPECT_NE(face.iconRect(), iconBefore);
    EXPECT_GE(faceGeometryChanges, 1);
    EXPECT_EQ(faceLookChanges, 0);
    EXPECT_EQ(valuesAnnouncedBy(face, faceLookSignal), faceLookBefore);

    // A change of look must still arrive, which also shows that the zero count above did not come
    // from a dead connection.
    view->setAppFolderDropTarget(true);
    EXPECT_EQ(lookChanges, 1);
    EXPECT_TRUE(view->showsDropHighlight());
}

TEST(TileAppearance, ALayoutBatchRecomputesEachTileOnceWithBothItsSizes)
{
    TileWorld world;
    auto first = world.view(appTile("com.example.viewer", "Viewer"));
    auto second = world.view(appTile("com.example.editor", "Editor"));
    int firstChanges = 0;
    int secondChanges = 0;
    QObject::connect(first.get(), &TileViewModel::geometryChanged, [&firstChanges] { ++firstChanges; });
    QObject::connect(second.get(), &TileViewModel::geometryChanged, [&secondChanges] { ++secondChanges; });
    // The expected rectangle comes from a separate view model that takes the two sizes outside any
    // batch, so the batched result is compared with the plain path and not with fixed numbers.
    const QRectF unbatched = [&] {
        TileViewModel reference;
        reference.setTile(appTile("com.example.viewer", "Viewer"));
        reference.setRenderedTileSize(72);
        reference.setFrameSize({ 72, 88 });
        return reference.faceRect();
    }();

    {
        TileViewModel::LayoutBatch outer;
        {
            TileViewModel::LayoutBatch inner;
            first->setRenderedTileSize(72);
            first->setFrameSize({ 72, 88 });
        }
        second->setFrameSize({ 60, 76 });
        // The inner batch has already ended here. Had its end triggered the recomputation, first
        // would have changed before the layout pass was complete.
        EXPECT_EQ(firstChanges, 0) << "nothing recomputes before the outermost batch ends";
    }
    EXPECT_EQ(firstChanges, 1);
    EXPECT_EQ(secondChanges, 1);
    EXPECT_EQ(first->faceRect(), unbatched) << "the same result as one size at a time";

    // A view model that goes away inside a batch is skipped.
    {
        TileViewModel::LayoutBatch batch;
        second->setFrameSize({ 48, 64 });
        // The view model is destroyed while its new size is still waiting, so the end of the batch
        // must not reach for it.
        second.reset();
    }
    first->setFrameSize({ 48, 64 });
    EXPECT_EQ(firstChanges, 2) << "outside a batch a size recomputes at once";
}

// A layout pass moves a tile's item one side at a time; its view model follows the item
// once, when the pass ends, before it recomputes (the faces read the frames).
TEST(TileAppearance, AViewModelFollowsItsItemOncePerLayoutBatch)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    QQuickItem item;
    view->setView(&item);
    int frameChanges = 0;
    QObject::connect(view.get(), &TileViewModel::inputsChanged, [&] { ++frameChanges; });
    {
        TileViewModel::LayoutBatch batch;
        // Each of these setters is a change of its own. Followed one by one they would give the
        // view model frames that mix old and new sides.
        item.setX(10);
        item.setY(4);
        item.setWidth(72);
        item.setHeight(88);
        EXPECT_EQ(view->windowFrame(), QRectF()) << "not before the pass ends";
    }
    EXPECT_EQ(view->windowFrame(), QRectF(10, 4, 72, 88));
    EXPECT_EQ(frameChanges, 1);
    // Outside a pass it follows each change at once.
    item.setX(20);
    EXPECT_EQ(view->windowFrame(), QRectF(20, 4, 72, 88));
    // item is declared after view and is therefore destroyed first, so it is detached while both
    // still exist.
    view->setView(nullptr);
}
