// libhilog.so for machines without one: each call is one line on stderr.
#include "platform/hilog.h"

#include <cstdarg>
#include <cstdio>

int HiLogPrintDictNew(int /*type*/, int level, unsigned int domain, const char* tag,
                      std::uint32_t /*library_id*/, std::uint32_t /*format_offset*/, const char* format,
                      ...) {
    constexpr int kLevelError = 6;
    char text[1024];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return -1;
    // One call, so that the lines of several threads do not mix.
    return std::fprintf(stderr, "%c %07X/%s: %s\n", level >= kLevelError ? 'E' : 'I', domain, tag, text);
}
