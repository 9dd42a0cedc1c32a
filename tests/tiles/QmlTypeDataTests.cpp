// The QML compiler knows a view model's properties only through its module's type data.
// A view model whose base the type registrar could not resolve is written there without
// its prototype: every binding that reads an inherited property then falls back to the
// interpreter, at every step of a magnification.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The reference types of a type-data file that name no prototype.
QStringList typesWithoutPrototype(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<cannot read %1>").arg(path) };
    const QString text = QString::fromUtf8(file.readAll());
    QStringList missing;
    const QStringList components = text.split(QRegularExpression(QStringLiteral("\\n    Component \\{")));
    static const QRegularExpression name(QStringLiteral("\\n        name: \"([^\"]+)\""));
    for (qsizetype i = 1; i < components.size(); ++i) {
        const QString& component = components[i];
        if (!component.contains(QStringLiteral("accessSemantics: \"reference\"")))
            continue;
        if (!component.contains(QStringLiteral("\n        prototype: ")))
            missing.append(name.match(component).captured(1));
    }
    return missing;
}

} // namespace

TEST(QmlTypeData, EveryViewModelOfTheDockViewsNamesItsBase)
{
    for (const char* path : { PALVO_TILES_QMLTYPES, PALVO_WIDGET_TILES_QMLTYPES, PALVO_DOCK_WINDOW_QMLTYPES }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(typesWithoutPrototype(QString::fromUtf8(path)).join(QStringLiteral(", ")).toStdString(), "");
    }
}
