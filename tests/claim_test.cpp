// Runs against the library built from fixture/: blk01 is bytes 0 and 1, blk02 is byte 2.
#include <gmock/gmock.h>

#include "tests/support.h"

namespace {

using testing::ElementsAre;

std::string blocks_of(const char* uc) {
    return resolve("m030", uc).substr(0, 3);
}

TEST(Claim, ANodeDecidesWhatNoDeeperNodeClaims) {
    EXPECT_THAT(blocks_of(""), ElementsAre(1, 2, 3));
    EXPECT_THAT(blocks_of("outer_plain"), ElementsAre(10, 2, 30));
}

TEST(Claim, TheDeepestClaimDecidesABlockWhole) {
    EXPECT_THAT(blocks_of("outer_inner"), ElementsAre(1, 20, 30));
}

TEST(Claim, AnEmptyClaimKeepsTheAncestorsOut) {
    EXPECT_THAT(blocks_of("outer_reset"), ElementsAre(1, 2, 30));
}

}  // namespace
