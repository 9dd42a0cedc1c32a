/*
 * Fills the demo folders on the real disk with short texts and painted pictures. prepare makes the
 * folder under root and passes each sample to writeText or writePicture, which skip a path that
 * exists and create its parent folders first. Failures to create or write aren't reported: prepare
 * returns the folder's path either way.
 */
#include "platform/sim/SimDemoFolders.h"

#include "foundation/Paths.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace palvo::SimDemoFolders {

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    // Goes by the path alone and not by the contents, so a sample the user has emptied stays
    // empty.
    if (QFileInfo::exists(path))
        return;
    // Opening a file for writing doesn't create its folders. mkpath makes all the missing levels,
    // such as both "Projects" and "Palvo" for the plan.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// A small picture: a sky of two colours over a hill.
void writePicture(const QString& path, QColor top, QColor bottom)
{
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A new QImage has undefined pixels; the sky below fills the whole rectangle, so none of them
    // show.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    // Runs straight down from 0 to 320, the height of the image; the two must change together for
    // the sky to span the picture.
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(bottom.darker(160));
    painter.setPen(Qt::NoPen);
    // The centre lies 100 pixels below the bottom edge, so only the top of the ellipse shows: it
    // peaks at 420 - 190 = 230 in the middle and falls to about 278 at the sides.
    painter.drawEllipse(QPointF(240, 420), 360, 190);
    painter.setBrush(QColor(255, 240, 200));
    painter.drawEllipse(QPointF(360, 90), 34, 34);
    // The painter must let go of the image before it is saved.
    painter.end();
    image.save(path);
}

} // namespace

QString root()
{
    return paths::cachesDirectory() + QStringLiteral("/Demo Folders");
}

QString prepare(const QString& name)
{
    const QString folder = root() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    // Any name but exactly "Downloads" gets the larger set, in a folder of that name.
    if (name == QLatin1String("Downloads")) {
        writePicture(folder + "/Harbour at Dusk.png", QColor(255, 150, 90), QColor(60, 80, 160));
        writePicture(folder + "/Meadow.png", QColor(120, 190, 255), QColor(90, 170, 80));
        writeText(folder + "/Release Notes.txt", "Palvo demo\n\nThe folder tiles of the demo dock show this folder.\n"
                                                 "Drop files on a folder tile to move them here.\n");
        // By plain characters "Invoice 10" sorts before "Invoice 2"; by number it comes after.
        writeText(folder + "/Invoice 2.csv", "item,amount\nPaper,12.50\nInk,31.00\n");
        writeText(folder + "/Invoice 10.csv", "item,amount\nChairs,240.00\n");
        writeText(folder + "/Recipe.md", "# Lemon cake\n\n- 3 lemons\n- 200 g sugar\n- 4 eggs\n");
    } else {
        writePicture(folder + "/Cover.png", QColor(250, 210, 90), QColor(220, 90, 120));
        writeText(folder + "/Meeting Notes.txt", "Agenda\n1. Dock folders\n2. Previews\n3. Anything else\n");
        writeText(folder + "/Budget.csv", "month,spent\nJanuary,1200\nFebruary,980\n");
        writeText(folder + "/Letter.txt", "Dear neighbour,\n\nthe garden party is on Saturday.\n");
        // The sub-folders aren't made separately: they come into being with the first file written
        // in them.
        writeText(folder + "/Projects/Palvo/Plan.txt", "Ship the folder popover.\n");
        writeText(folder + "/Projects/Palvo/Ideas.md", "- a fan for small folders\n- spring-loading\n");
        writeText(folder + "/Projects/Garden/Seeds.txt", "tomatoes, beans, basil\n");
        writePicture(folder + "/Photos/Beach.png", QColor(110, 200, 250), QColor(240, 220, 160));
        writePicture(folder + "/Photos/Forest.png", QColor(160, 210, 170), QColor(30, 90, 50));
        // Writes "Chapter 1.txt" to "Chapter 6.txt". The text starts from a QByteArray because +
        // can't join two plain literals.
        for (int i = 1; i <= 6; ++i)
            writeText(folder + QStringLiteral("/Chapter %1.txt").arg(i), QByteArray("Chapter ") + QByteArray::number(i) + "\n\nIt was a quiet morning.\n");
    }
    return folder;
}

} // namespace palvo::SimDemoFolders
