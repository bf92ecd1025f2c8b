#include "tools/pqgen/yaml.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <yaml-cpp/depthguard.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "core/lumetra_params.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/numbers.h"

namespace pqgen {

namespace fs = std::filesystem;

namespace {

/// Whether the line from `begin` holds nothing but spaces and tabs.
bool is_blank_from(const std::string& text, std::size_t begin) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    const std::size_t other = line.find_first_not_of(" \t");
    return other == std::string_view::npos || (other + 1 == line.size() && line[other] == '\r');
}

/// Fails at the first line that ends in a carriage return alone, or whose indentation holds a tab: the
/// parser reads neither as an editor shows it. A line of spaces and tabs alone is blank, as YAML reads it,
/// and the text for the parser holds spaces there in place of its tabs. Positions do not move.
std::string check_layout(std::string text, const Location& top) {
    Location where = top;
    bool in_indentation = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && text.compare(i, 2, "\r\n") != 0) {
            throw Error(where,
                        "this line ends in a carriage return alone, which YAML does not read as the end "
                        "of a line: save the file with LF or CRLF line endings");
        }
        if (text[i] == '\t' && in_indentation) {
            if (!is_blank_from(text, i)) throw Error(where, "a tab in the indentation: indent with spaces");
            text[i] = ' ';
        }
        in_indentation = text[i] == '\n' || (in_indentation && text[i] == ' ');
        if (text[i] == '\n') ++where.line;
    }
    return text;
}

/// A bracket or quote that opened at `line`.
struct Bracket {
    char open;
    int line;
};

/// A text with its comments and the text in quotes blanked, and a quote that is not closed.
struct Visible {
    std::string text;
    std::optional<Bracket> open_quote;
};

/// For each character of `text`: 'c' in a comment, 'q' in quotes (the quotes included) and ' ' elsewhere.
struct Parts {
    std::string kinds;
    std::optional<Bracket> open_quote;
};

Parts parts_of(const std::string& text) {
    Parts parts = {std::string(text.size(), ' '), std::nullopt};
    std::optional<Bracket>& quote = parts.open_quote;
    int line = 1;
    // The last character of the line that is no space: a quote opens a quoted value only where a value
    // begins, as "6 \"" is the plain value 6 ".
    char solid = '\n';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i == 0 ? '\n' : text[i - 1];
        if (c == '\n') solid = '\n';
        if (c == '\n') {
            ++line;
        } else if (quote) {
            if (c == quote->open) quote.reset();
            parts.kinds[i] = 'q';
        } else if (c == '#' && (before == '\n' || before == ' ' || before == '\t' || before == '\r')) {
            const std::size_t end = std::min(text.find('\n', i), text.size());
            std::fill(parts.kinds.begin() + static_cast<std::ptrdiff_t>(i),
                      parts.kinds.begin() + static_cast<std::ptrdiff_t>(end), 'c');
            i = end - 1;
        } else if ((c == '\'' || c == '"') &&
                   std::string_view("\n \t[{,:").find(before) != std::string_view::npos &&
                   std::string_view("\n[{,:-?").find(solid) != std::string_view::npos) {
            quote = Bracket{c, line};
            parts.kinds[i] = 'q';
        }
        if (!quote && c != ' ' && c != '\t' && c != '\n') solid = c;
    }
    return parts;
}

Visible visible_part(const std::string& text) {
    const Parts parts = parts_of(text);
    Visible visible = {text, parts.open_quote};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (parts.kinds[i] != ' ') visible.text[i] = ' ';
    }
    return visible;
}

/// A character that is easily typed or pasted in place of another, or that shows as nothing.
struct Lookalike {
    char32_t code;
    const char* name;
    const char* instead;  ///< the character that belongs in its place, or nothing for one to delete
};

constexpr Lookalike kLookalikes[] = {
    {0x00a0, "a no-break space", "a plain space"},
    {0x00ad, "a soft hyphen, which shows as nothing", nullptr},
    {0x00b7, "a middle dot", "'.'"},
    {0x00d7, "a multiplication sign", "'x'"},
    {0x02bc, "a modifier apostrophe", "'\\''"},
    {0x2007, "a figure space", "a plain space"},
    {0x2009, "a thin space", "a plain space"},
    {0x200a, "a hair space", "a plain space"},
    {0x200b, "a zero-width space, which shows as nothing", nullptr},
    {0x200c, "a zero-width non-joiner, which shows as nothing", nullptr},
    {0x200d, "a zero-width joiner, which shows as nothing", nullptr},
    {0x2010, "a hyphen", "'-'"},
    {0x2011, "a non-breaking hyphen", "'-'"},
    {0x2012, "a figure dash", "'-'"},
    {0x2013, "an en dash", "'-'"},
    {0x2014, "an em dash", "'-'"},
    {0x2018, "a left single quotation mark", "'\\''"},
    {0x2019, "a right single quotation mark", "'\\''"},
    {0x201c, "a left double quotation mark", "'\"'"},
    {0x201d, "a right double quotation mark", "'\"'"},
    {0x2024, "a one dot leader", "'.'"},
    {0x2026, "an ellipsis", "'..'"},
    {0x202f, "a narrow no-break space", "a plain space"},
    {0x2060, "a word joiner, which shows as nothing", nullptr},
    {0x2212, "a minus sign", "'-'"},
    {0x2215, "a division slash", "'/'"},
    {0x2217, "an asterisk operator", "'*'"},
    {0x2236, "a ratio sign", "':'"},
    {0x3000, "an ideographic space", "a plain space"},
    {0xfeff, "a byte order mark, which shows as nothing", nullptr},
};

