/*
 * Checks the processor, memory and network readings behind the system status rows, from kernel
 * text files up to the published snapshot. A fixture tree replaces the real root folder, so a test
 * writes the counters it wants and points the readers or the service at them. Text, bar and share
 * rules are tested as plain functions on given values. The service tests take a baseline with a
 * first refresh, then change the files and let the timer or a wake from sleep take the next
 * sample, because rates exist only between two samples.
 */
#include "widget_data/SystemStatusService.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace palvo;
using palvo::test::writeFile;

namespace {

// One row of the network table, plus the content of the interface's flags file, which the kernel
// keeps in a separate place.
struct Interface {
    const char* name;
    const char* flags; // absent: no flags file
    std::uint64_t received;
    std::uint64_t sent;
};

// A fixture tree of the kernel files the service reads.
class ProcTree {
public:
    ProcTree() : root_(test::temporaryFolder() + QStringLiteral("/root")) { }

    const QString& root() const { return root_; }

    // The columns follow the kernel's order: user, nice, system, idle, iowait. The per-core line
    // carries different small numbers, so a reader that took it instead of the total line would
    // fail the tests.
    void setCpu(std::uint64_t user, std::uint64_t nice, std::uint64_t system, std::uint64_t idle, std::uint64_t iowait = 0)
    {
        writeFile(root_ + "/proc/stat",
            QByteArray("cpu  ") + QByteArray::number(user) + ' ' + QByteArray::number(nice) + ' ' + QByteArray::number(system)
                + ' ' + QByteArray::number(idle) + ' ' + QByteArray::number(iowait) + " 0 0 0 0 0\ncpu0 1 2 3 4 5 0 0 0 0 0\nintr 7\n");
    }

    // MemFree and Buffers hold values unrelated to the arguments, so a result based on them
    // instead of MemAvailable would show up as a wrong number.
    void setMemory(std::uint64_t totalKiB, std::uint64_t availableKiB)
    {
        writeFile(root_ + "/proc/meminfo",
            "MemTotal:       " + QByteArray::number(totalKiB) + " kB\nMemFree:        1 kB\nMemAvailable:   "
                + QByteArray::number(availableKiB) + " kB\nBuffers:        5 kB\n");
    }

