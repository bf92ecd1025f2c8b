#include "tools/pqgen/yaml_parser.h"

#include <yaml-cpp/depthguard.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pqgen {
namespace {

/// The first bracket that is closed by the other kind or by none, or else a quote or the last bracket that
/// is not closed: what to name when the parser gives up, as it does only a line or more below it.
/// Comments and the text in quotes are skipped.
std::optional<std::pair<int, std::string>> unbalanced_bracket(const Scan& scan) {
    std::vector<Scan::Mark> open;
    for (const Scan::Mark& mark : scan.brackets()) {
        const char c = mark.c;
        const int line = mark.line;
        if (c == '[' || c == '{') open.push_back(mark);
        if (c != ']' && c != '}') continue;
        if (open.empty()) {
            return std::pair(line, "this '" + std::string(1, c) + "' closes no bracket: is its '" +
                                       std::string(1, c == ']' ? '[' : '{') +
                                       "' missing at or above this line?");
        }
        if (open.back().c != (c == ']' ? '[' : '{')) {
            return std::pair(line, "the '" + std::string(1, open.back().c) + "' of line " +
                                       std::to_string(open.back().line) + " is not closed before this '" +
                                       std::string(1, c) + "'");
        }
        open.pop_back();
    }
    if (const auto& quote = scan.open_quote()) {
        return std::pair(quote->line,
                         "the quote " + std::string(1, quote->c) + " of this line is not closed");
    }
    if (open.empty()) return std::nullopt;
    return std::pair(open.back().line,
                     "the '" + std::string(1, open.back().c) + "' of this line is not closed");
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

std::vector<YAML::Node> parse_all(const Scan& scan, const std::string& text, const Location& top) {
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
        if (const auto bracket = unbalanced_bracket(scan)) {
            throw Error({top.file, bracket->first}, "malformed YAML: " + bracket->second);
        }
        const Location where = {top.file, error.mark.is_null() ? 1 : error.mark.line + 1};
        const std::string_view code = scan.code(where.line);
        const std::size_t dash = code.find_first_not_of(" \t");
        if (dash != std::string_view::npos &&
            code.substr(dash, code.find_last_not_of(" \t") + 1 - dash) == "-") {
            throw Error(
                where,
                "a '-' alone, with no item after it, and indented unlike the items of the list above "
                "it: write the item after the '- ', indented as the others are, or delete the line; a "
                "hole, which leaves the field as it is, is written _");
        }
        throw Error(where, "malformed YAML at or above line " + std::to_string(where.line) + ": " +
                               plain_words(error.msg));
    }
}

/// The line at which a second document begins: a "---" after data or after another "---". The parser's
/// mark of an empty document points at whatever follows it, lines below perhaps.
std::optional<int> second_document_line(const Scan& scan) {
    bool has_begun = false;
    for (int number = 1; number <= scan.line_count(); ++number) {
        const std::string_view code = scan.code(number);
        const bool is_start =
            code.substr(0, 3) == "---" && (code.size() == 3 || code[3] == ' ' || code[3] == '\t');
        if (is_start && has_begun) return number;
        if (is_start || code.find_first_not_of(" \t") != std::string_view::npos) has_begun = true;
    }
    return std::nullopt;
}

}  // namespace

YAML::Node parse_document(const Scan& scan, const std::string& text, const Location& top) {
    const std::vector<YAML::Node> documents = parse_all(scan, text, top);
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
        throw Error(
            {top.file, second_document_line(scan).value_or(std::max(documents[1].Mark().line, 0) + 1)},
            "a second YAML document: a data file holds one, without '---' in it");
    }
    return documents[0];
}

}  // namespace pqgen
