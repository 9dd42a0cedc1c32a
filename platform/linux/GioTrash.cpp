// GIO first: its headers use names that Qt's keywords would otherwise replace.
#include <gio/gio.h>

#include "platform/linux/GioTrash.h"

#include <QFile>

namespace palvo {

std::optional<QString> GioTrash::trashItem(const QString& path)
{
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return std::nullopt;
    const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("The item couldn't be moved to the Trash.");
    g_clear_error(&error);
    return reason;
}

} // namespace palvo