/// Cyrillic and Greek letters that look like Latin ones, with the Latin letter.
constexpr std::pair<char32_t, char> kForeignLetters[] = {
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'}, {0x039a, 'K'},
    {0x039c, 'M'}, {0x039d, 'N'}, {0x039f, 'O'}, {0x03a1, 'P'}, {0x03a4, 'T'}, {0x03a5, 'Y'}, {0x03a7, 'X'},
    {0x03b1, 'a'}, {0x03bf, 'o'}, {0x03c1, 'p'}, {0x03c5, 'u'}, {0x03c7, 'x'}, {0x0405, 'S'}, {0x0406, 'I'},
    {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'}, {0x041a, 'K'}, {0x041c, 'M'}, {0x041d, 'H'},
    {0x041e, 'O'}, {0x0420, 'P'}, {0x0421, 'C'}, {0x0422, 'T'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0435, 'e'},
    {0x043e, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'},
    {0x0458, 'j'}, {0x04bb, 'h'}, {0x0501, 'd'},
};

constexpr const char* kControlNames[] = {
    "a null byte",         "a control character",
    "a control character", "a control character",
    "a control character", "a control character",
    "a control character", "a bell character",
    "a backspace",         "a tab",
    "a line feed",         "a vertical tab",
    "a form feed",         "a carriage return",
};

std::string code_point(char32_t code) {
    std::string digits = hex(code).substr(2);
    for (char& digit : digits) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    return "U+" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

/// What `code`, which is no printable ASCII, is, and what to write in its place.
struct Description {
    std::string what;    ///< such as "U+2212 (a minus sign)"
    std::string advice;  ///< such as "where '-' belongs"
};

Description described(char32_t code) {
    const auto as = [&](const std::string& what, const std::string& advice) {
        return Description{code_point(code) + " (" + what + ")", advice};
    };
    if (code < std::size(kControlNames)) return as(kControlNames[code], "delete it");
    if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return as("a control character", "delete it");
    for (const Lookalike& lookalike : kLookalikes) {
        if (lookalike.code != code) continue;
        if (lookalike.instead == nullptr) return as(lookalike.name, "delete it");
        return as(lookalike.name, "where " + std::string(lookalike.instead) + " belongs");
    }
    const bool is_greek = code >= 0x0370 && code < 0x0400;
    const bool is_cyrillic = code >= 0x0400 && code < 0x0530;
    const std::string script = is_greek ? "a Greek letter" : "a Cyrillic letter";
    for (const auto& [foreign, latin] : kForeignLetters) {
        if (foreign == code) return as(script, "where the Latin '" + std::string(1, latin) + "' belongs");
    }
    if (is_greek || is_cyrillic) return as(script, "the data is written in Latin letters");
    if (code >= 0xff01 && code <= 0xff5e) {
        const std::string ascii(1, static_cast<char>(code - 0xfee0));
        return as("a full-width '" + ascii + "'", "where '" + ascii + "' belongs");
    }
    if ((code >= 0x2000 && code <= 0x200f) || (code >= 0x2028 && code <= 0x202e) ||
        (code >= 0x2060 && code <= 0x206f)) {
        return as("a space or mark that shows otherwise than it is, or not at all", "delete it");
    }
    return as("a character outside ASCII",
              "the data is written in ASCII, and only comments may hold other characters");
}

/// Whether a comment may hold `code`: any character that shows as itself.
bool is_fit_for_comment(char32_t code) {
    if (code < 0xa0 || code == 0xad || code == 0xfeff || (code >= 0xfff0 && code <= 0xffff)) return false;
    const bool is_space_or_mark = (code >= 0x2000 && code <= 0x200f) || (code >= 0x2028 && code <= 0x202f) ||
                                  (code >= 0x205f && code <= 0x206f);
    return !is_space_or_mark;
}

/// Fails at the first character outside printable ASCII, other than the tab and the line break, and at the
/// first byte that is not UTF-8. Comments may hold characters outside ASCII that show as themselves, as
/// they are never read. The message names the character, which a terminal would show raw or not at all.
void check_characters(const std::string& text, const Location& top) {
    const std::string kinds = parts_of(text).kinds;
    Location where = top;
    std::size_t column = 1;
    for (std::size_t i = 0; i < text.size(); ++column) {
        const char c = text[i];
        if (c == '\n') {
            ++where.line;
            ++i;
            column = 0;
            continue;
        }
        const bool is_plain = (c >= ' ' && c <= '~') || c == '\t' || c == '\r';
        if (is_plain) {
            ++i;
            continue;
        }
        const auto [code, length] = decoded(text, i);
        const std::string at = " at column " + std::to_string(column);
        if (length == 0) {
            throw Error(where, "the byte " + hex(static_cast<unsigned char>(c)) + at +
                                   " is not UTF-8: save the file as UTF-8, and write the data in ASCII");
        }
        if (kinds[i] != 'c' || !is_fit_for_comment(code)) {
            const Description description = described(code);
            throw Error(where, description.what + at + ", " + description.advice);
        }
        i += length;
    }
}

/// The first bracket that is closed by the other kind or by none, or else a quote or the last bracket that
/// is not closed: what to name when the parser gives up, as it does only a line or more below it.
/// Comments and the text in quotes are skipped.
std::optional<std::pair<int, std::string>> unbalanced_bracket(const std::string& text) {
    const Visible visible = visible_part(text);
    std::vector<Bracket> open;
    int line = 1;
    for (const char c : visible.text) {
        if (c == '\n') ++line;
        if (c == '[' || c == '{') open.push_back({c, line});
        if (c != ']' && c != '}') continue;
        if (open.empty()) {
            return std::pair(line, "this '" + std::string(1, c) + "' closes no bracket: is its '" +
                                       std::string(1, c == ']' ? '[' : '{') +
                                       "' missing at or above this line?");
        }
        if (open.back().open != (c == ']' ? '[' : '{')) {
            return std::pair(line, "the '" + std::string(1, open.back().open) + "' of line " +
                                       std::to_string(open.back().line) + " is not closed before this '" +
                                       std::string(1, c) + "'");
        }
        open.pop_back();
    }
    if (const auto& quote = visible.open_quote) {
        return std::pair(quote->line,
                         "the quote " + std::string(1, quote->open) + " of this line is not closed");
    }
    if (open.empty()) return std::nullopt;
    return std::pair(open.back().line,
                     "the '" + std::string(1, open.back().open) + "' of this line is not closed");
}

/// The parser's reason in plain words.
std::string plain_words(const std::string& reason) {
    static const std::map<std::string, std::string> kWords = {
        {"end of map not found",
         "a line that fits no map or list above it: is its '- ' or ':' missing, or is it indented unlike the "
         "lines around it?"},
        {"end of sequence not found",
         "a line that fits no list above it: is it indented unlike the items around it?"},
        {"illegal map value",
         "a ':' where no field can begin: is a ':' or '- ' missing, or a line indented unlike the lines "
         "around it?"},
        {"illegal block entry", "a '- ' where no list can begin: is it indented unlike the items around it?"},
        {"end of map flow not found",
         "a map between '{' and '}' that does not end as it should: is a ',' missing between two entries?"},
        {"end of sequence flow not found",
         "a list between '[' and ']' that does not end as it should: is a ',' missing between two items?"},
        {"illegal EOF in scalar", "a quote is not closed"},
    };
    const auto found = kWords.find(reason);
    return found == kWords.end() ? reason : found->second;
}

/// What a ',' would be to the parser, as the text outside quotes and comments goes by.
class CommaContext {
public:
    /// Whether a ',' here would be part of no value: outside brackets, where an item begins, after a closing
    /// bracket, or in an anchor, tag or alias that begins an item.
    bool is_stray() const { return depth_ == 0 && (at_item_start_ || after_close_ || in_property_); }

    void step(char c, char next) {
        const bool is_space = c == ' ' || c == '\t' || c == '\r';
        const bool is_indicator = (c == '-' || c == ':' || c == '?') && (next == ' ' || next == '\n');
        const bool begins_property = depth_ == 0 && at_item_start_ && (c == '&' || c == '!' || c == '*');
        in_property_ = begins_property || (in_property_ && !is_space && c != '\n');
        if (c == '[' || c == '{') ++depth_;
        if ((c == ']' || c == '}') && depth_ > 0) --depth_;
        after_close_ = (depth_ == 0 && (c == ']' || c == '}')) || (after_close_ && is_space);
        at_item_start_ = c == '\n' || ((is_space || is_indicator || in_property_) && at_item_start_) ||
                         (c == ':' && is_indicator);
    }

private:
    int depth_ = 0;
    bool at_item_start_ = true;  ///< only spaces, "- ", ": " or "? " since the line or the item began
    bool after_close_ = false;   ///< only spaces since a bracket closed at the top
    bool in_property_ = false;
};

/// Fails at a ',' that no value holds, as in "[1]," or "&a," or at the start of a line: YAML has no reading
/// for it, and the parser would run on without end at the top of a file.
void check_no_stray_comma(const std::string& text, const Location& top) {
    const std::string visible = visible_part(text).text;
    Location where = top;
    CommaContext context;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible[i] == ',' && context.is_stray()) {
            throw Error(where,
                        "a ',' outside '[ ]' and '{ }' that no value holds: in a list written line by "
                        "line, each item begins with '- ', and a comma separates items only between "
                        "brackets");
        }
        context.step(visible[i], i + 1 < visible.size() ? visible[i + 1] : '\n');
        if (visible[i] == '\n') ++where.line;
    }
}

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
    const std::size_t times = rest.find(" x ");
    const std::string_view term = trimmed(rest.substr(0, times));
    const std::string_view count = times == std::string_view::npos ? "1" : trimmed(rest.substr(times + 3));
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const std::string_view magnitude = term.substr(term.rfind('-', 0) == 0 ? 1 : 0);
    const bool is_number =
        is_hexadecimal(term)
            ? magnitude.size() > 2 &&
                  magnitude.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string_view::npos
            : !magnitude.empty() && std::isdigit(static_cast<unsigned char>(magnitude[0])) != 0 &&
                  magnitude.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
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

/// Where `comment`, the text after a '#' inside brackets, reads as more of their items, as "nominal 1157,
/// 285," does: a mark typed in the middle of a line, which cuts the rest from the list. It reads so if it
/// ends as the line of a list would, in a ',' or a closing bracket, after items separated by commas: two or
/// more, or one number, or one before a bracket. The first may follow words, and a mark may follow the last.
/// A comment of words, such as "# nominal", "# rows of the bowl" or "# nominal in columns 1, 6", reads as
/// none. The items from the first, or nothing.
std::optional<std::string_view> cut_items(std::string_view comment) {
    comment = comment.substr(0, std::min(comment.find(" #"), comment.find("\t#")));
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

/// Fails at a '#' inside '[ ]' or '{ }' that begins a comment where the rest of the line reads as more of
/// their items: YAML drops them, and the items below move up into their places.
void check_no_cut_list(const std::string& text, const Location& top) {
    const Parts parts = parts_of(text);
    std::vector<char> open;
    Location where = top;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++where.line;
            line_start = i + 1;
            continue;
        }
        // Between brackets, the parser takes a '#' right after a ',' or the bracket for a comment too.
        const bool is_comment =
            parts.kinds[i] == 'c'
                ? i == 0 || parts.kinds[i - 1] != 'c'
                : c == '#' && i > 0 && std::string_view(",[{").find(text[i - 1]) != std::string_view::npos;
        if (is_comment && !open.empty()) {
            const std::size_t end = std::min(text.find('\n', i), text.size());
            const bool is_whole_line = text.find_first_not_of(" \t", line_start) == i;
            if (const auto items = cut_items(std::string_view(text).substr(i + 1, end - i - 1)))
                throw Error(where, cut_by_comment(*items, open.back(), i - line_start + 1, is_whole_line));
            i = end - 1;  // a bracket in the comment opens or closes nothing
            continue;
        }
        if (parts.kinds[i] != ' ') continue;
        if (c == '[' || c == '{') open.push_back(c);
        if ((c == ']' || c == '}') && !open.empty()) open.pop_back();
    }
}

