#include "tools/pqgen/yaml.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

#include "tools/pqgen/characters.h"
#include "tools/pqgen/data_files.h"
#include "tools/pqgen/layout.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/spellings.h"
#include "tools/pqgen/yaml_parser.h"

namespace pqgen {

namespace fs = std::filesystem;

std::shared_ptr<const Scan> Yaml::read(const fs::path& root, const fs::path& file) {
    auto scan = std::make_shared<const Scan>(read_text(root, file));
    check_no_merge_marks(*scan, top_of(file));
    return scan;
}

Yaml Yaml::load(const fs::path& root, const fs::path& file) {
    return load(file, read(root, file));
}

Yaml Yaml::load(const fs::path& file, std::shared_ptr<const Scan> scan) {
    const Location top = top_of(file);
    check_characters(*scan, top);
    const std::string parsed = check_layout(*scan, top);
    check_no_stray_comma(*scan, top);
    check_no_cut_list(*scan, top);
    check_quotes(*scan, top);
    check_block_lines(*scan, top);
    check_colons(*scan, top);
    check_nothing_after_values(*scan, top);
    const YAML::Node document = parse_document(*scan, parsed, top);
    return Yaml(document, top, std::move(scan)).child(document);
}

std::string_view Yaml::source_at(const YAML::Node& node) const {
    const int position = node.Mark().pos;
    if (position < 0 || static_cast<std::size_t>(position) > source_->text().size()) return {};
    return std::string_view(source_->text()).substr(static_cast<std::size_t>(position));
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
    const std::size_t position = source_->text().size() - text.size();
    const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    where.follows_digit_comma = !is_omitted && position >= 2 && !text.empty() && is_digit(text[0]) &&
                                (source_->text())[position - 1] == ',' &&
                                is_digit((source_->text())[position - 2]);
    return {node, where, source_};
}

/// For a "~" or "null", which YAML reads as nothing, where the data may have meant "_".
const std::string kWrittenNull = " reads as nothing in YAML: " + std::string(kHoleIsWritten);

const std::string& Yaml::text() const {
    if (is_written_null(node_))
        fail("'" + std::string(source_at(node_).substr(0, 1) == "~" ? "~" : "null") + "'" + kWrittenNull);
    if (node_.IsNull())
        fail("expected a value, and nothing is written: a ',' too many, or nothing after a ':'?");
    if (!node_.IsScalar()) fail("expected a single value");
    return node_.Scalar();
}

std::size_t Yaml::whole_number(std::string_view what, std::size_t lowest, std::size_t highest) const {
    if (is_written_null(node_))
        refuse_null_size(source_at(node_).substr(0, 1), where_, what, lowest, highest);
    return parse_size(text(), where_, what, lowest, highest);
}

std::vector<Yaml> Yaml::items() const {
    if (node_.IsMap()) fail("expected a list");
    if (node_.IsScalar()) return {*this};
    std::vector<Yaml> items;
    items.reserve(node_.size());
    std::optional<YAML::Mark> previous;  // a Node is not assigned, as that would change the document
    for (const YAML::Node& item : node_) {
        if (item.IsNull() && !is_written_null(item)) refuse_empty_item(previous, item);
        if (item.IsNull()) child(item).text();
        items.push_back(child(item));
        previous = item.Mark();
    }
    if (node_.Style() == YAML::EmitterStyle::Flow) mark_thousands_splits(items);
    return items;
}

void Yaml::refuse_empty_item(const std::optional<YAML::Mark>& previous, const YAML::Node& item) const {
    const Scan& scan = *source_;
    const YAML::Mark from = previous.value_or(node_.Mark());
    const YAML::Mark to = item.Mark();
    constexpr std::string_view kHole = kHoleIsWritten;
    if (node_.Style() != YAML::EmitterStyle::Flow && !from.is_null()) {
        // The item's mark points at whatever follows it, lines below perhaps: its '-' stands between.
        const int last = to.is_null() ? scan.line_count() : to.line + 1;
        const std::string dash =
            std::string(static_cast<std::size_t>(std::max(node_.Mark().column, 0)), ' ') + "-";
        for (int line = from.line + 1; line <= last; ++line) {
            const std::string_view code = scan.code(line);
            if (code.substr(0, code.find_last_not_of(" \t") + 1) != dash) continue;
            throw Error({where_.file, line},
                        "a '-' alone, with no item after it: write the item after the '- ', "
                        "or delete the line; " +
                            std::string(kHole));
        }
    }
    if (node_.Style() == YAML::EmitterStyle::Flow && !from.is_null()) {
        if (const auto line = line_of_empty_item(from)) {
            throw Error({where_.file, *line},
                        "an empty item in this list: two commas with nothing between them, or a ',' where an "
                        "item belongs; " +
                            std::string(kHole));
        }
    }
    fail("an empty item in this list: two commas with nothing between, or a '-' alone; " +
         std::string(kHole));
}

std::optional<int> Yaml::line_of_empty_item(const YAML::Mark& from) const {
    // The ',' or the '[' after which nothing stands before the next ',' or the ']'.
    const Scan& scan = *source_;
    const std::string& text = scan.text();
    std::optional<char> last;
    for (auto at = static_cast<std::size_t>(from.pos); at < text.size(); ++at) {
        const char c = text[at];
        if (scan.part(at) != Scan::Part::kCode || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if ((c == ',' || c == ']') && (last == ',' || (last == '[' && c == ','))) return scan.line_at(at);
        last = c;
    }
    return std::nullopt;
}

void Yaml::refuse_empty_key(const YAML::Node& key, const YAML::Node& value) const {
    // The mark of a key that is nothing is where its ':' or the ',' before it stands.
    if (key.Mark().is_null())
        fail("expected a value, and nothing is written: a ',' too many, or nothing after a ':'?");
    const Location where = {where_.file, key.Mark().line + 1};
    if (node_.Style() == YAML::EmitterStyle::Flow && value.IsNull() && !is_written_null(value)) {
        throw Error(where,
                    "an empty entry in this map: two commas with nothing between them, or a ':' with no key "
                    "before it");
    }
    throw Error(where, "a ':' with no key before it: write the key before the ':', or delete the ':'");
}

bool Yaml::has_spaced_comma_before(const Yaml& item) const {
    std::size_t at = source_->text().size() - source_at(item.node_).size();
    const std::size_t start = at;
    while (at > 0 && ((source_->text())[at - 1] == ' ' || (source_->text())[at - 1] == '\t')) --at;
    return at < start && at > 0 && (source_->text())[at - 1] == ',';
}

void Yaml::mark_thousands_splits(std::vector<Yaml>& items) const {
    std::vector<ListItem> read;
    read.reserve(items.size());
    for (const Yaml& item : items) {
        read.push_back({item.is_text() ? std::string_view(item.text()) : std::string_view(), item.is_text(),
                        item.where_.follows_digit_comma, has_spaced_comma_before(item)});
    }
    for (const ListSplit& split : thousands_splits(read)) {
        const auto shared = std::make_shared<const std::string>(split.written);
        for (std::size_t k = split.first; k <= split.last; ++k)
            (split.is_cut_count ? items[k].cut_count_ : items[k].thousands_split_) = shared;
    }
}

void Yaml::check_no_thousands_split(bool decimal) const {
    if (thousands_split_) fail(split_by_separators(*thousands_split_, decimal));
    if (cut_count_) fail(cut_count(*cut_count_));
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries() const {
    if (!node_.IsMap()) fail("expected a map");
    std::vector<std::pair<Yaml, Yaml>> entries;
    std::map<std::string, Location> seen;
    for (const auto& entry : node_) {
        if (entry.first.IsNull() && !is_written_null(entry.first))
            refuse_empty_key(entry.first, entry.second);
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

void Yaml::refuse_cut_entry(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                            const YAML::Node& written) const {
    check_no_thousands_split_entry(entries, key);
    if (!entries.empty() && entries.back().second.is_text()) {
        const auto whole =
            whole_number_cut(entries.back().first.text(), entries.back().second.text(), key.text());
        if (whole) key.fail(*whole);
    }
    const std::string_view before =
        std::string_view(source_->text()).substr(0, source_->text().size() - source_at(written).size() - 1);
    key.fail(decimal_comma_cut(before, key.text()));
}

void Yaml::refuse_index_without_value(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                                      const YAML::Node& written) const {
    // "{0:22, 1: 2}" reads as the key "0:22", which has no value.
    const std::size_t colon = key.text().find(':');
    if (colon != std::string::npos) {
        const std::string before = key.text().substr(0, colon);
        const std::string after = key.text().substr(colon + 1);
        key.fail("'" + key.text() + "' has no value: a ':' that ends a key needs a space after it, as in '" +
                 before + ": " + after + "'");
    }
    // "{0: 5, 1,024: 6}" reads as the keys "1", which has no value, and "024".
    const std::string_view at_key = source_at(written);
    if (const auto split =
            thousands_key_split(key.text(), at_key.substr(std::min(key.text().size(), at_key.size()))))
        key.fail(*split);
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
    const auto reason =
        thousands_split_entry(entries.back().first.text(), entries.back().second.text(), key.text());
    if (reason) key.fail(*reason);
}

void Yaml::allow_fields(Entry kind) const {
    const std::vector<std::string_view>& names = fields_of(kind);
    for (const auto& [key, value] : entries()) {
        const std::string& name = key.text();
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        key.fail("unknown field '" + name + "'" + unknown_field_hint(kind, name));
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

}  // namespace pqgen
