#pragma once

#include "foundation/Shared.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// A plug-in package's manifest, "manifest.json" at the top of the bundle folder: every
// metadata field of the plug-in. Strict: a manifest without an identifier or a display
// name, or with a field of the wrong kind, is refused as a whole.
//   { "identifier": "com.example.clock", "displayName": "Clock", "version": "1.0",
//     "defaultSpan": 2, "supportedSpans": [1, 2], "expansionExtent": {"width": 3, "height": 3},
//     "includesInPalette": true, "includesInSmartStack": true, "isExpandable": false,
//     "systemImageName": "clock" }
struct ExternalWidgetManifest {
    static constexpr const char* fileName = "manifest.json";
    // A manifest is a few lines; a larger file is no manifest.
    static constexpr qint64 maximumBytes = 1 << 20;
    ExternalWidgetMetadata metadata;
    QString version;

    // None with the reason in `error`.
    static std::optional<ExternalWidgetManifest> decode(const QByteArray& json, QString* error);
};

// The widget plug-in loader: the widgets folder ("<application support>/Widgets") and the
// plug-in bundles in it. A bundle is a folder ending in ".palvowidget" with a manifest;
// its metadata is registered with `ExternalWidgetRegistry`. No plug-in code runs in this
// build: a registered plug-in's tile draws the missing-widget placeholder. Main thread only.
class ExternalWidgetLoader {
    PALVO_SHARED_INSTANCE(ExternalWidgetLoader)

public:
    static constexpr const char* bundleSuffix = ".palvowidget";

    static QString widgetsFolder();

    // Once per process: makes sure the widgets folder exists and registers the bundles
    // found there (a bundle whose manifest does not read is left out, with the reason on
    // the log). Later calls return at once.
    void discoverIfNeeded();
    bool hasDiscovered() const { return discovered_; }
    // The bundles found by the last discovery, by folder name.
    const QStringList& bundleNames() const { return bundleNames_; }

    // Whether a plug-in of that bundle name is installed.
    bool isInstalled(const QString& bundleName) const;
    // Copies the bundle at `bundlePath` into the widgets folder under its own name.
    // An installed plug-in of that name is replaced only when `replaceExisting`, and
    // only once the new copy is complete. Returns the installed path, or none with the
    // reason in `error`. The new plug-in is registered at the next start.
    std::optional<QString> install(const QString& bundlePath, bool replaceExisting, QString* error);

private:
    ExternalWidgetLoader() = default;

    bool discovered_ = false;
    QStringList bundleNames_;
};

} // namespace palvo
