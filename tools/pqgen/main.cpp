// pqgen checks the tuning data and compiles it into sources and resources. docs/tuning.md has the format.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <new>

#include "tools/pqgen/emit.h"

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
#endif

void limit_memory() {
#ifndef PQGEN_SANITIZED  // a sanitizer reserves far more address space than this for its own use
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
        const pqgen::OutputFolder output = pqgen::open_output_folder(argv[1], argv[2]);
        pqgen::write_files(output, pqgen::emit(pqgen::read_tuning(argv[1])));
        return 0;
    } catch (const pqgen::Error& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "pqgen: " << pqgen::kTooMuchMemory << '\n';
    } catch (const std::exception& error) {
        std::cerr << "pqgen: " << pqgen::shown_plainly(error.what()) << '\n';
    }
    return 1;
}
