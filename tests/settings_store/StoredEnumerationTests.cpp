/*
 * Pins down the text form of the stored enumerations: which texts are written, which are read
 * back, what the user sees, and how a stored dock position resolves. The tables go from case to
 * text through allCases and rawValue, the construction test goes back through enumFromRawValue, so
 * both directions must agree on the spelling. The decoding test adds the JSON layer, where an
 * unknown text throws JsonError for the item kinds but falls back to grid for the folder content
 * view mode.
 */
#include "settings_store/model/StoredEnumerations.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

// Every enumeration's raw texts in case order: the stored format.
template <class E>
QStringList rawTexts()
{
    QStringList texts;
    for (E value : allCases<E>())
        texts.append(rawValue(value));
    return texts;
}

// One row of the table below. The enumeration's name only labels a failure and takes no part in
// the comparison.
struct RawTextCase {
    const char* enumeration;
    QStringList actual;
    QStringList expected;
};

TEST(StoredEnumerations, RawTextsInCaseOrder)
{
    // Splits at single spaces, which works because no raw text contains one. A doubled space in a
    // literal would add an empty text to the expected list and fail the row.
    const auto split = [](const char* words) { return QString::fromLatin1(words).split(QLatin1Char(' ')); };
    // Whole lists are compared, so count and order matter as much as spelling. A new case needs
    // its word at the position where allCases yields it; a changed word means that settings stored
    // under the old one are no longer recognised.
    const RawTextCase cases[] = {
        { "DockWindowPosition", rawTexts<DockWindowPosition>(), split("system left right bottom") },
        { "DockWindowDisplayTarget", rawTexts<DockWindowDisplayTarget>(), split("primaryDisplay displayContainingPointer") },
        { "DockWindowSpaceBehavior", rawTexts<DockWindowSpaceBehavior>(), split("activeSpace allSpaces") },
        { "DockOverflowBehavior", rawTexts<DockOverflowBehavior>(), split("rescale scroll") },
        { "DockWindowAxisSizing", rawTexts<DockWindowAxisSizing>(), split("fitContent fullAxis") },
        { "DockBackgroundImageMode", rawTexts<DockBackgroundImageMode>(), split("fill sprite") },
        { "MaximizedWindowBehavior", rawTexts<MaximizedWindowBehavior>(), split("ignore hidePalvo resizeWindow") },
        { "DockClipShape", rawTexts<DockClipShape>(), split("rounded circle") },
        { "AppTileFrontmostClickBehavior", rawTexts<AppTileFrontmostClickBehavior>(), split("none hide cycleWindows minimizeAll") },
        { "DockTileIndicatorShape", rawTexts<DockTileIndicatorShape>(), split("none dot pill underline image") },
        { "FolderTileDisplayMode", rawTexts<FolderTileDisplayMode>(), split("folder contents") },
        { "AppFolderTileDisplayMode", rawTexts<AppFolderTileDisplayMode>(), split("grid stack") },
        { "FolderTileContentViewMode", rawTexts<FolderTileContentViewMode>(), split("grid list inline fan") },
        { "FolderTileSortMode", rawTexts<FolderTileSortMode>(), split("name dateModified dateCreated dateAdded kind size") },
        { "WindowSwitcherPreviewMode", rawTexts<WindowSwitcherPreviewMode>(), split("inPlace instantFocus") },
        { "WindowSwitcherLayout", rawTexts<WindowSwitcherLayout>(), split("auto thumbnails list") },
        { "LaunchpadLayoutAxis", rawTexts<LaunchpadLayoutAxis>(), split("horizontal vertical") },
        { "LaunchpadSortMode", rawTexts<LaunchpadSortMode>(), split("manual name dateCreated dateModified") },
        { "PinnedTileItemKind", rawTexts<PinnedTileItemKind>(),
            split("app appFolder launchpad startMenu widget smartStack spacer flexibleSpacer divider") },
        { "TrailingTileItemKind", rawTexts<TrailingTileItemKind>(), split("folder trash widget smartStack spacer flexibleSpacer divider") },
        { "DockSettingsOrientation", rawTexts<DockSettingsOrientation>(), split("bottom left right") },
        { "DockSettingsMinimizeEffect", rawTexts<DockSettingsMinimizeEffect>(), split("genie scale suck") },
        { "TrashIconState", rawTexts<TrashIconState>(), split("empty full") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.enumeration;
}

TEST(StoredEnumerations, ConstructionFromTextIsExact)
{
    EXPECT_EQ(enumFromRawValue<DockWindowPosition>(QStringLiteral("left")), DockWindowPosition::left);
    EXPECT_EQ(enumFromRawValue<MaximizedWindowBehavior>(QStringLiteral("hidePalvo")), MaximizedWindowBehavior::hidePalvo);
    // auto and inline are C++ keywords, so these enumerators end in an underscore while their
    // stored texts do not.
    EXPECT_EQ(enumFromRawValue<WindowSwitcherLayout>(QStringLiteral("auto")), WindowSwitcherLayout::auto_);
    EXPECT_EQ(enumFromRawValue<FolderTileContentViewMode>(QStringLiteral("inline")), FolderTileContentViewMode::inline_);
    // Matching neither trims nor ignores case: "System" and "Left" differ from valid texts only by
    // a capital, "left " only by a space. The empty text gives no value instead of the first case.
    for (const char* text : { "System", "left ", "", "Left", "auto_" })
        EXPECT_FALSE(enumFromRawValue<DockWindowPosition>(QString::fromLatin1(text))) << text;
    // The two item lists have separate kinds: folder exists only for trailing items and app only
    // for pinned ones, so a kind from the other list is as unknown as a misspelt one.
    EXPECT_FALSE(enumFromRawValue<PinnedTileItemKind>(QStringLiteral("folder")));
    EXPECT_FALSE(enumFromRawValue<TrailingTileItemKind>(QStringLiteral("app")));
}

TEST(StoredEnumerations, TitlesAndDetails)
{
    // Titles are independent of the stored texts: manual is stored as "manual" but shown as
    // "Default", so a title can be reworded without touching stored settings.
    EXPECT_EQ(title(LaunchpadSortMode::manual), QStringLiteral("Default"));
    EXPECT_EQ(title(LaunchpadSortMode::name), QStringLiteral("Alphabetical"));
    EXPECT_EQ(title(LaunchpadLayoutAxis::horizontal), QStringLiteral("Paged"));
    EXPECT_EQ(title(DockWindowDisplayTarget::displayContainingPointer), QStringLiteral("Display With Pointer"));
    EXPECT_EQ(title(AppTileFrontmostClickBehavior::none), QStringLiteral("Do Nothing"));
    EXPECT_EQ(title(DockTileIndicatorShape::image), QStringLiteral("Custom Image"));
    EXPECT_EQ(title(MaximizedWindowBehavior::resizeWindow), QStringLiteral("Resize Windows"));
    EXPECT_EQ(title(TrashIconState::full), QStringLiteral("Full"));
    EXPECT_EQ(detail(MaximizedWindowBehavior::ignore), QStringLiteral("Maximized windows render under Palvo."));
    EXPECT_EQ(detail(WindowSwitcherLayout::list),
        QStringLiteral("Always show a compact vertical list with app icons and window titles. No screen recording required."));
    // A case without an explanation gives an empty string, so callers can ask for the detail
    // without knowing which enumerations have one.
    EXPECT_TRUE(detail(DockClipShape::rounded).isEmpty());
}

TEST(StoredEnumerations, DecodingFailsOnUnknownTextExceptTheLenientContentViewMode)
{
    // A text from the other kind list and a value that is no text at all fail alike; neither turns
    // into some default kind.
    EXPECT_THROW(json::decodeEnum<PinnedTileItemKind>(QJsonValue(QStringLiteral("folder")), QStringLiteral("kind")), JsonError);
    EXPECT_THROW(json::decodeEnum<PinnedTileItemKind>(QJsonValue(3), QStringLiteral("kind")), JsonError);
    EXPECT_EQ(json::decodeEnum<TrailingTileItemKind>(QJsonValue(QStringLiteral("trash")), {}), TrailingTileItemKind::trash);

    struct Case {
        QJsonValue value;
        FolderTileContentViewMode expected;
    };
    // The first three rows show that valid texts are honoured. "Fan" misses by its capital,
    // "tiles" names no case, and 3 and true are not texts, so all four become grid. The "grid" row
    // alone could not tell a decoded value from the fallback.
    const Case cases[] = {
        { QStringLiteral("fan"), FolderTileContentViewMode::fan },
        { QStringLiteral("list"), FolderTileContentViewMode::list },
        { QStringLiteral("inline"), FolderTileContentViewMode::inline_ },
        { QStringLiteral("Fan"), FolderTileContentViewMode::grid },
        { QStringLiteral("tiles"), FolderTileContentViewMode::grid },
        { QStringLiteral("grid"), FolderTileContentViewMode::grid },
        { QJsonValue(3), FolderTileContentViewMode::grid },
        { QJsonValue(true), FolderTileContentViewMode::grid },
    };
    // The message goes through QVariant because QJsonValue::toString gives an empty string for
    // numbers and booleans, which would leave those rows unlabelled.
    for (const auto& c : cases)
        EXPECT_EQ(json::decodeFolderTileContentViewMode(c.value, {}), c.expected) << c.value.toVariant().toString().toStdString();
}

TEST(StoredEnumerations, ResolvedPositionFollowsTheSystemDockOnlyForSystem)
{
    using P = DockWindowPosition;
    using O = DockSettingsOrientation;
    using R = ResolvedDockWindowPosition;
    struct Case {
        P position;
        O systemDock;
        R expected;
    };
    // The last three rows pair an explicit position with a different system orientation, so a
    // result that wrongly followed the system would show: left with a system dock on the right
    // must stay left.
    const Case cases[] = {
        { P::system, O::left, R::left },
        { P::system, O::right, R::right },
        { P::system, O::bottom, R::bottom },
        { P::bottom, O::left, R::bottom },
        { P::left, O::right, R::left },
        { P::right, O::bottom, R::right },
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveDockWindowPosition(c.position, c.systemDock), c.expected);
    // The resolved type has a top value that neither input type has. All 4 x 3 = 12 combinations
    // are tried to show that none leads to it.
    for (P p : allCases<P>())
        for (O o : allCases<O>())
            EXPECT_NE(resolveDockWindowPosition(p, o), R::top);
}

} // namespace
} // namespace palvo