std::vector<YAML::Node> parse(const std::string& text, const Location& top) {
    try {
        return YAML::LoadAll(text);
    } catch (const YAML::DeepRecursion& error) {
        throw Error({top.file, error.mark.is_null() ? 1 : error.mark.line + 1},
                    "lists and maps nested " + std::to_string(error.depth()) +
                        " deep, far deeper than data can need: a value is a number, or a list of them, or a "
                        "list of such lists");
    } catch (const YAML::Exception& error) {
        const bool is_alias = error.msg == YAML::ErrorMsg::UNKNOWN_ANCHOR ||
                              error.msg == YAML::ErrorMsg::ALIAS_NOT_FOUND ||
                              error.msg.rfind(YAML::ErrorMsg::CHAR_IN_ALIAS, 0) == 0;
        if (is_alias && !error.mark.is_null()) {
            throw Error({top.file, error.mark.line + 1},
                        "a '*' where a value begins reads as a YAML alias, which the data does not use: an "
                        "index is a number or a range, as in 3 or 0-3, and a hole is written _");
        }
        if (const auto bracket = unbalanced_bracket(text)) {
            throw Error({top.file, bracket->first}, "malformed YAML: " + bracket->second);
        }
        const Location where = {top.file, error.mark.is_null() ? 1 : error.mark.line + 1};
        throw Error(where, "malformed YAML at or above line " + std::to_string(where.line) + ": " +
                               plain_words(error.msg));
    }
}

}  // namespace

