#pragma once

#include <cstdint>

namespace pq {

/// The platform's log knows a message by the offset of its format in the library's _hilog_ section.
enum class Message : std::uint32_t {
    kSceneCopyError = 0x00,
    kInvalidParam = 0x1d,
    kUcTooLong = 0x34,
    kModuleNameTooLong = 0x4c,
    kSizeError = 0x6c,
    kFirstPass = 0x83,
    kSecondPass = 0xaa,
    kEmptyCopier = 0xd1,
};

void log_error(Message message, const char* function);
void log_pass(Message message, const char* function, const char* module, const char* pqsetting);

}  // namespace pq
