/*
 * Checks requests, key matching and scene strings by comparing return codes, strings, record bytes
 * and log lines with expected ones. Caller supplies prefilled buffers, so a stray write shows up,
 * and resolve() produces a reference record by sending an exact request through the same library,
 * so records are compared with each other and not with stored bytes. The log outlives a test, so a
 * test that checks it first calls take_log() to drop older lines, and reads it before calling
 * resolve() again on that thread.
 */
#include <gmock/gmock.h>

#include <thread>

#include "tests/support.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Rows with two faults pin the order of the checks: null pointers come first, then the length of
// uc, then that of the module name, then the size. For example, two overlong names with size 0
// report only uc.
TEST(Request, RejectsTheFirstBadArgumentWithOneLineAndTouchesNothing) {
    // Unterminated, so that a sanitizer sees a read of the 257th character.
    const std::vector<char> too_long(256, 'a');
    const char* invalid = "6 0x1d [checkParam]: checkParam:invalid param";
    const char* bad_size = "6 0x6c [checkParam]: checkParam:size is error";
    const struct {
        const char* module;
        const char* uc;
        int size;
        const char* line;
    } cases[] = {
        {too_long.data(), nullptr, 0, invalid},
        {nullptr, too_long.data(), 0, invalid},
        {too_long.data(), too_long.data(), 0, "6 0x34 [checkParam]: checkParam:uc is too long"},
        {too_long.data(), "capture", 0, "6 0x4c [checkParam]: checkParam:moduleName is too long"},
        {"m030", "capture", kRecordSize - 1, bad_size},
        {"m030", "capture", -1, bad_size},
    };
    // Shared by all the rows, so the single check at the end covers every rejected request.
    Caller caller;
    take_log();
    for (const auto& c : cases) {
        EXPECT_EQ(caller.request(c.module, c.uc, c.size), -1) << c.line;
        EXPECT_THAT(take_log_text(), ElementsAre(c.line));
    }
    // Called directly because request() can't pass a null string buffer.
    EXPECT_EQ(getPqSetting("capture", nullptr, "m030", caller.params(), kRecordSize), -1);
    EXPECT_THAT(take_log_text(), ElementsAre(invalid));
    EXPECT_TRUE(caller.untouched());
}

// 255 characters is the longest name accepted, and empty strings pass where null does not. The
// size is a lower bound, so one byte more than the record is fine.
TEST(Request, AcceptsArgumentsAtTheirLimitsSilently) {
    const std::string longest(255, 'a');
    take_log();
    EXPECT_EQ(getPqSettingSize(), kRecordSize);
    EXPECT_EQ(checkParam(longest.c_str(), "", longest.c_str(), kRecordSize), 0);
    EXPECT_EQ(checkParam("", "", "", kRecordSize + 1), 0);
    EXPECT_THAT(take_log_text(), IsEmpty());
}

// Matching is case-sensitive and stops at the first word that has no key, even if a later word
// would fit: "capture_nosuchkey_standard" ends at "capture". An empty word stops it too, as in
// "capture__standard".
TEST(Request, ResolvesTheLongestPrefixThatMatches) {
    const struct {
        const char* uc;
        std::string matched;
    } cases[] = {
        {"", ""},
        {"_capture", ""},
        {"Capture_standard", ""},
        {"capture_", "capture"},
        {"capture__standard", "capture"},
        {"capture_nosuchkey_standard", "capture"},
        {"capture_thirdparty_mfnr", "capture_thirdparty"},
        {"capture_standard_xothers_night_airawhdrp_yuv", "capture_standard_xothers_night_airawhdrp"},
        {"preview_portraitmode_xothers_night", "preview_portraitmode"},
        {"preview_standard_xothers_smoothpet", "preview_standard_xothers"},
        {"video_hdrvivid_macroshot_smoothportrait", "video_hdrvivid_macroshot"},
        {"video_hdrvivid_stagger2exp_portrait_ispnn", "video_hdrvivid_stagger2exp_portrait"},
    };
    Caller caller;
    for (const auto& c : cases) {
        ASSERT_EQ(caller.request("m030", c.uc), 0);
        EXPECT_EQ(caller.pqsetting(), "_pq_m030" + (c.matched.empty() ? "" : "_" + c.matched));
        // The unmatched tail must leave no trace in the bytes either, so the record equals that of
        // the matched prefix requested alone.
        EXPECT_TRUE(caller.record() == resolve("m030", c.matched.c_str())) << c.uc;
    }
}

