#include "tools/pqgen/yaml_parser.h"

#include <libfyaml.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "tools/pqgen/layout.h"
#include "tools/pqgen/spellings.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PQGEN_LEAKS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PQGEN_LEAKS_CHECKED 1
#endif
#ifdef PQGEN_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace pqgen {
namespace {

/// The first bracket that is closed by the other kind or by none, or else a quote or the last bracket that
/// is not closed: what to name when the parser gives up, as it may only a line or more below it.
std::optional<std::pair<int, std::string>> unbalanced_bracket(const Scan& scan) {
    const auto closes_none = [](const Scan::Mark& mark) {
        return std::pair(mark.line, "this '" + std::string(1, mark.c) + "' closes no bracket: is its '" +
                                        std::string(1, mark.c == ']' ? '[' : '{') +
                                        "' missing at or above this line?");
    };
    for (const Scan::Mark& mark : scan.brackets()) {
        const char c = mark.c;
        if (c == '[' || c == '{') continue;
        const char opens = c == ']' ? '[' : '{';
        const Scan::Mark* opening = scan.opening_of(mark);
        if (opening == nullptr) return closes_none(mark);
        if (opening->c != opens) {
            return std::pair(mark.line, "the '" + std::string(1, opening->c) + "' of line " +
                                            std::to_string(opening->line) + " is not closed before this '" +
                                            std::string(1, c) + "'");
        }
    }
    // Outside brackets YAML reads a ']' or '}' as part of a plain value, as in "at: 1}".
    if (const auto& closer = scan.closer_in_plain()) return closes_none(*closer);
    if (const auto& quote = scan.open_quote()) {
        return std::pair(quote->line,
                         "the quote " + std::string(1, quote->c) + " of this line is not closed");
    }
    const Scan::Mark* open = scan.open_at(scan.text().size());
    if (open == nullptr) return std::nullopt;
    std::string reason = "the '" + std::string(1, open->c) + "' of this line is not closed";
    // "{at: 0x50 # note, i32: 5}": a comment hides the closing bracket that the eye sees.
    const std::string_view code = scan.code(open->line);
    const std::string_view comment = scan.line(open->line).substr(code.size());
    const char closer = open->c == '[' ? ']' : '}';
    if (comment.find(closer) != std::string_view::npos) {
        const std::size_t column = scan.column_at(scan.line_start(open->line) + code.size());
        reason += ": the '#' at column " + std::to_string(column) +
                  " begins a comment, which YAML drops with the rest of the line, its '" +
                  std::string(1, closer) + "' too; put a comment after the last item and its bracket";
    }
    return std::pair(open->line, reason);
}

/// What the parser refused, where, and the kind of the list or map that it was reading.
struct ParserRefusal {
    int line = 1;
    int column = 1;
    std::string reason;
    std::optional<YamlNode::Kind> open;
};

/// Where `refusal` stands in the text of `scan`: its column counts characters.
std::size_t offset_of(const Scan& scan, const ParserRefusal& refusal) {
    return scan.offset_at(refusal.line, static_cast<std::size_t>(std::max(refusal.column, 1)));
}

/// What a '|' or '>' that words follow on its line is told, before what to do.
constexpr std::string_view kWordsAfterLinesMark =
    "a '|' or '>' begins a text written on the lines below it, and nothing but a comment may follow it on "
    "its line";

/// The parser's reason in plain words, or its own words where none are written. A reason is known by how it
/// begins, as some name what the parser was reading.
std::string plain_words(const std::string& reason) {
    static const std::string kLinesMarkWords =
        std::string(kWordsAfterLinesMark) + ": no value of the data is such a text";
    constexpr const char* kFitsNothing =
        "a line that fits no map or list above it: is its '- ' or ':' missing, or is it indented unlike the "
        "lines around it?";
    constexpr const char* kFitsNoList =
        "a line that fits no list above it: is it indented unlike the items around it?";
    constexpr const char* kNoField =
        "a ':' where no field can begin: is a ':' or '- ' missing, or a line indented unlike the lines "
        "around it?";
    constexpr const char* kNoList =
        "a '- ' where no list can begin: is it indented unlike the items around it?";
    static const std::pair<std::string_view, std::string_view> kWords[] = {
        {"invalid block mapping key on same line as previous key", kFitsNothing},
        {"invalid indentation in mapping", kFitsNothing},
        {"invalid scalar at the end of block sequence", kFitsNothing},
        {"did not find expected key", kFitsNothing},
        {"invalid mapping in plain multiline", kFitsNothing},
        {"did not find expected '-' indicator", kFitsNoList},
        {"wrong indendation in sequence while in mapping", kFitsNoList},
        {"invalid multiline plain key", kNoField},
        {"invalid nested block mapping on the same line", kNoField},
        {"invalid mapping key (not allowed in this context)", kNoField},
        {"block sequence", kNoList},
        {"missing comma in flow mapping",
         "a map between '{' and '}' that does not end as it should: is a ',' missing between two entries?"},
        {"missing comma in flow sequence",
         "a list between '[' and ']' that does not end as it should: is a ',' missing between two items?"},
        {"invalid escape",
         "an escape after a '\\' in double quotes that YAML does not know: no value of the data needs "
         "quotes"},
        {"plain scalar cannot start with",
         "a value that begins with a character that YAML keeps for itself: a value is a number, '_' or a "
         "name"},
        {"invalid content after document end marker",
         "'...' ends the document, and nothing but a comment may follow it on its line"},
        {"block scalar no linebreak found", kLinesMarkWords},
        {"invalid trailing content after",
         "words follow a value in quotes on its line: a comment begins with a space and a '#'"},
        {"missing ':'", "a key without its ':'"},
        {"could not find expected ':'", "a key without its ':'"},
    };
    for (const auto& [start, words] : kWords) {
        if (reason.compare(0, start.size(), start) == 0) return std::string(words);
    }
    return reason;
}

/// The words for the YAML anchor `&name`, or for a '&' alone where `name` is empty.
std::string anchor_words(std::string_view name) {
    const std::string anchor = "&" + std::string(name);
    return (name.empty()
                ? "a '&' where a value begins marks a YAML anchor, which names the value after it so "
                  "that an alias elsewhere copies it"
                : "'" + anchor + "' is a YAML anchor, which names the value after it so that an alias '*" +
                      std::string(name) + "' elsewhere copies it") +
           "; the data uses neither: delete the '" + anchor +
           "', and write the value out in full wherever it is wanted";
}

/// The words for the YAML alias `*name`.
std::string alias_words(std::string_view name) {
    return "'*" + std::string(name) + "' is a YAML alias, which copies the value that an anchor '&" +
           std::string(name) + "' names; the data uses neither: write the value out here in full";
}

/// The words for a YAML tag, `written` as the file writes it, or for one the parser could not read where
/// `written` is empty.
std::string tag_words(std::string_view written) {
    const std::string tag = written.empty() ? "the tag" : "the '" + std::string(written) + "'";
    return (written.empty() ? std::string("a '!' before a value begins a YAML tag")
                            : "'" + std::string(written) + "' is a YAML tag") +
           ", which sets the type of the value after it; the data uses none: delete " + tag +
           ", and write the value alone";
}

constexpr const char* kMergeKeyWords =
    "'<<' is YAML's merge key, which copies into this map the entries of the maps that it names; the data "
    "does not use it: delete the '<<', and write those entries out here in full";

constexpr const char* kExplicitKeyWords =
    "'?' marks an explicit key of YAML, a key that may run over lines; the data does not use it: delete "
    "the '?', and write the key on one line, with its ':' and its value after it";

/// The words for the YAML directive that begins with `word`, such as "%TAG", at the start of a line.
std::string directive_words(std::string_view word) {
    const std::string what = word == "%YAML" ? ", which names the version of YAML that the file is written in"
                             : word == "%TAG" ? ", which declares a shorthand for tags"
                                              : "";
    return "'" + std::string(word) + "' begins a YAML directive" + what +
           "; the data uses no directive: delete the line";
}

/// The first word of a line of `code` that begins a directive, such as "%TAG", or nothing.
std::string_view directive_of(std::string_view code) {
    return code.rfind('%', 0) == 0 ? code.substr(0, code.find_first_of(" \t")) : std::string_view();
}

/// The name of the directive that `token`, one of the lexer's, writes, as "%TAG", or nothing for a token of
/// any other kind.
std::string_view directive_of(const Scan& scan, const Scan::Token& token) {
    return token.kind == Scan::Token::Kind::kDirective ? directive_of(scan.text_of(token))
                                                       : std::string_view();
}

/// What a directive that stands below what the file holds is told.
constexpr std::string_view kDirectiveBelowData =
    "a '%' at the start of a line begins a directive of YAML, which stands only above a file's data: delete "
    "the line, or begin it with '#' to make it a comment";

/// The first directive at or above `line` that stands below what the file holds but comments, in a document
/// that no "..." has ended: the parser refuses at it, or on a line below, as a '%' there begins no value.
const Scan::Token* directive_below_data(const Scan& scan, int line) {
    using Kind = Scan::Token::Kind;
    bool has_data = false;
    for (const Scan::Token& token : scan.tokens()) {
        if (token.line > line) break;
        const bool is_directive = token.kind == Kind::kDirective;
        if (is_directive && has_data) return &token;
        has_data =
            token.kind != Kind::kDocumentEnd && (has_data || (!is_directive && token.kind != Kind::kComment));
    }
    return nullptr;
}

/// The directive that a refusal of the parser at `line` names, if it names one: the first at or above it,
/// which the data holds no more than the others, as the parser may give up at a later one, such as a second
/// "%YAML", or below it.
const Scan::Token* refused_directive(const Scan& scan, const std::string& reason, int line) {
    const auto has = [&](std::string_view words) { return reason.find(words) != std::string::npos; };
    if (!(has("directive") || has("TAG") || has("version"))) return nullptr;
    for (const Scan::Token& token : scan.tokens()) {
        if (token.line > line) break;
        if (!directive_of(scan, token).empty()) return &token;
    }
    return nullptr;
}

/// The words for a refusal of the parser that names an anchor, an alias or a tag, which the data does not
/// use, if it names one. A '*' alone, as in {*: 0}, is told as where an index or a hole belongs.
std::optional<std::string> form_words(const std::string& reason) {
    const auto has = [&](std::string_view words) { return reason.find(words) != std::string::npos; };
    if (has("anchor")) return anchor_words("");
    if (has("unexpected alias")) {
        return std::string(
            "a '*' where a value begins is a YAML alias, which copies the value that an anchor names, and "
            "takes no anchor or tag before it; the data uses none of them: write the value out here in full");
    }
    if (has("tag") || has("uri")) return tag_words("");
    return std::nullopt;
}

/// Fails where the parser's `reason` names one of YAML's forms that the data does not use, if it does.
void refuse_form(const Scan& scan, const std::string& reason, const Location& where) {
    if (const Scan::Token* directive = directive_below_data(scan, where.line))
        throw UnusedForm({where.file, directive->line}, std::string(kDirectiveBelowData));
    if (const Scan::Token* directive = refused_directive(scan, reason, where.line))
        throw UnusedForm({where.file, directive->line}, directive_words(directive_of(scan, *directive)));
    if (const auto words = form_words(reason)) throw UnusedForm(where, *words);
    if (reason.find("alias") != std::string::npos) {
        throw Error(
            where,
            "a '*' where a value begins reads as a YAML alias, which the data does not use: an index is a "
            "number or a range, as in 3 or 0-3, and a hole is written _");
    }
}

/// Fails at `where`, where the parser refuses a '#' after no space, as in "[20,#note": it takes a '#' for a
/// comment only after a space.
[[noreturn]] void refuse_comment_unspaced(const Scan& scan, const ParserRefusal& refusal,
                                          const Location& where) {
    const std::size_t at = offset_of(scan, refusal);
    const std::size_t start = scan.line_start(where.line);
    const char before = at > start ? scan.text()[at - 1] : ' ';
    throw Error(
        where, "the '#' at column " + std::to_string(refusal.column) + " follows '" + std::string(1, before) +
                   "' with no space between, where YAML reads no comment: a comment begins with a space and "
                   "a '#', as in '" +
                   std::string(1, before) + " # note'");
}

/// Whether line `line` of `scan` holds a '-' alone: an item's, and nothing else but a comment.
bool is_lone_dash(const Scan& scan, int line) {
    const std::vector<Scan::Piece> pieces = scan.pieces(line);
    return pieces.size() == 1 && pieces[0].kind == Scan::Token::Kind::kDash;
}

/// Whether `plain`, a key written without quotes, is YAML's merge key.
bool is_merge_key(std::string_view plain) {
    return plain == "<<";
}

/// What a "---" that begins a second document is told.
constexpr std::string_view kSecondDocument =
    "a second YAML document: a data file holds one, without '---' in it";

/// Fails at a "---" at or above `line`, where the parser stopped, that begins a document where none may
/// begin: below the data, a second one; or at the top with a map's first key on its line, where none can
/// stand.
void check_document_start(const Scan& scan, int line, const Location& top) {
    using Kind = Scan::Token::Kind;
    const std::vector<Scan::Token>& tokens = scan.tokens();
    bool has_data = false;
    for (std::size_t k = 0; k < tokens.size() && tokens[k].line <= line; ++k) {
        const Kind kind = tokens[k].kind;
        if (kind != Kind::kDocumentStart) {
            has_data = has_data ||
                       (kind != Kind::kComment && kind != Kind::kDirective && kind != Kind::kDocumentEnd);
            continue;
        }
        const Location mark = {top.file, tokens[k].line};
        if (has_data) throw Error(mark, std::string(kSecondDocument));
        const bool is_key_after = k + 2 < tokens.size() && tokens[k + 1].line == mark.line &&
                                  tokens[k + 2].line == mark.line && tokens[k + 2].kind == Kind::kColon;
        if (is_key_after) {
            throw Error(mark,
                        "a map's first key cannot stand on the line of the '---' that begins the document: a "
                        "data file needs no '---', so delete it");
        }
    }
}

/// Fails where the '|' or '>' on line `where`, which words follow, was typed for the '{' or '[' that the
/// bracket at the end of the words closes, as in "- |in: rows, at: 0x8}".
void check_words_after_lines_mark(const Scan& scan, const Location& where) {
    // The words after the mark are one plain value.
    using Kind = Scan::Token::Kind;
    const Scan::LineTokens tokens = scan.tokens_on(where.line);
    const auto* mark = std::find_if(tokens.begin(), tokens.end(),
                                    [](const Scan::Token& token) { return token.kind == Kind::kLinesMark; });
    const std::string_view words =
        mark != tokens.end() && mark + 1 != tokens.end() && mark[1].kind == Kind::kPlain
            ? scan.text_of(mark[1])
            : std::string_view();
    if (!words.empty() && (words.back() == '}' || words.back() == ']')) {
        const char opening = words.back() == '}' ? '{' : '[';
        throw Error(where, std::string(kWordsAfterLinesMark) + ": is the '" + scan.text()[mark->offset] +
                               "' a '" + opening + "' that the '" + words.back() +
                               "' at the end of the line closes?");
    }
}

[[noreturn]] void refuse(const Scan& scan, const ParserRefusal& refusal, const Location& top) {
    const Location where = {top.file, std::clamp(refusal.line, 1, std::max(scan.line_count(), 1))};
    constexpr const char* kHole = "a hole, which leaves the field as it is, is written _";
    const std::string& reason = refusal.reason;
    // Two commas, or a comma where an item begins; or, where the brackets balance, nothing where the parser
    // looked for a value.
    const bool is_comma =
        reason.find("invalid") != std::string::npos && reason.find("comma") != std::string::npos;
    const auto bracket = unbalanced_bracket(scan);
    const bool is_empty_item = is_comma || (!bracket && reason == "did not find expected node content");
    refuse_form(scan, reason, where);
    // A tab that the parser refuses as indentation, as it may within a value in quotes over lines, is the
    // layout check's to tell, where the parser reads the text before it.
    if (reason.find("tab") != std::string::npos) check_layout(scan, top);
    if (reason.rfind("invalid comment", 0) == 0) refuse_comment_unspaced(scan, refusal, where);
    if (reason.rfind("plain scalar cannot start with '-'", 0) == 0)
        throw Error(where, "'-' is not a number: " + std::string(kHole));
    // A '-' alone in a list of lines: the parser gives up at the line below it, where it looked for the item.
    if (is_empty_item && !is_comma && where.line > 1 && !is_lone_dash(scan, where.line) &&
        is_lone_dash(scan, where.line - 1)) {
        throw Error(
            {top.file, where.line - 1},
            "a '-' alone, with no item after it: write the item after the '- ', or delete the line; " +
                std::string(kHole));
    }
    if (is_empty_item && refusal.open == YamlNode::Kind::kList) {
        throw Error(where,
                    "an empty item in this list: two commas with nothing between them, or a ',' where "
                    "an item belongs; " +
                        std::string(kHole));
    }
    if (is_empty_item && refusal.open == YamlNode::Kind::kMap) {
        throw Error(where,
                    "an empty entry in this map: two commas with nothing between them, or a ':' with no key "
                    "before it");
    }
    if (bracket) {
        throw Error({top.file, bracket->first}, "malformed YAML: " + bracket->second);
    }
    if (is_lone_dash(scan, where.line)) {
        throw Error(where,
                    "a '-' alone, with no item after it, and indented unlike the items of the list above "
                    "it: write the item after the '- ', indented as the others are, or delete the line; " +
                        std::string(kHole));
    }
    // "  ...": indented, the end of a document is read as a value where none can stand, on this line or
    // the one above.
    for (const int line : {where.line, where.line - 1}) {
        const std::string_view code = line >= 1 ? scan.code(line) : std::string_view();
        const std::size_t begins = code.find_first_not_of(" \t");
        if (begins != 0 && is_document_mark(code) && code[begins] == '.')
            throw Error({top.file, line}, std::string(kDocumentEndAlone));
    }
    check_document_start(scan, where.line, top);
    if (reason.rfind("block scalar no linebreak found", 0) == 0) check_words_after_lines_mark(scan, where);
    if (const auto slip = missing_dash(scan, where.line)) throw Error(where, *slip);
    // A plain key that runs over lines ends at the ':' below.
    const bool is_multiline_key = reason == "invalid multiline plain key";
    const Location below = {top.file, std::min(where.line + 1, std::max(scan.line_count(), 1))};
    const Location& at = is_multiline_key ? below : where;
    throw Error(at,
                "malformed YAML at or above line " + std::to_string(at.line) + ": " + plain_words(reason));
}

/// A token's text.
std::string_view text_of(fy_token* token) {
#ifdef PQGEN_LEAKS_CHECKED
    // libfyaml 0.7.12, which Debian ships, loses the room that its reader of a text grows
    // (fy_atom_iter_grow_chunk) for a text in single quotes with five or more doubled quotes, as in
    // 'a''''''''''': 512 bytes each time, which later releases free. pqgen holds no pointer to that room and
    // cannot free it, so the leak checker passes over what libfyaml takes while it gives the text of such a
    // token, and only that: the token and its event, which pqgen frees, are checked as ever.
    std::optional<__lsan::ScopedDisabler> unchecked;
    if (token != nullptr && fy_token_get_type(token) == FYTT_SCALAR &&
        fy_token_scalar_style(token) == FYSS_SINGLE_QUOTED)
        unchecked.emplace();
#endif
    std::size_t length = 0;
    const char* text = token == nullptr ? nullptr : fy_token_get_text(token, &length);
    return text == nullptr ? std::string_view() : std::string_view(text, length);
}

/// The parser, with its diagnostics kept for pqgen to word, never printed.
class Parser {
public:
    explicit Parser(const std::string& text) {
        fy_diag_cfg diag_cfg;
        fy_diag_cfg_default(&diag_cfg);
        diag_cfg.fp = nullptr;
        diag_cfg.output_fn = [](fy_diag*, void*, const char*, std::size_t) {};
        diag_cfg.level = FYET_ERROR;
        diag_ = fy_diag_create(&diag_cfg);
        if (diag_ == nullptr) throw std::bad_alloc();
        fy_diag_set_collect_errors(diag_, true);
        fy_parse_cfg cfg = {};
        // The depth of the data is bounded as the tree is built; the parser's own walk needs no stack.
        cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_SLOPPY_FLOW_INDENTATION |
                                                    FYPCF_DISABLE_DEPTH_LIMIT);
        cfg.diag = diag_;
        parser_ = fy_parser_create(&cfg);
        if (parser_ == nullptr || fy_parser_set_string(parser_, text.data(), text.size()) != 0) {
            if (parser_ != nullptr) fy_parser_destroy(parser_);
            fy_diag_destroy(diag_);
            throw std::bad_alloc();
        }
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() {
        fy_parser_destroy(parser_);
        fy_diag_destroy(diag_);
    }

