#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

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

bool ChildOutput::launch(GAppInfo* application, GList* uris, GAppLaunchContext* context, GError** error)
{
    if (!G_IS_DESKTOP_APP_INFO(application))
        return g_app_info_launch_uris(application, uris, context, error);
    QString identifier = QString::fromUtf8(g_app_info_get_id(application));
    if (identifier.endsWith(QLatin1String(".desktop")))
        identifier.chop(8);
    if (identifier.isEmpty())
        identifier = QString::fromUtf8(g_app_info_get_executable(application));
    const int output = open(identifier);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // GIO's own flags for a launch (it looks the program up in PATH).
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager_with_fds(
        G_DESKTOP_APP_INFO(application), uris, context, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, input, output, output, error);
    if (input >= 0)
        ::close(input);
    if (output >= 0)
        ::close(output);
    return launched;
}

std::optional<QString> ChildOutput::openWithDefault(const QUrl& url)
{
    // GIO's choice of the default handler: the handler of the address's scheme, else the
    // file's (by its content type).
    const QByteArray uri = url.toEncoded();
    GError* error = nullptr;
    GAppInfo* application = nullptr;
    if (!url.scheme().isEmpty() && !url.isLocalFile())
        application = g_app_info_get_default_for_uri_scheme(url.scheme().toUtf8().constData());
    if (!application) {
        GFile* file = g_file_new_for_uri(uri.constData());
        application = g_file_query_default_handler(file, nullptr, &error);
        g_object_unref(file);
    }
    bool launched = false;
    if (application) {
        GList* list = g_list_append(nullptr, const_cast<char*>(uri.constData()));
        launched = launch(application, list, nullptr, &error);
        g_list_free(list);
        g_object_unref(application);
    }
    if (launched)
        return std::nullopt;
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("The application could not be started.");
    g_clear_error(&error);
    return text;
}

} // namespace palvo
