// pqgen checks the tuning data and compiles it into sources and resources. docs/tuning.md has the format.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <new>

#include "tools/pqgen/emit.h"
#include "tools/pqgen/error.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PQGEN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PQGEN_SANITIZED 1
#endif

#ifndef PQGEN_SANITIZED
/// Sound data takes less than half of this, and with all else that pqgen holds it stays below 1 GB. Data that
/// would take more, such as a repeat count far too large, fails to allocate, and pqgen stops with a message
/// rather than take the machine's memory.
constexpr rlim_t kMostMemory = rlim_t{900} << 20;

/// Below this, a limit that was set before pqgen ran is the one that memory runs out under, rather than
/// pqgen's own: its code, its stack and the rest take some of the address space beside the data.
constexpr rlim_t kRoomBesideTheData = rlim_t{128} << 20;

/// Notes a limit of `resource` that was set before pqgen ran, by `set_by`, where memory would run out under
/// it before pqgen's bound.
void note_outer_limit(int resource, const char* set_by, rlim_t bound) {
    rlimit limit = {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bound)
        return;
    pqgen::OuterMemoryLimit& outer = pqgen::OuterMemoryLimit::current();
    if (outer.bytes != 0 && outer.bytes <= limit.rlim_cur) return;
    outer = {static_cast<std::size_t>(limit.rlim_cur), set_by};
}
#endif

void limit_memory() {
    // Memory comes from the heap, which keeps what is freed for what comes next: the numbers of a large write
    // take tens of MB for a moment, and mapping and unmapping them for each write would cost more in page
    // faults than the rest of its work.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
#ifndef PQGEN_SANITIZED  // a sanitizer reserves far more address space than this for its own use
    note_outer_limit(RLIMIT_AS, "ulimit -v", kMostMemory + kRoomBesideTheData);
    note_outer_limit(RLIMIT_DATA, "ulimit -d", kMostMemory);
    rlimit limit = {};
    if (getrlimit(RLIMIT_DATA, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kMostMemory : std::min(limit.rlim_max, kMostMemory);
    setrlimit(RLIMIT_DATA, &limit);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pqgen DATA_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    limit_memory();
    // Past a limit of file size, a write fails, and pqgen names the file and removes its draft, rather than
    // stop at the signal with the draft left.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // blocks/ is listed once, for the check that the output lies outside the data and for the reading.
        const pqgen::Listing blocks = pqgen::list_folder(argv[1], pqgen::kBlocksData);
        const pqgen::OutputFolder output = pqgen::open_output_folder(argv[1], blocks, argv[2]);
        // The data read goes before the files are written, and its memory with it.
        const pqgen::Files files = pqgen::emit(pqgen::read_tuning(argv[1], blocks));
        pqgen::write_files(output, files);
        return 0;
    } catch (const pqgen::Error& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "pqgen: " << pqgen::memory_ran_out() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "pqgen: " << pqgen::shown_plainly(error.what()) << '\n';
    }
    return 1;
}
