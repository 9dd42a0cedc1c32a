// The README's commands on a machine without a display: `palvo-snapshot FOLDER` and
// `scripts/run`, which draws the same pictures when there is no display. Each picture the
// tool names must be there, a PNG of the size its kind has, and show something: a picture
// of one colour is a window that drew nothing.

#include "tests/support/TestWorld.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The environment of a machine without a display: the commands choose the offscreen
// platform themselves.
QProcessEnvironment withoutADisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), palvo::test::temporaryFolder() + QStringLiteral("/home"));
    return environment;
}

struct Outcome {
    int exitCode = -1;
    QString output;
    QString errors;
};

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = withoutADisplay())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(palvo::test::temporaryFolder());
    process.start(program, arguments);
    Outcome result;
    // The tool draws for a minute or so; on a loaded machine longer.
    if (!process.waitForStarted(30000) || !process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        result.errors = QStringLiteral("did not finish: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The size a picture of that name has: the whole demo screen unless it shows one window
// or a part of the screen (std::nullopt: any size within the screen).
std::optional<QSize> expectedSize(const QString& name)
{
    static const struct {
        const char* pattern;
        std::optional<QSize> size;
    } rules[] = {
        { "-detail\\.png$", std::nullopt },
        { "^(dock-menu|app-menu|tile-menu|tile-tooltip|profile-strip|folder-preview|widgets-gallery|widget-expansion-.+)\\.png$", std::nullopt },
        { "^onboarding-", std::nullopt },
        { "^settings-appearance", QSize(820, 1100) },
        { "^settings-", QSize(820, 540) },
        { ".", QSize(1440, 900) },
    };
    for (const auto& rule : rules)
        if (QRegularExpression(QString::fromLatin1(rule.pattern)).match(name).hasMatch())
            return rule.size;
    return std::nullopt;
}

// Whether the picture holds more than one colour.
bool showsSomething(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first)
                return true;
    }
    return false;
}

// Checks every picture in `folder`: the ones the output names, and no other.
void expectPictures(const QString& folder, const QString& output)
{
    static const QRegularExpression wrote(QStringLiteral("^palvo-snapshot: wrote (.+\\.png)$"), QRegularExpression::MultilineOption);
    QSet<QString> named;
    for (auto match = wrote.globalMatch(output); match.hasNext();)
        named.insert(QFileInfo(match.next().captured(1)).absoluteFilePath());
    QSet<QString> present;
    for (QDirIterator it(folder, { QStringLiteral("*") }, QDir::Files); it.hasNext();)
        present.insert(QFileInfo(it.next()).absoluteFilePath());
    EXPECT_GE(named.size(), 40) << "the dock, its menus and overlays, every settings pane";
    const auto names = [](const QSet<QString>& paths) {
        QStringList list;
        for (const QString& path : paths)
            list << QFileInfo(path).fileName();
        list.sort();
        return list.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(names(present - named), "") << "pictures in the folder that the tool did not name";
    EXPECT_EQ(names(named - present), "") << "pictures the tool named that are not in the folder";
    for (const QString& path : named) {
        const QString name = QFileInfo(path).fileName();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png") << name.toStdString() << ": " << reader.errorString().toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
        if (const std::optional<QSize> size = expectedSize(name))
            EXPECT_EQ(image.size(), *size) << name.toStdString();
        else
            EXPECT_TRUE(image.width() > 8 && image.height() > 8 && image.width() <= 1442 && image.height() <= 900)
                << name.toStdString() << ": " << image.width() << "x" << image.height();
        EXPECT_TRUE(showsSomething(image)) << name.toStdString() << " is one colour";
    }
}

// What the views said of themselves: a QML warning or error is a view that misbehaves.
QStringList qmlComplaints(const QString& errors)
{
    QStringList complaints;
    for (const QString& line : errors.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(".qml:")))
            complaints << line;
    return complaints;
}

} // namespace

TEST(PalvoSnapshot, DrawsEveryPictureItNamesIntoAFolderItMakes)
{
    const QString folder = palvo::test::temporaryFolder() + QStringLiteral("/fresh/pictures");
    const Outcome snapshot = run(QStringLiteral(PALVO_SNAPSHOT_PROGRAM), { folder });
    ASSERT_EQ(snapshot.exitCode, 0) << snapshot.errors.toStdString();
    EXPECT_EQ(qmlComplaints(snapshot.errors).join(QLatin1Char('\n')).toStdString(), "");
    expectPictures(folder, snapshot.output);
}

TEST(RunWithoutADisplay, DrawsTheDockAndSaysWhereThePicturesAre)
{
    const QString folder = palvo::test::temporaryFolder() + QStringLiteral("/shots");
    // The build folder this program belongs to, which it builds no further.
    QProcessEnvironment environment = withoutADisplay();
    environment.insert(QStringLiteral("PALVO_BUILD_DIR"), QStringLiteral(PALVO_BUILD_DIR));
    const Outcome started = run(QStringLiteral(PALVO_SOURCE_DIR "/scripts/run"), { folder }, environment);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString() << started.errors.toStdString();
    const QStringList lines = started.output.trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last().toStdString(), QStringLiteral("run: no display here; the dock's pictures are in %1").arg(QDir(folder).absolutePath()).toStdString());
    expectPictures(folder, started.output);
}
