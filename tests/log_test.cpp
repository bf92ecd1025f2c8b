// The stand-in for the platform's log, which writes to stderr.
#include <gtest/gtest.h>

#include <string>

#include "platform/hilog.h"

namespace {

std::string log_line(const char* format, const char* argument) {
    testing::internal::CaptureStderr();
    HiLogPrintDictNew(3, 4, 0xD002510, "HDF_LOG_TAG", 0, 0, format, argument);
    return testing::internal::GetCapturedStderr();
}

TEST(Log, WritesEachCallAsOneLineWithItsControlCharactersEscaped) {
    std::string controls = "\x7f";
    for (char byte = '\x01'; byte < ' '; ++byte) controls += byte;

    // The text is cut at 1023 bytes, and each of these takes four to write.
    const std::string longest(2000, '\x01');
    std::string longest_escaped = "[";
    for (int i = 1; i < 1023; ++i) longest_escaped += R"(\x01)";

    const struct {
        const char* argument;
        std::string written;
    } cases[] = {
        {"m030", "[m030]: 100%"},
        {"m030\nE D002510/HDF_LOG_TAG: forged", R"([m030\nE D002510/HDF_LOG_TAG: forged]: 100%)"},
        {R"(\n)", R"([\\n]: 100%)"},
        {"\t\r\x1b[2J\x7f", R"([\x09\x0d\x1b[2J\x7f]: 100%)"},
        {"\xc3\xa9t\xc3\xa9", "[\xc3\xa9t\xc3\xa9]: 100%"},
        {longest.c_str(), longest_escaped},
    };
    for (const auto& c : cases) {
        const std::string line = log_line("[%s]: 100%%", c.argument);
        EXPECT_EQ(line, "I D002510/HDF_LOG_TAG: " + c.written + "\n");
        // The first control character is the newline that ends the line.
        EXPECT_EQ(line.find_first_of(controls), line.size() - 1) << line;
    }
}

}  // namespace
