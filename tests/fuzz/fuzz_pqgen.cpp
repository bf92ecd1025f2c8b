// Any text as one file of a small sound data tree: pqgen refuses it in words, naming a file, or compiles it.
//
// The first byte of an input chooses the file, in the order of their paths, and the rest is its text. Where
// the text is sound enough for the parser's scanner, the scan's comments must be the parser's.
#include <libfyaml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pqgen/characters.h"
#include "tools/pqgen/emit.h"
#include "tools/pqgen/scanner.h"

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

/// Each '#' that begins a comment for the scan does for the parser's scanner too, and no other: one that
/// stands outside every text that it reads, at the start of a line or after a space or a tab. A text of
/// lines, after a '|' or '>', is refused whatever its lines hold.
void check_comments(const std::string& text) {
    const pqgen::Scan scan(text);
    if (pqgen::encoding_slip(scan, {std::make_shared<const std::string>("f"), 1})) return;
    fy_diag_cfg diag_cfg;
    fy_diag_cfg_default(&diag_cfg);
    diag_cfg.fp = nullptr;
    diag_cfg.output_fn = [](fy_diag*, void*, const char*, std::size_t) {};
    fy_diag* diag = fy_diag_create(&diag_cfg);
    fy_parse_cfg cfg = {};
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_SLOPPY_FLOW_INDENTATION |
                                                FYPCF_DISABLE_DEPTH_LIMIT);
    cfg.diag = diag;
    fy_parser* parser = fy_parser_create(&cfg);
    require(parser != nullptr && fy_parser_set_string(parser, text.data(), text.size()) == 0, "no parser");
    std::vector<bool> in_text(text.size(), false);
    bool has_lines = false;
    while (fy_token* token = fy_scan(parser)) {
        const fy_scalar_style style = fy_token_scalar_style(token);
        has_lines = has_lines || (fy_token_get_type(token) == FYTT_SCALAR &&
                                  (style == FYSS_LITERAL || style == FYSS_FOLDED));
        const fy_mark* start = fy_token_start_mark(token);
        const fy_mark* end = fy_token_end_mark(token);
        if (fy_token_get_type(token) == FYTT_SCALAR && start != nullptr && end != nullptr) {
            for (std::size_t i = start->input_pos; i < end->input_pos && i < text.size(); ++i)
                in_text[i] = true;
        }
        fy_scan_token_free(parser, token);
    }
    const bool is_scanned = !fy_parser_get_stream_error(parser);
    fy_parser_destroy(parser);
    fy_diag_destroy(diag);
    if (!is_scanned || has_lines) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool is_comment = scan.part(i) == pqgen::Scan::Part::kComment;
        const bool begins = is_comment && (i == 0 || scan.part(i - 1) != pqgen::Scan::Part::kComment);
        const bool after_space =
            i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r';
        const bool parser_begins = text[i] == '#' && !in_text[i] && after_space;
        require(begins == parser_begins || (is_comment && !begins),
                "the scan and the parser disagree on a comment at byte " + std::to_string(i));
    }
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
    const std::string text(reinterpret_cast<const char*>(data) + 1, length - 1);
    check_comments(text);
    write(g_tree / g_files[chosen], text);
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
