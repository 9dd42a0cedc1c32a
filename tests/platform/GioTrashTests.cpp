#include "platform/linux/GioTrash.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using namespace palvo;

// CTest gives this program a data home of its own (GIO reads it once per process); run
// elsewhere, the test would trash into the user's own Trash, so it does not run.
TEST(GioTrash, ItemsGoIntoTheDataHomesTrashWithWhereTheyCameFrom)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.endsWith(QLatin1String("/palvo-test-data-home")))
        GTEST_SKIP() << "runs under CTest, with a data home of its own";
    const QString trash = dataHome + "/Trash";
    QDir(trash).removeRecursively();
    // Beside the data home, so on the file system of its Trash.
    const QString folder = QFileInfo(dataHome).absolutePath() + "/palvo-test-documents";
    QDir(folder).removeRecursively();
    const QString first = test::writeFile(folder + "/report.txt", "one");
    GioTrash gio;

    EXPECT_EQ(gio.trashItem(first), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(first));
    QFile info(trash + "/info/report.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.contains("Path=" + QUrl::toPercentEncoding(first, "/"))) << text.toStdString();
    EXPECT_TRUE(text.contains("DeletionDate=")) << text.toStdString();
    QFile kept(trash + "/files/report.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "one");

    // A second item of the same name takes a name of its own; a folder goes whole.
    test::writeFile(folder + "/report.txt", "two");
    test::writeFile(folder + "/Old/inner.txt");
    EXPECT_EQ(gio.trashItem(folder + "/report.txt"), std::nullopt);
    EXPECT_EQ(gio.trashItem(folder + "/Old"), std::nullopt);
    EXPECT_EQ(QDir(trash + "/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
    EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/Old/inner.txt"));

    // An item that is gone is not trashed, and says why.
    const std::optional<QString> failure = gio.trashItem(folder + "/gone.txt");
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}