    void setInterfaces(const std::vector<Interface>& interfaces)
    {
        QByteArray dev = "Inter-|   Receive                                                |  Transmit\n"
                         " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n";
        for (const Interface& interface : interfaces) {
            // Received bytes are the first number after the colon and sent bytes the ninth, after
            // seven other receive columns. The packet counts 12 and 13 are filler that must not
            // end up in the totals.
            dev += QByteArray("  ") + interface.name + ": " + QByteArray::number(interface.received) + "    12 0 0 0 0 0 0 "
                + QByteArray::number(interface.sent) + "   13 0 0 0 0 0 0\n";
            // A null only skips the write: a flags file from an earlier call for the same name
            // stays in place.
            if (interface.flags)
                writeFile(root_ + "/sys/class/net/" + interface.name + "/flags", QByteArray(interface.flags) + "\n");
        }
        writeFile(root_ + "/proc/net/dev", dev);
    }

private:
    QString root_;
};

TEST(SystemStatusTexts, FormatBytesAndPercentages)
{
    const struct {
        double bytes;
        const char* text;
    } byteCases[] = {
        { 0, "0B" }, { 1023.4, "1023B" }, { 1023.6, "1024B" }, { 1024, "1.0K" }, { 1536, "1.5K" }, { 10239, "10.0K" },
        { 10240, "10K" }, { 3.2 * 1024 * 1024, "3.2M" }, { 5.0 * 1024 * 1024 * 1024, "5.0G" },
        { 2.0 * 1024 * 1024 * 1024 * 1024, "2048G" }, { -5, "0B" },
    };
    // The unit is chosen before rounding, so 1023.6 stays in bytes as "1024B". One decimal is kept
    // below 10 units: 10239 is 9.999K and prints "10.0K", while 10240 prints "10K". G is the
    // largest unit, so 2 TiB reads "2048G", and negative input counts as zero.
    for (const auto& c : byteCases)
        EXPECT_EQ(byteText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;

    const struct {
        double value;
        const char* text;
    } percentCases[] = { { 49.5, "50%" }, { 0.4, "0%" }, { 37.2, "37%" }, { 100, "100%" } };
    for (const auto& c : percentCases)
        EXPECT_EQ(percentText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(SystemStatusTexts, RowsOfASnapshot)
{
    // The values are processor percent, memory percent, used bytes, total bytes, received rate and
    // sent rate. The 150 shows that the text keeps the raw percentage while the bar stops at 1.0.
    // The network row adds both directions: 1000 + 536 = 1536, or "1.5K".
    const auto rows = metrics({ 37.4, 150, 10, 20, 1000, 536 });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (SystemStatusMetricSnapshot { SystemStatusMetricKind::cpu, "37%", "CPU", 0.374 }));
    EXPECT_EQ(rows[1].primaryText, "150%");
    EXPECT_EQ(rows[1].secondaryText, "MEM");
    EXPECT_DOUBLE_EQ(rows[1].progress, 1.0);
    EXPECT_EQ(rows[2].kind, SystemStatusMetricKind::network);
    EXPECT_EQ(rows[2].primaryText, "1.5K");
    EXPECT_EQ(rows[2].id(), "network");

    // The network bar is logarithmic and full at 25 MiB per second.
    const struct {
        // The expected values fit log(1 + rate) / log(1 + 26214400). For 9 in base 10 that is 1 /
        // 7.4185, and the added 1 makes a zero rate give 0. Rates outside the range are held at 0
        // or 1.
        double rate;
        double progress;
    } bars[] = { { 0, 0 }, { -10, 0 }, { 26214400, 1 }, { 1e12, 1 }, { 9, 1 / 7.4185399385186805 } };
    for (const auto& bar : bars)
        EXPECT_NEAR(metrics({ 0, 0, 0, 0, bar.rate, 0 })[2].progress, bar.progress, 1e-12) << bar.rate;
}

TEST(SystemStatusCpu, ShareBetweenTwoSamples)
{
    const struct {
        CpuSample previous;
        CpuSample current;
        double share;
    } cases[] = {
        { { 100, 50, 800, 10 }, { 100, 50, 800, 10 }, 0 }, // nothing changed
        { { 100, 50, 800, 10 }, { 130, 60, 860, 10 }, 40 }, // busy 40 of 100 (user, system, idle, nice)
        { { 100, 50, 800, 10 }, { 100, 50, 890, 20 }, 10 }, // nice counts as busy
        { { 100, 50, 800, 10 }, { 50, 50, 900, 10 }, 0 }, // user went down: no change, not a huge delta
        { { 5000000000ull, 0, 0, 0 }, { 5000000300ull, 0, 100, 0 }, 75 }, // beyond 32 bits
    };
    // Equal samples have a total change of zero and must give 0, not a division by zero. In the
    // last case user grows by 300 and idle by 100, so the share is 300 / 400, or 75.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(system_status::cpuShare(c.previous, c.current), c.share) << c.share;
}

TEST(SystemStatusReaders, LinuxCountersMapOntoTheSample)
{
    ProcTree tree;
    tree.setCpu(10, 2, 30, 400, 50);
    const auto cpu = system_status::readCpu(tree.root());
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->user, 10u);
    EXPECT_EQ(cpu->nice, 2u);
    EXPECT_EQ(cpu->system, 30u);
    EXPECT_EQ(cpu->idle, 450u); // waiting for input counts as idle

    tree.setMemory(1000, 250);
    const auto memory = system_status::readMemory(tree.root());
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->totalBytes, 1000u * 1024);
    // Used memory is total minus available, 1000 - 250 = 750 KiB, converted to bytes.
    EXPECT_EQ(memory->usedBytes, 750u * 1024);

    EXPECT_FALSE(system_status::readCpu(tree.root() + "/missing"));
    // The file can be read but lacks the total and available lines, which must give no value
    // rather than zeros.
    writeFile(tree.root() + "/proc/meminfo", "MemFree: 10 kB\n");
    EXPECT_FALSE(system_status::readMemory(tree.root()));
}

TEST(SystemStatusReaders, OnlyUpPhysicalInterfacesCount)
{
    ProcTree tree;
    // docker0 and veth12ab carry the same flags as eth0, so the up flag alone cannot exclude them.
    // Each rejected row has its own byte count, so a wrong total points to the row that slipped
    // in. What remains is eth0 plus wlan0: 5000000000 + 1000 received, 100 + 200 sent.
    tree.setInterfaces({
        { "eth0", "0x1003", 5000000000ull, 100 },
        { "wlan0", "0x1003", 1000, 200 },
        { "lo", "0x9", 7777, 7777 }, // loopback
        { "eth1", "0x1002", 3333, 3333 }, // down
        { "docker0", "0x1003", 4444, 4444 },
        { "veth12ab", "0x1003", 5555, 5555 },
        { "tun0", "0x1091", 6666, 6666 },
        { "eth2", nullptr, 8888, 8888 }, // flags unreadable
    });
    const auto counters = system_status::readNetwork(tree.root(), 12.5);
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->receivedBytes, 5000001000ull);
    EXPECT_EQ(counters->sentBytes, 300u);
    EXPECT_EQ(counters->timestamp, 12.5);

    // A table with headers but no interface rows gives no counters, not a total of zero.
    ProcTree empty;
    writeFile(empty.root() + "/proc/net/dev", "Inter-|   Receive  |  Transmit\n face |bytes|bytes\n");
    EXPECT_FALSE(system_status::readNetwork(empty.root(), 0));
}

