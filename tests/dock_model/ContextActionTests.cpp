/*
 * Checks the menu entry type through its text outline and its handlers. The outline gives one line
 * per entry, indents children by two spaces and marks lazy submenus with ">>", which lets a whole
 * menu be compared as a list of strings.
 */
#include "dock_model/model/ContextAction.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

TEST(ContextAction, OutlineShowsStatesNestingAndLazyChildrenOnlyWhenAsked)
{
    // Counts runs of the lazy builder, to prove that a plain outline leaves it alone.
    int lazyBuilds = 0;
    const QList<ContextAction> menu {
        ContextAction::makeAction(QStringLiteral("Open"), {}),
        ContextAction::makeDivider(),
        ContextAction::makeSubmenu(QStringLiteral("Options"),
                                   { ContextAction::makeAction(QStringLiteral("Keep in Dock"), {}, {}, true) }),
        ContextAction::makeLazySubmenu(QStringLiteral("Recents"),
                                       [&lazyBuilds] {
                                           ++lazyBuilds;
                                           return QList<ContextAction> { ContextAction::makeAction(
                                               QStringLiteral("a.txt"), {}) };
                                       }),
        ContextAction::makeAction(QStringLiteral("Quit"), {}, {}, false, true),
    };

    EXPECT_EQ(ContextAction::outline(menu),
              (QStringList { "Open", "---", "Options >", "  ✓ Keep in Dock", "Recents >>", "Quit (destructive)" }));
    EXPECT_EQ(lazyBuilds, 0);
    // Index 5 follows Open, the divider, Options, its indented child and Recents, so the built
    // child comes directly below its parent.
    EXPECT_EQ(ContextAction::outline(menu, true).at(5), QStringLiteral("  a.txt"));
    EXPECT_EQ(lazyBuilds, 1);
}

TEST(ContextAction, EveryEntryHasItsOwnIdentityAndAHandlerThatCanBeCalled)
{
    int runs = 0;
    const ContextAction first = ContextAction::makeAction(QStringLiteral("Run"), [&runs] { ++runs; });
    const ContextAction second = ContextAction::makeAction(QStringLiteral("Run"), {});
    // Equal titles must not make two entries the same.
    EXPECT_NE(first.id, second.id);
    first.handler();
    second.handler(); // an empty handler becomes one that does nothing
    ContextAction::makeDivider().handler();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace palvo
