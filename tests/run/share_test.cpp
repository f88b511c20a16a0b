#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/share.h"

namespace {

struct share_case {
    const char* what;
    std::vector<uint64_t> sizes;  // summed into the total
    uint64_t size;
    uint16_t budget;
    uint16_t share;
};

// Shown by its name, not as bytes.
void PrintTo(const share_case& c, std::ostream* os) { *os << c.what; }

class Share : public ::testing::TestWithParam<share_case> {};

TEST_P(Share, IsTheExactRoundedDownPart) {
    const share_case& c = GetParam();
    size_total total = {0, 0};
    for (uint64_t s : c.sizes) total_add(&total, s);
    EXPECT_EQ(share_of(c.size, total, 30000, c.budget), c.share);
}

const uint64_t MAX = UINT64_MAX;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Share,
    ::testing::Values(
        share_case{"quarter", {100, 300}, 100, 30000, 7500},
        share_case{"third", {1, 2}, 1, 30000, 10000},
        share_case{"seventh_rounded_down", {1, 1, 1, 1, 1, 1, 1}, 1, 30000, 4285},
        share_case{"empty_file", {0, 400}, 0, 30000, 0},
        share_case{"total_zero_no_wait", {0, 0}, 0, 30000, 0},          // total zero: no wait
        share_case{"one_file_takes_the_hour", {5}, 5, 30000, 30000},         // one file takes the whole hour
        share_case{"largest_size_alone", {MAX}, MAX, 30000, 30000},     // size * 30000 needs 79 bits
        share_case{"largest_beside_one_byte", {MAX, 1}, MAX, 30000, 29999},
        share_case{"one_byte_beside_the_largest", {1, MAX}, 1, 30000, 0},
        // 2^63 + 2^63 + 2^63 passes 64 bits in the total
        share_case{"total_past_64_bits", {1ull << 63, 1ull << 63, 1ull << 63}, 1ull << 63, 30000, 10000},
        share_case{"three_largest", {MAX, MAX, MAX}, MAX - 1, 30000, 9999},
        share_case{"sizes_past_32_bits", {4000000000u, 4000000000u, 1000000000u}, 4000000000u, 30000, 13333},
        // A file that grew since the survey gets no more than what is left.
        share_case{"grown_file_gets_what_is_left", {100, 100}, 1000000, 15000, 15000},
        share_case{"largest_grown_file", {100}, MAX, 1234, 1234},
        share_case{"budget_caps_an_exact_share", {100, 100}, 100, 1000, 1000}),
    [](const ::testing::TestParamInfo<share_case>& param) { return std::string(param.param.what); });

}  // namespace