TEST(Request, AnUnknownModuleGetsTheBaseImageInOnePass) {
    const std::string base_image = resolve("", "");
    for (const std::string module : {"M030", "m030_", "capture"}) {
        // A new Caller for each module, so that a base image left by the previous round can't pass
        // for a fresh one.
        Caller caller;
        take_log();
        ASSERT_EQ(caller.request(module.c_str(), "capture"), 0);
        EXPECT_STREQ(caller.pqsetting(), "_pq");
        EXPECT_TRUE(caller.record() == base_image) << module;
        EXPECT_THAT(
            take_log_text(),
            ElementsAre("4 0x83 [getPqSetting]: getPqSetting: moduleName0:" + module + ", pqsetting _pq"));
    }
}

// The first pass looks up the whole name, finds no module and logs "_pq"; the second takes "m060",
// the word after the last underscore. The leading "m030" has no effect although it is a module
// itself.
TEST(Request, ACompositeModuleNameIsResolvedByItsLastWordInASecondPass) {
    Caller caller;
    take_log();
    ASSERT_EQ(caller.request("m030_b_m060", "capture_professional"), 0);
    EXPECT_STREQ(caller.pqsetting(), "_pq_m060_capture_professional");
    EXPECT_THAT(take_log_text(),
                ElementsAre("4 0x83 [getPqSetting]: getPqSetting: moduleName0:m030_b_m060, pqsetting _pq",
                            "4 0xaa [getPqSetting]: getPqSetting: moduleName1:m060, "
                            "pqsetting _pq_m060_capture_professional"));
    // Comes after the log check because resolve() makes a request of its own on this thread.
    EXPECT_TRUE(caller.record() == resolve("m060", "capture_professional"));
}

// The request still succeeds and logs both passes, but the string is emptied and gets not even the
// "_pq" prefix.
TEST(Request, ANullRecordGivesAnEmptyString) {
    Caller caller;
    take_log();
    EXPECT_EQ(getPqSetting("capture", caller.pqsetting(), "x_m030", nullptr, kRecordSize), 0);
    EXPECT_STREQ(caller.pqsetting(), "");
    EXPECT_THAT(take_log_text(),
                ElementsAre("4 0x83 [getPqSetting]: getPqSetting: moduleName0:x_m030, pqsetting ",
                            "4 0xaa [getPqSetting]: getPqSetting: moduleName1:m030, pqsetting "));
}

TEST(Request, EightThreadsGetTheBytesOfOne) {
    const char* const modules[] = {"m030", "rear_m060"};
    const char* const use_cases[] = {"capture_stagger2exp_xothers_smoothbluesky_airawzoomface",
                                     "preview_quad_xportrait_vividportrait",
                                     "video_hdrvivid_stagger2exp_tripod_ispnn"};
    std::vector<std::string> expected(6);
    // Filled before the threads start and only read afterwards, so it needs no lock. As 2 and 3
    // have no common factor, i % 6 identifies the pair: i = 8 uses module 0 and use case 2, as
    // does expected[2].
    for (std::size_t i = 0; i < 6; ++i) expected[i] = resolve(modules[i % 2], use_cases[i % 3]);

    // Twelve requests cover each of the six pairs twice. Consecutive requests differ and reuse the
    // same buffers, so bytes left over from the previous one would show.
    const auto work = [&](std::size_t first) {
        Caller caller;
        std::string awb(kAwbSize, kUntouched);
        for (std::size_t i = first; i < first + 12; ++i) {
            const char* module = modules[i % 2];
            const char* uc = use_cases[i % 3];
            EXPECT_EQ(caller.request(module, uc), 0);
            EXPECT_TRUE(caller.record() == expected[i % 6]) << uc;
            // Fetches one algorithm's part alone, which must equal the same range of the full
            // record.
            EXPECT_EQ(getAlgoPqSetting(uc, caller.pqsetting(), module, awb.data(), kAwbSize, "awbAlgo"), 0);
            EXPECT_TRUE(awb == expected[i % 6].substr(kAwbOffset, kAwbSize)) << uc;
        }
    };
    std::thread threads[8];
    for (std::size_t i = 0; i < 8; ++i) threads[i] = std::thread(work, i);
    // The threads hold references to locals of this test, so they must end before it returns.
    for (std::thread& thread : threads) thread.join();
}

