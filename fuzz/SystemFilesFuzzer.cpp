// The kernel's files under /proc and /sys as the system status and the batteries read
// them: the fuzzer's bytes, cut at each NUL, become the files of a root folder.
#include "fuzz/FuzzSupport.h"
#include "widget_data/BatteriesService.h"
#include "widget_data/SystemStatusService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace palvo;

namespace {

// Input part i is written to files[i], so the order here is part of the input format. A path
// inserted before the end would shift later parts onto other files and change what saved inputs
// test.
const char* const files[] = {
    "proc/stat",
    "proc/meminfo",
    "proc/net/dev",
    "sys/class/net/eth0/flags",
    "sys/class/power_supply/BAT0/type",
    "sys/class/power_supply/BAT0/present",
    "sys/class/power_supply/BAT0/status",
    "sys/class/power_supply/BAT0/capacity",
    "sys/class/power_supply/BAT0/energy_now",
    "sys/class/power_supply/BAT0/energy_full",
    "sys/class/power_supply/BAT0/power_now",
    "sys/class/power_supply/BAT0/time_to_empty_now",
    "sys/class/power_supply/BAT0/charge_now",
    "sys/class/power_supply/BAT0/charge_full",
    "sys/class/power_supply/BAT0/current_now",
    "sys/class/power_supply/AC/type",
    "sys/class/power_supply/AC/online",
    "sys/class/power_supply/hid-mouse/type",
    "sys/class/power_supply/hid-mouse/scope",
    "sys/class/power_supply/hid-mouse/capacity",
    "sys/class/power_supply/hid-mouse/model_name",
};

// The process ID in the name keeps fuzzers running side by side from deleting each other's files.
// The folder is static, so its destructor runs at a normal exit, not after each input.
QString root()
{
    // The last input's files go when the run ends.
    struct Folder {
        QString path;
        ~Folder() { QDir(path).removeRecursively(); }
    };
    static const Folder folder { QStringLiteral("%1/palvo-fuzz-system-%2")
                                     .arg(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                     .arg(::getpid()) };
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A shorter input writes fewer files. Without this removal, leftovers from the previous input
    // would be read too, and a failure could not be repeated from its input alone.
    QDir(root()).removeRecursively();
    // Two NULs in a row give an empty file: "a", NUL, NUL, "b" fills proc/stat with "a", leaves
    // proc/meminfo empty and puts "b" in proc/net/dev. Files past the last part stay absent, and
    // surplus parts are dropped.
    const QList<QByteArray> parts = fuzzBytes(data, size).split('\0');
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(files)); ++i) {
        const QString path = root() + QLatin1Char('/') + QLatin1String(files[i]);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(parts[i]);
    }

    if (const auto memory = system_status::readMemory(root()))
        FUZZ_CHECK(memory->usedBytes <= memory->totalBytes);
    if (const auto cpu = system_status::readCpu(root())) {
        // The default sample stands in for an earlier reading. A NaN share fails the check below
        // as well, since its comparisons are false.
        const double share = system_status::cpuShare(CpuSample {}, *cpu);
        FUZZ_CHECK(share >= 0 && share <= 100);
    }
    (void)system_status::readNetwork(root(), 1.0);

    for (const BatteryDeviceSnapshot& device : batteries::readDevices(root())) {
        FUZZ_CHECK(!device.id.isEmpty() && !device.levels.isEmpty());
        (void)device.displayPercentage();
        (void)device.powerStateDescription;
    }
    return 0;
}
