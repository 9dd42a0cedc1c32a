// Headers nearly every Palvo translation unit includes, compiled once per target
// (cmake/PalvoTargets.cmake). Only the Qt modules a target links are on its include
// path, so each module's headers come in only where they are found.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#if __has_include(<QString>)
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#endif

#if __has_include(<QGuiApplication>)
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#endif

#if __has_include(<QQmlEngine>)
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#endif

#if __has_include(<QQuickItem>)
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#endif
