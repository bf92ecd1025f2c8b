// The library file, as the loader and the platform's log tools see it.
#include <gmock/gmock.h>

#include <cstdio>

#include "tests/support.h"

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::UnorderedElementsAre;

/// The words that `command` prints.
std::vector<std::string> words_of(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> words;
    // Whitespace splits the words, and 1023 leaves room for the terminator.
    for (char word[1024]; std::fscanf(pipe, "%1023s", word) == 1;) words.emplace_back(word);
    // The status is that of a pipeline's last command, so an nm that fails before sed shows only
    // as missing words.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return words;
}

TEST(Binary, ExportsNineFunctionsAndTwoGlobals) {
    // Demangled C++ names carry their parameter list, which may hold spaces; sed cuts it to
    // "(typed)", so each stays one word and differs from a C name.
    EXPECT_THAT(words_of("nm -DCj --defined-only '" PQ_LIBRARY "' | sed 's/(.*/(typed)/'"),
                UnorderedElementsAre(
                    "getPqSetting", "getPqSettingSize", "getPqSettingString", "getAlgoPqSetting",
                    "getAlgoPqSize", "checkParam(typed)", "CutSettingString(typed)", "inner_update(typed)",
                    "GetAlgoPQSettingAwb(typed)", "g_mapGetAlgoPQSize", "g_mapGetAlgoPQSetting"));
}

TEST(Binary, ImportsTheLogAndTheBoundedCopiesFromThePlatform) {
    EXPECT_THAT(words_of("nm -Dj --undefined-only '" PQ_LIBRARY "'"),
                IsSupersetOf({"HiLogPrintDictNew", "memcpy_s", "strcpy_s", "strncpy_s"}));
    EXPECT_THAT(words_of("readelf -d '" PQ_LIBRARY "'"),
                IsSupersetOf({"[libhilog.so]", "[libsec_shared.z.so]"}));
}

TEST(Binary, KeepsTheLogFormatsInTheirOwnSection) {
    EXPECT_THAT(words_of("size -A '" PQ_LIBRARY "' | awk '$1 == \"_hilog_\" { print $2 }'"),
                ElementsAre("239"));
    // readelf prints each string after its hexadecimal offset, as "[    1d]", and sed keeps the
    // offset. The first string thus takes 0x1d = 29 bytes, and a change in its length moves all
    // that follow.
    EXPECT_THAT(words_of("readelf -p _hilog_ '" PQ_LIBRARY "' | sed -n 's/^ *\\[ *\\(\\w*\\)\\].*/\\1/p'"),
                ElementsAre("0", "1d", "34", "4c", "6c", "83", "aa", "d1"));
}

TEST(Binary, LogLinesCarryTheStartOfTheBuildId) {
    checkParam(nullptr, nullptr, nullptr, 0);
    char id[9];
    // On a little-endian machine the ID bytes 12 34 56 78 load as 0x78563412; swapped, they print
    // as "12345678", in readelf's order.
    std::snprintf(id, sizeof id, "%08x", __builtin_bswap32(take_log().back().library_id));
    EXPECT_THAT(words_of("readelf -n '" PQ_LIBRARY "' | sed -n 's/.*Build ID://p'"),
                ElementsAre(testing::StartsWith(id)));
}

}  // namespace
