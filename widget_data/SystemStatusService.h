#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace palvo {

// One measurement of how busy the machine is.
struct SystemStatusSnapshot {
    double cpuUsagePercent = 0;
    double memoryUsagePercent = 0;
    std::uint64_t usedMemoryBytes = 0;
    std::uint64_t totalMemoryBytes = 0;
    double receivedBytesPerSecond = 0;
    double sentBytesPerSecond = 0;

    bool operator==(const SystemStatusSnapshot&) const = default;
};

enum class SystemStatusMetricKind { cpu, memory, network };

QString rawValue(SystemStatusMetricKind kind);

// One row of the system status widget.
struct SystemStatusMetricSnapshot {
    SystemStatusMetricKind kind = SystemStatusMetricKind::cpu;
    QString primaryText;
    QString secondaryText;
    double progress = 0;

    QString id() const { return rawValue(kind); }
    bool operator==(const SystemStatusMetricSnapshot&) const = default;
};

// The three rows of a snapshot: processor, memory, network.
QList<SystemStatusMetricSnapshot> metrics(const SystemStatusSnapshot& snapshot);

// A share as a whole percentage ("37%").
QString percentText(double value);
// Bytes in powers of 1024 ("512B", "1.5K", "10K", "3.2M", "2048G").
QString byteText(double bytes);

// Processor tick counters since start-up, summed over all processors.
struct CpuSample {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
};

struct MemoryReading {
    std::uint64_t usedBytes = 0;
    std::uint64_t totalBytes = 0;
};

struct NetworkCounters {
    double timestamp = 0; // seconds on the run loop's monotonic clock
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
};

// The readers over a root folder that holds proc/ and sys/ ("/" on a live system).
namespace system_status {
std::optional<CpuSample> readCpu(const QString& root);
std::optional<MemoryReading> readMemory(const QString& root);
std::optional<NetworkCounters> readNetwork(const QString& root, double timestamp);
// The share of processor time in use between two samples, 0 to 100. A counter that
// went down (a reset or a wrap) counts as no change.
double cpuShare(const CpuSample& previous, const CpuSample& current);
} // namespace system_status

// Samples processor, memory and network load every 2 s and publishes the result.
// Main thread only.
class SystemStatusService {
    PALVO_SHARED_INSTANCE(SystemStatusService)

public:
    static constexpr double sampleInterval = 2.0;

    // Absent until the first refresh and whenever memory cannot be read.
    const Published<std::optional<SystemStatusSnapshot>>& snapshot() const { return snapshot_; }
    const Published<bool>& isLoading() const { return isLoading_; }
    std::optional<QDateTime> lastRefreshDate() const { return lastRefreshDate_; }

    // Takes one sample and publishes it.
    void refresh();

    // The folder the readers look in; "/" unless a test points it at a fixture tree.
    void setRootFolder(const QString& root) { root_ = root; }

private:
    SystemStatusService();

    QString root_ = QStringLiteral("/");
    Published<std::optional<SystemStatusSnapshot>> snapshot_;
    Published<bool> isLoading_ { false };
    std::optional<QDateTime> lastRefreshDate_;
    std::optional<CpuSample> previousCpuSample_;
    std::optional<NetworkCounters> previousNetworkCounters_;
    Cancellable timer_;
    Cancellable wake_;
};

} // namespace palvo
