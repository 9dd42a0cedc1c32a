/*
 * Samples processor, memory and network figures from the kernel's text files and publishes them as
 * one snapshot. A repeating timer and system wake both run refresh, which reads the three sources,
 * compares the processor and network counters with the previous sample and then stores the new
 * ones as the next baseline. Those two figures are therefore zero until a second reading exists,
 * while memory stands on its own. The formatting functions turn a snapshot into short labels and
 * progress values from 0 to 1.
 */
#include "widget_data/SystemStatusService.h"

#include "foundation/RunLoop.h"
#include "platform/SystemPower.h"
#include "widget_data/SysFiles.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <vector>

namespace palvo {

QString rawValue(SystemStatusMetricKind kind)
{
    switch (kind) {
    case SystemStatusMetricKind::cpu:
        return QStringLiteral("cpu");
    case SystemStatusMetricKind::memory:
        return QStringLiteral("memory");
    case SystemStatusMetricKind::network:
        return QStringLiteral("network");
    }
    return {};
}

QString percentText(double value)
{
    return QString::number(static_cast<long long>(std::round(value))) + QLatin1Char('%');
}

QString byteText(double bytes)
{
    // Written as a negated test so that NaN becomes 0 along with negative values.
    if (!(bytes > 0))
        bytes = 0;
    if (bytes < 1024)
        return QString::number(static_cast<long long>(std::round(bytes))) + QLatin1Char('B');
    double value = bytes / 1024;
    const char* units = "KMG";
    int unit = 0;
    // Division stops at G, so larger amounts keep that letter: 2 TiB gives 2048G.
    while (value >= 1024 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    const QChar letter = QLatin1Char(units[unit]);
    // Values below 10 keep one decimal: 1536 bytes give 1.5K, while 20480 give 20K.
    if (value >= 10)
        return QString::number(static_cast<long long>(std::round(value))) + letter;
    return QString::asprintf("%.1f", value) + letter;
}

QList<SystemStatusMetricSnapshot> metrics(const SystemStatusSnapshot& snapshot)
{
    // Adding 1 before the logarithm makes the scale start at 0 and keeps small rates visible: 1023
    // bytes per second give about 3.01 / 7.42, or 0.41. Rates above full scale are cut to 1.
    const double network = snapshot.receivedBytesPerSecond + snapshot.sentBytesPerSecond;
    // Full at 25 MiB per second in both directions together, on a logarithmic scale.
    const double networkProgress = network > 0 ? std::min(1.0, std::log10(network + 1) / std::log10(26214401.0)) : 0.0;
    return {
        { SystemStatusMetricKind::cpu, percentText(snapshot.cpuUsagePercent), QStringLiteral("CPU"),
            std::clamp(snapshot.cpuUsagePercent / 100, 0.0, 1.0) },
        { SystemStatusMetricKind::memory, percentText(snapshot.memoryUsagePercent), QStringLiteral("MEM"),
            std::clamp(snapshot.memoryUsagePercent / 100, 0.0, 1.0) },
        { SystemStatusMetricKind::network, byteText(network), QStringLiteral("NET"), networkProgress },
    };
}

namespace system_status {

namespace {

// The pieces of a text between separators, as views into it.
std::vector<QByteArrayView> pieces(QByteArrayView text, char separator)
{
    // The views point into the caller's text, which must outlive them. A trailing separator yields
    // a last empty piece, so "a\nb\n" gives "a", "b" and "", and an empty text gives one empty
    // piece.
    std::vector<QByteArrayView> result;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        result.push_back(text.sliced(start, end - start));
        start = end + 1;
    }
    return result;
}

// The unsigned decimal fields of a line, after any leading name.
QList<std::uint64_t> numbers(QByteArrayView line)
{
    // Reading stops at the first field that is not a number and keeps those before it. A caller
    // must cut off a leading name first, since "cpu 5" would give an empty list.
    QList<std::uint64_t> values;
    for (QByteArrayView field : pieces(line, ' ')) {
        // Repeated spaces leave empty fields.
        if (field.isEmpty())
            continue;
        bool ok = false;
        const std::uint64_t value = field.toULongLong(&ok);
        if (!ok)
            return values;
        values.append(value);
    }
    return values;
}

// Virtual interfaces whose traffic is already counted on a physical one, or that
// tunnel it (bridges, container pairs, VPN tunnels).
bool isExcludedInterface(const QByteArray& name)
{
    static const char* const prefixes[] = { "awdl", "llw", "utun", "bridge", "anpi", "br-", "virbr", "veth", "docker",
        "tun", "tap", "wg" };
    for (const char* prefix : prefixes)
        if (name.startsWith(prefix))
            return true;
    return false;
}

// Bits of an interface's flags file, which holds a hexadecimal number: 0x9 means up and loopback.
constexpr long long interfaceUp = 0x1;
constexpr long long interfaceLoopback = 0x8;

} // namespace

std::optional<CpuSample> readCpu(const QString& root)
{
    const auto contents = sys_files::read(sys_files::join(root, "proc/stat"));
    if (!contents)
        return std::nullopt;
    for (QByteArrayView line : pieces(*contents, '\n')) {
        // The separator after the name picks the line for all processors together and skips those
        // of single cores such as "cpu0".
        if (!line.startsWith("cpu ") && !line.startsWith("cpu\t"))
            continue;
        const QList<std::uint64_t> fields = numbers(line.sliced(4).trimmed());
        // user nice system idle [iowait irq softirq steal]
        if (fields.size() < 4)
            return std::nullopt;
        // Fields that the kernel does not report count as 0.
        const auto at = [&](qsizetype index) { return index < fields.size() ? fields[index] : 0; };
        CpuSample sample;
        sample.user = at(0);
        sample.nice = at(1);
        // Interrupt and stolen time count as busy, waiting for I/O as idle. The line "cpu 100 5 50
        // 800 20 1 2 3" gives system 50 + 1 + 2 + 3 = 56 and idle 800 + 20 = 820.
        sample.system = at(2) + at(5) + at(6) + at(7);
        sample.idle = at(3) + at(4);
        return sample;
    }
    return std::nullopt;
}

std::optional<MemoryReading> readMemory(const QString& root)
{
    const auto contents = sys_files::read(sys_files::join(root, "proc/meminfo"));
    if (!contents)
        return std::nullopt;
    // Optional values tell a missing line from one that reports 0, which the fallback below
    // depends on.
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    for (QByteArrayView line : pieces(*contents, '\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView key = line.first(colon);
        QByteArrayView rest = line.sliced(colon + 1).trimmed();
        if (rest.endsWith(" kB"))
            rest.chop(3);
        bool ok = false;
        const std::uint64_t kib = rest.trimmed().toULongLong(&ok);
        if (!ok)
            continue;
        const std::uint64_t bytes = kib * 1024;
        if (key == "MemTotal")
            total = bytes;
        else if (key == "MemAvailable")
            available = bytes;
        else if (key == "MemFree")
            free = bytes;
        else if (key == "Buffers")
            buffers = bytes;
        else if (key == "Cached")
            cached = bytes;
    }
    if (!total)
        return std::nullopt;
    // Older kernels have no estimate of the available memory: free plus caches.
    if (!available) {
        if (!free)
            return std::nullopt;
        available = *free + buffers.value_or(0) + cached.value_or(0);
    }
    // The values are unsigned, so an available amount above the total would wrap to a huge number
    // without this test.
    const std::uint64_t used = *total > *available ? *total - *available : 0;
    return MemoryReading { std::min(used, *total), *total };
}

std::optional<NetworkCounters> readNetwork(const QString& root, double timestamp)
{
    const auto contents = sys_files::read(sys_files::join(root, "proc/net/dev"));
    if (!contents)
        return std::nullopt;
    NetworkCounters counters { timestamp, 0, 0 };
    bool any = false;
    for (QByteArrayView line : pieces(*contents, '\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toByteArray();
        // Header lines carry a '|' and no interface.
        if (name.isEmpty() || name.contains('|') || name.contains('/'))
            continue;
        // Set before the filters, so a machine whose interfaces are all excluded or down reports
        // zero traffic instead of no reading.
        any = true;
        if (isExcludedInterface(name))
            continue;
        const auto flags = sys_files::readText(sys_files::join(root, "sys/class/net/") + QString::fromLocal8Bit(name) + QStringLiteral("/flags"));
        if (!flags)
            continue;
        bool ok = false;
        const long long flagBits = flags->toLongLong(&ok, 16);
        if (!ok || !(flagBits & interfaceUp) || (flagBits & interfaceLoopback))
            continue;
        // rx: bytes packets errs drop fifo frame compressed multicast; tx: bytes ...
        const QList<std::uint64_t> fields = numbers(line.sliced(colon + 1).trimmed());
        // Nine fields are the minimum, because sent bytes follow the eight receive fields at index
        // 8.
        if (fields.size() < 9)
            continue;
        counters.receivedBytes += fields[0];
        counters.sentBytes += fields[8];
    }
    if (!any)
        return std::nullopt;
    return counters;
}

double cpuShare(const CpuSample& previous, const CpuSample& current)
{
    // A counter that went backwards adds 0 instead of wrapping around.
    const auto delta = [](std::uint64_t before, std::uint64_t after) { return after > before ? after - before : 0; };
    const std::uint64_t busy = delta(previous.user, current.user) + delta(previous.system, current.system)
        + delta(previous.nice, current.nice);
    // The share is busy time over all time between the samples: 30 busy ticks and 70 idle ones
    // give 30. Two identical samples have no time between them and give 0.
    const std::uint64_t total = busy + delta(previous.idle, current.idle);
    if (total == 0)
        return 0;
    return std::clamp(static_cast<double>(busy) / static_cast<double>(total) * 100, 0.0, 100.0);
}

} // namespace system_status

SystemStatusService::SystemStatusService()
{
    // Both triggers run the same refresh, so a sample taken on wake also becomes the baseline for
    // the next timer tick.
    timer_ = RunLoop::main().scheduleRepeating(sampleInterval, [this] { refresh(); });
    wake_ = observeSystemWake([this] { refresh(); });
}

void SystemStatusService::refresh()
{
    isLoading_.setIfChanged(true);
    RunLoop& loop = RunLoop::main();
    const double sampleTime = loop.now();

    const auto cpu = system_status::readCpu(root_);
    const auto memory = system_status::readMemory(root_);
    const auto network = system_status::readNetwork(root_, sampleTime);

    // The baselines must be read before they are replaced further down, or each difference would
    // be 0.
    const double cpuPercent = cpu && previousCpuSample_ ? system_status::cpuShare(*previousCpuSample_, *cpu) : 0.0;

    double received = 0;
    double sent = 0;
    if (network && previousNetworkCounters_) {
        const double elapsed = network->timestamp - previousNetworkCounters_->timestamp;
        // Two refreshes at the same instant would otherwise divide by zero.
        if (elapsed > 0) {
            // The sum over interfaces can shrink when one goes down or disappears, and that
            // direction then shows 0 for this round. Otherwise, 2000000 more bytes over 2 seconds
            // give 1000000 per second.
            if (network->receivedBytes >= previousNetworkCounters_->receivedBytes)
                received = static_cast<double>(network->receivedBytes - previousNetworkCounters_->receivedBytes) / elapsed;
            if (network->sentBytes >= previousNetworkCounters_->sentBytes)
                sent = static_cast<double>(network->sentBytes - previousNetworkCounters_->sentBytes) / elapsed;
        }
    }

    // A failed read keeps the old baseline. The next good network reading then covers a longer
    // span, and dividing by the real elapsed time keeps its rate correct.
    if (cpu)
        previousCpuSample_ = cpu;
    if (network)
        previousNetworkCounters_ = network;

    // Without a memory reading nothing is published, even if the other two succeeded, but their
    // baselines have already moved on.
    if (!memory) {
        snapshot_.set(std::nullopt);
    } else {
        const double memoryPercent = memory->totalBytes == 0
            ? 0.0
            : std::clamp(static_cast<double>(memory->usedBytes) / static_cast<double>(memory->totalBytes) * 100, 0.0, 100.0);
        snapshot_.set(SystemStatusSnapshot { cpuPercent, memoryPercent, memory->usedBytes, memory->totalBytes, received, sent });
    }
    // The time is stamped even when the snapshot was cleared, so it tells of the last attempt.
    lastRefreshDate_ = loop.wallClock();
    isLoading_.setIfChanged(false);
}

} // namespace palvo
