// Known numbers at known offsets: the right variant reaches the right use case.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

/// The bytes of consecutive fields.
template <typename T>
std::string fields(std::initializer_list<T> values) {
    // The length is passed along with the pointer, so the string keeps zero bytes rather than
    // ending at the first one; most fields here hold some. The constructor copies the bytes, so
    // the result outlives the list's own storage. They are taken as they lie in memory, in the
    // byte order of the machine that runs the test: on a little-endian one, i32({4096}) gives 00
    // 10 00 00. Elements follow each other without a gap, so the string holds the element count
    // times the width.
    return {reinterpret_cast<const char*>(values.begin()), values.size() * sizeof(T)};
}

// The short names point to one instance of the template each, with the width fixed by the name. A
// direct call with plain whole numbers would deduce int and make four bytes of each. Since the
// numbers stand in braces, a constant that the type cannot hold does not compile: u8({255}) is
// accepted, u8({256}) is refused.
constexpr auto u8 = fields<std::uint8_t>;
// The results are strings, so + strings fields of different widths together with nothing between
// them. In i16({1024, 4000}) + u8({4, 1}) + i16({3840, 256}) at 0x2d9d26, the first pair takes
// four bytes, the single bytes fall at 0x2d9d2a and 0x2d9d2b, and the last pair starts at
// 0x2d9d2c.
constexpr auto i16 = fields<std::int16_t>;
// The type is signed, which leaves room for the packed entries in the table below. In 1017 | 1016
// << 10 | 1017 << 20 the shifts bind tighter than the |, so three 10-bit numbers lie side by side,
// the first in the lowest bits, and make 1067443193. With 1023 in all three places the result is
// 0x3fffffff, still a positive i32.
constexpr auto i32 = fields<std::int32_t>;
// Floats are held to their exact bits, with no tolerance, so a literal must round to the very
// float in the record; 0 and -0.0 would differ as well. Whole numbers such as 1843 may stand in
// the braces because they are constants that a float holds exactly.
constexpr auto f32 = fields<float>;
// All the digits of these literals count. 0.000207155014184 and 0.0002071550141838 both occur
// below and are different doubles, as the gap between them is thousands of times the spacing of
// doubles of that size. Shortening one to match the other would make its row fail.
constexpr auto f64 = fields<double>;

// One request and the stretch of the record that it must produce. The rows are written as
// aggregates, so the order of these members is the order of the values in each row; swapping the
// first two would still compile, as both are C strings.
struct Row {
    // The module counts as much as the use case: at 0x271d1c, video_hdrvivid starts with 5075
    // under m030 and with 4418 under m060. A row copied from one module to the other therefore
    // needs its numbers checked anew.
    const char* module;  ///< "" for the base image
    // Passed to the request as it stands. A longer name can have values of its own: at 0x174600,
    // video_hdrvivid_stagger2exp_tripod expects 100 and 32, and the same name with _ispnn added
    // expects 64 and 64.
    const char* uc;
    // Counted in bytes from the start of the whole record, not of a block. Rows may begin at
    // different points of the same data: the one at 0x79be4 with 120, 110, 110 has its second
    // number at 0x79be8, where the row for capture expects 100.
    std::size_t offset;
    // Its length sets how much is compared; nothing before or after it is looked at. Each byte in
    // between must be spelled out, since no padding is added: u8({1, 0, 0, 0}) + i32({10}) +
    // f32({1843, 220}) at 0x2e4268 puts the 10 at 0x2e426c and the floats at 0x2e4270 and
    // 0x2e4274.
    std::string bytes;
};

