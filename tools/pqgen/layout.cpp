#include "tools/pqgen/layout.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "tools/pqgen/spellings.h"

namespace pqgen {
namespace {

/// What a ',' would be to the parser, as the text outside quotes and comments goes by.
class CommaContext {
public:
    /// Whether a ',' here, outside brackets, would be part of no value: where an item begins, after a
    /// closing bracket, or in an anchor, tag or alias that begins an item.
    bool is_stray() const { return at_item_start_ || after_close_ || in_property_; }

    /// Takes `c`, which `next` follows, outside brackets if `is_outside`, and after which `is_closed` if it
    /// closes the last bracket open.
    void step(char c, char next, bool is_outside, bool is_closed) {
        const bool is_space = c == ' ' || c == '\t' || c == '\r';
        const bool is_indicator = (c == '-' || c == ':' || c == '?') && (next == ' ' || next == '\n');
        const bool begins_property = is_outside && at_item_start_ && (c == '&' || c == '!' || c == '*');
        in_property_ = begins_property || (in_property_ && !is_space && c != '\n');
        after_close_ = is_closed || (after_close_ && is_space);
        at_item_start_ = c == '\n' || ((is_space || is_indicator || in_property_) && at_item_start_) ||
                         (c == ':' && is_indicator);
    }

private:
    bool at_item_start_ = true;  ///< only spaces, "- ", ": " or "? " since the line or the item began
    bool after_close_ = false;   ///< only spaces since a bracket closed at the top
    bool in_property_ = false;
};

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
    // A number is spelt as the number reader spells one: a whole number in hexadecimal, or a decimal that
    // begins as a number does and holds nothing but digits, points, exponents and signs, as "-.5e3" does.
    const bool is_number =
        is_hexadecimal_whole(term) || (begins_as_number(term) && consists_of(term, "0123456789.eE+-"));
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

/// The key before the ':' at `colon`: the plain characters back to a space, a bracket or a ','.
std::string_view key_before(std::string_view line, std::size_t colon) {
    const std::size_t start = line.find_last_of(" \t[{,", colon == 0 ? 0 : colon - 1);
    return line.substr(start == std::string_view::npos ? 0 : start + 1,
                       colon - (start == std::string_view::npos ? 0 : start + 1));
}

/// The words at the front of the rest of a line after `closing`, a bracket of `scan` that closes a list or
/// map, that no value holds: nothing where a ',', a bracket or a ':' follows. `is_nested` is for a bracket
/// within brackets, where the words end where the next item or the enclosing brackets do.
std::string_view words_after(const Scan& scan, const Scan::Mark& closing, bool is_nested) {
    const std::string_view rest =
        scan.code(closing.line).substr(closing.offset + 1 - scan.line_start(closing.line));
    const std::size_t next = rest.find_first_not_of(" \t");
    if (next == std::string_view::npos || std::string_view(",]}:").find(rest[next]) != std::string_view::npos)
        return {};
    if (!is_nested) return trimmed(rest.substr(next, rest.find_last_not_of(" \t") + 1 - next));
    const Scan::Mark* opening = scan.bracket_at(closing.offset + 1 + next);
    if (opening == nullptr) return trimmed(rest.substr(next, rest.find_first_of(",]}", next) - next));
    // A list or map of its own, as in [[1, 2] [3, 4]]: to where it ends on the line.
    const Scan::Mark* end = scan.closing_of(*opening);
    const std::size_t length =
        end == nullptr || end->line != closing.line ? rest.size() - next : end->offset - opening->offset + 1;
    return rest.substr(next, length);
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

/// Where `text` holds a ':' that ends a key, with a space or a tab or nothing after it, from `from` on.
std::size_t key_end(std::string_view text, std::size_t from = 0) {
    for (std::size_t at = text.find(':', from); at != std::string_view::npos; at = text.find(':', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] == ' ' || text[at + 1] == '\t') return at;
    }
    return std::string_view::npos;
}

/// What is wrong with `line`, a line without its indentation outside brackets, if it is written as no line
/// of a map or list can be: an item's '-' with no space after it before a bracket, two dashes, or two fields.
std::optional<std::string> block_line_slip(std::string_view line) {
    if (line.size() > 1 && line[0] == '-' && (line[1] == '{' || line[1] == '[')) {
        return "'" + std::string(line.substr(0, 2)) +
               "': an item of a list begins with a '-' and a space, as in '- " + line[1] + "'";
    }
    if (line.substr(0, 3) == "- -")
        return std::string("'- -': an item of a list begins with one '-': is one too many?");
    // The fields before the first bracket: a line of a map holds one, as in "at: 0x60".
    // A bracket that closes none is the slip, which the parser's message names.
    const std::string_view plain = line.substr(0, line.find_first_of("[{"));
    if (plain.find_first_of("]}") != std::string_view::npos) return std::nullopt;
    const std::size_t first = key_end(plain);
    const std::size_t second = first == std::string_view::npos ? first : key_end(plain, first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::size_t start = plain.find_last_of(' ', second - 1);
    const std::string field(trimmed(line.substr(start == std::string_view::npos ? 0 : start + 1)));
    if (second + 1 == line.size()) {
        return "'" + shortened(trimmed(line.substr(first + 1))) +
               "' ends in a ':', which would make it a key within the value: is the ':' one too many?";
    }
    if (plain.find(", ") != std::string_view::npos) {
        return "two fields on one line, parted by a ',': a map on one line is written in '{' and '}', as in "
               "'{a: 1, b: 2}'; is its '{' missing?";
    }
    return "two fields on one line: '" + shortened(field) +
           "' follows a value; give each field a line of its own, or write the map in '{' and '}' with a ',' "
           "between its fields";
}

/// Whether `line`, without its indentation, is a key alone, as "at:" is, whose value begins below it.
bool is_key_alone(std::string_view line) {
    return line.size() > 1 && key_end(line) == line.size() - 1 &&
           line.find_first_of("[]{},'\"-") == std::string_view::npos;
}

}  // namespace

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
    std::string text = scan.text();
    bool in_indentation = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Location where = {top.file, scan.line_at(i)};
        if (text[i] == '\r' && text.compare(i, 2, "\r\n") != 0) {
            throw Error(where,
                        "this line ends in a carriage return alone, which YAML does not read as the end "
                        "of a line: save the file with LF or CRLF line endings");
        }
        if (text[i] == '\t' && in_indentation) {
            if (!scan.is_blank(where.line))
                throw Error(where, "a tab in the indentation: indent with spaces");
            text[i] = ' ';
        }
        in_indentation = text[i] == '\n' || (in_indentation && text[i] == ' ');
    }
    return text;
}

