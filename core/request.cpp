#include <cstring>

#include "core/log.h"
#include "core/lumetra_params.h"
#include "core/walk.h"
#include "platform/bounded_copy.h"
#include "pq_setting.h"

using pq::Message;

namespace {

constexpr std::size_t kMaxTextLength = 255;

bool too_long(const char* text) {
    return strnlen(text, kMaxTextLength + 1) > kMaxTextLength;
}

int reject(Message message, const char* function) {
    pq::log_error(message, function);
    return -1;
}

}  // namespace

int checkParam(const char* uc, const char* pqsetting, const char* moduleName, int size) {
    if (uc == nullptr || pqsetting == nullptr || moduleName == nullptr) {
        return reject(Message::kInvalidParam, __func__);
    }
    if (too_long(uc)) return reject(Message::kUcTooLong, __func__);
    if (too_long(moduleName)) return reject(Message::kModuleNameTooLong, __func__);
    if (size < getPqSettingSize()) return reject(Message::kSizeError, __func__);
    return 0;
}

int getPqSettingSize() {
    return sizeof(lumetra_params);
}

int getPqSetting(const char* uc, char* pqsetting, const char* moduleName, lumetra_params* params, int size) {
    pq::DoneFlags flags = {};
    if (checkParam(uc, pqsetting, moduleName, size) != 0) return -1;

    pq::KeyPath path = {"pq", moduleName};
    CutSettingString(uc, path);
    pq::KeyPath saved_path = path;

    std::string matched;
    pq::update_entry(params, path, matched, flags, /*skipBase=*/false);
    pq::log_pass(Message::kFirstPass, __func__, moduleName, matched.c_str());

    // A composite name such as "rear_m030" is tried again by its last word, for the blocks still free.
    const char* separator = std::strrchr(moduleName, '_');
    if (separator != nullptr && separator[1] != '\0') {
        const char* moduleName1 = separator + 1;
        saved_path[1] = moduleName1;
        matched.clear();
        pq::update_entry(params, saved_path, matched, flags, /*skipBase=*/true);
        pq::log_pass(Message::kSecondPass, __func__, moduleName1, matched.c_str());
    }

    // Cannot fail: pqgen refuses a graph with a path too long for the buffer.
    strncpy_s(pqsetting, PQ_SETTING_STRING_SIZE, matched.c_str(), matched.size());
    return 0;
}

int getPqSettingString(const char* pqscene, char* out) {
    if (pqscene == nullptr || out == nullptr || too_long(pqscene)) return -1;
    if (strcpy_s(out, PQ_SETTING_STRING_SIZE, pqscene) != 0)
        return reject(Message::kSceneCopyError, __func__);
    return 0;
}