    /// The next event, or none at the end or at a slip.
    fy_event* next() { return fy_parser_parse(parser_); }
    void free(fy_event* event) { fy_parser_event_free(parser_, event); }

    /// What the parser refused, if it did.
    std::optional<ParserRefusal> refusal() const {
        if (!fy_parser_get_stream_error(parser_)) return std::nullopt;
        void* at = nullptr;
        while (const fy_diag_error* error = fy_diag_errors_iterate(diag_, &at)) {
            if (error->type >= FYET_ERROR)
                return ParserRefusal{error->line, error->column, error->msg == nullptr ? "" : error->msg,
                                     std::nullopt};
        }
        return ParserRefusal{1, 1, "unreadable", std::nullopt};
    }

private:
    fy_diag* diag_ = nullptr;
    fy_parser* parser_ = nullptr;
};

/// A document as the events give it.
struct DocumentStart {
    std::uint32_t root = 0;
    bool has_root = false;
    std::optional<int> marker_line;  ///< of its "---", if it has one
    bool ends_in_marker = false;     ///< ends in "..."
    std::size_t end = 0;             ///< where its last value ends
};

class Builder {
public:
    Builder(const Scan& scan, const Location& top) : scan_(scan), top_(top) {}

    /// Adds what `event` holds to the tree.
    void add(fy_event* event) {
        switch (event->type) {
            case FYET_DOCUMENT_START:
                begin_document(event->document_start);
                break;
            case FYET_DOCUMENT_END:
                if (!documents_.empty()) {
                    documents_.back().ends_in_marker = !event->document_end.implicit;
                    documents_.back().end = last_end_;
                }
                break;
            case FYET_SCALAR:
                add_text(event->scalar, fy_event_start_mark(event), fy_event_end_mark(event));
                break;
            case FYET_ALIAS:
                refuse_alias(event->alias, fy_event_start_mark(event));
                break;
            case FYET_SEQUENCE_START:
                open(YamlNode::Kind::kList, event, {event->sequence_start.anchor, event->sequence_start.tag});
                break;
            case FYET_MAPPING_START:
                open(YamlNode::Kind::kMap, event, {event->mapping_start.anchor, event->mapping_start.tag});
                break;
            case FYET_SEQUENCE_END:
            case FYET_MAPPING_END:
                close(fy_event_end_mark(event));
                break;
            default:
                break;
        }
        const fy_mark* end = fy_event_end_mark(event);
        if (end != nullptr && end->line >= 0) last_end_ = end->input_pos;
    }

