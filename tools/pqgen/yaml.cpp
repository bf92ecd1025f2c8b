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
    // The first character that the data may not hold is told, unless the parser refuses the text before it:
    // a '#' that begins no comment, as in "[20,#note", leaves what follows it no comment. The parser reads no
    // text that holds a byte that is not UTF-8 or a control.
    const auto encoding = encoding_slip(*scan, top);
    const auto character = character_slip(*scan, top);
    if (encoding && (!character || encoding->offset < character->offset)) throw encoding->error;
    if (character && !encoding) check_no_refusal_before(*scan, scan->text(), top, character->offset);
    if (character) throw character->error;
    const std::string parsed = check_layout(*scan, top);
    check_no_stray_comma(*scan, top);
    check_no_cut_list(*scan, top);
    check_quotes(*scan, top);
    check_block_lines(*scan, top);
    check_colons(*scan, top);
    check_nothing_after_values(*scan, top);
    std::shared_ptr<const YamlTree> tree = parse_document(*scan, parsed, top);
    const YamlNode& root = tree->nodes[tree->root];
    return Yaml(tree, root, top, std::move(scan)).child(root);
}

std::string_view Yaml::source_at(const YamlNode& node) const {
    if (node.offset > source_->text().size()) return {};
    return std::string_view(source_->text()).substr(node.offset);
}

bool Yaml::is_null(const YamlNode& node) {
    return node.kind == YamlNode::Kind::kText && node.style == YamlNode::Style::kPlain &&
           (node.text.empty() || is_written_null(node));
}

bool Yaml::is_written_null(const YamlNode& node) {
    if (node.kind != YamlNode::Kind::kText || node.style != YamlNode::Style::kPlain) return false;
    constexpr std::string_view kWords[] = {"~", "null", "Null", "NULL"};
    return std::find(std::begin(kWords), std::end(kWords), node.text) != std::end(kWords);
}

std::size_t Yaml::lines_mark(const YamlNode& node) const {
    // The last character before the text's lines that is neither a space nor in a comment.
    const std::string& text = source_->text();
    std::size_t at = std::min(node.offset, text.size());
    while (at > 0 && (source_->part(at - 1) != Scan::Part::kCode ||
                      std::string_view(" \t\r\n").find(text[at - 1]) != std::string_view::npos)) {
        --at;
    }
    // Past the signs of its indentation and of its last line break, as in "|-" or ">2".
    while (at > 1 && std::string_view("-+0123456789").find(text[at - 1]) != std::string_view::npos) --at;
    return at == 0 ? 0 : at - 1;
}

Yaml Yaml::child(const YamlNode& node) const {
    // An omitted value is told at the line of what holds it.
    const bool is_omitted = node.is_omitted;
    Location where = is_omitted ? where_ : Location{where_.file, node.line};
    const std::string_view text = source_at(node);
    const std::size_t position = source_->text().size() - text.size();
    const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    where.follows_digit_comma = !is_omitted && position >= 2 && !text.empty() && is_digit(text[0]) &&
                                (source_->text())[position - 1] == ',' &&
                                is_digit((source_->text())[position - 2]);
    return {tree_, node, where, source_};
}

/// For a "~" or "null", which YAML reads as nothing, where the data may have meant "_".
constexpr const char* kWrittenNull =
    " reads as nothing in YAML: a hole, which leaves the field as it is, is written _";

const std::string& Yaml::text() const {
    if (is_written_null(*node_))
        fail("'" + std::string(node_->text == "~" ? "~" : "null") + "'" + kWrittenNull);
    if (is_null(*node_))
        fail("expected a value, and nothing is written: a ',' too many, or nothing after a ':'?");
    if (node_->is_pair && node_->count == 2) {
        const Yaml key = child(tree_->item(*node_, 0));
        const Yaml value = child(tree_->item(*node_, 1));
        const std::string written =
            key.is_text() && value.is_text() ? "'" + key.text() + ": " + value.text() + "'" : "it";
        fail("a ':' and a space in a list between '[' and ']' make a map of the item, as of " + written +
             ": a list holds single values, parted by ',' alone");
    }
    if (node_->kind != YamlNode::Kind::kText) fail("expected a single value");
    if (node_->style == YamlNode::Style::kLines) {
        const std::size_t mark = lines_mark(*node_);
        const char indicator = source_->text()[mark];
        throw Error({where_.file, source_->line_at(mark)},
                    "'" + std::string(1, indicator) +
                        "' makes a text of the lines below it, which no value of "
                        "the data is: remove the '" +
                        std::string(1, indicator) + "', and the lines below are read as the value");
    }
    return node_->text;
}

std::size_t Yaml::whole_number(std::string_view what, std::size_t lowest, std::size_t highest) const {
    return parse_size(text(), where_, what, lowest, highest);
}

