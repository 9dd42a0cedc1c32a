/*
 * Runs Palvo as a child process and lets a journey look into it. start hands the child the name of
 * a local socket, and inspect connects to that socket, asks for a description and turns the JSON
 * answer into a UiSnapshot, whose lookups then work on that one moment without asking again. The
 * child's output arrives through pump, which start does not call but inspect and stop do. Until it
 * is called, output waits unread and the log lags behind.
 */
#include "tests/journeys/PalvoUnderTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <csignal>

namespace palvo::journey {

namespace {

// A missing number counts as 0, so an object without a frame gives an empty one at the origin.
QRect frameOf(const QJsonObject& object)
{
    return QRect(object.value("x").toInt(), object.value("y").toInt(), object.value("width").toInt(), object.value("height").toInt());
}

} // namespace

// The first match in the snapshot's order, or null. The pointer leads into the snapshot's own
// list, so the snapshot has to outlive it.
const UiWindow* UiSnapshot::window(const std::function<bool(const UiWindow&)>& matches) const
{
    for (const UiWindow& w : windows)
        if (matches(w))
            return &w;
    return nullptr;
}

const UiWindow* UiSnapshot::windowTitled(const QString& title) const
{
    return window([&title](const UiWindow& w) { return w.title == title; });
}

// Gives a copy, unlike window, so the item may be kept after the snapshot is gone.
std::optional<UiItem> UiSnapshot::item(const std::function<bool(const UiWindow&, const UiItem&)>& matches) const
{
    for (const UiWindow& w : windows)
        for (const UiItem& i : w.items)
            if (matches(w, i))
                return i;
    return std::nullopt;
}

std::optional<UiItem> UiSnapshot::tile(const QString& tileId) const
{
    // The same tile id may turn up on items of other windows or of another type, so the window's
    // class and the item's type are checked too.
    return item([&tileId](const UiWindow& w, const UiItem& i) { return w.className.contains("MainWindow") && i.tileId == tileId && i.type.startsWith("TileView"); });
}

const UiWindow* UiSnapshot::menu() const
{
    // The last match wins: where a menu is listed before its open submenu, the submenu is the one
    // returned.
    const UiWindow* last = nullptr;
    for (const UiWindow& w : windows)
        if (w.widgetClass.contains("Menu"))
            last = &w;
    return last;
}

QStringList UiSnapshot::menuTitles() const
{
    QStringList titles;
    // Separators keep their place as "---", so positions in the list match those in the menu.
    // Without a menu the list is empty.
    if (const UiWindow* m = menu())
        for (const UiItem& i : m->items)
            titles << (i.separator ? QStringLiteral("---") : i.text);
    return titles;
}

QStringList UiSnapshot::texts() const
{
    // Titles and item texts in the snapshot's order. Empty ones are left out and repeated ones
    // stay.
    QStringList all;
    for (const UiWindow& w : windows) {
        if (!w.title.isEmpty())
            all << w.title;
        for (const UiItem& i : w.items)
            if (!i.text.isEmpty())
                all << i.text;
    }
    return all;
}

PalvoUnderTest::PalvoUnderTest(QString program, QStringList wrapper, QString inspectorSocket, QString logPath)
    : program_(std::move(program))
    , wrapper_(std::move(wrapper))
    , inspectorSocket_(std::move(inspectorSocket))
    , logPath_(std::move(logPath))
{
    // Errors and ordinary output come as one stream, in the order they were written, so pump has a
    // single channel to read.
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

PalvoUnderTest::~PalvoUnderTest()
{
    if (isRunning())
        stop(5000);
}

bool PalvoUnderTest::start(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PALVO_UI_PROBE"), inspectorSocket_);
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(kQtMessagePattern));
    process_.setProcessEnvironment(environment);
    // A wrapper comes first and is the program really started, with Palvo among its arguments.
    // With none, Palvo itself is first.
    QStringList command = wrapper_;
    // The build folder's Palvo, as a developer runs it: never asked to install itself.
    command << program_ << QStringLiteral("--no-install-offer") << arguments;
    process_.start(command.first(), command.mid(1));
    // True means that the process runs, not that its socket answers yet.
    return process_.waitForStarted(10000);
}

bool PalvoUnderTest::isRunning() const { return process_.state() != QProcess::NotRunning; }

// True if the process was not running or ended by itself after SIGTERM within the time given,
// false if it had to be killed. With a wrapper the signal goes to the wrapper's process.
bool PalvoUnderTest::stop(int milliseconds)
{
    if (!isRunning())
        return true;
    ::kill(pid_t(process_.processId()), SIGTERM);
    QDeadlineTimer deadline(milliseconds);
    // Waits in slices of 50 ms and reads the output in between, so that what Palvo writes while it
    // ends reaches the log.
    while (isRunning() && !deadline.hasExpired()) {
        process_.waitForFinished(50);
        pump();
    }
    if (!isRunning()) {
        // Once more for what was written between the last look and the end.
        pump();
        return true;
    }
    process_.kill();
    process_.waitForFinished(5000);
    pump();
    return false;
}

int PalvoUnderTest::exitCode() const { return process_.exitCode(); }
QProcess::ExitStatus PalvoUnderTest::exitStatus() const { return process_.exitStatus(); }
qint64 PalvoUnderTest::pid() const { return process_.processId(); }

void PalvoUnderTest::pump()
{
    QCoreApplication::processEvents();
    if (!process_.isOpen())
        return; // not started yet
    const QByteArray bytes = process_.readAll();
    if (bytes.isEmpty())
        return;
    // The file gets the bytes as they come, unfinished lines included, and is opened for each
    // batch, so it is up to date even if the journey breaks off.
    if (!logPath_.isEmpty()) {
        QFile file(logPath_);
        if (file.open(QIODevice::Append))
            file.write(bytes);
    }
    // A read may end in the middle of a line, or of a UTF-8 character. Only whole lines are
    // decoded: "ab\ncd" logs "ab" and keeps "cd" for the next read.
    partial_ += bytes;
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        log_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

UiSnapshot PalvoUnderTest::inspect(int milliseconds)
{
    // Returned as it is when no connection is made or the answer is no JSON object; valid is set
    // only at the very end.
    UiSnapshot snapshot;
    QLocalSocket socket;
    socket.connectToServer(inspectorSocket_);
    if (!socket.waitForConnected(milliseconds))
        return snapshot;
    socket.write("describe\n");
    socket.flush();
    QByteArray answer;
    // The time allowed starts afresh after connecting, so a call may take about twice the
    // milliseconds given.
    QDeadlineTimer deadline(milliseconds);
    // The answer is one line, so a newline at its end means it is complete. An answer cut off by
    // the deadline or a closed connection does not parse and leaves the snapshot invalid.
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
        else if (socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    pump();
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return snapshot;
    for (const QJsonValue& value : document.object().value("windows").toArray()) {
        const QJsonObject w = value.toObject();
        // The values follow the order of UiWindow's fields, and the empty braces are its items,
        // filled below. A window without an opacity counts as opaque, and an id that is no number
        // becomes 0.
        UiWindow window { w.value("title").toString(), w.value("className").toString(), w.value("widgetClass").toString(),
            w.value("objectName").toString(), frameOf(w), w.value("popup").toBool(), w.value("opacity").toDouble(1), w.value("exposed").toBool(), w.value("mouseGrabber").toString(), {},
            w.value("windowId").toString().toUInt() };
        for (const QJsonValue& itemValue : w.value("items").toArray()) {
            const QJsonObject i = itemValue.toObject();
            // Again in the order of the fields. An item that does not say whether it is enabled
            // counts as enabled.
            window.items << UiItem { i.value("type").toString(), i.value("text").toString(), i.value("objectName").toString(),
                i.value("tileId").toString(), frameOf(i), i.value("enabled").toBool(true), i.value("separator").toBool(),
                i.value("submenu").toBool(), i.value("checked").toBool(), i.value("source").toString(), i.value("imageStatus").toInt() };
        }
        snapshot.windows << window;
    }
    snapshot.activePopup = document.object().value("activePopup").toString();
    snapshot.focusWindow = document.object().value("focusWindow").toString();
    snapshot.focusWindowObjectName = document.object().value("focusWindowObjectName").toString();
    snapshot.focusInHiddenWindow = document.object().value("focusWindowHidden").toBool();
    snapshot.applicationState = document.object().value("applicationState").toInt();
    snapshot.valid = true;
    return snapshot;
}

} // namespace palvo::journey