    const std::vector<DocumentStart>& documents() const { return documents_; }
    /// The kind of the list or map being read, if one is.
    std::optional<YamlNode::Kind> open_kind() const {
        if (open_.empty()) return std::nullopt;
        return tree_->nodes[open_.back()].kind;
    }
    std::shared_ptr<YamlTree> tree() { return tree_; }

    /// Fails at a directive below the last document, after its "...", which the parser takes where no
    /// document follows it.
    void check_no_directive_below() const {
        check_no_directive_between(documents_.empty() ? 1 : scan_.line_at(documents_.back().end),
                                   scan_.line_count());
    }

private:
    /// What YAML may write before a value: an anchor and a tag, which the data does not use.
    struct Properties {
        fy_token* anchor = nullptr;
        fy_token* tag = nullptr;
    };

    void begin_document(const fy_event_document_start_data& data) {
        DocumentStart document;
        const fy_mark* at =
            data.document_start == nullptr ? nullptr : fy_token_start_mark(data.document_start);
        if (!data.implicit && at != nullptr) document.marker_line = at->line + 1;
        check_no_directive(data);
        documents_.push_back(document);
    }

    /// Fails at a directive of YAML, such as "%YAML 1.2" or "%TAG", that stands above the values of a
    /// document: on a line of its own, from its first column.
    void check_no_directive(const fy_event_document_start_data& data) const {
        const fy_mark* values = fy_document_state_start_mark(data.document_state);
        if (values == nullptr || values->line < 0) return;
        // From the end of the document before, so that each document reads only its own lines.
        check_no_directive_between(documents_.empty() ? 1 : scan_.line_at(last_end_), values->line);
    }

