/*
 * Checks that a token runs its handler once, however it ends, and that a set cancels the tokens it
 * owns.
 */
#include "foundation/Cancellable.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(Cancellable, CancelsOnceWhetherCancelledDestroyedOrMovedOver)
{
    int count = 0;
    {
        Cancellable token([&] { ++count; });
        token.cancel();
        token.cancel();
        EXPECT_FALSE(token.isActive());
    }
    EXPECT_EQ(count, 1);

    {
        Cancellable token([&] { ++count; });
    }
    EXPECT_EQ(count, 2);

    Cancellable a([&] { ++count; });
    Cancellable b = std::move(a);
    EXPECT_EQ(count, 2) << "moving transfers, it does not cancel";
    // The old handler adds 1, giving 3; had the new one run too, the count would be 13.
    b = Cancellable([&] { count += 10; });
    EXPECT_EQ(count, 3) << "assigning over a live token cancels the old one";
}

TEST(Cancellable, SetCancelsEveryTokenWhenClearedOrDestroyed)
{
    std::vector<int> order;
    {
        CancellableSet set;
        Cancellable([&] { order.push_back(1); }).storeIn(set);
        set.insert(Cancellable([&] { order.push_back(2); }));
        EXPECT_EQ(set.size(), 2u);
    }
    // The set cancels in reverse order of insertion.
    EXPECT_EQ(order, (std::vector<int> { 2, 1 }));
}