// The strings are built at run time, before the tests start; the pointers u8 to f64 are constants,
// so they are ready by then. Many offsets recur under several use cases with different numbers,
// which is what tells one variant from another: at 0x17457c, video and preview differ only in the
// second number, 0 against 1. A new row says most where its variant differs from the others there.
const Row kRows[] = {
    // blk00
    {"m030", "video", 0x2ddf68, i32({4096, 4096, 4096})},
    {"m030", "capture", 0x2ddf68, i32({2048, 2560, 3584})},
    {"m060", "capture_stagger2exp", 0x2ddf68, i32({12288, 12288, 12288})},
    {"m060", "preview_highres", 0x2ddf68, i32({2048, 2048, 3072})},
    {"m060", "preview_highres_realityothers_moon", 0x2ddf68, i32({3072, 3072, 3072, 4096})},
    {"m030", "preview_thirdparty_scan", 0x2ddf68, i32({16384, 16384, 16384, 12288})},
    {"m030", "preview_stagger2exp", 0x2e0590, i32({0, 400, 800})},
    {"m030", "preview_supernight", 0x2e00a0, i32({200, 10})},
    {"m060", "video_hdrvivid", 0x2de958, i32({2048, 3072, 4096, 5120})},
    {"m060", "video_standardvideo_aperture", 0x2de958, i32({2048, 3072, 4096, 4096})},
    {"m030", "video_hdrvivid_stagger2exp", 0x2dfb08, i32({16384, 40000, 16384})},
    {"m030", "video_standardvideo_thirdparty", 0x2de898, i32({80, 80, 80, 76, 70})},
    // blk01
    {"m030", "video", 0x2e88a4, f32({0.0374F, 0.03685F, 0.05074F, 0.0362F})},
    {"m060", "video_hdrvivid_stagger2exp", 0x2e88a4, f32({0.05F, 0.03685F, 0.0485F, 0.068F})},
    // blk03
    {"m030", "preview_standard_xothers_smoothsunset", 0x2e0c58, i32({2, -779, -2505})},
    {"m060", "preview_standard_realityothers_vividflower", 0x2e0c58, i32({1, 1166, 1556})},
    {"m030", "capture_standard_xothers_smoothsunset", 0x2e0c58, i32({0, 1166, 1556})},
    // blk04
    {"m030", "video", 0x1a5b4, i32({16, 256, 6, 10, 2, 6, 20, 26, 8, 10, 6, 1})},
    {"m030", "video_standardvideo", 0x1a5b4, i32({16, 256, 6, 10, 8, 16, 60, 76, 73, 192, 15, 1})},
    // blk06
    {"m030", "", 0x271d1c, i16({5075, 2719, 4744, 2719}) + i32({120})},
    {"m030", "video_hdrvivid", 0x271d1c, i16({5075, 2719, 4744, 2719}) + i32({0})},
    {"m060", "video_hdrvivid", 0x271d1c, i16({4418, 2511, 4308, 2511}) + i32({0})},
    {"m060", "preview", 0x271d1c, i16({4418, 2511, 4308, 2511}) + i32({120})},
    {"m030", "capture", 0x2a8a20, i32({35}) + f32({-0.19F, 0, 0.07F, 0.11F})},
    {"m030", "video", 0x2a8a20, i32({23}) + f32({-0.25F, 0, 0.1F, 0.3F})},
    // blk13
    {"m030", "video", 0x4534, i32({1028, 1030, 1027, 1027, 1053})},
    {"m030", "capture", 0x4534, i32({1043, 1041, 1043, 1043, 1043})},
    {"m060", "preview", 0x4534, i32({1040, 1039, 1039, 1040, 1042})},
    {"m060", "video_hdrvivid", 0x4534, i32({1034, 1033, 1038, 1038, 1032})},
    {"m030", "video_standardvideo_stagger2exp", 0x4534, i32({1035, 1034, 1039, 1039, 1034})},
    // blk14
    {"m030", "video", 0x39600, i16({568, 242})},
    {"m060", "preview", 0x3b24c, i32({128})},
    {"m030", "video_hdrvivid", 0x38d9c, i32({1166, -135, -274})},
    {"m030", "video_standardvideo", 0x38d9c, i32({1537, -476, -330})},
    {"m060", "video_hdrvivid", 0x3cabc, i32({6450, 6209, 6184})},
    // blk15
    {"m030", "video_standardvideo", 0x2f60bc, i32({1024, 0, 0})},
    {"m060", "video_hdrvivid", 0x2f60bc, i32({771, 203, 47, 46, 964, 13, -1, 17, 1007})},
    // blk16
    {"m030", "capture", 0x2f6094, i32({1024, 0, 0, 0, 1024, 0, 0, 0, 1024})},
    {"m060", "preview_thirdparty_scan", 0x2f6094, i32({1253, -229, 0, -42, 1065, 0, -20, -80, 1123})},
    // blk17
    {"m030", "capture_standard_xothers_night", 0x44910, i32({0, 3, 0, 0})},
    {"m030", "preview_standard_xothers_night", 0x44910, i32({9, 3, 1, 0})},
    {"m030", "capture_standard_xothers_smoothnight", 0x5ce5a, i16({133, 139, 148})},
    {"m060", "preview_standard_xothers_vividnight", 0x5ce5a, i16({143, 162, 188})},
    {"m030", "capture_standard_xothers_smoothbluesky", 0x56bea, i16({145, 135, 138})},
    {"m030", "capture_standard_xothers_vividbluesky", 0x56bea, i16({150, 140, 143})},
    {"m060", "capture_standard_xothers_smoothpet", 0x46f94, u8({128, 117, 116, 116, 114})},
    {"m060", "preview_standard_realityothers_vividothers", 0x46f94, u8({128, 128, 128, 128, 132})},
    {"m030", "capture_standard_xothers_vividsunset", 0x54524, u8({214, 105, 68, 83})},  // the last quarter
    {"m030", "preview_standard_xportrait_groupportrait", 0x557fc, i32({0, 20, 41, 50})},
    {"m030", "capture_standard_xportrait_vividgroupportrait", 0x6da84, i32({125, 134, 144, 256})},
    {"m060", "video_standardvideo_standard_vividportrait4k", 0x44910, i32({2, 3, 0, 1, 1, 1})},
    {"m030", "video_standardvideo", 0x54fa0, i32({1, 28})},
    {"m030", "video_hdrvivid", 0x54fa0, i32({1, 6})},
    {"m030", "video_hdrvivid_standard_smooth4k", 0x54fa0, i32({0, 0})},
    // blk19
    {"m030", "video", 0x17457c, i32({19, 0, 50, 75})},
    {"m030", "preview", 0x17457c, i32({19, 1, 50, 75})},
    {"m030", "capture_professional", 0x1745a8, i32({450, 400, 350})},
    {"m060", "capture_professional", 0x1745a8, i32({200, 200, 150})},
    {"m060", "capture_thirdparty_greaterthan2k_portrait3rd_mfnr", 0x1745a8, i32({500, 500, 350})},
    {"m030", "video_hdrvivid_stagger2exp_tripod", 0x174600, i32({100, 32})},
    {"m030", "video_hdrvivid_stagger2exp_tripod_ispnn", 0x174600, i32({64, 64})},
    // blk23
    {"m060", "capture", 0x14738, i32({16, 0, 15000})},
    {"m030", "video_standardvideo_stagger2exp", 0x14af0, i32({45, 140, 45, 85})},
    {"m030", "video_hdrvivid_stagger2exp", 0x14af0, i32({60, 130, 30, 90})},
    // blk26: the end of element 4's first curve and the start of its second
    {"m030", "capture", 0x79be8, i32({100, 105})},
    {"m030", "capture_standard_realityothers_vividflower", 0x79be4, i32({120, 110, 110})},
    {"m060", "preview_standard_xothers_smoothnight", 0x79be8, i32({250, 200})},
    {"m030", "preview_standard_xportrait_vividportrait", 0x79be8, i32({250, 170})},
    {"m060", "capture_standard_xothers_vividbluesky", 0x79be8, i32({100, 200})},
    {"m030", "video_standardvideo_standard_vivid4k", 0x79be8, i32({100, 150})},
    {"m060", "preview_standard_xportrait_portrait", 0x79be8, i32({100, 100})},
    {"m030", "capture_thirdparty", 0x79be8, i32({102, 130})},
    {"m030", "capture_standard_xothers_vividpet", 0x7b128, i32({63, 63, 50, 40, 30, 20, 15})},
    // blk27
    {"m030", "video_hdrvivid_standard_smooth4k", 0x7ed54, i32({0, 7, 15, 23, 31})},
    {"m060", "preview_standard_realityothers_smoothflower", 0x7e4d8, i32({0, 4, 8, 13, 17, 22})},
    {"m030", "capture_standard_xothers_smoothpet", 0x7ed54, i32({0, 8, 16, 25, 33})},
    {"m060", "capture_standard_xothers_vividsunset", 0x7ed54, i32({0, 4, 8, 13, 17, 21})},
    {"m030", "capture_standard_realityothers_vividgreenplant", 0x7ed54, i32({0, 3, 6, 10, 13})},
    {"m030", "preview_standard_xothers_vividbluesky", 0x8134c, i32({0, 11, 20, 26, 33})},
    {"m060", "video_hdrvivid", 0x82898, i32({128, 65535, 20})},
    // blk28
    {"m030", "capture_standard_xothers_smoothfood", 0x8ffb0, f32({0.8F, 0.5F})},
    {"m060", "preview_standard_xothers_smoothsunset", 0x8ffb0, f32({1.0F, 1.0F})},
    {"m030", "video_standardvideo", 0x8b720, f32({1.0F, 1.5F, 1.6F, 1.6F})},
    {"m060", "video_hdrvivid", 0x8b720, f32({0.05F, 0.15F, 0.2F, 0.2F})},
    // blk29
    {"m030", "video", 0x961e4, f32({0.7F, 0.5F})},
    {"m060", "preview", 0x961e4, f32({0.175F, 0.125F})},
    {"m030", "video_hdrvivid", 0xa0260, i32({64, 64, 64, 0})},
    // blk30
    {"m030", "video", 0x86f80, i32({0, 2, 4})},
    {"m060", "video_hdrvivid", 0x86f80, i32({0, 6, 14, 21, 28})},
    // blk31
    {"m030", "video_standardvideo", 0x8986c, i32({16319, 16382, 16383, 0, 31})},
    {"m030", "video_hdrvivid", 0x8986c, i32({16310, 16382, 16383, 0, 31})},
    {"m030", "video_hdrvivid", 0x89ccc, i32({14079, 0, 0})},
    // blk34
    {"m060", "preview", 0x2e0b88, i32({-19, -20, 3, 32, 15}) + f32({0.006F})},
    {"m060", "video_standardvideo", 0x2e0b88, i32({-10, -20, 3, 32, 10}) + f32({1.0F})},
    // blk37
    {"m030", "capture", 0x1b92c, i32({16, 48, 5, 32, 30})},
    {"m060", "preview", 0x1b92c, i32({16, 48, 5, 32, 30})},
    {"m060", "preview_quad", 0x1b92c, i32({20, 50, 6, 75, 48})},
    {"m030", "video_hdrvivid", 0x1b92c, i32({16, 52, 5, 110, 35})},
    {"m030", "video_hdrvivid_standard_tripod_ispnn", 0x1b92c, i32({20, 50, 6, 50, 48})},
    // blk38
    {"m030", "preview", 0x2e4268, u8({1, 0, 0, 0}) + i32({10}) + f32({1843, 220})},
    {"m060", "preview_stagger2exp", 0x2e4268, u8({0, 0, 0, 0}) + i32({10}) + f32({60, 190})},
    {"m030", "video_standardvideo", 0x2e4268, u8({1, 0, 0, 0}) + i32({10}) + f32({1024, 195})},
    // blk40
    {"m030", "video_standardvideo", 0x2f0c98, i32({5000, 4000, 1000, 600})},
    {"m060", "video_standardvideo_standard_video4k_ispnn", 0x2ed390, i32({8}) + f32({7, 7})},
    // blk43
    {"m030", "capture", 0x17af44, i32({6116, 5910, 5682, 5442})},
    {"m060", "video", 0x17af44, i32({6501})},
    {"m030", "capture", 0x1b6ffc, i32({8, 68, 23})},
    {"m030", "video", 0x1b6ffc, i32({200, 0, 0, 652})},
    {"m060", "video", 0x1b6ffc, i32({200, 0, 0, 1428})},
    // blk44
    {"m060", "video_hdrvivid", 0x2f87a0, f32({12}) + i32({6400, 4800, 3200, 0, 0})},
    {"m060", "video_hdrvivid_standard_tripod_ispnn", 0x2f87a0, f32({10}) + i32({7000, 4800, 3200, 10, -20})},
    // blk46
    {"m030", "video_standardvideo", 0x8ad48, i32({14079, 0, 1})},
    {"m030", "video_hdrvivid", 0x8ad48, i32({14079, 0, 0})},
    // blk47
    {"m030", "video", 0x85b04, i32({0, 400, 802})},
    {"m030", "video_hdrvivid", 0x85b04, i32({0, 139, 283, 427, 571})},
    // blk48
    {"m060", "video_standardvideo", 0x87bfc, i32({0, 139, 283, 427, 571})},
    {"m060", "video_hdrvivid", 0x87bfc, i32({0, 400, 802})},
    // blk51
    {"", "", 0x31690, f64({-0.0318300532117171}) + i32({150, 19, 50})},
    {"m030", "capture", 0x31690, f64({0.02291761}) + i32({8000, 19})},
    {"m060", "capture_thirdparty_greaterthan2k_mfnr", 0x31820, i32({45, 45, 55, 60, 160})},
    {"m030", "preview", 0x31820, i32({80, 65, 65, 65, 160})},
    {"m060", "preview_thirdparty", 0x31820, i32({80, 62, 65, 70, 160})},
    {"m030", "video_standardvideo", 0x31688, f64({0.000207155014184, 0.0}) + i32({12800, 32, 50, 0, 0, 0})},
    {"m060", "video_standardvideo_stagger2exp", 0x316ac, i32({36})},
    {"m060", "video_standardvideo_stagger2exp", 0x32938, i32({8192, 128})},
    {"m030", "video_hdrvivid", 0x32938, i32({4096, 140})},
    {"m030", "video_hdrvivid_stagger2exp", 0x32938, i32({2000, 156})},
    {"m060", "video_hdrvivid_standard_tripod_ispnn", 0x31650, f64({0.0002071550141838, 0.0, 0.0})},
    // blk52
    {"m030", "capture", 0x2f6180, i32({168, 120, 292})},
    {"m030", "capture_thirdparty_greaterthan2k_mfnr", 0x2f6180, i32({180, 210, 240})},
    {"m060", "preview", 0x2f7784, i32({40, 850, 5, -9000, 0})},
    {"m030", "video_standardvideo_stagger2exp", 0x2f60e0, i32({32, 50, 256, 16, 16, 30})},
    {"m060", "video_hdrvivid", 0x2f60e0, i32({32, 50, 256, 16, 24, 32})},
    {"m030", "video_standardvideo_standard_video4k_ispnn", 0x2f7300, i32({28, 28, 28, 20, 15})},
    // blk54: the last entry of slot 1, and the two pairs
    {"m060", "video", 0xb3880, i32({0x3fffffff, 0x3fffffff})},
    {"m030", "preview", 0xb3880, i32({1017 | 1016 << 10 | 1017 << 20, 0x3fffffff})},
    {"m030", "video_hdrvivid", 0xb3880, i32({1013 | 1013 << 10 | 1013 << 20})},
    {"m060", "video_standardvideo", 0xb3880, i32({1019 | 1019 << 10 | 1019 << 20})},
    {"m060", "video_standardvideo_thirdparty", 0xb3880, i32({1018 | 1018 << 10 | 1018 << 20})},
    {"m030", "video_standardvideo_thirdparty", 0x1005b4, i32({70, 65, 75, 70})},
    // blk57
    {"m030", "video", 0x6db80, i32({19, 50, 50, 75})},
    {"m030", "capture_professional", 0x6dc3c, i32({14, 20, 24, 28})},
    {"m060", "capture_professional", 0x6dc3c, i32({4, 6, 6, 4})},
    {"m060", "capture_quad_xothers_night_yuv", 0x6dc3c, i32({30, 36, 72, 96})},
    {"m030", "capture_thirdparty_greaterthan2k_mfnr", 0x74170, i32({8096, 200})},
    {"m060", "capture_quad_xothers_night_airawhdrplite", 0x6dc3c, i32({16, 16, 20, 24})},
    {"m030", "capture_quad_xothers_night_airawhdrpquard", 0x6dc3c, i32({9, 12, 24, 30})},
    {"m060", "capture_quad_xothers_night_airawhdrplitequardface", 0x6dc3c, i32({4, 6, 12, 15})},
    {"m030", "capture_quad_xothers_night_airawpsfface", 0x6dc3c, i32({4, 6, 12, 16})},
    {"m060", "capture_quad_xothers_night_airawzoomface", 0x6dc3c, i32({1, 1, 1, 1})},
    {"m030", "capture_quad_xothers_night_airawhdrpface", 0x70b94, i32({8, 8, 8, 8})},
    {"m030", "capture_quad_xothers_night_airawzoom", 0x70b94, i32({4, 4, 4, 4})},
    {"m060", "preview", 0x6dc3c, i32({18, 22, 32, 32})},
    {"m030", "preview_thirdparty_scan", 0x6dc3c, i32({10, 25, 36, 48})},
    {"m030", "preview_thirdparty_greaterthan2k", 0x6dc3c, i32({4, 6, 6, 6})},
    {"m060", "video_hdrvivid", 0x7408c, i32({2048, 80})},
    {"m060", "video_standardvideo_stagger2exp_video4k_ispnn", 0x7408c, i32({102, 512})},
    // blk59
    {"m030", "video_standardvideo_standard_standardispnn", 0x30e7ec, i32({0})},
    {"m030", "video_standardvideo_standard_standardispnn_ispnn", 0x30e7ec, i32({1})},
    // blk62
    {"m060", "capture_thirdparty_greaterthan2k_mfnr", 0x2d9e6c, i32({1, 8}) + i16({16, 24})},
    {"m030", "video_hdrvivid", 0x2d899c, i32({8192, 4000, 32, 32, 100, 3000})},
    {"m030", "video_hdrvivid_stagger2exp_tripod_ispnn", 0x2d899c, i32({8192, 8192, 32, 32, 100, 3000})},
    // The byte at 0x2d9d2b changes without its neighbours, and its neighbours without it.
    {"", "", 0x2d9d26, i16({1024, 4000}) + u8({4, 1}) + i16({3840, 256})},
    {"m030", "preview", 0x2d9d26, i16({256, 1024}) + u8({4, 4}) + i16({3840, 256})},
    {"m030", "video_standardvideo", 0x2d9d26, i16({256, 1024}) + u8({4, 1}) + i16({3840, 256})},
    // Bytes change from 0x2d84d3 and 0x2d84d5 on, amid bytes and a 16-bit field that keep their base values.
    {"", "", 0x2d84d0, u8({48, 48, 48, 48, 32, 16, 8, 4, 2, 1, 0, 0, 0})},
    {"m060", "preview", 0x2d84d0,
     u8({48, 48, 48, 32, 32, 28, 20, 18, 8, 6, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0}) + i16({2, 0})},
    // blk65
    {"m060", "capture", 0x1ec7c, i32({63, 63, 63})},
    {"m030", "capture_thirdparty_greaterthan2k_mfnr", 0x1ec7c, i32({45, 45, 45})},
    {"m060", "capture_professional", 0x1ff7c, i32({10, 10, 10, 20})},
    {"m030", "capture_standard_xothers_night_airawhdrp", 0x1e8c4, i32({0, 0, 0, 0, 0, 1, 1})},
    {"m060", "capture_quad_xothers_night_airawhdrpquardface", 0x1e8c4, i32({1, 0, 0, 0, 0, 1, 1})},
    {"m060", "capture_professional_xothers_night_airawzoom", 0x23c0c, i32({54}) + f64({14.0})},
    {"m030", "preview", 0x23c0c, i32({52}) + f64({15.0})},
    {"m030", "video", 0x21c44, i32({0, 268})},
    {"m060", "video_standardvideo", 0x21c44, i32({0, 4095})},
    {"m060", "video_standardvideo_stagger2exp", 0x21c44, i32({16, 32})},
    {"m030", "video_hdrvivid", 0x25ec4, i32({16, 300})},
    {"m030", "video_hdrvivid_standard_standardispnn_ispnn", 0x25ec4, i32({16, 32})},
    // blk66
    {"m060", "preview_thirdparty", 0x1a094, i16({24, 28, 17, 222, 17, 0})},
    {"m060", "preview", 0x1a1dc, i16({32, 40, 65, 126, 65, 0})},
    {"m030", "video_hdrvivid", 0x1a1dc, i16({32, 40, 23, 210, 23, 0})},
    // blk67
    {"m030", "video_standardvideo", 0x30e7f4, i32({27, 92, 9, 497, 463, 64, 64, 454, 506})},
    {"m030", "video_hdrvivid", 0x30e7f4, i32({34, 87, 8, 494, 466, 64, 64, 453, 507})},
    // Entry 1 of slot 0, and its copy in the record's tail, which keeps the base image
    {"m030", "video_standardvideo", 0xa0580, i32({64, 64})},
    {"m030", "video_standardvideo", 0x332374, i32({73, 73})},
};

// The whole table runs as one test, so a failure is traced to its row by the message that the
// comparison adds, not by the name of the test.
TEST(Values, ReachTheirUseCases) {
    // One caller serves all the rows, so each request but the first follows others, often for
    // another module or use case. The expected bytes must hold whatever was asked before, and
    // moving a row changes what precedes it.
    Caller caller;
    for (const Row& row : kRows) {
        // A result other than 0 ends the test here and leaves the later rows unchecked, since the
        // comparison below only has meaning for a record that this request has filled. The request
        // must come before the record is read.
        ASSERT_EQ(caller.request(row.module, row.uc), 0);
        // A mismatch is noted and the loop goes on, so one run shows all the rows that differ.
        // Should the record end within the stretch, substr returns what is left, and the shorter
        // string compares unequal; an offset past the end makes it throw std::out_of_range. The
        // switch to hex affects only the offset, which comes last in the message.
        EXPECT_EQ(caller.record().substr(row.offset, row.bytes.size()), row.bytes)
            << row.module << ' ' << row.uc << " at 0x" << std::hex << row.offset;
    }
}

}  // namespace
