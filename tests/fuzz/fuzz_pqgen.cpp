// Any text as one file of a small sound data tree: pqgen refuses it in words, naming a file, or compiles it.
//
// The first byte of an input chooses the file, in the order of their paths, and the rest is its text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pqgen/emit.h"

namespace {

namespace fs = std::filesystem;

fs::path g_tree;
std::vector<fs::path> g_files;        // from the top of the tree, sorted
std::vector<std::string> g_contents;  // as the sound tree has them

void require(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

std::string read(const fs::path& file) {
    const std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    require(static_cast<bool>(out), "cannot write " + file.string());
}

/// A refusal names a file of the tree, or one beside them, and shows each byte as itself.
void check_message(const pqgen::Error& error) {
    const std::string message = error.what();
    require(error.where.file && !error.where.file->empty(), "a message that names no file: " + message);
    require(message.rfind(*error.where.file + ":", 0) == 0, "a message that begins elsewhere: " + message);
    require(std::none_of(message.begin(), message.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
            "a raw control byte in: " + message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The tree needs a few hundred numbers. What the sanitizer keeps of the memory that one input freed
    // stays with the process, so the bound is lower here, to keep many inputs together below the limit.
    pqgen::Meter::most_units() = 100'000;
    std::string name = (fs::temp_directory_path() / "fuzz_pqgen.XXXXXX").string();
    require(mkdtemp(name.data()) != nullptr, "cannot make a folder for the tree");
    g_tree = name;
    fs::copy(fs::path(PQ_SOURCE_DIR) / "tests/fixture", g_tree, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(g_tree)) {
        if (entry.is_regular_file()) g_files.push_back(entry.path().lexically_relative(g_tree));
    }
    std::sort(g_files.begin(), g_files.end());
    for (const fs::path& file : g_files) g_contents.push_back(read(g_tree / file));
    require(!g_files.empty(), "the tree holds no file");
    std::atexit([] { fs::remove_all(g_tree); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    if (length == 0) return 0;
    const std::size_t chosen = data[0] % g_files.size();
    write(g_tree / g_files[chosen], std::string(reinterpret_cast<const char*>(data) + 1, length - 1));
    try {
        pqgen::emit(pqgen::read_tuning(g_tree));
    } catch (const pqgen::Error& error) {
        check_message(error);
    } catch (const std::exception& error) {
        require(false, std::string("not a refusal in words: ") + error.what());
    }
    write(g_tree / g_files[chosen], g_contents[chosen]);
    return 0;
}
