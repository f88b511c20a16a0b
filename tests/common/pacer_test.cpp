// The one deadline pacer behind every back end's wait, on a clock and a
// sleep of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/common/backend.h"
#include "platform/wait.h"

namespace {

int64_t now_us = 1000000;
std::vector<int64_t> asked;                    // what each sleep was asked for
std::function<int64_t(int64_t)> slept_for;     // what a sleep really takes
bool held_back;                                // what a sleep says of itself

}  // namespace

int64_t backend_now_us() { return now_us; }

bool backend_sleep_us(int64_t us) {
    asked.push_back(us);
    now_us += slept_for ? slept_for(us) : us;
    return held_back;
}

namespace {

// Every test starts more than the late limit after the last one, so the
// pace begins anew.
void start(std::function<int64_t(int64_t)> sleep) {
    now_us += 10000000;
    asked.clear();
    slept_for = std::move(sleep);
    held_back = false;
}

TEST(Pacer, WaitsAddUpToTheirSum) {
    start(nullptr);
    int64_t begin = now_us;
    for (int i = 0; i < 10; ++i) wait_ms(100);
    EXPECT_EQ(now_us - begin, 1000000);
}

TEST(Pacer, NothingWaitsForZero) {
    start(nullptr);
    wait_ms(0);
    EXPECT_TRUE(asked.empty());
}

// As DOSBox's BIOS wait: each sleep ends 2% early. The wait sleeps again
// until the deadline, so the total is never short.
TEST(Pacer, ASleepThatEndsEarlyIsMadeUp) {
    start([](int64_t us) { return us - us / 50; });
    int64_t begin = now_us;
    for (int i = 0; i < 20; ++i) wait_ms(1000);
    EXPECT_GE(now_us - begin, 20000000);
    EXPECT_LT(now_us - begin, 20000000 + 1000);
}

// What the steps cost between waits, and a sleep that ends late, are
// taken off the next waits.
TEST(Pacer, TimeBetweenWaitsAndLateSleepsAreTakenOffTheNext) {
    start(nullptr);
    int64_t begin = now_us;
    wait_ms(100);
    now_us += 30000;  // the step's own work
    wait_ms(100);
    EXPECT_EQ(asked.back(), 70000);
    slept_for = [](int64_t us) { return us + 40000; };
    wait_ms(100);
    slept_for = nullptr;
    wait_ms(100);
    EXPECT_EQ(asked.back(), 60000);
    EXPECT_EQ(now_us - begin, 400000);
}

// Stopped (Ctrl-Z) or starved for longer than the late limit: the pace
// starts anew, and the waits after it are whole instead of racing.
TEST(Pacer, AfterAStopThePaceStartsAnew) {
    start(nullptr);
    wait_ms(50);
    now_us += 1000000;
    wait_ms(50);
    EXPECT_EQ(asked.back(), 50000);
    // Late by less than the limit: caught up.
    now_us += 200000 - 1;
    asked.clear();
    wait_ms(50);
    EXPECT_TRUE(asked.empty());
}

// A wait that comes late by a given time, after one that kept its pace:
// up to the late limit the time is made up by the waits after it; beyond
// it the pace starts anew. Each wait's sleeps are looked at on their own.
struct late_case {
    const char* what;
    int64_t late_us;
    std::vector<std::vector<int64_t>> asked;  // per wait of 100 ms, the sleeps it asks
};

void PrintTo(const late_case& c, std::ostream* os) { *os << c.what; }

class LateWait : public ::testing::TestWithParam<late_case> {};

TEST_P(LateWait, IsMadeUpOrStartsThePaceAnew) {
    const late_case& c = GetParam();
    start(nullptr);
    wait_ms(100);
    now_us += c.late_us;
    for (size_t i = 0; i < c.asked.size(); ++i) {
        asked.clear();
        wait_ms(100);
        EXPECT_EQ(asked, c.asked[i]) << "wait " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limit, LateWait,
    ::testing::Values(
        late_case{"on_time", 0, {{100000}, {100000}}},
        late_case{"just_inside_the_limit_is_made_up", 249999, {{}, {}, {50001}, {100000}}},
        late_case{"at_the_limit_is_made_up", 250000, {{}, {}, {50000}, {100000}}},
        late_case{"just_past_the_limit_starts_anew", 250001, {{100000}, {100000}, {100000}}}),
    [](const ::testing::TestParamInfo<late_case>& param) { return std::string(param.param.what); });

// A sleep the system held back on purpose (a hidden page's timers, woken
// once a minute) that ends late: up to its own limit the time is made up
// by the waits after it, which sleep nothing until the deadline is ahead
// again; later than that the machine slept, and the pace starts anew. A
// sleep that was not held back keeps the short limit.
struct held_case {
    const char* what;
    bool held;
    int64_t late_us;
    int waits_made_up;  // waits of 100 ms that sleep nothing before one sleeps again
};

void PrintTo(const held_case& c, std::ostream* os) { *os << c.what; }

class HeldSleep : public ::testing::TestWithParam<held_case> {};

TEST_P(HeldSleep, IsMadeUpWithinItsLimit) {
    const held_case& c = GetParam();
    start(nullptr);
    wait_ms(100);
    held_back = c.held;
    slept_for = [&c](int64_t us) { return us + c.late_us; };
    wait_ms(100);
    held_back = false;
    slept_for = nullptr;
    asked.clear();
    int waits = 0;
    while (asked.empty() && waits < 2000) {
        wait_ms(100);
        ++waits;
    }
    EXPECT_EQ(waits - 1, c.waits_made_up);
    // Once caught up, a late sleep that was not held back is a stop again.
    if (c.waits_made_up > 0) {
        now_us += 1000000;
        asked.clear();
        wait_ms(100);
        EXPECT_EQ(asked, std::vector<int64_t>{100000});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limit, HeldSleep,
    ::testing::Values(
        held_case{"a_second_late_is_made_up", true, 1000000, 10},
        held_case{"a_minute_late_is_made_up", true, 60000000, 600},
        held_case{"at_its_limit_is_made_up", true, 75000000, 750},
        held_case{"past_its_limit_starts_anew", true, 75000001, 0},
        held_case{"a_second_late_not_held_starts_anew", false, 1000000, 0}),
    [](const ::testing::TestParamInfo<held_case>& param) { return std::string(param.param.what); });

}  // namespace
