#include <gmock/gmock.h>

#include "tests/support.h"

namespace {

using testing::_;
using testing::ElementsAre;

class Algorithm : public testing::Test {
protected:
    int request(const char* module, unsigned int size, const std::string& name) {
        take_log();
        return getAlgoPqSetting("capture_flash", pqsetting_, module, block_.data(), size, name);
    }
    bool block_untouched() const { return block_.find_first_not_of(kUntouched) == std::string::npos; }

    char pqsetting_[PQ_SETTING_STRING_SIZE] = "before";
    std::string block_ = std::string(kAwbSize + 1, kUntouched);
};

TEST_F(Algorithm, OnlyAwbHasASize) {
    EXPECT_EQ(getAlgoPqSize(nullptr, nullptr, nullptr, "awbAlgo"), kAwbSize);
    EXPECT_EQ(getAlgoPqSize(nullptr, nullptr, nullptr, "awbalgo"), 0U);
}

TEST_F(Algorithm, AwbIsItsStretchOfTheResolvedRecord) {
    for (const char* module : {"m030", "m060", "unknown"}) {
        ASSERT_EQ(request(module, kAwbSize + 1, "awbAlgo"), 0);
        EXPECT_TRUE(block_ == resolve(module, "capture").substr(kAwbOffset, kAwbSize) + kUntouched) << module;
    }
}

TEST_F(Algorithm, AFailedCopyIsAnErrorWithoutALine) {
    EXPECT_EQ(request("m030", kAwbSize - 1, "awbAlgo"), -1);
    EXPECT_TRUE(block_ == std::string(kAwbSize - 1, '\0') + kUntouched + kUntouched);
    EXPECT_THAT(take_log_text(), ElementsAre(testing::HasSubstr("moduleName0")));
    EXPECT_EQ(getAlgoPqSetting("capture", pqsetting_, "m030", nullptr, kAwbSize, "awbAlgo"), -1);
}

TEST_F(Algorithm, AnUnregisteredNameResolvesTheRequestAndCopiesNothing) {
    EXPECT_EQ(request("m030", kAwbSize, "aeAlgo"), 0);
    EXPECT_STREQ(pqsetting_, "_pq_m030_capture_flash");
    EXPECT_TRUE(block_untouched());
}

TEST_F(Algorithm, ARejectedRequestTouchesNothing) {
    EXPECT_EQ(request(nullptr, kAwbSize, "awbAlgo"), -1);
    EXPECT_THAT(take_log_text(), ElementsAre("6 0x1d [checkParam]: checkParam:invalid param"));
    EXPECT_STREQ(pqsetting_, "before");
    EXPECT_TRUE(block_untouched());
}

TEST_F(Algorithm, AnEmptyCopierIsAnError) {
    g_mapGetAlgoPQSetting["hollow"] = nullptr;
    EXPECT_EQ(request("m030", kAwbSize, "hollow"), -1);
    g_mapGetAlgoPQSetting.erase("hollow");
    EXPECT_THAT(take_log_text(),
                ElementsAre(_, "6 0xd1 [getAlgoPqSetting]: getAlgoPqSetting: function is nullptr"));
}

TEST_F(Algorithm, TheCopierRefusesANullRecord) {
    EXPECT_NE(GetAlgoPQSettingAwb(block_.data(), kAwbSize, nullptr), 0);
    EXPECT_TRUE(block_untouched());
}

}  // namespace
