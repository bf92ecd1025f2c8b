#include "tools/pqgen/layout.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "tools/pqgen/spellings.h"

namespace pqgen {
namespace {

/// Whether `text` reads as an item of a list or an entry of a map: a number, "_", the name of a table or a
/// node's home path, perhaps repeated as in "64 x 10", perhaps after keys, as in "0-3: 5", and perhaps
/// between brackets.
bool reads_as_item(std::string_view text) {
    std::string_view rest = text.substr(0, text.find_last_not_of("]} ") + 1);
    rest = trimmed(rest.substr(std::min(rest.find_first_not_of("[{ "), rest.size())));
    // The keys of the maps that it opens, as in "in: {0: 5".
    for (std::size_t colon = rest.find(": "); colon != std::string_view::npos; colon = rest.find(": ")) {
        const std::string_view key = trimmed(rest.substr(0, colon));
        if (key.empty() ||
            key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string_view::npos)
            return false;
        rest = trimmed(rest.substr(colon + 2));
        rest = trimmed(rest.substr(std::min(rest.find_first_not_of("[{ "), rest.size())));
    }
    const auto repeat = read_repeat(rest);
    const bool is_repeat = repeat && repeat->is_spaced;
    const std::string_view term = is_repeat ? repeat->term : trimmed(rest);
    const std::string_view count = is_repeat ? repeat->count : "1";
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const bool is_number = is_number_spelling(term);
    // A table is named as "sky" or "blk30/curve", and a node as "capture/standard/*".
    bool is_path = !term.empty();
    for (std::size_t begin = 0; is_path && begin <= term.size();) {
        const std::size_t slash = std::min(term.find('/', begin), term.size());
        const std::string_view key = term.substr(begin, slash - begin);
        const bool is_last = slash == term.size();
        is_path = is_name(key) || key == "." || (is_last && key == "*") ||
                  (is_last && !key.empty() && key.back() == '*' && is_name(key.substr(0, key.size() - 1)));
        begin = slash + 1;
    }
    return term == "_" || is_number || is_path;
}

/// Where `comment`, from its '#' on, inside brackets, reads as more of their items, as "nominal 1157,
/// 285," does: a mark typed in the middle of a line, which cuts the rest from the list. It reads so if it
/// ends as the line of a list would, in a ',' or a closing bracket, after items separated by commas: two or
/// more, or one number, or one before a bracket. The first may follow words, and a mark may follow the last.
/// A comment of words, such as "# nominal", "# rows of the bowl" or "# nominal in columns 1, 6", reads as
/// none. The items from the first, or nothing.
std::optional<std::string_view> cut_items(std::string_view comment) {
    comment = comment.substr(1, comment_start(comment, 1) - 1);
    // A mark typed after a ',', as in "#, 0.1, 0.2,", cuts the items after it all the same.
    comment = comment.substr(std::min(comment.find_first_not_of(", \t"), comment.size()));
    const std::size_t last = comment.find_last_not_of(" \t\r");
    if (last == std::string_view::npos) return std::nullopt;
    comment = comment.substr(0, last + 1);
    const std::size_t end = comment.find_last_not_of(",]} \t") + 1;
    const std::string_view closers = comment.substr(end);
    if (closers.empty()) return std::nullopt;
    const std::string_view items = comment.substr(0, end);
    // The first item is the longest end of the text before the first comma that reads as one, of four words
    // at most, as in "0-3: 64 x 10".
    const std::string_view before = items.substr(0, items.find(','));
    std::size_t first = before.size();
    std::size_t start = before.size();
    for (int words = 0; words < 4 && start > 0; ++words) {
        const std::size_t word = before.find_last_not_of(" \t", start - 1);
        if (word == std::string_view::npos) break;
        const std::size_t space = before.find_last_of(" \t", word);
        start = space == std::string_view::npos ? 0 : space + 1;
        if (reads_as_item(before.substr(start))) first = start;
    }
    std::size_t count = 0;
    bool is_number = false;
    for (std::size_t begin = first; begin <= items.size();) {
        const std::size_t comma = std::min(items.find(',', begin), items.size());
        const std::string_view item = trimmed(items.substr(begin, comma - begin));
        if (!reads_as_item(item)) return std::nullopt;
        ++count;
        is_number = std::isdigit(static_cast<unsigned char>(item.back())) != 0;
        begin = comma + 1;
    }
    const bool closes = closers.find_first_of("]}") != std::string_view::npos;
    if (count >= 2 || (count == 1 && (is_number || closes))) return comment.substr(first);
    return std::nullopt;
}

/// What is wrong with a comment at `column` that drops `items`, the rest of its line, from the list or map
/// that the bracket `open` begins. `is_whole_line` is for a comment that begins its line.
std::string cut_by_comment(std::string_view items, char open, std::size_t column, bool is_whole_line) {
    // The first items, whole where they are short.
    std::string shown(items);
    const std::size_t cut = std::min(shown.rfind(',', 24), shown.find(',', 24));
    if (shown.size() > 24 && cut < 40 && cut + 1 < shown.size()) shown = shown.substr(0, cut + 1) + " ...";
    if (shown.size() > 44) shown = shown.substr(0, 40) + " ...";
    const bool is_list = open == '[';
    const bool moves_up = is_list && items.find_first_of("]}") == std::string_view::npos;
    return "the '#' at column " + std::to_string(column) + " makes the " +
           (is_whole_line ? "line" : "rest of the line") + " a comment, but '" + shown +
           "' after it reads as more " +
           (is_list ? "items of the list in '[ ]'" : "entries of the map in '{ }'") +
           ", which YAML would drop" + (moves_up ? ", moving the items below into their places" : "") +
           (is_whole_line ? ": delete the line if they are meant to go, or else the '#'"
                          : ": put the comment at the end of the line, after its last item");
}

/// A line that a merge leaves where two changes of the same lines conflict: seven '<', '=', '|' or '>', and
/// then nothing or a space.
bool is_merge_mark(std::string_view line) {
    if (line.size() < 7 || std::string_view("<=|>").find(line[0]) == std::string_view::npos) return false;
    const bool is_seven = line.find_first_not_of(line[0]) >= 7 && (line.size() == 7 || line[7] == ' ');
    return is_seven && line.substr(0, 7) == std::string(7, line[0]);
}

/// `text`, or its first `most` characters and "...".
std::string shortened(std::string_view text, std::size_t most = 40) {
    return text.size() <= most ? std::string(text) : std::string(text.substr(0, most)) + "...";
}

using Kind = Scan::Token::Kind;

/// The tokens that begin on line `number`, but its comment, which ends the line.
Scan::LineTokens code_tokens(const Scan& scan, int number) {
    Scan::LineTokens tokens = scan.tokens_on(number);
    if (!tokens.empty() && tokens.last[-1].kind == Kind::kComment) --tokens.last;
    return tokens;
}

/// Where the code of line `number` ends: at its comment, or at its end.
std::size_t code_end(const Scan& scan, int number) {
    return scan.line_start(number) + scan.code(number).size();
}

/// `text` without the spaces and tabs at its end.
std::string_view without_trailing_blanks(std::string_view text) {
    return text.substr(0, text.find_last_not_of(" \t") + 1);
}

/// The words that follow `closing`, the token of a bracket that closes a list or map, on its line, that no
/// value holds: nothing where a ',', a bracket or a ':' follows. `closing` within brackets, the words end
/// where the next item or the enclosing brackets do.
std::string_view words_after(const Scan& scan, const Scan::Token& closing) {
    const Scan::LineTokens line = code_tokens(scan, closing.line);
    const Scan::Token* next = &closing + 1;
    if (next == line.end()) return {};
    // A ':' after a list or map makes it a key, though YAML reads one before no space as part of a value.
    if (next->kind == Kind::kComma || next->kind == Kind::kClose || next->kind == Kind::kColon ||
        scan.text_of(*next).front() == ':')
        return {};
    const std::string_view rest =
        std::string_view(scan.text()).substr(next->offset, code_end(scan, closing.line) - next->offset);
    if (closing.depth == 0) return trimmed(without_trailing_blanks(rest));
    if (next->kind == Kind::kOpen) {
        // A list or map of its own, as in [[1, 2] [3, 4]]: to where it ends on the line.
        const Scan::Mark* end = scan.closing_of(*scan.bracket_at(next->offset));
        return end == nullptr || end->line != closing.line ? rest
                                                           : rest.substr(0, end->offset - next->offset + 1);
    }
    const Scan::Token* end = next;
    while (end != line.end() && end->kind != Kind::kComma && end->kind != Kind::kClose) ++end;
    return trimmed(end == line.end() ? rest : rest.substr(0, end->offset - next->offset));
}

/// What is wrong with `words` after `value`, a list or map that the bracket `closing` ends.
std::string what_follows(const std::string& value, char closing, std::string_view words, bool is_nested) {
    const std::string what = closing == ']' ? "list" : "map";
    const std::string repeated = "_ " + std::string(words);
    const auto repeat = read_repeat(repeated);
    if (repeat && repeat->is_spaced && repeat->term == "_") {
        return "'" + shortened(value) + " " + shortened(words) +
               "': a repeat repeats one number, '_' or a table's name, not a " + what +
               ": repeat each item, as in [1 x 3, 2 x 3], or name a table that holds the " + what;
    }
    // Words that a comment would be, had a space stood before them, as in "[1, 2]# two".
    if (comment_start(words) == 0) {
        return "a '#' begins a comment only after a space: write '" + shortened(value) + "  # " +
               shortened(trimmed(words.substr(1))) + "'";
    }
    const std::string follows =
        "'" + shortened(words) + "' follows the '" + std::string(1, closing) + "' that ends the " + what;
    if (is_nested) return follows + ", where a ',' and the next item belong: is the ',' missing?";
    return follows + ", where no more of the value can stand: a comment begins with '#', as in '" +
           shortened(value) + "  # " + shortened(words) + "'; else delete what follows";
}

/// The keys' ':'s on a line outside brackets before its first bracket, where a line of a map holds one, as
/// in "at: 0x60"; and what else stands there.
struct Fields {
    std::vector<std::size_t> colons;  ///< their offsets
    bool has_closer = false;          ///< a ']' or '}' that closes none
    bool has_comma = false;           ///< a ',' and a space
};

/// Reads into `fields` a part of a plain value of a line outside brackets, `part` of the text. A bracket
/// within it is part of the value, as YAML reads it, but the data may have meant one: the fields end there,
/// and a ':' before it ends a key as it would before a space. Whether the fields end.
bool read_plain(const Scan& scan, std::string_view part, Fields& fields) {
    const std::size_t bracket = part.find_first_of("[{");
    const std::string_view before = part.substr(0, bracket);
    if (before.find_first_of("]}") != std::string_view::npos) fields.has_closer = true;
    const auto offset = static_cast<std::size_t>(part.data() - scan.text().data());
    for (std::size_t comma = before.find(','); comma != std::string_view::npos;
         comma = before.find(',', comma + 1)) {
        if (scan.text().compare(offset + comma + 1, 1, " ") == 0) fields.has_comma = true;
    }
    if (bracket == std::string_view::npos) return false;
    if (bracket > 0 && part[bracket - 1] == ':') fields.colons.push_back(offset + bracket - 1);
    return true;
}

/// The fields of line `number`, outside brackets: the part on it of a plain value that carries on from the
/// line above, and the tokens that begin on it.
Fields fields_of(const Scan& scan, int number) {
    Fields fields;
    for (const Scan::Piece& piece : scan.pieces(number)) {
        if (piece.kind == Kind::kOpen) break;
        if (piece.kind == Kind::kColon) fields.colons.push_back(piece.offset);
        if (piece.kind == Kind::kPlain && read_plain(scan, piece.text, fields)) break;
    }
    return fields;
}

/// What is wrong with line `number`, a line outside brackets, if it holds two fields, which no line of a map
/// can.
std::optional<std::string> two_fields(const Scan& scan, int number) {
    const Fields fields = fields_of(scan, number);
    // A bracket that closes none is the slip, which the parser's message names.
    if (fields.has_closer || fields.colons.size() < 2) return std::nullopt;
    const std::string_view code = scan.code(number);
    const std::size_t start = scan.line_start(number);
    const std::size_t first = fields.colons[0] - start;
    const std::size_t second = fields.colons[1] - start;
    if (second + 1 == code.size()) {
        return "'" + shortened(trimmed(code.substr(first + 1))) +
               "' ends in a ':', which would make it a key within the value: is the ':' one too many?";
    }
    if (fields.has_comma) {
        return "two fields on one line, parted by a ',': a map on one line is written in '{' and '}', as in "
               "'{a: 1, b: 2}'; is its '{' missing?";
    }
    // The second field, from the word before its ':'.
    const std::size_t space = code.find_last_of(' ', second - 1);
    const std::string field(trimmed(code.substr(space == std::string_view::npos ? 0 : space + 1)));
    return "two fields on one line: '" + shortened(field) +
           "' follows a value; give each field a line of its own, or write the map in '{' and '}' with a ',' "
           "between its fields";
}

/// Whether `token` is a plain value that begins with a '-' and a bracket, as "-{at: 0x10" does: YAML reads a
/// '-' that no space follows as part of a value, where an item's '-' was meant.
bool is_dash_before_bracket(const Scan& scan, const Scan::Token& token) {
    const std::string_view begins = scan.text_of(token).substr(0, 2);
    return token.kind == Kind::kPlain && (begins == "-{" || begins == "-[");
}

/// The key of line `number`, whose tokens begin with `first` and `second`, where it is a key with a '-' and
/// no space before it, as "-nodes:", below an item of a list at its column: an item that lost its space.
std::optional<std::string_view> unspaced_item_key(const Scan& scan, int number, const Scan::Token& first,
                                                  const Scan::Token* second) {
    const std::string_view key = scan.text_of(first);
    const bool is_key = first.kind == Kind::kPlain && key.size() > 1 && key[0] == '-' &&
                        std::isalpha(static_cast<unsigned char>(key[1])) != 0 && second != nullptr &&
                        second->kind == Kind::kColon && second->offset == first.offset + first.length;
    if (!is_key) return std::nullopt;
    for (int above = number - 1; above >= 1; --above) {
        const Scan::LineTokens tokens = code_tokens(scan, above);
        if (tokens.empty()) continue;
        const Scan::Token& item = tokens.first[0];
        if (item.column == first.column && item.kind == Kind::kDash) return key;
        if (item.column <= first.column) return std::nullopt;
    }
    return std::nullopt;
}

/// What is wrong with line `number`, a line outside brackets, if it is written as no line of a map or list
/// can be: an item's '-' with no space after it before a bracket; or, where the brackets balance, two
/// dashes, an item's key without the space after its '-', or two fields.
std::optional<std::string> block_line_slip(const Scan& scan, int number) {
    const Scan::LineTokens tokens = code_tokens(scan, number);
    if (tokens.empty()) return std::nullopt;
    const Scan::Token& first = tokens.first[0];
    if (is_dash_before_bracket(scan, first)) {
        const char bracket = scan.text_of(first)[1];
        return "'-" + std::string(1, bracket) +
               "': an item of a list begins with a '-' and a space, as in '- " + bracket + "'";
    }
    if (!scan.brackets_balance()) return std::nullopt;
    // A second '-', a space after the first, begins an item too, or a value of its own, as "-at" is; but
    // one that begins a number, as in "- -1", is its sign.
    const Scan::Token* second = tokens.size() > 1 ? &tokens.first[1] : nullptr;
    const bool is_second_dash = second != nullptr && second->offset == first.offset + 2 &&
                                (second->kind == Kind::kDash ||
                                 (second->kind == Kind::kPlain && scan.text_of(*second).front() == '-' &&
                                  !begins_as_number(scan.text_of(*second))));
    if (first.kind == Kind::kDash && is_second_dash)
        return std::string("'- -': an item of a list begins with one '-': is one too many?");
    if (const auto key = unspaced_item_key(scan, number, first, second))
        return "'" + std::string(*key) + "': an item of a list begins with a '-' and a space, as in '- " +
               std::string(key->substr(1)) + "'";
    return two_fields(scan, number);
}

/// The key of line `number` if the line is a key alone, as "at:" is, whose value begins below it: a plain
/// key without a bracket, a ',', a quote or a '-', and its ':', which ends the line's code.
const Scan::Token* key_alone(const Scan& scan, int number) {
    const Scan::LineTokens tokens = code_tokens(scan, number);
    if (tokens.size() != 2 || tokens.first[0].kind != Kind::kPlain || tokens.first[1].kind != Kind::kColon)
        return nullptr;
    const Scan::Token& key = tokens.first[0];
    const bool ends_line = tokens.first[1].offset + 1 == code_end(scan, number);
    if (!ends_line || scan.text_of(key).find_first_of("[]{},'\"-") != std::string_view::npos) return nullptr;
    return &key;
}

}  // namespace

namespace {

/// The key that `pieces`, those of a line, begin with, if a ':' ends it there: a plain or quoted value.
std::optional<std::string_view> key_of(const std::vector<Scan::Piece>& pieces, std::size_t at) {
    const bool is_key = at + 1 < pieces.size() && pieces[at + 1].kind == Kind::kColon &&
                        (pieces[at].kind == Kind::kPlain || pieces[at].kind == Kind::kQuoted);
    return is_key ? std::optional(pieces[at].text) : std::nullopt;
}

/// Whether the item of a list whose '- ' stands on line `dash` at `column` has `key` among the keys of its
/// map, on the lines from there to `last`.
bool item_has_key(const Scan& scan, int dash, std::size_t column, int last, std::string_view key) {
    const std::vector<Scan::Piece> first = scan.pieces(dash);
    std::size_t at = 0;
    while (at < first.size() && scan.column_at(first[at].offset) != column) ++at;
    if (at + 1 >= first.size()) return false;
    if (key_of(first, at + 1) == key) return true;
    column = scan.column_at(first[at + 1].offset);
    for (int number = dash + 1; number <= last; ++number) {
        const std::vector<Scan::Piece> pieces = scan.pieces(number);
        if (!pieces.empty() && scan.column_at(pieces[0].offset) == column && key_of(pieces, 0) == key)
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> missing_dash(const Scan& scan, int number) {
    const std::vector<Scan::Piece> pieces = scan.pieces(number);
    // A value begins the line; lines within brackets, and the rest of a value begun above, stand where they
    // like.
    const auto begins_value = [&] {
        const Kind kind = pieces[0].kind;
        return (kind == Kind::kPlain || kind == Kind::kQuoted || kind == Kind::kOpen) &&
               scan.depth_at(scan.line_start(number)) == 0 && !scan.tokens_on(number).empty() &&
               scan.tokens_on(number).begin()->offset == pieces[0].offset;
    };
    if (pieces.empty() || !begins_value()) return std::nullopt;
    const std::size_t column = scan.column_at(pieces[0].offset);
    // Up past the lines of the items, which stand further right, to the '- ' of the last at this column;
    // then past the items above it to what holds the list, which stands further left, or holds it on the
    // line of its first '- ', as "- - a" does. A line that holds a key or a value at this column, as
    // "nodes:" does in "nodes:\n- a", may hold this line too.
    std::optional<int> dash;
    for (int above = number - 1; above >= 1; --above) {
        const std::vector<Scan::Piece> before = scan.pieces(above);
        if (before.empty() || scan.depth_at(scan.line_start(above)) != 0 ||
            scan.column_at(before[0].offset) > column)
            continue;
        const auto at_column = std::find_if(before.begin(), before.end(), [&](const Scan::Piece& piece) {
            return scan.column_at(piece.offset) == column;
        });
        if (at_column != before.end() && at_column->kind != Kind::kDash) return std::nullopt;
        if (at_column != before.end()) dash = dash.value_or(above);
        if (at_column != before.begin()) break;
    }
    if (!dash) return std::nullopt;
    std::string slip =
        "this line stands at the indentation of the '- ' of the items of the list above it, "
        "and begins with none: is its '- ' missing?";
    const auto key = key_of(pieces, 0);
    if (key && !item_has_key(scan, *dash, column, number - 1, *key)) {
        slip.pop_back();
        slip += ", or does it belong to the item above, indented as that item's other lines are?";
    }
    return slip;
}

void check_no_merge_marks(const Scan& scan, const Location& top) {
    std::optional<int> first;
    for (int number = 1; number <= scan.line_count(); ++number) {
        if (!is_merge_mark(scan.line(number))) continue;
        if (scan.line(number)[0] == '<') {
            first = number;
            break;
        }
        if (!first) first = number;
    }
    if (!first) return;
    const char mark = scan.line(*first)[0];
    throw Error({top.file, *first},
                "'" + std::string(7, mark) +
                    "' is a mark that a merge left where two changes of the same lines conflict: the lines "
                    "from '<<<<<<<' to '=======' are one change, and those from there to '>>>>>>>' the "
                    "other; keep the lines meant, and delete the others and the marks");
}

std::string check_layout(const Scan& scan, const Location& top) {
    // The first of the two in the text is told.
    const auto& carriage_return = scan.lone_carriage_return();
    const auto& tab = scan.tab_in_indentation();
    if (carriage_return && (!tab || carriage_return->offset < tab->offset)) {
        throw Error({top.file, carriage_return->line},
                    "this line ends in a carriage return alone, which YAML does not read as the end "
                    "of a line: save the file with LF or CRLF line endings");
    }
    if (tab) throw Error({top.file, tab->line}, "a tab in the indentation: indent with spaces");
    return text_for_parser(scan);
}

std::string text_for_parser(const Scan& scan) {
    // A blank line's tabs are as spaces to YAML, and to the parser.
    std::string text = scan.text();
    for (int number = 1; number <= scan.line_count(); ++number) {
        if (!scan.is_blank(number)) continue;
        const auto start = text.begin() + static_cast<std::ptrdiff_t>(scan.line_start(number));
        std::replace(start, start + static_cast<std::ptrdiff_t>(scan.line(number).size()), '\t', ' ');
    }
    return text;
}

namespace {

/// Whether the tokens `before` and `after`, one after the other, stand on one line.
bool share_line(const Scan& scan, const Scan::Token& before, const Scan::Token& after) {
    return before.offset + before.length > scan.line_start(after.line);
}

/// Whether `comma`, a ',' that the lexer reads as a token outside brackets, stands where an item or a
/// value of the lines begins, or right after a list or map in brackets: at the start of its line, or after
/// ': ' or '---', with nothing between but '- ', '? ', properties and values in quotes. Elsewhere, as after a
/// '|' or words after a bracket, what stands before it is the slip that the other checks or the parser tell.
bool stands_where_item_begins(const Scan& scan, const Scan::Token& comma) {
    const Scan::Token* const first = scan.tokens().data();
    const Scan::Token* token = &comma;
    // Values in quotes are passed over, as no slip of their own here.
    while (token != first && share_line(scan, token[-1], *token) && token[-1].kind == Kind::kQuoted) --token;
    if (token != first && share_line(scan, token[-1], *token) && token[-1].kind == Kind::kClose) return true;
    for (; token != first && share_line(scan, token[-1], *token); --token) {
        const Kind before = token[-1].kind;
        if (before == Kind::kColon || before == Kind::kDocumentStart) return true;
        if (before != Kind::kDash && before != Kind::kQuestion && before != Kind::kProperty &&
            before != Kind::kQuoted)
            return false;
    }
    return true;
}

}  // namespace

void check_no_stray_comma(const Scan& scan, const Location& top) {
    // The lexer reads a ',' as a token of its own only where no value holds it: a ',' within a value, as in
    // "a, b", is part of its token.
    for (const Scan::Token& token : scan.tokens()) {
        if (token.kind != Kind::kComma || token.depth > 0 || !stands_where_item_begins(scan, token)) continue;
        throw Error({top.file, token.line},
                    "a ',' outside '[ ]' and '{ }' that no value holds: in a list written line by "
                    "line, each item begins with '- ', and a comma separates items only between "
                    "brackets");
    }
}

void check_no_cut_list(const Scan& scan, const Location& top) {
    for (int number = 1; number <= scan.line_count(); ++number) {
        const std::string_view code = scan.code(number);
        const std::string_view line = scan.line(number);
        if (code.size() == line.size()) continue;  // no comment
        const Scan::Mark* open = scan.open_at(scan.line_start(number) + code.size());
        if (open == nullptr) continue;
        const bool is_whole_line = code.find_first_not_of(" \t") == std::string_view::npos;
        const std::size_t column = scan.column_at(scan.line_start(number) + code.size());
        if (const auto items = cut_items(line.substr(code.size())))
            throw Error({top.file, number}, cut_by_comment(*items, open->c, column, is_whole_line));
    }
}

namespace {

/// The key that ends at the end of `before`, the text of a plain value up to its ':': its last word, as the
/// lexer would read it between brackets, after a space or a flow indicator. Empty where none ends there.
std::string_view last_word(std::string_view before) {
    std::size_t start = before.size();
    while (start > 0 && !is_flow_indicator(before[start - 1]) &&
           std::isspace(static_cast<unsigned char>(before[start - 1])) == 0)
        --start;
    return before.substr(start);
}

/// A key whose ':' a bracket follows with no space between: the offset of the ':', and the key.
struct ColonBeforeBracket {
    std::size_t colon;
    std::string_view key;
};

/// The first such key that `plain`, a plain value outside brackets, holds, as "0-16:[22, 22]" does: YAML
/// reads the ':' there as part of the value.
std::optional<ColonBeforeBracket> colon_in_plain(const Scan& scan, const Scan::Token& plain) {
    const std::string_view text = scan.text_of(plain);
    for (std::size_t colon = text.find(':', 1); colon != std::string_view::npos && colon + 1 < text.size();
         colon = text.find(':', colon + 1)) {
        if (text[colon + 1] != '[' && text[colon + 1] != '{') continue;
        const std::string_view key = last_word(text.substr(0, colon));
        if (!key.empty()) return ColonBeforeBracket{plain.offset + colon, key};
    }
    return std::nullopt;
}

/// The key that `colon`, a ':' between brackets, ends, if a plain key stands right before it and a bracket
/// right after it, as in "{0:[1, 2]}": YAML reads the ':' so there, but not outside them.
std::optional<ColonBeforeBracket> colon_between_brackets(const Scan& scan, const Scan::Token& colon) {
    const auto k = static_cast<std::size_t>(&colon - scan.tokens().data());
    if (k == 0 || k + 1 == scan.tokens().size()) return std::nullopt;
    const Scan::Token& key = scan.tokens()[k - 1];
    const Scan::Token& bracket = scan.tokens()[k + 1];
    const bool is_touching = key.offset + key.length == colon.offset && bracket.offset == colon.offset + 1;
    if (key.kind != Kind::kPlain || bracket.kind != Kind::kOpen || !is_touching) return std::nullopt;
    return ColonBeforeBracket{colon.offset, last_word(scan.text_of(key))};
}

}  // namespace

void check_colons(const Scan& scan, const Location& top) {
    for (const Scan::Token& token : scan.tokens()) {
        std::optional<ColonBeforeBracket> found;
        if (token.kind == Kind::kPlain && token.depth == 0) found = colon_in_plain(scan, token);
        if (token.kind == Kind::kColon && token.depth > 0) found = colon_between_brackets(scan, token);
        if (!found) continue;
        const std::string key(found->key);
        const char after = scan.text()[found->colon + 1];
        throw Error({top.file, scan.line_at(found->colon)},
                    "'" + key + ":" + after + "': a ':' that ends a key needs a space after it, as in '" +
                        key + ": " + after + "'");
    }
}

void check_nothing_after_values(const Scan& scan, const Location& top) {
    if (!scan.brackets_balance()) return;  // the parser's message names the bracket
    for (const Scan::Token& token : scan.tokens()) {
        if (token.kind != Kind::kClose) continue;
        const Scan::Mark& bracket = *scan.bracket_at(token.offset);
        const Scan::Mark& opening = *scan.opening_of(bracket);
        const bool is_nested = token.depth > 0;
        const std::string_view words = words_after(scan, token);
        // A bracket after them that closes none is the slip, which the parser's message names.
        if (words.empty() || (!is_nested && words.find_first_of("]}") != std::string_view::npos)) continue;
        const std::string value =
            opening.line == bracket.line
                ? std::string(scan.text().substr(opening.offset, bracket.offset + 1 - opening.offset))
                : std::string(1, bracket.c);
        throw Error({top.file, bracket.line}, what_follows(value, bracket.c, words, is_nested));
    }
}

void check_quotes(const Scan& scan, const Location& top) {
    const auto& quote = scan.quote_across_lines();
    if (!quote) return;
    throw Error({top.file, quote->line}, "the quote " + std::string(1, quote->c) +
                                             " of this line is not closed on it: a value in quotes ends on "
                                             "its own line");
}

namespace {

/// Fails if line `number` is a key alone whose value stands on the next line that holds any, indented alike:
/// the value of a key alone belongs after it, or below it indented deeper.
void check_value_below(const Scan& scan, int number, const Location& top) {
    const Scan::Token* key = key_alone(scan, number);
    if (key == nullptr) return;
    int next = number + 1;
    while (next <= scan.line_count() && code_tokens(scan, next).empty()) ++next;
    if (next > scan.line_count()) return;
    const Scan::LineTokens below = code_tokens(scan, next);
    if (below.first->column != key->column) return;
    // A line that begins with a '-', an item's or a number's, a mark that ends or begins a document, and a
    // field are no value here: the reader tells of each.
    const bool is_field = std::any_of(below.begin(), below.end(),
                                      [](const Scan::Token& token) { return token.kind == Kind::kColon; });
    if (scan.text_of(*below.first).front() == '-' || is_document_mark(scan.line(next)) || is_field) return;
    const std::string_view value = trimmed(scan.code(next));
    const Scan::Token& colon = key[1];  // the token after the key
    const std::string_view text = scan.text();
    throw Error({top.file, next}, "'" + shortened(value) +
                                      "' stands where a field of the map begins: is it the value of '" +
                                      std::string(text.substr(key->offset, colon.offset - key->offset)) +
                                      "' above? Write it after the ':', as in '" +
                                      std::string(text.substr(key->offset, colon.offset + 1 - key->offset)) +
                                      " " + shortened(value) + "'");
}

}  // namespace

void check_block_lines(const Scan& scan, const Location& top) {
    // Where a bracket is missing or one too many, the lines are not what they seem, and the parser's message
    // names the bracket; but a '-' typed against an item's '{' or '[' makes the bracket part of a value, and
    // leaves the bracket that closes it none to close.
    for (int number = 1; number <= scan.line_count(); ++number) {
        if (scan.depth_at(scan.line_start(number)) > 0) continue;
        if (const auto slip = block_line_slip(scan, number)) throw Error({top.file, number}, *slip);
        if (scan.brackets_balance()) check_value_below(scan, number, top);
    }
}

}  // namespace pqgen
