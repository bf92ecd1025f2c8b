// Any text as one file of a small sound data tree: pqgen refuses it in words, naming a file, or compiles it.
//
// The first byte of an input chooses the file, in the order of their paths, and the rest is its text. Where
// the text is sound enough for the parser's scanner, the lexer's tokens must be the parser's.
#include <libfyaml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pqgen/characters.h"
#include "tools/pqgen/data_files.h"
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

/// Where the parser's scanner and pqgen's lexer read a token of one kind: a value, plain or in quotes, or a
/// bracket. A text of lines, after a '|' or '>', and a tag, as "!!str", are refused whatever they hold, and
/// where a tag ends the two need not agree.
enum class Read : char { kNone, kValue, kBracket };

/// A parser of `text` with its diagnostics kept, never printed.
fy_parser* parser_of(const std::string& text, fy_diag* diag) {
    fy_parse_cfg cfg = {};
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_SLOPPY_FLOW_INDENTATION |
                                                FYPCF_DISABLE_DEPTH_LIMIT);
    cfg.diag = diag;
    fy_parser* parser = fy_parser_create(&cfg);
    require(parser != nullptr && fy_parser_set_string(parser, text.data(), text.size()) == 0, "no parser");
    return parser;
}

/// Whether the parser takes `text`, as pqgen's reader calls it.
bool parses(const std::string& text, fy_diag* diag) {
    fy_parser* parser = parser_of(text, diag);
    while (fy_event* event = fy_parser_parse(parser)) fy_parser_event_free(parser, event);
    const bool is_parsed = !fy_parser_get_stream_error(parser);
    fy_parser_destroy(parser);
    return is_parsed;
}

/// How one reader reads a text: where its values and brackets begin and end, and which bytes its values
/// hold.
struct Reading {
    std::vector<Read> starts;
    std::vector<Read> ends;
    std::vector<bool> in_value;

    explicit Reading(std::size_t size) : starts(size + 1), ends(size + 1), in_value(size) {}

    void add(bool is_bracket, std::size_t start, std::size_t end) {
        starts[start] = is_bracket ? Read::kBracket : Read::kValue;
        ends[end] = is_bracket ? Read::kBracket : Read::kValue;
        for (std::size_t i = start; !is_bracket && i < end; ++i) in_value[i] = true;
    }
};

/// How the parser's scanner reads `text`, if the parser takes it and it holds neither a text of lines nor
/// a tag.
std::optional<Reading> parser_reading(const std::string& text, fy_diag* diag) {
    if (!parses(text, diag)) return std::nullopt;
    fy_parser* parser = parser_of(text, diag);
    Reading reading(text.size());
    bool is_compared = true;
    while (fy_token* token = fy_scan(parser)) {
        const fy_token_type type = fy_token_get_type(token);
        const fy_scalar_style style = fy_token_scalar_style(token);
        is_compared = is_compared && type != FYTT_TAG &&
                      !(type == FYTT_SCALAR && (style == FYSS_LITERAL || style == FYSS_FOLDED));
        const fy_mark* start = fy_token_start_mark(token);
        const fy_mark* end = fy_token_end_mark(token);
        const bool is_bracket = type == FYTT_FLOW_SEQUENCE_START || type == FYTT_FLOW_SEQUENCE_END ||
                                type == FYTT_FLOW_MAPPING_START || type == FYTT_FLOW_MAPPING_END;
        if ((type == FYTT_SCALAR || is_bracket) && start != nullptr && end != nullptr &&
            start->input_pos < end->input_pos && end->input_pos <= text.size())
            reading.add(is_bracket, start->input_pos, end->input_pos);
        fy_scan_token_free(parser, token);
    }
    is_compared = is_compared && !fy_parser_get_stream_error(parser);
    fy_parser_destroy(parser);
    return is_compared ? std::optional<Reading>(std::move(reading)) : std::nullopt;
}

/// How pqgen's lexer reads `text`, marked as the parser marks it: a value in quotes within its quotes, and
/// no empty value.
Reading lexer_reading(const pqgen::Scan& scan) {
    using Kind = pqgen::Scan::Token::Kind;
    Reading reading(scan.text().size());
    for (const pqgen::Scan::Token& token : scan.tokens()) {
        const bool is_value = token.kind == Kind::kPlain || token.kind == Kind::kQuoted;
        const bool is_bracket = token.kind == Kind::kOpen || token.kind == Kind::kClose;
        const std::size_t quotes = token.kind == Kind::kQuoted ? 1 : 0;
        if ((is_value || is_bracket) && token.length > 2 * quotes)
            reading.add(is_bracket, token.offset + quotes, token.offset + token.length - quotes);
    }
    return reading;
}

/// The lexer reads as the parser's scanner does wherever the parser takes the text: each value, plain or in
/// quotes, begins and ends where it does for the parser, each bracket stands where it does, and each '#'
/// that begins a comment for the lexer does for the parser too, and no other: one that stands outside every
/// value that it reads, at the start of a line or after a space or a tab.
void check_tokens(const std::string& text) {
    const pqgen::Scan scan(text);
    if (pqgen::encoding_slip(scan, {std::make_shared<const std::string>("f"), 1})) return;
    fy_diag_cfg diag_cfg;
    fy_diag_cfg_default(&diag_cfg);
    diag_cfg.fp = nullptr;
    diag_cfg.output_fn = [](fy_diag*, void*, const char*, std::size_t) {};
    fy_diag* diag = fy_diag_create(&diag_cfg);
    const std::optional<Reading> parser = parser_reading(text, diag);
    fy_diag_destroy(diag);
    if (!parser) return;
    const Reading lexer = lexer_reading(scan);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        require(lexer.starts[i] == parser->starts[i],
                "the lexer and the parser disagree on a token that begins at byte " + std::to_string(i));
        require(lexer.ends[i] == parser->ends[i],
                "the lexer and the parser disagree on a token that ends at byte " + std::to_string(i));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool is_comment = scan.part(i) == pqgen::Scan::Part::kComment;
        const bool begins = is_comment && (i == 0 || scan.part(i - 1) != pqgen::Scan::Part::kComment);
        const bool after_space =
            i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r';
        const bool parser_begins = text[i] == '#' && !parser->in_value[i] && after_space;
        require(begins == parser_begins || (is_comment && !begins),
                "the lexer and the parser disagree on a comment at byte " + std::to_string(i));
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
    // The lexer reads a file's text as pqgen reads it, without a byte order mark at its start.
    const std::size_t mark = text.rfind(pqgen::kByteOrderMark, 0) == 0 ? pqgen::kByteOrderMark.size() : 0;
    check_tokens(text.substr(mark));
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
