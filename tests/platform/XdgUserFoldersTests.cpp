#include "platform/linux/XdgUserFolders.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Points the configuration folder at one of the test's own while it lives.
class ConfigurationHome {
public:
    explicit ConfigurationHome(const QString& folder)
        : previous_(qgetenv("XDG_CONFIG_HOME"))
        , had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    }
    ~ConfigurationHome()
    {
        if (had_)
            qputenv("XDG_CONFIG_HOME", previous_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray previous_;
    bool had_;
};

} // namespace

// The folders the desktop's user-dirs.dirs names (the movies are its videos folder), the
// home folder itself, and the desktop entries' folder for the applications.
TEST(XdgUserFolders, TheDesktopsUserDirectories)
{
    const QString config = test::temporaryFolder() + "/config";
    test::writeFile(config + "/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    ConfigurationHome home(config);
    const QString user = QDir::homePath();
    using Folder = UserFolders::Folder;
    const std::pair<Folder, QString> cases[] = {
        { Folder::home, user },
        { Folder::desktop, user + "/Schreibtisch" },
        { Folder::documents, user + "/Dokumente" },
        { Folder::downloads, user + "/Downloads" },
        { Folder::music, user + "/Musik" },
        { Folder::pictures, user + "/Bilder" },
        { Folder::movies, user + "/Filme" },
        { Folder::applications, "/usr/share/applications" },
    };
    const XdgUserFolders folders;
    for (const auto& [folder, path] : cases)
        EXPECT_EQ(folders.path(folder).toStdString(), path.toStdString()) << static_cast<int>(folder);
}
