#include "platform/linux/ChildOutput.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace palvo {

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// A stream to the journal: the identifier, an empty unit, priority 6 (informational),
// no level prefixes, and nothing forwarded to syslog, the kernel log or the console,
// one line each, as the journal's stream protocol begins.
int journalStream(const QString& identifier, const char* socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof(address.sun_path))
        return -1;
    std::strcpy(address.sun_path, socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The journal only reads from the stream.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::shutdown(fd, SHUT_RD) != 0) {
        ::close(fd);
        return -1;
    }
    QByteArray name = identifier.toUtf8();
    name.replace('\n', ' ');
    if (!writeAll(fd, name + "\n\n6\n0\n0\n0\n0\n")) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int ChildOutput::open(const QString& identifier, const char* socketPath)
{
    if (socketPath) {
        if (const int stream = journalStream(identifier, socketPath); stream >= 0)
            return stream;
    }
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

} // namespace palvo
