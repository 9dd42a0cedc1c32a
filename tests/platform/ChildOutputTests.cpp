/*
 * Checks where a child program's output goes: to a journal socket when one is listening, otherwise
 * to the null device. A small Unix socket server plays the journal, and ChildOutput::open is given
 * its path, so the system's journal is not involved. The first test needs no second thread,
 * because the stream is opened, written and closed before the server accepts and reads it.
 */
#include "platform/linux/ChildOutput.h"
#include "tests/support/TestWorld.h"

#include <QByteArray>
#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace palvo;

namespace {

// A stand-in for the journal's stream socket: accepts one stream and reads it to its end.
class JournalSocket {
public:
    explicit JournalSocket(const QString& path) : path_(path.toUtf8())
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is held back, so the path stays terminated; a longer
        // path would be cut short.
        std::strncpy(address.sun_path, path_.constData(), sizeof(address.sun_path) - 1);
        ::unlink(path_.constData());
        // Once listen succeeds, the kernel queues a connection, so a client can connect and write
        // before readStream accepts it.
        listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd_, 1) == 0;
    }
    ~JournalSocket()
    {
        ::close(fd_);
        ::unlink(path_.constData());
    }
    bool listening() const { return listening_; }
    QByteArray readStream()
    {
        const int stream = ::accept(fd_, nullptr, nullptr);
        QByteArray bytes;
        char buffer[256];
        // Reads until the end of the stream, so the writer must have closed its descriptor first;
        // otherwise this blocks.
        for (ssize_t n; (n = ::read(stream, buffer, sizeof(buffer))) > 0;)
            bytes.append(buffer, n);
        ::close(stream);
        return bytes;
    }

private:
    QByteArray path_;
    int fd_ = -1;
    bool listening_ = false;
};

TEST(ChildOutput, AProgramsOutputGoesToTheJournalUnderItsApplication)
{
    const QString path = QDir(test::temporaryFolder()).filePath(QStringLiteral("journal-stdout"));
    JournalSocket journal(path);
    ASSERT_TRUE(journal.listening());
    const int fd = ChildOutput::open(QStringLiteral("org.example.Noisy"), path.toUtf8().constData());
    ASSERT_GE(fd, 0);
    const QByteArray line = "ALSA lib pcm.c: underrun\n";
    ASSERT_EQ(::write(fd, line.constData(), size_t(line.size())), line.size());
    ::close(fd);
    // The stream's header (identifier, no unit, informational, no level prefixes, nothing
    // forwarded), then what the program wrote.
    EXPECT_EQ(journal.readStream(), "org.example.Noisy\n\n6\n0\n0\n0\n0\n" + line);
}

TEST(ChildOutput, WithoutAJournalTheOutputGoesNowhere)
{
    const QByteArray missing = QDir(test::temporaryFolder()).filePath(QStringLiteral("no-journal-here")).toUtf8();
    const int fd = ChildOutput::open(QStringLiteral("org.example.Noisy"), missing.constData());
    ASSERT_GE(fd, 0);
    struct stat shown {};
    struct stat null {};
    ASSERT_EQ(::fstat(fd, &shown), 0);
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    // st_rdev tells which device a special file stands for, so equal values identify the null
    // device whatever path was used to open it.
    EXPECT_EQ(shown.st_rdev, null.st_rdev) << "the null device";
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
}

} // namespace