void check_no_stray_comma(const Scan& scan, const Location& top) {
    const std::string& text = scan.text();
    // What YAML reads: comments and the text in quotes are as spaces.
    const auto visible = [&](std::size_t i) {
        return i >= text.size() ? '\n' : scan.part(i) == Scan::Part::kCode ? text[i] : ' ';
    };
    CommaContext context;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool is_outside = scan.depth_at(i) == 0;
        if (visible(i) == ',' && is_outside && context.is_stray()) {
            throw Error({top.file, scan.line_at(i)},
                        "a ',' outside '[ ]' and '{ }' that no value holds: in a list written line by "
                        "line, each item begins with '- ', and a comma separates items only between "
                        "brackets");
        }
        const bool is_closed = (visible(i) == ']' || visible(i) == '}') && scan.depth_at(i + 1) == 0;
        context.step(visible(i), visible(i + 1), is_outside, is_closed);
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

void check_colons(const Scan& scan, const Location& top) {
    const std::string& text = scan.text();
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != ':' || scan.part(i) != Scan::Part::kCode) continue;
        const char before = text[i - 1];
        const char after = text[i + 1];
        // After a key in quotes, as in {"a":1}, YAML needs no space.
        const bool ends_key = std::string_view(" \t\n,[]{}'\"").find(before) == std::string_view::npos;
        if (!ends_key || (after != '[' && after != '{')) continue;
        const int line = scan.line_at(i);
        const std::string_view key = key_before(scan.line(line), i - scan.line_start(line));
        throw Error({top.file, line}, "'" + std::string(key) + ":" + after +
                                          "': a ':' that ends a key needs a space after it, as in '" +
                                          std::string(key) + ": " + after + "'");
    }
}

void check_nothing_after_values(const Scan& scan, const Location& top) {
    if (!scan.brackets_balance()) return;  // the parser's message names the bracket
    for (const Scan::Mark& bracket : scan.brackets()) {
        if (bracket.c == '[' || bracket.c == '{') continue;
        const Scan::Mark& opening = *scan.opening_of(bracket);
        const bool is_nested = scan.depth_at(bracket.offset + 1) > 0;
        const std::string_view words = words_after(scan, bracket, is_nested);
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

/// Fails if line `number`, indented by `indent`, is a key alone whose value stands on the next line that
/// holds any, indented alike: the value of a key alone belongs after it, or below it indented deeper.
void check_value_below(const Scan& scan, int number, std::size_t indent, const Location& top) {
    const std::string_view code = scan.code(number);
    if (!is_key_alone(code.substr(indent))) return;
    int next = number + 1;
    while (next <= scan.line_count() && trimmed(scan.code(next)).empty()) ++next;
    const std::string_view below = scan.code(next);
    if (next > scan.line_count() || below.find_first_not_of(' ') != indent) return;
    const std::string_view value = trimmed(below);
    // A mark that ends or begins a document is no value: the reader tells of it.
    if (value[0] == '-' || is_document_mark(value) || key_end(value) != std::string_view::npos) return;
    throw Error({top.file, next}, "'" + shortened(value) +
                                      "' stands where a field of the map begins: is it the value of '" +
                                      std::string(code.substr(indent, code.size() - indent - 1)) +
                                      "' above? Write it after the ':', as in '" +
                                      std::string(trimmed(code)) + " " + shortened(value) + "'");
}

}  // namespace

void check_block_lines(const Scan& scan, const Location& top) {
    // Where a bracket is missing or one too many, the lines are not what they seem: the parser's message
    // names the bracket.
    if (!scan.brackets_balance()) return;
    for (int number = 1; number <= scan.line_count(); ++number) {
        if (scan.depth_at(scan.line_start(number)) > 0) continue;
        const std::string_view code = scan.code(number);
        const std::size_t indent = code.find_first_not_of(' ');
        if (indent == std::string_view::npos) continue;
        if (const auto slip = block_line_slip(code.substr(indent))) throw Error({top.file, number}, *slip);
        check_value_below(scan, number, indent, top);
    }
}

}  // namespace pqgen