namespace {

/// What `status` is, where it is no plain file.
std::string kind_of(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "no plain file";
    }
}

/// Whether a file system is one whose files the kernel makes as they are read, such as /proc or /sys: their
/// size shows as 0 or 4096 whatever they hold, and a read may wait for ever, as one of /proc/kmsg does.
bool is_made_by_kernel(const struct statfs& system) {
    constexpr decltype(system.f_type) kSystems[] = {PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEBUGFS_MAGIC,
                                                    TRACEFS_MAGIC,       SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
                                                    CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,     PSTOREFS_MAGIC};
    return std::find(std::begin(kSystems), std::end(kSystems), system.f_type) != std::end(kSystems);
}

/// At most kLargestFile + 1 bytes of the plain file `path`. It is opened so that no read can wait, whatever
/// the file turns out to be once open.
std::string read_bounded(const fs::path& path, const Location& top) {
    struct Descriptor {
        int number;
        ~Descriptor() {
            if (number >= 0) ::close(number);
        }
    };
    const Descriptor file = {::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status = {};
    struct statfs system = {};
    if (file.number < 0 || ::fstat(file.number, &status) != 0 || ::fstatfs(file.number, &system) != 0) {
        throw Error(top, "cannot read this file");
    }
    if (!S_ISREG(status.st_mode)) throw Error(top, "this is no plain file: a data file is a plain file");
    if (is_made_by_kernel(system)) {
        throw Error(top,
                    "this is a file that the kernel makes as it is read, such as one of /proc or /sys, not a "
                    "plain file on a disk: a data file is a plain file");
    }
    std::string text(kLargestFile + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t count = ::read(file.number, text.data() + size, text.size() - size);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw Error(top, "cannot read this file");
        if (count == 0) break;
        size += static_cast<std::size_t>(count);
    }
    text.resize(size);
    return text;
}

}  // namespace

