/*
 * Checks the lifetime of shared instances: created on first use, kept until removed or reset, then
 * created afresh. Two small services log their construction and destruction through one common
 * pointer, so a test can compare the whole sequence of events. Each test points it at a local
 * vector and resets the instances before that vector goes away.
 */
#include "foundation/Shared.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
// Constructors and destructors write through this without a null check, so it must be set before a
// service is first used and stay set until the last one is destroyed.
std::vector<std::string>* lifecycle = nullptr;

class InnerService {
    PALVO_SHARED_INSTANCE(InnerService)
    InnerService() { lifecycle->push_back("inner+"); }

public:
    ~InnerService() { lifecycle->push_back("inner-"); }
    int value = 7;
};

class OuterService {
    PALVO_SHARED_INSTANCE(OuterService)
    // Creating one service inside the creation of another works.
    OuterService() : inner(InnerService::shared().value) { lifecycle->push_back("outer+"); }

public:
    ~OuterService() { lifecycle->push_back("outer-"); }
    int inner;
};
} // namespace

TEST(SharedInstances, CreatesOnceOnFirstUseAndNestsCreation)
{
    std::vector<std::string> events;
    lifecycle = &events;
    EXPECT_FALSE(SharedInstances::exists<OuterService>());
    OuterService& outer = OuterService::shared();
    EXPECT_EQ(&outer, &OuterService::shared());
    EXPECT_EQ(outer.inner, 7);
    // OuterService asks for the inner service in its member initializer, so the inner constructor
    // finishes before the outer body logs.
    EXPECT_EQ(events, (std::vector<std::string> { "inner+", "outer+" }));

    SharedInstances::resetForTesting();
    EXPECT_EQ(events, (std::vector<std::string> { "inner+", "outer+", "outer-", "inner-" })) << "torn down in reverse creation order";
    EXPECT_FALSE(SharedInstances::exists<InnerService>());
    lifecycle = nullptr;
}

TEST(SharedInstances, RemovingAnInstanceDestroysItOnceAndTheNextUseMakesANewOne)
{
    std::vector<std::string> events;
    lifecycle = &events;
    (void)InnerService::shared();
    SharedInstances::remove<InnerService>();
    EXPECT_FALSE(SharedInstances::exists<InnerService>());
    SharedInstances::remove<InnerService>(); // nothing left to remove
    EXPECT_EQ(InnerService::shared().value, 7);
    SharedInstances::resetForTesting();
    // The second remove adds no entry, and the second "inner+" comes from the shared() call after
    // it.
    EXPECT_EQ(events, (std::vector<std::string> { "inner+", "inner-", "inner+", "inner-" }));
    lifecycle = nullptr;
}
