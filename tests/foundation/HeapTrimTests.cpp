#include "foundation/HeapTrim.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace palvo;
using palvo::test::advance;

TEST(HeapTrimmer, OneTrimRunsAfterTheLastRequestOfABurst)
{
    int trims = 0;
    HeapTrimmer& trimmer = HeapTrimmer::shared();
    trimmer.setTrimFunction([&] { ++trims; });

    trimmer.trimSoon();
    advance(HeapTrimmer::delay - 1);
    trimmer.trimSoon(); // the burst goes on: the trim moves
    advance(HeapTrimmer::delay - 1);
    EXPECT_EQ(trims, 0) << "no trim while requests keep coming";
    advance(1);
    EXPECT_EQ(trims, 1);
    advance(10 * HeapTrimmer::delay);
    EXPECT_EQ(trims, 1) << "nothing repeats without a new request";

    trimmer.trimSoon();
    advance(HeapTrimmer::delay);
    EXPECT_EQ(trims, 2);
}

TEST(HeapTrimmer, ReleaseStepsRunBeforeEachTrimWhileTheirTokensLive)
{
    std::vector<std::string> order;
    HeapTrimmer& trimmer = HeapTrimmer::shared();
    trimmer.setTrimFunction([&] { order.push_back("trim"); });
    auto first = trimmer.addReleaseStep([&] { order.push_back("first"); });
    auto second = trimmer.addReleaseStep([&] { order.push_back("second"); });

    trimmer.trimSoon();
    EXPECT_TRUE(order.empty()) << "nothing is released before the trim is due";
    advance(HeapTrimmer::delay);
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "trim" }));

    first.reset();
    order.clear();
    trimmer.trimSoon();
    advance(HeapTrimmer::delay);
    EXPECT_EQ(order, (std::vector<std::string> { "second", "trim" })) << "a dropped token takes its step away";
}

// A sanitizer's allocator stands in for the C library's, which is the one this is about.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PALVO_TEST_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PALVO_TEST_SANITIZER_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(PALVO_TEST_SANITIZER_ALLOCATOR)
TEST(HeapTrimmer, LargeBlocksGetPagesOfTheirOwnEvenAfterALargerOneWasFreed)
{
    if (qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_"))
        GTEST_SKIP() << "the environment fixes the allocator's limit";
    HeapTrimmer::keepLargeBlocksApart();
    // Freeing a block of its own pages is what makes the allocator raise its limit.
    std::vector<char*> larger;
    for (int i = 0; i < 4; ++i) {
        larger.push_back(static_cast<char*>(std::malloc(8 << 20)));
        static_cast<volatile char*>(larger.back())[0] = 1;
    }
    for (char* block : larger)
        std::free(block);
    const std::size_t before = mallinfo2().hblkhd;
    constexpr std::size_t size = 2 * HeapTrimmer::largeBlockBytes;
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    static_cast<volatile char*>(block)[0] = 1;
    const std::size_t mapped = mallinfo2().hblkhd;
    std::free(block);
    EXPECT_GE(mapped, before + size) << "a large block went into the heap, where it keeps pages from being trimmed";
    EXPECT_LT(mallinfo2().hblkhd, mapped) << "the block's pages went back to the system once it was freed";
}

namespace {

// How many heaps (arenas) the C allocator keeps.
int arenaCount()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out)
        return -1;
    malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at)
        ++count;
    std::free(text);
    return count;
}

// Starts threads that allocate while they all run, and ends the program: with 0 when they
// made no heap of their own.
[[noreturn]] void allocateOnThreadsAndExit()
{
    HeapTrimmer::keepThreadsOnOneHeap();
    const int before = arenaCount();
    constexpr int threads = 4;
    std::latch allocated(threads), release(1);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            void* block = std::malloc(256);
            static_cast<volatile char*>(block)[0] = 1;
            allocated.count_down();
            release.wait();
            std::free(block);
        });
    allocated.wait(); // every thread allocated, and each is still running
    const int during = arenaCount();
    release.count_down();
    for (std::thread& worker : workers)
        worker.join();
    std::fprintf(stderr, "heaps: %d before, %d with the threads\n", before, during);
    std::_Exit(before > 0 && during == before ? 0 : 1);
}

} // namespace

TEST(HeapTrimmer, ThreadsAllocateFromTheOneHeap)
{
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        GTEST_SKIP() << "the environment fixes the number of heaps";
    // In a fresh copy of this program, where no other thread has allocated yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(allocateOnThreadsAndExit(), ::testing::ExitedWithCode(0), "");
}
#endif