    /// Fails at the first directive from line `first` to line `last`.
    void check_no_directive_between(int first, int last) const {
        const std::vector<Scan::Token>& tokens = scan_.tokens();
        const auto from =
            std::lower_bound(tokens.begin(), tokens.end(), first,
                             [](const Scan::Token& token, int line) { return token.line < line; });
        for (auto token = from; token != tokens.end() && token->line <= last; ++token) {
            if (directive_of(scan_, *token).empty()) continue;
            throw UnusedForm({top_.file, token->line}, directive_words(directive_of(scan_, *token)));
        }
    }

    /// Fails at the anchor or the tag of `properties`, whichever is written first, if there is one.
    void check_no_properties(const Properties& properties) const {
        const auto start = [](fy_token* token) {
            const fy_mark* mark = token == nullptr ? nullptr : fy_token_start_mark(token);
            return mark != nullptr && mark->line >= 0 ? std::optional<fy_mark>(*mark) : std::nullopt;
        };
        const auto anchor = start(properties.anchor);
        const auto tag = start(properties.tag);
        if (anchor && (!tag || anchor->input_pos < tag->input_pos)) {
            throw UnusedForm({top_.file, anchor->line + 1}, anchor_words(text_of(properties.anchor)));
        }
        if (tag) {
            const fy_mark* end = fy_token_end_mark(properties.tag);
            const std::string& text = scan_.text();
            const std::size_t from = std::min(tag->input_pos, text.size());
            const std::size_t to = end == nullptr ? from : std::clamp(end->input_pos, from, text.size());
            throw UnusedForm({top_.file, tag->line + 1},
                             tag_words(std::string_view(text).substr(from, to - from)));
        }
    }