std::string read_text(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    const fs::path path = root / file;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_symlink(fs::symlink_status(path, error)) && !fs::exists(status)) {
        throw Error(top, "a link to nothing: link it to a data file, or remove it");
    }
    if (!fs::exists(status)) throw Error(top, "missing: there is no such file");
    if (fs::is_directory(status)) {
        throw Error(top,
                    "a folder named like a data file: a data file is a plain file, so rename the folder "
                    "or move its files out of it");
    }
    if (!fs::is_regular_file(status)) {
        throw Error(top, "this is " + kind_of(status) +
                             (fs::is_symlink(fs::symlink_status(path, error)) ? ", by way of a link" : "") +
                             ", not a plain file: a data file is a plain file");
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) throw Error(top, "cannot read this file");
    const auto too_large = [&](std::uintmax_t bytes) {
        return Error(top, "the file holds " + std::to_string(bytes) + " bytes, beyond the " +
                              std::to_string(kLargestFile) +
                              " (1 MiB) that a data file may hold: split it, or repeat a run of "
                              "numbers as in '64 x 10'");
    };
    if (size > kLargestFile) throw too_large(size);

    std::string text = read_bounded(path, top);
    // It grew while it was read.
    if (text.size() > kLargestFile) throw too_large(text.size());
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) text.erase(0, kByteOrderMark.size());
    text.shrink_to_fit();  // the text is kept with the file's values, and most files are a few kilobytes
    return text;
}

Yaml Yaml::load(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    const auto text = std::make_shared<const std::string>(read_text(root, file));
    check_characters(*text, top);
    const std::string parsed = check_layout(*text, top);
    check_no_stray_comma(parsed, top);
    check_no_cut_list(parsed, top);

    const std::vector<YAML::Node> documents = parse(parsed, top);
    // "{}" or "[]" alone holds as little as an empty file, and would drop what the file held as silently.
    const auto is_empty = [](const YAML::Node& document) {
        return document.IsNull() || ((document.IsMap() || document.IsSequence()) && document.size() == 0);
    };
    if (documents.empty() || (documents.size() == 1 && is_empty(documents[0]))) {
        const bool is_written = !documents.empty() && !documents[0].IsNull();
        throw Error({top.file, is_written ? documents[0].Mark().line + 1 : 1},
                    "the file holds no data: fill it or remove it");
    }
    if (documents.size() != 1) {
        throw Error({top.file, std::max(documents[1].Mark().line, 0) + 1},
                    "a second YAML document: a data file holds one, without '---' in it");
    }
    return Yaml(documents[0], top, text).child(documents[0]);
}

std::string_view Yaml::source_at(const YAML::Node& node) const {
    const int position = node.Mark().pos;
    if (position < 0 || static_cast<std::size_t>(position) > source_->size()) return {};
    return std::string_view(*source_).substr(static_cast<std::size_t>(position));
}

bool Yaml::is_written_null(const YAML::Node& node) const {
    if (!node.IsNull()) return false;
    const std::string_view text = source_at(node);
    constexpr std::string_view kWords[] = {"~", "null", "Null", "NULL"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](std::string_view word) {
        const char after = text.size() > word.size() ? text[word.size()] : ' ';
        return text.substr(0, word.size()) == word &&
               std::string_view(" \t\r\n,]}#").find(after) != std::string_view::npos;
    });
}

Yaml Yaml::child(const YAML::Node& node) const {
    // The mark of an omitted value points at whatever follows it.
    const bool is_omitted = node.IsNull() && !is_written_null(node);
    Location where = is_omitted ? where_ : Location{where_.file, node.Mark().line + 1};
    const std::string_view text = source_at(node);
    const std::size_t position = source_->size() - text.size();
    const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    where.follows_digit_comma = !is_omitted && position >= 2 && !text.empty() && is_digit(text[0]) &&
                                (*source_)[position - 1] == ',' && is_digit((*source_)[position - 2]);
    return {node, where, source_};
}

/// For a "~" or "null", which YAML reads as nothing, where the data may have meant "_".
constexpr const char* kWrittenNull =
    " reads as nothing in YAML: a hole, which leaves the field as it is, is written _";

const std::string& Yaml::text() const {
    if (is_written_null(node_))
        fail("'" + std::string(source_at(node_).substr(0, 1) == "~" ? "~" : "null") + "'" + kWrittenNull);
    if (node_.IsNull())
        fail("expected a value, and nothing is written: a ',' too many, or nothing after a ':'?");
    if (!node_.IsScalar()) fail("expected a single value");
    return node_.Scalar();
}

std::size_t Yaml::size(std::string_view what, std::size_t lowest, std::size_t highest) const {
    return parse_size(text(), *this, what, lowest, highest);
}

std::vector<Yaml> Yaml::items() const {
    if (node_.IsMap()) fail("expected a list");
    if (node_.IsScalar()) return {*this};
    std::vector<Yaml> items;
    items.reserve(node_.size());
    for (const YAML::Node& item : node_) {
        if (item.IsNull() && !is_written_null(item)) {
            fail(
                "an empty item in this list: two commas with nothing between, or a '-' alone; a hole, which "
                "leaves the field as it is, is written _");
        }
        if (item.IsNull()) child(item).text();
        items.push_back(child(item));
    }
    if (node_.Style() == YAML::EmitterStyle::Flow) mark_thousands_splits(items);
    return items;
}

bool Yaml::has_spaced_comma_before(const Yaml& item) const {
    std::size_t at = source_->size() - source_at(item.node_).size();
    const std::size_t start = at;
    while (at > 0 && ((*source_)[at - 1] == ' ' || (*source_)[at - 1] == '\t')) --at;
    return at < start && at > 0 && (*source_)[at - 1] == ',';
}

