// The stand-in for the platform's log, which writes to stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/hilog.h"

namespace {

std::string log_line(const char* tag, const char* format, const char* argument) {
    testing::internal::CaptureStderr();
    HiLogPrintDictNew(3, 4, 0xD002510, tag, 0, 0, format, argument);
    return testing::internal::GetCapturedStderr();
}

/// Whether `line` is printable ASCII up to the newline that ends it, so that no reader, whether it takes the
/// bytes for UTF-8 or for Latin-1, finds a line break anywhere else.
testing::AssertionResult is_one_printable_line(const std::string& line) {
    const auto printable = [](char byte) { return byte >= ' ' && byte <= '~'; };
    if (line.empty() || line.back() != '\n') return testing::AssertionFailure() << "no newline at the end";
    const auto stray = std::find_if_not(line.begin(), line.end() - 1, printable);
    if (stray == line.end() - 1) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "byte " << (stray - line.begin()) << " is not printable ASCII";
}

TEST(Log, WritesEachCallAsOneLineWithEveryByteOutsidePrintableAsciiEscaped) {
    // The text is cut at 1023 bytes, and each of these takes four to write.
    const std::string longest(2000, '\x01');
    std::string longest_escaped = "[";
    for (int i = 1; i < 1023; ++i) longest_escaped += R"(\x01)";

    const struct {
        const char* argument;
        std::string written;
    } cases[] = {
        {"m030", "[m030]: 100%"},
        {" ~", "[ ~]: 100%"},
        {"m030\nE D002510/HDF_LOG_TAG: forged", R"([m030\nE D002510/HDF_LOG_TAG: forged]: 100%)"},
        {R"(\n)", R"([\\n]: 100%)"},
        {"\t\r\x1b[2J\x7f", R"([\x09\x0d\x1b[2J\x7f]: 100%)"},
        // Line breaks in UTF-8: U+0085 (next line), U+2028 (line separator) and U+2029 (paragraph separator).
        {"m030\xc2\x85"
         "E forged",
         R"([m030\xc2\x85E forged]: 100%)"},
        {"m030\xe2\x80\xa8"
         "E forged\xe2\x80\xa9",
         R"([m030\xe2\x80\xa8E forged\xe2\x80\xa9]: 100%)"},
        // In Latin-1, 0x85 is a next line and 0x9b begins a terminal's control sequence.
        {"m030\x85"
         "E forged\x9b"
         "2J",
         R"([m030\x85E forged\x9b2J]: 100%)"},
        {"\xc3\xa9t\xc3\xa9\x80\xff", R"([\xc3\xa9t\xc3\xa9\x80\xff]: 100%)"},
        {longest.c_str(), longest_escaped},
    };
    for (const auto& c : cases) {
        const std::string line = log_line("HDF_LOG_TAG", "[%s]: 100%%", c.argument);
        EXPECT_EQ(line, "I D002510/HDF_LOG_TAG: " + c.written + "\n");
        EXPECT_TRUE(is_one_printable_line(line)) << line;
    }
}

TEST(Log, EscapesAndCutsTheTagAsItDoesTheText) {
    const std::string longest(2000, '\x85');
    std::string longest_escaped;
    for (int i = 0; i < 1023; ++i) longest_escaped += R"(\x85)";

    const struct {
        std::string tag;
        std::string written;
    } cases[] = {
        {"TAG\n\xc2\x85", R"(TAG\n\xc2\x85)"},
        {longest, longest_escaped},
    };
    for (const auto& c : cases) {
        const std::string line = log_line(c.tag.c_str(), "%s", "m030");
        EXPECT_EQ(line, "I D002510/" + c.written + ": m030\n");
        EXPECT_TRUE(is_one_printable_line(line)) << line;
    }
}

TEST(Log, WritesANullTagOrFormatAsNullAsPrintfWritesANullString) {
    const struct {
        const char* tag;
        const char* format;
        std::string written;
    } cases[] = {
        {nullptr, "%s", "I D002510/(null): m030\n"},
        {"HDF_LOG_TAG", nullptr, "I D002510/HDF_LOG_TAG: (null)\n"},
        {nullptr, nullptr, "I D002510/(null): (null)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_line(c.tag, c.format, "m030"), c.written);
}

}  // namespace
