#pragma once

#include <QString>

#include <stdexcept>

namespace palvo {

// An error of a theme operation, with the text shown to the user.
class ThemeOperationError : public std::runtime_error {
public:
    explicit ThemeOperationError(const QString& description)
        : std::runtime_error(description.toStdString())
        , description_(description)
    {
    }
    const QString& localizedDescription() const { return description_; }

private:
    QString description_;
};

// A file-system operation on a theme folder or package failed.
class ThemeFileError : public ThemeOperationError {
public:
    ThemeFileError(const QString& path, const QString& reason)
        : ThemeOperationError(QStringLiteral("%1: %2").arg(reason, path))
        , path_(path)
    {
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace palvo