    /// Whether the next node is a key of the map open innermost.
    bool is_key_next() const {
        if (open_.empty() || tree_->nodes[open_.back()].kind != YamlNode::Kind::kMap) return false;
        return open_items_[open_.size() - 1].size() % 2 == 0;
    }

    /// Fails where `node`, the next key of the map open, follows a '?' that makes it an explicit key: the
    /// lexer's token right before it, comments aside, after the value before it or where the map begins. An
    /// omitted key stands at the '?' itself.
    void check_no_explicit_key(const YamlNode& node) const {
        const std::vector<Scan::Token>& tokens = scan_.tokens();
        auto token =
            std::lower_bound(tokens.begin(), tokens.end(), node.offset,
                             [](const Scan::Token& other, std::size_t at) { return other.offset < at; });
        if (node.is_omitted && (token == tokens.end() || token->offset != node.offset)) return;
        if (!node.is_omitted) {
            do {
                if (token == tokens.begin()) return;
                --token;
            } while (token->kind == Scan::Token::Kind::kComment);
            const std::vector<std::uint32_t>& items = open_items_[open_.size() - 1];
            const std::size_t floor =
                items.empty() ? tree_->nodes[open_.back()].offset : tree_->nodes[items.back()].end;
            if (token->offset < floor) return;
        }
        if (token->kind == Scan::Token::Kind::kQuestion)
            throw UnusedForm({top_.file, token->line}, kExplicitKeyWords);
    }