namespace {

bool is_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

/// Whether `text` is a repeat such as "20 x 10", which ends in its count.
bool ends_in_count(const std::string& text) {
    const std::size_t times = text.rfind(" x ");
    return times != std::string::npos && is_digits(text.substr(times + 3));
}

}  // namespace

void Yaml::mark_thousands_splits(std::vector<Yaml>& items) const {
    const auto is_spaced = [&](const Yaml& item) { return has_spaced_comma_before(item); };
    const bool is_spaced_list = std::any_of(items.begin(), items.end(), is_spaced);
    const auto is_group = [](const Yaml& item) {
        return item.is_text() && item.text().size() == 3 &&
               item.text().find_first_not_of("0123456789") == std::string::npos;
    };
    // A part after the first, as the 567 of "1,234,567", follows one of three digits.
    const auto continues = [&](std::size_t i) {
        return i < items.size() && items[i].where_.follows_digit_comma && items[i].is_text() &&
               is_group(items[i - 1]) && is_thousands_split("1", items[i].text());
    };
    for (std::size_t i = 1; i < items.size(); ++i) {
        const bool is_split = items[i].where_.follows_digit_comma && items[i - 1].is_text() &&
                              items[i].is_text() && is_thousands_split(items[i - 1].text(), items[i].text());
        // A repeat has spaces around its 'x', so a list that holds one is not written without spaces.
        const bool has_repeat = is_split && (items[i - 1].text().find(" x ") != std::string::npos ||
                                             items[i].text().find(" x ") != std::string::npos);
        // As no number begins with 0, [1,024] cannot be two numbers either.
        const bool has_zero = is_split && items[i].text()[0] == '0';
        // "[20 x 1,0]": a list that holds a repeat is not written without spaces, so "20 x 10" was meant.
        if (!is_split && items[i].where_.follows_digit_comma && items[i - 1].is_text() &&
            items[i].is_text() && ends_in_count(items[i - 1].text()) && is_digits(items[i].text())) {
            items[i].cut_count_ =
                std::make_shared<const std::string>(items[i - 1].text() + "," + items[i].text());
        }
        if (!is_split || !(is_spaced_list || has_repeat || has_zero)) continue;
        std::string written = items[i - 1].text() + "," + items[i].text();
        std::size_t last = i;
        while (continues(last + 1)) written += "," + items[++last].text();
        const auto shared = std::make_shared<const std::string>(written);
        for (std::size_t k = i; k <= last; ++k) items[k].thousands_split_ = shared;
        i = last;
    }
}

void Yaml::check_no_thousands_split(bool decimal) const {
    if (thousands_split_) fail(split_by_separators(*thousands_split_, decimal));
    if (!cut_count_) return;
    const std::string& written = *cut_count_;
    const std::size_t comma = written.rfind(',');
    const std::string head = written.substr(0, comma);
    const std::string tail = written.substr(comma + 1);
    fail("'" + written + "' reads as two items, " + head + " and " + tail +
         ", as a ',' separates items: a repeat count holds no ',', so for " + head + tail +
         " leave it out; for two items, write " + head + ", " + tail + " with a space after the comma");
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries() const {
    if (!node_.IsMap()) fail("expected a map");
    std::vector<std::pair<Yaml, Yaml>> entries;
    std::map<std::string, Location> seen;
    for (const auto& entry : node_) {
        const Yaml key = child(entry.first);
        const auto [first, is_new] = seen.emplace(key.text(), key.where());
        if (!is_new) key.fail("repeated key '" + key.text() + "', first at " + first->second.text());
        // "{0-3, 8: 1}" reads as the two entries "0-3" and "8", and "{0: 7,5}" as "0: 7" and "5".
        const bool is_index = std::isdigit(static_cast<unsigned char>(key.text().c_str()[0])) != 0;
        const bool has_no_value = entry.second.IsNull() && !is_written_null(entry.second);
        const bool is_cut = has_no_value && node_.Style() == YAML::EmitterStyle::Flow;
        if (is_cut && key.where().follows_digit_comma) refuse_cut_entry(entries, key, entry.first);
        if (is_cut && is_index) refuse_index_without_value(entries, key, entry.first);
        entries.emplace_back(key, key.child(entry.second));
    }
    return entries;
}

namespace {

bool is_integer_type(const std::string& name) {
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const Type& type) {
        return type.name == name && type.kind != Type::Kind::kFloat;
    });
}

/// Whether `field` is one whole number: an offset, a stride or a count.
bool is_single_number(const std::string& field) {
    return field == "at" || field == "stride" || field == "count";
}

/// The message for "{count: 1,0}" or "{i32: 20 x 1,0}", where `field`'s value `head` is cut before `rest`:
/// where a whole number belongs, the ',' is no decimal comma. Nothing where a float may be meant.
std::optional<std::string> whole_number_cut(const std::string& field, const std::string& head,
                                            const std::string& rest) {
    const std::size_t repeat = head.rfind(" x ");
    const bool is_count =
        repeat != std::string::npos && head.find_first_not_of("0123456789", repeat + 3) == std::string::npos;
    const bool is_single = is_single_number(field);
    if (!is_count && !is_single && !is_integer_type(field)) return std::nullopt;
    const std::string taker = is_count ? "a repeat count" : "'" + field + "'";
    return "'" + head + "," + rest + "': between '{' and '}' a ',' ends an entry, so this one ends before '" +
           rest + "', which is left no value; " + taker + " takes a whole number, so write " + head + rest +
           (is_single ? "" : ", or [" + head + ", " + rest + "] for two items");
}

}  // namespace