// Sets the baseline the tests calculate from: 200 busy of 1000 processor ticks, 6000 of 8000 KiB
// used, and 1000 bytes each way. The desktop is installed before SetUp reaches the service, and
// the root folder is set before the first refresh.
class SystemStatusServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.setCpu(100, 0, 100, 800);
        tree.setMemory(8000, 2000);
        tree.setInterfaces({ { "eth0", "0x1003", 1000, 1000 } });
        service().setRootFolder(tree.root());
    }
    static SystemStatusService& service() { return SystemStatusService::shared(); }

    std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder().install();
    ProcTree tree;
};

TEST_F(SystemStatusServiceTest, FirstSampleHasNoRatesThenTheTimerMeasures)
{
    EXPECT_FALSE(service().snapshot().get());
    service().refresh();
    auto first = service().snapshot().get();
    ASSERT_TRUE(first);
    // Memory needs no earlier sample, so 75 percent is there at once, while the processor share
    // and both rates stay 0.
    EXPECT_EQ(*first, (SystemStatusSnapshot { 0, 75, 6000u * 1024, 8000u * 1024, 0, 0 }));
    EXPECT_FALSE(service().isLoading().get());
    EXPECT_TRUE(service().lastRefreshDate());

    // The next sample comes from the 2 s timer.
    tree.setCpu(130, 10, 110, 850);
    tree.setInterfaces({ { "eth0", "0x1003", 5000, 3000 } });
    tree.setMemory(8000, 4000);
    test::advance(SystemStatusService::sampleInterval);
    const auto second = service().snapshot().get();
    ASSERT_TRUE(second);
    // The ticks grow by 30 user, 10 nice, 10 system and 50 idle, so 50 of 100 are busy. Received
    // bytes grow by 4000 and sent by 2000 over 2 s.
    EXPECT_DOUBLE_EQ(second->cpuUsagePercent, 50);
    EXPECT_DOUBLE_EQ(second->memoryUsagePercent, 50);
    EXPECT_DOUBLE_EQ(second->receivedBytesPerSecond, 2000);
    EXPECT_DOUBLE_EQ(second->sentBytesPerSecond, 1000);
}

TEST_F(SystemStatusServiceTest, WakingFromSleepSamplesAtOnce)
{
    service().refresh();
    tree.setMemory(8000, 6000);
    // Half a second is less than the 2 s interval, so the timer cannot have taken the sample that
    // shows 25 percent.
    test::runLoop().advance(0.5);
    desktop->systemPower().wake();
    test::runUntilIdle();
    ASSERT_TRUE(service().snapshot().get());
    EXPECT_DOUBLE_EQ(service().snapshot().get()->memoryUsagePercent, 25);
}

TEST_F(SystemStatusServiceTest, AFallenTotalGivesZeroForThatDirectionOnly)
{
    service().refresh();
    // Received grows by 2000 over 2 s, while sent falls from 1000 to 10. The fall must not become
    // a negative rate or spoil the other direction.
    tree.setInterfaces({ { "eth0", "0x1003", 3000, 10 } });
    test::advance(SystemStatusService::sampleInterval);
    const auto snapshot = service().snapshot().get();
    ASSERT_TRUE(snapshot);
    EXPECT_DOUBLE_EQ(snapshot->receivedBytesPerSecond, 1000);
    EXPECT_DOUBLE_EQ(snapshot->sentBytesPerSecond, 0);
}

TEST_F(SystemStatusServiceTest, FailedReadingsKeepThePreviousSample)
{
    service().refresh();
    // Processor and network unreadable: zero for this sample, the older sample stays.
    QFile::remove(tree.root() + "/proc/stat");
    QFile::remove(tree.root() + "/proc/net/dev");
    test::advance(SystemStatusService::sampleInterval);
    ASSERT_TRUE(service().snapshot().get());
    EXPECT_EQ(service().snapshot().get()->cpuUsagePercent, 0);
    EXPECT_EQ(service().snapshot().get()->receivedBytesPerSecond, 0);

    tree.setCpu(200, 0, 100, 800);
    tree.setInterfaces({ { "eth0", "0x1003", 9000, 1000 } });
    test::advance(SystemStatusService::sampleInterval);
    ASSERT_TRUE(service().snapshot().get());
    // Measured against the baseline, user grew by 100 and nothing else changed, hence 100 percent.
    // Had the failed reading discarded the old sample, this would count as a first one and give 0.
    EXPECT_DOUBLE_EQ(service().snapshot().get()->cpuUsagePercent, 100);
    // 8000 bytes over the 4 s since the last readable counters.
    EXPECT_DOUBLE_EQ(service().snapshot().get()->receivedBytesPerSecond, 2000);

    // Memory unreadable: no snapshot, but the refresh still completes.
    QFile::remove(tree.root() + "/proc/meminfo");
    // Taken after the last good sample, so a different date later proves that the pass without
    // memory data also ran to its end.
    const auto before = service().lastRefreshDate();
    test::advance(SystemStatusService::sampleInterval);
    EXPECT_FALSE(service().snapshot().get());
    EXPECT_NE(service().lastRefreshDate(), before);
    EXPECT_FALSE(service().isLoading().get());
}

} // namespace