    void add_text(const fy_event_scalar_data& data, const fy_mark* start, const fy_mark* end) {
        YamlNode node;
        if (data.value != nullptr && end != nullptr && end->line >= 0) node.end = end->input_pos;
        const fy_scalar_style style = fy_token_scalar_style(data.value);
        const bool is_lines = style == FYSS_LITERAL || style == FYSS_FOLDED;
        node.style = is_lines              ? YamlNode::Style::kLines
                     : style == FYSS_PLAIN ? YamlNode::Style::kPlain
                                           : YamlNode::Style::kQuoted;
        node.text = text_of(data.value);
        const bool is_key = is_key_next();
        const bool is_plain = node.style == YamlNode::Style::kPlain;
        const std::uint32_t index =
            add_node(std::move(node), data.value == nullptr ? nullptr : start, {data.anchor, data.tag});
        const YamlNode& added = tree_->nodes[index];
        if (is_key && is_plain && is_merge_key(added.text))
            throw UnusedForm({top_.file, added.line}, kMergeKeyWords);
    }

    /// Fails for an alias, which begins just before `start`, at the name after its '*'. A '*' alone, as in
    /// {*: 0}, is told as where an index or a hole belongs.
    [[noreturn]] void refuse_alias(const fy_event_alias_data& data, const fy_mark* start) {
        const std::string_view name = text_of(data.anchor);
        YamlNode node;
        node.offset = start != nullptr && start->line >= 0
                          ? start->input_pos - std::min<std::size_t>(start->input_pos, 1)
                          : 0;
        node.line = start != nullptr && start->line >= 0 ? start->line + 1 : 1;
        if (is_key_next()) check_no_explicit_key(node);
        if (name.empty() || name[0] == ':') {
            throw Error({top_.file, node.line},
                        "a '*' where a value begins reads as a YAML alias, which the data does not use: an "
                        "index is a number or a range, as in 3 or 0-3, and a hole is written _");
        }
        throw UnusedForm({top_.file, node.line}, alias_words(name));
    }

    /// Opens a list or map.
    void open(YamlNode::Kind kind, fy_event* event, const Properties& properties) {
        YamlNode node;
        node.kind = kind;
        node.is_flow = fy_event_get_node_style(event) == FYNS_FLOW;
        const std::uint32_t index = add_node(std::move(node), fy_event_start_mark(event), properties);
        if (open_.size() + 1 >= kDeepestNesting) {
            throw Error(
                {top_.file, tree_->nodes[index].line},
                "lists and maps nested " + std::to_string(kDeepestNesting) +
                    " deep, far deeper than data can need: a value is a number, or a list of them, or a "
                    "list of such lists");
        }
        if (open_items_.size() <= open_.size()) open_items_.emplace_back();
        open_items_[open_.size()].clear();
        open_.push_back(index);
    }

