// Any bytes into the five request functions, with buffers of exactly the size that they are told.
//
// An input is lines: uc, moduleName, algoName and a decimal size. A line that is missing is a null pointer,
// "awbAlgo" or the right size.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/hilog.h"
#include "pq_setting.h"

namespace {

constexpr char kUntouched = '\xa5';
int g_errors_logged = 0;

void require(bool condition) {
    if (!condition) std::abort();
}

// Allocated once, as a sanitizer's large allocations are slow.
std::vector<char> g_string_arena(PQ_SETTING_STRING_SIZE);
std::vector<char> g_record_arena(static_cast<std::size_t>(getPqSettingSize()));

/// The last `size` bytes of `arena`, so that the sanitizer sees one byte too many. A buffer that claims to be
/// larger is the whole arena, which is all that any call may use.
class Buffer {
public:
    Buffer(std::vector<char>& arena, std::int64_t size)
        : size_(std::min(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), arena.size())),
          bytes_(arena.data() + arena.size() - size_) {
        std::memset(bytes_, kUntouched, size_);
    }

    char* data() const { return bytes_; }
    bool untouched() const {
        return size_ == 0 || (bytes_[0] == kUntouched && std::memcmp(bytes_, bytes_ + 1, size_ - 1) == 0);
    }

private:
    std::size_t size_;
    char* bytes_;
};

bool fits(const char* text, std::size_t length) {
    return text != nullptr && std::strlen(text) <= length;
}

void fuzz_record(const char* uc, const char* module, int size) {
    const Buffer pqsetting(g_string_arena, PQ_SETTING_STRING_SIZE);
    const Buffer record(g_record_arena, size);
    g_errors_logged = 0;
    const int result =
        getPqSetting(uc, pqsetting.data(), module, reinterpret_cast<lumetra_params*>(record.data()), size);
    if (fits(uc, 255) && fits(module, 255) && size >= getPqSettingSize()) {
        require(result == 0 && g_errors_logged == 0 && std::string(pqsetting.data()).rfind("_pq", 0) == 0);
    } else {
        require(result == -1 && g_errors_logged == 1 && pqsetting.untouched() && record.untouched());
    }
}

void fuzz_algorithm(const char* uc, const char* module, const std::string& name, unsigned int size) {
    const Buffer pqsetting(g_string_arena, PQ_SETTING_STRING_SIZE);
    const Buffer block(g_record_arena, size);
    const unsigned int needed = getAlgoPqSize(uc, pqsetting.data(), module, name);
    const int result = getAlgoPqSetting(uc, pqsetting.data(), module, block.data(), size, name);
    if (fits(uc, 255) && fits(module, 255)) {
        require(result == (size >= needed ? 0 : -1) && (needed != 0 || block.untouched()));
    } else {
        require(result == -1 && pqsetting.untouched() && block.untouched());
    }
}

void fuzz_scene_string(const char* scene) {
    const Buffer out(g_string_arena, PQ_SETTING_STRING_SIZE);
    const int result = getPqSettingString(scene, out.data());
    if (fits(scene, 254)) {
        require(result == 0 && std::strcmp(out.data(), scene) == 0);
    } else {
        require(result == -1 && (fits(scene, 255) ? out.data()[0] == '\0' : out.untouched()));
    }
}

}  // namespace

int HiLogPrintDictNew(int /*type*/, int level, unsigned int /*domain*/, const char* /*tag*/,
                      std::uint32_t /*library_id*/, std::uint32_t /*format_offset*/, const char* /*format*/,
                      ...) {
    if (level == 6) ++g_errors_logged;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t length) {
    std::istringstream input(std::string(data, length));
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);

    const char* uc = lines.empty() ? nullptr : lines[0].c_str();
    const char* module = lines.size() < 2 ? nullptr : lines[1].c_str();
    const std::string name = lines.size() < 3 ? "awbAlgo" : lines[2];
    const std::int64_t size =
        lines.size() < 4 ? getPqSettingSize() : std::strtoll(lines[3].c_str(), nullptr, 10);

    fuzz_record(uc, module, static_cast<int>(size));
    fuzz_algorithm(uc, module, name, static_cast<unsigned int>(size));
    fuzz_scene_string(uc);
    return 0;
}
