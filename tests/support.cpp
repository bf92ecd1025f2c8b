/*
 * Captures what the library logs and gives the tests their reference records. HiLogPrintDictNew
 * appends each formatted line to a list of the calling thread, where it stays, even across tests,
 * until take_log() empties the list.
 */
#include "tests/support.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/hilog.h"

namespace {
// One per thread, so parallel requests need no lock and don't mix their lines.
thread_local std::vector<LogLine> g_log;
}

// Takes the place of the platform's, as the program's own definitions come first.
int HiLogPrintDictNew(int type, int level, unsigned int domain, const char* tag, std::uint32_t library_id,
                      std::uint32_t format_offset, const char* format, ...) {
    EXPECT_EQ(type, 3);
    EXPECT_EQ(domain, 0xD002510U);
    EXPECT_STREQ(tag, "HDF_LOG_TAG");
    char text[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_log.push_back({level, library_id, format_offset, text});
    return -1;  // a failing log must not fail a request
}

// Also covers the spare byte ahead of the record.
bool Caller::untouched() const {
    return (buffer_ + pqsetting_).find_first_not_of(kUntouched) == std::string::npos;
}

// Returns a copy, as record() is a view into a Caller that ends here.
std::string resolve(const char* module, const char* uc) {
    Caller caller;
    EXPECT_EQ(caller.request(module, uc), 0);
    return std::string(caller.record());
}

std::vector<LogLine> take_log() {
    return std::exchange(g_log, {});
}

std::vector<std::string> take_log_text() {
    std::vector<std::string> lines;
    for (const LogLine& line : take_log()) {
        std::ostringstream text;
        // The stream is new for each line, so std::hex can't carry over to the next level.
        text << line.level << " 0x" << std::hex << line.format_offset << ' ' << line.text;
        lines.push_back(text.str());
    }
    return lines;
}