    /// Closes the list or map open innermost, which ends at `end`, laying its items out in the tree.
    void close(const fy_mark* end) {
        if (open_.empty()) return;
        const std::vector<std::uint32_t>& items = open_items_[open_.size() - 1];
        YamlNode& node = tree_->nodes[open_.back()];
        node.first = static_cast<std::uint32_t>(tree_->items.size());
        node.count = static_cast<std::uint32_t>(items.size());
        tree_->items.insert(tree_->items.end(), items.begin(), items.end());
        // A map that a ':' makes of an item between '[' and ']' begins where its key does.
        const Scan::Mark* bracket = scan_.bracket_at(node.offset);
        node.is_pair =
            node.is_flow && node.kind == YamlNode::Kind::kMap && !(bracket != nullptr && bracket->c == '{');
        if (end != nullptr && end->line >= 0) node.end = end->input_pos;
        if (node.is_pair && node.count > 0) {
            const YamlNode& key = tree_->nodes[items[0]];
            node.offset = key.offset;
            node.line = key.line;
            node.end = tree_->nodes[items.back()].end;
        }
        node.end = std::max(node.end, node.offset);
        open_.pop_back();
    }

    /// Adds `node`, which begins at `start`, or is omitted where it has none, and places it. Fails at a form
    /// of YAML that the data does not use, which `properties` or a '?' before a key may write.
    std::uint32_t add_node(YamlNode node, const fy_mark* start, const Properties& properties) {
        if (start != nullptr && start->line >= 0) {
            node.offset = start->input_pos;
            node.line = start->line + 1;
        } else {
            // Nothing is written: its place is that of the ':', '-' or whatever else stands next, past the
            // ',' that ended the entry before it.
            const std::string& text = scan_.text();
            std::size_t at = std::min(last_end_, text.size());
            while (at < text.size() &&
                   (scan_.part(at) != Scan::Part::kCode ||
                    std::string_view(" \t\r\n,").find(text[at]) != std::string_view::npos)) {
                ++at;
            }
            node.offset = at;
            node.line = std::max(std::min(scan_.line_at(at), scan_.line_count()), 1);
            node.is_omitted = true;
            last_end_ = std::min(at + 1, text.size());
        }
        node.end = std::max(node.end, node.offset);
        if (is_key_next()) check_no_explicit_key(node);
        check_no_properties(properties);
        mark_commas_before(node);
        const auto index = static_cast<std::uint32_t>(tree_->nodes.size());
        tree_->nodes.push_back(std::move(node));
        place(index);
        return index;
    }

