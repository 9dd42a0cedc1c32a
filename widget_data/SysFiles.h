#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace palvo::sys_files {

// The whole of a small kernel file (those report a size of 0, so it is read until its
// end); absent when it cannot be opened.
std::optional<QByteArray> read(const QString& path);

// The file's text with white space trimmed at both ends; absent when it cannot be
// read or is empty.
std::optional<QString> readText(const QString& path);

// The file's text as a signed integer; absent when it is not one.
std::optional<long long> readInteger(const QString& path);

// Joins a root folder and a path below it.
QString join(const QString& root, const char* relative);

} // namespace palvo::sys_files
