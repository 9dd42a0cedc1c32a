/*
 * Checks a keyboard shortcut made of a key code and a mask of modifier flags. The tables cover
 * when it counts as set, its modifier symbols, its mask for registration and its display text. Two
 * sets of names exist: the fixed ones stay the same everywhere, while the display ones change once
 * Linux desktop names are installed. The stored form and equality work on the raw numbers and so
 * do not depend on the names.
 */
#include "settings_store/model/KeyboardShortcut.h"
#include "tests/support/LinuxDesktopWords.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

constexpr std::uint64_t shift = KeyboardShortcut::shiftFlag;
constexpr std::uint64_t control = KeyboardShortcut::controlFlag;
constexpr std::uint64_t option = KeyboardShortcut::optionFlag;
constexpr std::uint64_t command = KeyboardShortcut::commandFlag;

TEST(KeyboardShortcut, SetSymbolsMaskAndDisplay)
{
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool isSet;
        const char* symbols;
        std::uint32_t carbon;
        const char* display;
    };
    // Key code 0 is the letter A, so a zero code cannot mean "no shortcut"; the modifiers decide
    // whether one is set. With all four modifiers the mask is 0x1000 + 0x800 + 0x200 + 0x100 =
    // 0x1B00. The bit 0x10000 is none of the four and changes neither the symbols, the mask nor
    // the result of isSet().
    const Case cases[] = {
        { 0, 0, false, "", 0, "A" },
        { 0, command, true, "⌘", 0x100, "⌘A" },
        { 48, option, true, "⌥", 0x800, "⌥Tab" },
        { 49, command, true, "⌘", 0x100, "⌘Space" },
        { 0, control | option, true, "⌃⌥", 0x1800, "⌃⌥A" },
        { 1, 0x1E0000, true, "⌃⌥⇧⌘", 0x1B00, "⌃⌥⇧⌘S" },
        // Shift alone would capture every capital S: not a global shortcut.
        { 1, shift, false, "⇧", 0x200, "⇧S" },
        { 1, shift | command, true, "⇧⌘", 0x300, "⇧⌘S" },
        { 1, 0x10000, false, "", 0, "S" },
        { 1, 0x10000 | command, true, "⌘", 0x100, "⌘S" },
    };
    for (const auto& c : cases) {
        const KeyboardShortcut shortcut { c.keyCode, c.flags };
        EXPECT_EQ(shortcut.isSet(), c.isSet) << c.display;
        EXPECT_EQ(shortcut.modifierSymbols(), QString::fromUtf8(c.symbols)) << c.display;
        EXPECT_EQ(shortcut.carbonModifiers(), c.carbon) << c.display;
        EXPECT_EQ(shortcut.displayText(), QString::fromUtf8(c.display));
    }
}

TEST(KeyboardShortcut, ALinuxDesktopShowsItsOwnKeyNamesWhileTheStoredFormStays)
{
    // From here on display texts use words joined by plus signs, in an order of their own: the
    // command key comes first as Super, although its symbol comes last.
    test::installLinuxDesktopNames();
    const struct {
        KeyboardShortcut shortcut;
        const char* display;
    } cases[] = {
        { KeyboardShortcut::optionTab(), "Alt+Tab" },
        { { 48, command }, "Super+Tab" },
        { { 1, control | option }, "Ctrl+Alt+S" },
        { { 51, control | shift }, "Ctrl+Shift+Backspace" },
        { { 122, 0x1E0000 }, "Super+Ctrl+Alt+Shift+F1" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shortcut.displayText(), QString::fromUtf8(c.display));
        // What is stored and registered does not depend on the desktop.
        EXPECT_EQ(KeyboardShortcut::fromJson(c.shortcut.toJson()), c.shortcut) << c.display;
    }
    EXPECT_EQ(KeyboardShortcut::optionTab().modifierSymbols(), QString::fromUtf8("⌥"));
    // The same key code has two names here: keyName() keeps the fixed one, and displayKeyName()
    // gives the desktop's.
    EXPECT_EQ(KeyboardShortcut::keyName(51), "Delete");
    EXPECT_EQ(KeyboardShortcut::displayKeyName(51), "Backspace");
}

TEST(KeyboardShortcut, KeyNames)
{
    struct Case {
        std::uint16_t keyCode;
        const char* name;
    };
    // A code without a fixed name gives "Key" and its number, up to 65535, the largest value the
    // field can hold. Code 122 is one of these, although a Linux desktop displays it as F1.
    const Case cases[] = {
        { 0, "A" }, { 6, "Z" }, { 13, "W" }, { 22, "6" }, { 23, "5" }, { 24, "=" }, { 27, "-" }, { 30, "]" }, { 33, "[" },
        { 39, "'" }, { 41, ";" }, { 42, "\\" }, { 43, "," }, { 44, "/" }, { 46, "M" }, { 47, "." }, { 50, "`" },
        { 36, "Return" }, { 48, "Tab" }, { 49, "Space" }, { 51, "Delete" }, { 53, "Escape" }, { 123, "Left Arrow" },
        { 124, "Right Arrow" }, { 125, "Down Arrow" }, { 126, "Up Arrow" }, { 10, "Key 10" }, { 122, "Key 122" },
        { 65535, "Key 65535" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardShortcut::keyName(c.keyCode), QString::fromUtf8(c.name)) << c.keyCode;
}

TEST(KeyboardShortcut, EqualityComparesEveryFlagBit)
{
    EXPECT_EQ((KeyboardShortcut { 1, command }), (KeyboardShortcut { 1, command }));
    // The extra bit does not show in the display text or the mask, yet it makes two shortcuts
    // different.
    EXPECT_NE((KeyboardShortcut { 1, command }), (KeyboardShortcut { 1, command | 0x10000 }));
    EXPECT_NE((KeyboardShortcut { 1, command }), (KeyboardShortcut { 2, command }));
}

} // namespace
} // namespace palvo
