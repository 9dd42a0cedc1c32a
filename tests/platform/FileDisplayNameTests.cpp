#include "platform/FileDisplayName.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(FileDisplayName, LastComponentWithTheApplicationExtensionHidden)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/Applications/Safari.app", "Safari" },
        { "/Applications/Safari.app/", "Safari" },
        { "/System/Library/CoreServices/Finder.APP", "Finder" },
        { "/Users/me/Downloads/", "Downloads" },
        { "/Users/me/notes.app.txt", "notes.app.txt" },
        { "/Users/me/.app", ".app" },
        { "Relative", "Relative" },
        { "/", "/" },
        { "", "" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(displayNameAtPath(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}