void Yaml::refuse_cut_entry(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                            const YAML::Node& written) const {
    check_no_thousands_split_entry(entries, key);
    if (!entries.empty() && entries.back().second.is_text()) {
        const auto whole =
            whole_number_cut(entries.back().first.text(), entries.back().second.text(), key.text());
        if (whole) key.fail(*whole);
    }
    const std::string_view before =
        std::string_view(*source_).substr(0, source_->size() - source_at(written).size() - 1);
    const std::size_t start = before.find_last_not_of("0123456789.") + 1;
    const std::string number = std::string(before.substr(start)) + "," + key.text();
    key.fail("'" + number + "' reads as a decimal comma, which ends the entry before '" + key.text() +
             "' and leaves it no value: write " + std::string(before.substr(start)) + "." + key.text());
}

void Yaml::refuse_index_without_value(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                                      const YAML::Node& written) const {
    // "{0: 5, 1,024: 6}" reads as the keys "1", which has no value, and "024".
    const std::string_view at_key = source_at(written);
    const std::string_view after = at_key.substr(std::min(key.text().size(), at_key.size()));
    if (after.size() > 4 && after[0] == ',' && is_thousands_split(key.text(), after.substr(1, 3)) &&
        std::string_view(":, }").find(after[4]) != std::string_view::npos) {
        const std::string written_key = key.text() + std::string(after.substr(0, 4));
        key.fail("'" + written_key + "': between '{' and '}' a ',' ends an entry, so '" + key.text() +
                 "' is left no value and '" + std::string(after.substr(1, 3)) +
                 "' is a key of its own: " + thousands_readings(written_key, Items::kNone));
    }
    // "{values: 1 x 9, 2}" reads as the entry "values: 1 x 9" and a last key "2", where no key follows
    // as it would after a key such as "0-3, 8".
    const bool ends_list =
        !entries.empty() && entries.back().second.is_text() && entries.size() + 1 == node_.size();
    if (ends_list) {
        key.fail("'" + key.text() + "' has no value: between '{' and '}' a ',' ends an entry, so a list " +
                 "is written in '[' and ']', as in [" + entries.back().second.text() + ", " + key.text() +
                 "]");
    }
    key.fail("'" + key.text() + "' has no value: between '{' and '}' a ',' ends an entry, so a key " +
             "such as '0-3, 8' is written in quotes");
}

void Yaml::check_no_thousands_split_entry(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                          const Yaml& key) {
    if (entries.empty() || !entries.back().second.is_text()) return;
    const std::string& head = entries.back().second.text();
    if (!is_thousands_split(head, key.text())) return;
    const std::string& field = entries.back().first.text();
    // An offset, a stride or a count is one whole number; a repeat count, or an integer field, is no decimal.
    const bool is_single = is_single_number(field);
    const bool is_whole = is_single || head.find(" x ") != std::string::npos || is_integer_type(field);
    const std::string written = head + "," + key.text();
    std::string decimal = written;
    std::replace(decimal.begin(), decimal.end(), ',', '.');
    key.fail("'" + written + "': between '{' and '}' a ',' ends an entry, so this one ends before '" +
             key.text() + "', which is left no value: " +
             thousands_readings(written, is_single ? Items::kNone : Items::kInBrackets) +
             (is_whole ? "" : "; for a decimal, write " + decimal));
}

void Yaml::allow_fields(const std::vector<std::string_view>& names) const {
    for (const auto& [key, value] : entries()) {
        const std::string& name = key.text();
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        const std::string hint = name.find(':') != std::string::npos   ? ": write a space after the ':'"
                                 : name.find(' ') != std::string::npos ? ": is a ':' missing?"
                                                                       : did_you_mean(name, names);
        key.fail("unknown field '" + name + "'" + hint);
    }
}

std::optional<Yaml> Yaml::find(std::string_view name) const {
    for (const auto& [key, value] : entries()) {
        if (key.text() == name) return value;
    }
    return std::nullopt;
}

Yaml Yaml::operator[](std::string_view name) const {
    const auto value = find(name);
    if (!value) fail("missing field '" + std::string(name) + "'");
    return *value;
}

std::size_t parse_size(std::string_view text, const Yaml& source, std::string_view what, std::size_t lowest,
                       std::size_t highest) {
    check_no_plus_sign(text, source.where());
    if (has_thousands_separators(text)) {
        source.fail("'" + std::string(text) + "' has a thousands separator, which " + std::string(what) +
                    " is written without: " + thousands_readings(text, Items::kNone));
    }
    const bool is_negative = text.substr(0, 1) == "-";
    const bool is_hex = is_hexadecimal(text);
    const std::string_view digits = text.substr((is_negative ? 1 : 0) + (is_hex ? 2 : 0));
    const char* end = digits.data() + digits.size();
    std::size_t size = 0;
    const auto result = std::from_chars(digits.data(), end, size, is_hex ? 16 : 10);
    const bool is_whole = !digits.empty() && result.ptr == end && result.ec != std::errc::invalid_argument;
    if (is_whole && !is_hex) check_no_leading_zero(text, source.where());

    const std::string fault = !is_whole                                    ? "is not a whole number"
                              : is_negative                                ? "is negative"
                              : result.ec != std::errc() || size > highest ? "is too large"
                              : size < lowest                              ? "is too small"
                                                                           : "";
    if (fault.empty()) return size;
    const auto shown = [&](std::size_t bound) { return is_hex ? hex(bound) : std::to_string(bound); };
    const std::string range = "a whole number from " + shown(lowest) + " to " + shown(highest);
    if (text.empty()) source.fail("expected " + std::string(what) + ", " + range);
    source.fail("'" + std::string(text) + "' " + fault + ": " + std::string(what) + " is " + range);
}

