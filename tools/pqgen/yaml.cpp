#include "tools/pqgen/yaml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include "core/lumetra_params.h"
#include "tools/pqgen/numbers.h"

namespace pqgen {

namespace fs = std::filesystem;

namespace {

/// Fails at the first line that ends in a carriage return alone, or whose indentation holds a tab: the
/// parser reads neither as an editor shows it.
void check_layout(const std::string& text, const Location& top) {
    Location where = top;
    bool in_indentation = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && text.compare(i, 2, "\r\n") != 0) {
            throw Error(where,
                        "this line ends in a carriage return alone, which YAML does not read as the end "
                        "of a line: save the file with LF or CRLF line endings");
        }
        if (text[i] == '\t' && in_indentation)
            throw Error(where, "a tab in the indentation: indent with spaces");
        in_indentation = text[i] == '\n' || (in_indentation && text[i] == ' ');
        if (text[i] == '\n') ++where.line;
    }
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

Visible visible_part(const std::string& text) {
    Visible visible = {text, std::nullopt};
    std::optional<Bracket>& quote = visible.open_quote;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i == 0 ? '\n' : text[i - 1];
        if (c == '\n') {
            ++line;
        } else if (quote) {
            if (c == quote->open) quote.reset();
            visible.text[i] = ' ';
        } else if (c == '#' && std::isspace(static_cast<unsigned char>(before)) != 0) {
            const std::size_t end = std::min(text.find('\n', i), text.size());
            std::fill(visible.text.begin() + static_cast<std::ptrdiff_t>(i),
                      visible.text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            i = end - 1;
        } else if ((c == '\'' || c == '"') &&
                   std::string_view("\n \t[{,:").find(before) != std::string_view::npos) {
            quote = Bracket{c, line};
        }
    }
    return visible;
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

std::vector<YAML::Node> parse(const std::string& text, const Location& top) {
    try {
        return YAML::LoadAll(text);
    } catch (const YAML::Exception& error) {
        if (const auto bracket = unbalanced_bracket(text)) {
            throw Error({top.file, bracket->first}, "malformed YAML: " + bracket->second);
        }
        const Location where = {top.file, error.mark.is_null() ? 1 : error.mark.line + 1};
        throw Error(where, "malformed YAML at or above line " + std::to_string(where.line) + ": " +
                               plain_words(error.msg));
    }
}

}  // namespace

Yaml Yaml::load(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    if (!fs::exists(root / file)) throw Error(top, "missing: there is no such file");
    std::ifstream in(root / file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) throw Error(top, "cannot read this file");
    check_layout(text, top);

    const std::vector<YAML::Node> documents = parse(text, top);
    if (documents.empty() || (documents.size() == 1 && documents[0].IsNull())) {
        throw Error(top, "the file holds no data: fill it or remove it");
    }
    if (documents.size() != 1) {
        throw Error({top.file, std::max(documents[1].Mark().line, 0) + 1},
                    "a second YAML document: a data file holds one, without '---' in it");
    }
    return Yaml(documents[0], top).child(documents[0]);
}

Yaml Yaml::child(const YAML::Node& node) const {
    // The mark of an omitted value points at whatever follows it.
    return {node, node.IsNull() ? where_ : Location{where_.file, node.Mark().line + 1}};
}

const std::string& Yaml::text() const {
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
        if (item.IsNull())
            fail("an empty item in this list: two commas with nothing between, or a '-' alone");
        items.push_back(child(item));
    }
    return items;
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries() const {
    if (!node_.IsMap()) fail("expected a map");
    std::vector<std::pair<Yaml, Yaml>> entries;
    std::map<std::string, Location> seen;
    for (const auto& entry : node_) {
        const Yaml key = child(entry.first);
        const auto [first, is_new] = seen.emplace(key.text(), key.where());
        if (!is_new) key.fail("repeated key '" + key.text() + "', first at " + first->second.text());
        // "{0-3, 8: 1}" reads as the two entries "0-3" and "8".
        const bool is_index = std::isdigit(static_cast<unsigned char>(key.text().c_str()[0])) != 0;
        if (entry.second.IsNull() && node_.Style() == YAML::EmitterStyle::Flow && is_index) {
            key.fail("'" + key.text() + "' has no value: between '{' and '}' a ',' ends an entry, so a key " +
                     "such as '0-3, 8' is written in quotes");
        }
        entries.emplace_back(key, key.child(entry.second));
    }
    return entries;
}

void Yaml::allow_fields(const std::vector<std::string_view>& names) const {
    for (const auto& [key, value] : entries()) {
        const std::string& name = key.text();
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        const std::string hint = name.find(':') != std::string::npos   ? ": write a space after the ':'"
                                 : name.find(' ') != std::string::npos ? ": is a ':' missing?"
                                                                       : "";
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
    std::vector<std::size_t> indices;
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
        for (std::size_t i = first; i <= last; ++i) indices.push_back(i);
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

std::vector<fs::path> yaml_files(const fs::path& root, const fs::path& folder) {
    if (!fs::is_directory(root / folder)) throw Error(top_of(folder), "missing: there is no such folder");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
        const fs::path file = folder / entry.path().filename();
        if (file.extension() == ".yaml" || file.extension() == ".yml") files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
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
