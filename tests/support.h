// Calling the library as a caller does, and seeing what it logs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pq_setting.h"

constexpr int kRecordSize = 3744760;
constexpr std::size_t kAwbOffset = 0x271cd8;
constexpr unsigned int kAwbSize = 419776;

/// What buffers hold before a call.
constexpr char kUntouched = '\xa5';

/// A caller's buffers. The record lies at an odd address, as it may.
class Caller {
public:
    int request(const char* module, const char* uc, int size = kRecordSize) {
        return getPqSetting(uc, pqsetting_.data(), module, params(), size);
    }

    lumetra_params* params() { return reinterpret_cast<lumetra_params*>(&buffer_[1]); }
    std::string_view record() const { return std::string_view(buffer_).substr(1); }
    char* pqsetting() { return pqsetting_.data(); }
    bool untouched() const;

private:
    std::string buffer_ = std::string(1 + kRecordSize, kUntouched);
    std::string pqsetting_ = std::string(PQ_SETTING_STRING_SIZE, kUntouched);
};

/// The record of a request that must succeed.
std::string resolve(const char* module, const char* uc);

struct LogLine {
    int level;
    std::uint32_t library_id;
    std::uint32_t format_offset;
    std::string text;
};

/// The lines that this thread has logged since the last call.
std::vector<LogLine> take_log();

/// The same, each as "LEVEL OFFSET TEXT" such as "6 0x1d [checkParam]: checkParam:invalid param".
std::vector<std::string> take_log_text();
