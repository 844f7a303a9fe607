#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

using mfk::test::RealtimeScope;

// The guard is what every real-time test relies on: it must see what it claims to see.
TEST(RealtimeGuard, SeesOperatorNewAndDelete)
{
    RealtimeScope scope;
    int* volatile p = new int(3); // volatile: the compiler may not elide the pair
    delete p;
    EXPECT_GE(scope.counts().allocations, 1u);
    EXPECT_GE(scope.counts().deallocations, 1u);
}

TEST(RealtimeGuard, SeesMallocWhenObserved)
{
    if (!mfk::test::observesMalloc())
        GTEST_SKIP() << "malloc belongs to the sanitizer here";
    RealtimeScope scope;
    void* volatile p = std::malloc(16);
    std::free(p);
    EXPECT_EQ(scope.counts().allocations, 1u);
}

TEST(RealtimeGuard, SeesMutexLock)
{
    std::mutex m;
    RealtimeScope scope;
    {
        std::lock_guard<std::mutex> lock(m);
    }
    EXPECT_EQ(scope.counts().locks, 1u);
}

TEST(RealtimeGuard, QuietCodeIsClean)
{
    int values[8] = {};
    RealtimeScope scope;
    for (int& v : values)
        v += 1;
    EXPECT_TRUE(scope.counts().clean());
    EXPECT_EQ(values[7], 1);
}