std::vector<std::size_t> parse_indices(const Yaml& key, std::size_t count, std::string_view what) {
    const std::string& text = key.text();
    if (count == 0) key.fail("there is no element to choose");
    std::vector<std::size_t> indices;
    // An index named twice is a slip, and a key that named a long range many times would take gigabytes.
    std::vector<bool> named(count);
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        const std::string_view span = trimmed(std::string_view(text).substr(begin, end - begin));
        if (span.empty()) key.fail("an empty item in '" + text + "': two commas with nothing between them?");
        // A minus sign at the front is that of a number, which parse_size() refuses.
        const std::size_t dash = span.find('-', 1);
        const std::string_view from = trimmed(span.substr(0, dash));
        const std::string_view to = dash == std::string_view::npos ? from : trimmed(span.substr(dash + 1));
        const std::size_t first = parse_size(from, key, what, 0, count - 1);
        const std::size_t last = parse_size(to, key, what, 0, count - 1);
        if (first > last) {
            key.fail("'" + std::string(span) + "' is reversed: write " + std::string(to) + "-" +
                     std::string(from));
        }
        for (std::size_t i = first; i <= last; ++i) {
            if (named[i])
                key.fail("'" + text + "' names " + std::to_string(i) + " twice: name each index once");
            named[i] = true;
            indices.push_back(i);
        }
        begin = end + 1;
    }
    return indices;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

bool is_name(std::string_view text) {
    return text.find_first_of("abcdefghijklmnopqrstuvwxyz") == 0 &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

namespace {

/// Whether `name` is hidden, or a copy that an editor or a merge leaves beside a file.
bool is_passed_over(const std::string& name) {
    const auto ends_in = [&](std::string_view end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return name.empty() || name[0] == '.' || ends_in("~") || ends_in(".orig") || ends_in(".swp") ||
           ends_in(".bak");
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// Fails at a file name that holds a character outside printable ASCII, naming it.
void check_name_characters(const fs::path& file) {
    const std::string name = file.filename().string();
    for (std::size_t i = 0; i < name.size();) {
        const auto [code, length] = decoded(name, i);
        if (length == 0) {
            throw Error(top_of(file), "the name holds the byte " + hex(static_cast<unsigned char>(name[i])) +
                                          ", which is not UTF-8: a data file is named in lower case, digits "
                                          "and '_' and ends in .yaml");
        }
        if (code < 0x20 || code >= 0x7f) {
            const Description description = described(code);
            throw Error(top_of(file), "the name holds " + description.what + ", " + description.advice +
                                          ": a data file is named in lower case, digits and '_' and ends in "
                                          ".yaml");
        }
        i += length;
    }
}

}  // namespace

std::vector<fs::path> yaml_files(const fs::path& root, const fs::path& folder, Subfolders subfolders) {
    std::error_code error;
    if (fs::exists(root / folder, error) && !fs::is_directory(root / folder, error)) {
        throw Error(top_of(folder), "this is a file, where a folder belongs");
    }
    if (!fs::is_directory(root / folder, error))
        throw Error(top_of(folder), "missing: there is no such folder");
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    fs::directory_iterator entries(root / folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (is_passed_over(name)) continue;
        const fs::path file = folder / name;
        const std::string extension = lower_case(file.extension().string());
        if (entries->is_directory(error)) {
            folders.push_back(file);
        } else if (extension == ".yaml" || extension == ".yml") {
            files.push_back(file);
        }
    }
    if (error) throw Error(top_of(folder), "cannot read this folder");
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : folders) {
        if (subfolders == Subfolders::kAllowed) continue;
        check_name_characters(file);
        const std::string extension = lower_case(file.extension().string());
        if (extension == ".yaml" || extension == ".yml") {
            throw Error(top_of(file),
                        "a folder named like a data file: a data file is a plain "
                        "file, so rename the folder or move its files out of it");
        }
        throw Error(top_of(file), "a folder in " + folder.generic_string() +
                                      "/, whose files would be passed over: move them into " +
                                      folder.generic_string() + "/, or the folder out of the data");
    }
    for (const fs::path& file : files) {
        check_name_characters(file);
        if (file.extension() != ".yaml" && lower_case(file.extension().string()) == ".yaml") {
            throw Error(top_of(file),
                        "a data file ends in .yaml, in lower case: rename it, or the build passes it over");
        }
        if (file.extension() != ".yaml" || !is_name(file.stem().string())) {
            throw Error(top_of(file), "a data file is named in lower case, digits and '_' and ends in .yaml");
        }
    }
    return files;
}

Location top_of(const fs::path& file) {
    return {std::make_shared<const std::string>(file.generic_string()), 1};
}

}  // namespace pqgen
