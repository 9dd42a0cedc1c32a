#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace palvo {

// Values of GSettings schemas, read where the desktop keeps them: the installed schemas
// with the session's settings backend, or (for a test's fixture) the compiled schemas of
// one folder with their values in a key file. A schema that is not installed is looked up
// first and counts as missing: creating settings for it would end the process.
class GSettingsValues {
public:
    GSettingsValues();
    GSettingsValues(const QString& schemaFolder, const QString& keyFile);
    ~GSettingsValues();
    GSettingsValues(GSettingsValues&&) noexcept;
    GSettingsValues& operator=(GSettingsValues&&) noexcept;

    // A string, Boolean or number; none when the schema or the key is missing or the
    // value has another type.
    std::optional<QVariant> value(const QString& schema, const QString& key) const;

private:
    struct Source;
    std::unique_ptr<Source> source_;
};

} // namespace palvo