// The text is split at underscores and added to what the path already holds. A trailing underscore
// adds no empty piece, so "__" gives two and not three, yet "" itself adds one. Null adds nothing.
TEST(CutSettingString, AppendsEveryPieceButAnEmptyLastOne) {
    const struct {
        const char* uc;
        pq::KeyPath path;
    } cases[] = {
        {nullptr, {"pq"}},         {"", {"pq", ""}},        {"a", {"pq", "a"}},
        {"a_b", {"pq", "a", "b"}}, {"_a", {"pq", "", "a"}}, {"a__b", {"pq", "a", "", "b"}},
        {"a_", {"pq", "a"}},       {"_", {"pq", ""}},       {"__", {"pq", "", ""}},
    };
    for (const auto& c : cases) {
        pq::KeyPath path = {"pq"};
        CutSettingString(c.uc, path);
        EXPECT_EQ(path, c.path);
    }
}

// The first key of the path is the node's own and is appended to the string; only the second
// selects a child, so "child" in third place is not run. An empty path runs nothing, and an empty
// function, whether child or node, is skipped.
TEST(InnerUpdate, RunsTheChildBeforeTheNodeAndSurvivesEmptyArguments) {
    std::string calls;
    const auto impl_diff = [&](auto&&...) { calls += "node;"; };
    const pq::ChildMap children = {{"child", [&](auto&&...) { calls += "child;"; }}, {"hollow", nullptr}};
    const struct {
        pq::KeyPath path;
        std::function<pq::ImplDiff> impl_diff;
        const char* pqsetting;
        const char* calls;
    } cases[] = {
        {{"top", "child"}, impl_diff, "_top", "child;node;"},
        {{"top", "other", "child"}, impl_diff, "_top", "node;"},
        {{}, impl_diff, "", ""},
        {{"top", "hollow"}, nullptr, "_top", ""},
    };
    // Copied because the table is const, which gives the call a path it may change.
    for (auto c : cases) {
        pq::DoneFlags flags = {};
        std::string pqsetting;
        calls.clear();
        inner_update(nullptr, c.path, pqsetting, flags, children, c.impl_diff);
        EXPECT_EQ(pqsetting, c.pqsetting);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(SceneString, CopiesWhatFitsAndReportsAFailedCopy) {
    Caller caller;
    take_log();
    for (const std::string& scene : {std::string(), std::string(254, 'a')}) {
        EXPECT_EQ(getPqSettingString(scene.c_str(), caller.pqsetting()), 0);
        EXPECT_EQ(caller.pqsetting(), scene);
    }
    // 255 characters pass the length check but fail in the copy, which is logged and leaves an
    // empty string.
    EXPECT_EQ(getPqSettingString(std::string(255, 'a').c_str(), caller.pqsetting()), -1);
    EXPECT_STREQ(caller.pqsetting(), "");
    EXPECT_THAT(take_log_text(),
                ElementsAre("6 0x0 [getPqSettingString]: getPqSettingString:pqscene copy error!"));
}

// Unlike a failed copy, these are refused before anything is written or logged.
TEST(SceneString, RejectsNullAndOverlongArgumentsSilently) {
    const std::vector<char> unterminated(256, 'a');
    Caller caller;
    take_log();
    EXPECT_EQ(getPqSettingString(unterminated.data(), caller.pqsetting()), -1);
    EXPECT_EQ(getPqSettingString(nullptr, caller.pqsetting()), -1);
    EXPECT_EQ(getPqSettingString("night", nullptr), -1);
    EXPECT_TRUE(caller.untouched());
    EXPECT_THAT(take_log_text(), IsEmpty());
}

}  // namespace
