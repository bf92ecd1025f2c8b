// libhilog.so for machines without one: each call is one line on stderr.
#include "platform/hilog.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace {

constexpr int kLevelError = 6;
/// The tag and the text are each cut at one byte less than this.
constexpr std::size_t kTextSize = 1024;
/// The longest escape of one byte: "\xNN".
constexpr std::size_t kLongestEscape = 4;
/// What glibc's printf writes for a null string, and the log for a null tag or format.
constexpr const char* kNull = "(null)";

/// Copies at most kTextSize - 1 bytes of `text` to `out`, a buffer of kLongestEscape bytes for each of them
/// and one for the terminator, with each backslash doubled, a newline as "\n" and every other byte outside
/// printable ASCII (0x20 to 0x7e) as "\xNN". So the line holds no byte that a reader of UTF-8 or of Latin-1
/// takes for a line break (as U+2028 or 0x85), no argument can pass for a line of its own, and the line reads
/// back unambiguously.
void escape(const char* text, char* out) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kTextSize - 1 && text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' || byte == '\n') {
            *out++ = '\\';
            *out++ = byte == '\n' ? 'n' : '\\';
        } else if (byte < 0x20 || byte > 0x7e) {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = kDigits[byte >> 4];
            *out++ = kDigits[byte & 0xf];
        } else {
            *out++ = text[i];
        }
    }
    *out = '\0';
}

}  // namespace

int HiLogPrintDictNew(int /*type*/, int level, unsigned int domain, const char* tag,
                      std::uint32_t /*library_id*/, std::uint32_t /*format_offset*/, const char* format,
                      ...) {
    char text[kTextSize];
    const char* message = kNull;
    if (format != nullptr) {
        std::va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        if (length < 0) return -1;
        message = text;
    }
    char escaped_tag[kLongestEscape * (kTextSize - 1) + 1];
    char escaped[kLongestEscape * (kTextSize - 1) + 1];
    escape(tag != nullptr ? tag : kNull, escaped_tag);
    escape(message, escaped);
    // One call, so that the lines of several threads do not mix.
    return std::fprintf(stderr, "%c %07X/%s: %s\n", level >= kLevelError ? 'E' : 'I', domain, escaped_tag,
                        escaped);
}
