// Known numbers at known offsets: the right variant reaches the right use case.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

/// The bytes of consecutive fields.
template <typename T>
std::string fields(std::initializer_list<T> values) {
    return {reinterpret_cast<const char*>(values.begin()), values.size() * sizeof(T)};
}

[[maybe_unused]] constexpr auto u8 = fields<std::uint8_t>;
[[maybe_unused]] constexpr auto i16 = fields<std::int16_t>;
constexpr auto i32 = fields<std::int32_t>;
constexpr auto f32 = fields<float>;
[[maybe_unused]] constexpr auto f64 = fields<double>;

struct Row {
    const char* module;  ///< "" for the base image
    const char* uc;
    std::size_t offset;
    std::string bytes;
};

const Row kRows[] = {
    // blk16
    {"m030", "capture", 0x2f6094, i32({1024, 0, 0, 0, 1024, 0, 0, 0, 1024})},
    {"m060", "preview_thirdparty_scan", 0x2f6094, i32({1253, -229, 0, -42, 1065, 0, -20, -80, 1123})},
    // blk19
    {"m030", "video", 0x17457c, i32({19, 0, 50, 75})},
    {"m030", "preview", 0x17457c, i32({19, 1, 50, 75})},
    {"m030", "capture_professional", 0x1745a8, i32({450, 400, 350})},
    {"m060", "capture_professional", 0x1745a8, i32({200, 200, 150})},
    {"m060", "capture_thirdparty_greaterthan2k_portrait3rd_mfnr", 0x1745a8, i32({500, 500, 350})},
    {"m030", "video_hdrvivid_stagger2exp_tripod", 0x174600, i32({100, 32})},
    {"m030", "video_hdrvivid_stagger2exp_tripod_ispnn", 0x174600, i32({64, 64})},
    // blk34
    {"m060", "preview", 0x2e0b88, i32({-19, -20, 3, 32, 15}) + f32({0.006F})},
    {"m060", "video_standardvideo", 0x2e0b88, i32({-10, -20, 3, 32, 10}) + f32({1.0F})},
};

TEST(Values, ReachTheirUseCases) {
    Caller caller;
    for (const Row& row : kRows) {
        ASSERT_EQ(caller.request(row.module, row.uc), 0);
        EXPECT_EQ(caller.record().substr(row.offset, row.bytes.size()), row.bytes)
            << row.module << ' ' << row.uc << " at 0x" << std::hex << row.offset;
    }
}

}  // namespace