    /// Notes how `node`, the next item of the list or map open, stands after the item or value before it,
    /// where a ',' parts the two: in brackets, after an item of a list or a map's value.
    void mark_commas_before(YamlNode& node) const {
        if (open_.empty() || node.is_omitted) return;
        const YamlNode& holder = tree_->nodes[open_.back()];
        const std::vector<std::uint32_t>& items = open_items_[open_.size() - 1];
        if (!holder.is_flow || items.empty() ||
            (holder.kind == YamlNode::Kind::kMap && items.size() % 2 != 0))
            return;
        // An omitted value takes no room: what comes before it is what the ',' follows.
        auto before = items.rbegin();
        while (before != items.rend() && tree_->nodes[*before].is_omitted) ++before;
        const std::size_t from =
            before == items.rend() ? tree_->nodes[items.front()].offset : tree_->nodes[*before].end;
        if (from >= node.offset) return;
        const std::string& text = scan_.text();
        node.follows_digit_comma = from + 1 == node.offset && is_digit_comma_at(text, from);
        std::size_t at = node.offset;
        while (at > from && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
        node.has_spaced_comma_before = at < node.offset && at > from && text[at - 1] == ',';
    }

    /// Makes node `index` the next item of the list or map open, or the root of its document.
    void place(std::uint32_t index) {
        if (!open_.empty()) {
            open_items_[open_.size() - 1].push_back(index);
        } else if (!documents_.empty() && !documents_.back().has_root) {
            documents_.back().root = index;
            documents_.back().has_root = true;
        }
    }

    const Scan& scan_;
    const Location& top_;
    std::shared_ptr<YamlTree> tree_ = std::make_shared<YamlTree>();
    std::vector<std::uint32_t> open_;
    /// The items of each list or map open, by depth; kept from one to the next, so that their room is reused.
    std::vector<std::vector<std::uint32_t>> open_items_;
    std::vector<DocumentStart> documents_;
    std::size_t last_end_ = 0;
};

/// Whether `node` is nothing, as YAML reads an empty value, "~" or "null".
bool is_null(const YamlNode& node) {
    if (node.kind != YamlNode::Kind::kText || node.style != YamlNode::Style::kPlain) return false;
    return node.text.empty() || is_null_word(node.text);
}

/// The line of the "..." that ends `document`, which another follows: the first line after its last value
/// that begins with one.
int end_marker_line(const Scan& scan, const DocumentStart& document) {
    for (int number = scan.line_at(document.end); number <= scan.line_count(); ++number) {
        if (scan.ends_document(number)) return number;
    }
    return scan.line_at(document.end);
}

}  // namespace

namespace {

/// Reads every event of `parser` into `builder`.
void read_events(Parser& parser, Builder& builder) {
    while (fy_event* event = parser.next()) {
        struct Freed {
            Parser& parser;
            fy_event* event;
            ~Freed() { parser.free(event); }
        } freed{parser, event};
        builder.add(event);
    }
}

/// Whether a token of `scan` at or above `line` writes a form of YAML that the data does not use: a
/// directive, a '?' before a key, an anchor, an alias, a tag or a merge key.
bool has_form_above(const Scan& scan, int line) {
    using Kind = Scan::Token::Kind;
    const std::vector<Scan::Token>& tokens = scan.tokens();
    for (std::size_t k = 0; k < tokens.size() && tokens[k].line <= line; ++k) {
        const Kind kind = tokens[k].kind;
        if (kind == Kind::kDirective || kind == Kind::kQuestion || kind == Kind::kProperty) return true;
        if (kind == Kind::kPlain && k + 1 < tokens.size() && tokens[k + 1].kind == Kind::kColon &&
            is_merge_key(scan.text_of(tokens[k])))
            return true;
    }
    return false;
}

}  // namespace

/// What the parser gave: where the tree refused a value, the Error that it threw, which stopped the reading;
/// or else the parser's refusal, if it refused the text; or else the tree and its documents.
struct ParsedText::Kept {
    const Scan& scan;
    Location top;
    std::exception_ptr stopped;
    std::optional<ParserRefusal> refusal;
    std::shared_ptr<const YamlTree> tree;
    std::vector<DocumentStart> documents;
};

ParsedText::ParsedText(const Scan& scan, const std::string& text, const Location& top) {
    auto kept = std::make_unique<Kept>(Kept{scan, top, nullptr, std::nullopt, nullptr, {}});
    Parser parser(text);
    Builder builder(scan, kept->top);
    try {
        read_events(parser, builder);
        if (!parser.refusal()) builder.check_no_directive_below();
    } catch (...) {
        kept->stopped = std::current_exception();
    }
    if (!kept->stopped) {
        kept->refusal = parser.refusal();
        if (kept->refusal) kept->refusal->open = builder.open_kind();
    }
    std::shared_ptr<YamlTree> tree = builder.tree();
    kept->documents = builder.documents();
    // The root of the one document, which document() gives where the file holds one.
    if (!kept->documents.empty()) tree->root = kept->documents[0].root;
    kept->tree = std::move(tree);
    kept_ = std::move(kept);
}

ParsedText::~ParsedText() = default;

void ParsedText::check_no_refusal_before(std::size_t offset) const {
    const Kept& kept = *kept_;
    // What the tree refuses is told once the characters are sound.
    if (kept.stopped) {
        try {
            std::rethrow_exception(kept.stopped);
        } catch (const Error&) {
            return;
        }
    }
    if (!kept.refusal || offset_of(kept.scan, *kept.refusal) >= offset) return;
    refuse(kept.scan, *kept.refusal, kept.top);
}

void ParsedText::check_no_form_above(int line) const {
    // The lexer's tokens tell whether a form stands there. Only where one does is what the parser gave asked
    // for what document() would say: a slip that the parser refuses above the form stopped it short of the
    // form, and leaves the check's own message.
    const Kept& kept = *kept_;
    if (!has_form_above(kept.scan, line)) return;
    if (kept.stopped) {
        try {
            std::rethrow_exception(kept.stopped);
        } catch (const UnusedForm& form) {
            if (form.where.line <= line) throw;
            return;
        } catch (const Error&) {
            return;  // the check that called tells its own slip
        }
    }
    if (!kept.refusal || kept.refusal->line > line) return;
    // Only the words for a form are told here, which the kind of the list or map open does not change.
    try {
        refuse(kept.scan, *kept.refusal, kept.top);
    } catch (const UnusedForm&) {
        throw;
    } catch (const Error&) {
        return;
    }
}

std::shared_ptr<const YamlTree> ParsedText::document() const {
    const Kept& kept = *kept_;
    const Scan& scan = kept.scan;
    const Location& top = kept.top;
    if (kept.stopped) std::rethrow_exception(kept.stopped);
    if (kept.refusal) refuse(scan, *kept.refusal, top);

    const YamlTree& tree = *kept.tree;
    const std::vector<DocumentStart>& documents = kept.documents;
    // "{}" or "[]" alone holds as little as an empty file, and would drop what the file held as silently.
    const auto is_empty = [&](const DocumentStart& document) {
        if (!document.has_root) return true;
        const YamlNode& root = tree.nodes[document.root];
        return is_null(root) || (root.kind != YamlNode::Kind::kText && root.count == 0);
    };
    if (documents.empty() || (documents.size() == 1 && is_empty(documents[0]))) {
        const bool is_written =
            !documents.empty() && documents[0].has_root && !is_null(tree.nodes[documents[0].root]);
        throw Error({top.file, is_written ? tree.nodes[documents[0].root].line : 1},
                    "the file holds no data: fill it or remove it");
    }
    if (documents.size() != 1) {
        const DocumentStart& second = documents[1];
        if (!second.marker_line && documents[0].ends_in_marker) {
            throw Error({top.file, end_marker_line(scan, documents[0])},
                        "a '...' ends the YAML document here, and the lines below it would be a second one: "
                        "a data file holds one document, so delete the '...'");
        }
        throw Error({top.file, second.marker_line.value_or(1)}, std::string(kSecondDocument));
    }
    return kept.tree;
}

}  // namespace pqgen
