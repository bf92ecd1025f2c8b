#include "core/log.h"

#include <elf.h>
#include <link.h>

#include <cstring>

#include "platform/hilog.h"

// The linker's name for this library's own ELF header.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[gnu::visibility("hidden")]] const unsigned char __ehdr_start[];

namespace pq {
namespace {

constexpr int kLogType = 3;
constexpr int kLevelInfo = 4;
constexpr int kLevelError = 6;
constexpr unsigned int kDomain = 0xD002510;
constexpr const char* kTag = "HDF_LOG_TAG";

[[gnu::section("_hilog_"), gnu::used]] constexpr char kFormats[] =
    "[%s]: %s:pqscene copy error!\0"
    "[%s]: %s:invalid param\0"
    "[%s]: %s:uc is too long\0"
    "[%s]: %s:moduleName is too long\0"
    "[%s]: %s:size is error\0"
    "[%s]: %s: moduleName0:%s, pqsetting %s\0"
    "[%s]: %s: moduleName1:%s, pqsetting %s\0"
    "[%s]: %s: function is nullptr";
static_assert(sizeof kFormats == 239, "the offsets of Message must follow a change of the formats");

template <typename T>
T read_own_image(std::size_t address) {
    T value;
    std::memcpy(&value, __ehdr_start + address, sizeof value);
    return value;
}

/// The first four bytes of the GNU build id in a segment of notes, or 0 if it has none.
std::uint32_t find_build_id(const ElfW(Phdr) & segment) {
    const std::size_t alignment = segment.p_align == 8 ? 8 : 4;
    const auto aligned = [&](std::size_t address) { return (address + alignment - 1) & ~(alignment - 1); };
    for (std::size_t at = segment.p_vaddr; at < segment.p_vaddr + segment.p_memsz;) {
        const auto note = read_own_image<ElfW(Nhdr)>(at);
        const std::size_t name = at + sizeof note;
        const std::size_t content = aligned(name + note.n_namesz);
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == sizeof "GNU" &&
            std::memcmp(__ehdr_start + name, "GNU", sizeof "GNU") == 0) {
            return read_own_image<std::uint32_t>(content);
        }
        at = aligned(content + note.n_descsz);
    }
    return 0;
}

std::uint32_t find_library_id() {
    const auto header = read_own_image<ElfW(Ehdr)>(0);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = read_own_image<ElfW(Phdr)>(header.e_phoff + i * header.e_phentsize);
        const std::uint32_t id = segment.p_type == PT_NOTE ? find_build_id(segment) : 0;
        if (id != 0) return id;
    }
    return 0;
}

const std::uint32_t kLibraryId = find_library_id();

template <typename... Texts>
void log_line(int level, Message message, const char* function, Texts... texts) {
    const auto offset = static_cast<std::uint32_t>(message);
    HiLogPrintDictNew(kLogType, level, kDomain, kTag, kLibraryId, offset, kFormats + offset, function,
                      function, texts...);
}

}  // namespace

void log_error(Message message, const char* function) {
    log_line(kLevelError, message, function);
}

void log_pass(Message message, const char* function, const char* module, const char* pqsetting) {
    log_line(kLevelInfo, message, function, module, pqsetting);
}

}  // namespace pq