std::vector<Yaml> Yaml::items() const {
    if (is_map()) fail("expected a list");
    if (is_null(*node_)) return {};
    if (is_text()) {
        // "(10, 32, 96)" reads as one text.
        const std::string& written = node_->text;
        if (node_->style == YamlNode::Style::kPlain && written.size() > 2 && written.front() == '(' &&
            written.back() == ')' && written.find(',') != std::string::npos) {
            fail("'" + written.substr(0, 24) + (written.size() > 24 ? "...'" : "'") +
                 ": a list is written in '[' and ']', as in [" +
                 written.substr(1, std::min<std::size_t>(written.size() - 2, 20)) +
                 (written.size() > 22 ? "...]" : "]"));
        }
        return {*this};
    }
    std::vector<Yaml> items;
    items.reserve(node_->count);
    for (std::uint32_t i = 0; i < node_->count; ++i) {
        const YamlNode& item = tree_->item(*node_, i);
        if (is_null(item) && !is_written_null(item)) refuse_empty_item(item);
        if (is_null(item)) child(item).text();
        items.push_back(child(item));
    }
    if (node_->is_flow) mark_thousands_splits(items);
    return items;
}

void Yaml::refuse_empty_item(const YamlNode& item) const {
    constexpr const char* kHole = "a hole, which leaves the field as it is, is written _";
    // An item that is nothing stands where its '-' does.
    if (!node_->is_flow && item.offset < source_->text().size() && source_->text()[item.offset] == '-') {
        throw Error(
            {where_.file, item.line},
            "a '-' alone, with no item after it: write the item after the '- ', or delete the line; " +
                std::string(kHole));
    }
    fail("an empty item in this list: two commas with nothing between, or a '-' alone; " +
         std::string(kHole));
}

void Yaml::refuse_empty_key(const YamlNode& key, const YamlNode& value) const {
    // The place of a key that is nothing is where its ':' or the ',' before it stands.
    const Location where = {where_.file, key.line};
    if (node_->is_flow && is_null(value) && !is_written_null(value)) {
        throw Error(where,
                    "an empty entry in this map: two commas with nothing between them, or a ':' with no key "
                    "before it");
    }
    throw Error(where, "a ':' with no key before it: write the key before the ':', or delete the ':'");
}

bool Yaml::has_spaced_comma_before(const Yaml& item) const {
    std::size_t at = source_->text().size() - source_at(*item.node_).size();
    const std::size_t start = at;
    while (at > 0 && ((source_->text())[at - 1] == ' ' || (source_->text())[at - 1] == '\t')) --at;
    return at < start && at > 0 && (source_->text())[at - 1] == ',';
}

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
        const auto is_repeat = [](const Yaml& item) {
            const auto repeat = read_repeat(item.text());
            return repeat && repeat->is_spaced;
        };
        const bool has_repeat = is_split && (is_repeat(items[i - 1]) || is_repeat(items[i]));
        // As no number begins with 0, [1,024] cannot be two numbers either.
        const bool has_zero = is_split && items[i].text()[0] == '0';
        // "[20 x 1,0]": a list that holds a repeat is not written without spaces, so "20 x 10" was meant.
        if (!is_split && items[i].where_.follows_digit_comma && items[i - 1].is_text() &&
            items[i].is_text() && ends_in_count(items[i - 1].text()) &&
            items[i].text().find_first_not_of("0123456789") == std::string::npos &&
            !items[i].text().empty()) {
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
    if (cut_count_) fail(cut_count(*cut_count_));
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries() const {
    if (!is_map()) fail("expected a map");
    std::vector<std::pair<Yaml, Yaml>> entries;
    entries.reserve(node_->count / 2);
    std::map<std::string, Location> seen;
    for (std::uint32_t i = 0; i + 1 < node_->count; i += 2) {
        const YamlNode& written_key = tree_->item(*node_, i);
        const YamlNode& written_value = tree_->item(*node_, i + 1);
        if (is_null(written_key) && !is_written_null(written_key))
            refuse_empty_key(written_key, written_value);
        const Yaml key = child(written_key);
        const auto [first, is_new] = seen.emplace(key.text(), key.where());
        if (!is_new) key.fail("repeated key '" + key.text() + "', first at " + first->second.text());
        // "{0-3, 8: 1}" reads as the two entries "0-3" and "8", and "{0: 7,5}" as "0: 7" and "5".
        const bool is_index = std::isdigit(static_cast<unsigned char>(key.text().c_str()[0])) != 0;
        const bool has_no_value = is_null(written_value) && !is_written_null(written_value);
        const bool is_cut = has_no_value && node_->is_flow;
        if (is_cut && key.where().follows_digit_comma) refuse_cut_entry(entries, key, written_key);
        if (is_cut && is_index) refuse_index_without_value(entries, key, written_key);
        entries.emplace_back(key, key.child(written_value));
    }
    return entries;
}

void Yaml::refuse_cut_entry(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                            const YamlNode& written) const {
    check_no_thousands_split_entry(entries, key);
    if (!entries.empty() && entries.back().second.is_text()) {
        const auto whole =
            whole_number_cut(entries.back().first.text(), entries.back().second.text(), key.text());
        if (whole) key.fail(*whole);
    }
    const std::string_view before =
        std::string_view(source_->text()).substr(0, source_->text().size() - source_at(written).size() - 1);
    const std::size_t start = before.find_last_not_of("0123456789.") + 1;
    const std::string number = std::string(before.substr(start)) + "," + key.text();
    key.fail("'" + number + "' reads as a decimal comma, which ends the entry before '" + key.text() +
             "' and leaves it no value: write " + std::string(before.substr(start)) + "." + key.text());
}

void Yaml::refuse_index_without_value(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                                      const YamlNode& written) const {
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
        !entries.empty() && entries.back().second.is_text() && entries.size() + 1 == node_->count / 2;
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

}  // namespace pqgen
