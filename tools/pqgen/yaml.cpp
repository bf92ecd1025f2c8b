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
    check_no_merge_marks(*scan, first_line_of(file));
    return scan;
}

Yaml Yaml::load(const fs::path& root, const fs::path& file) {
    return load(file, read(root, file));
}

Yaml Yaml::load(const fs::path& file, std::shared_ptr<const Scan> scan) {
    const Location top = first_line_of(file);
    // The first character that the data may not hold is told, unless the parser refuses the text before it:
    // a '#' that begins no comment, as in "[20,#note", leaves what follows it no comment. The parser reads no
    // text that holds a byte that is not UTF-8 or a control.
    const auto encoding = encoding_slip(*scan, top);
    const auto character = character_slip(*scan, top);
    if (encoding && (!character || encoding->offset < character->offset)) throw encoding->error;
    if (character && !encoding)
        ParsedText(*scan, text_for_parser(*scan), top).check_no_refusal_before(character->offset);
    if (character) throw character->error;
    // The parser reads the text once, as the layout check gives it, and what it gave is told after the checks
    // below, or where one of them fails.
    const ParsedText parsed(*scan, check_layout(*scan, top), top);
    try {
        check_no_stray_comma(*scan, top);
        check_no_cut_list(*scan, top);
        check_quotes(*scan, top);
        check_block_lines(*scan, top);
        check_colons(*scan, top);
        check_nothing_after_values(*scan, top);
    } catch (const Error& error) {
        // These read the text as it looks, which a form of YAML that the data does not use may mislead: a tag
        // such as !<tag:yaml.org,2002:str> holds a ','.
        parsed.check_no_form_above(error.where.line);
        throw;
    }
    std::shared_ptr<const YamlTree> tree = parsed.document();
    const YamlNode& root = tree->nodes[tree->root];
    return Yaml(tree, root, top, std::move(scan)).child(root);
}

bool Yaml::is_null(const YamlNode& node) {
    return node.kind == YamlNode::Kind::kText && node.style == YamlNode::Style::kPlain &&
           (node.text.empty() || is_written_null(node));
}

bool Yaml::is_written_null(const YamlNode& node) {
    if (node.kind != YamlNode::Kind::kText || node.style != YamlNode::Style::kPlain) return false;
    return pqgen::is_null_word(node.text);
}

std::size_t Yaml::lines_mark(const YamlNode& node) const {
    // The parser marks where the text's lines begin, and not the '|' or '>' before them: that is the lexer's
    // last mark of a text of lines at or before it.
    const std::size_t begins = std::min(node.offset, source_->text().size());
    std::size_t mark = 0;
    for (const Scan::Token& token : source_->tokens()) {
        if (token.offset > begins) break;
        if (token.kind == Scan::Token::Kind::kLinesMark) mark = token.offset;
    }
    return mark;
}

Yaml Yaml::child(const YamlNode& node) const {
    // An omitted value is told at the line of what holds it.
    const bool is_omitted = node.is_omitted;
    Location where = is_omitted ? where_ : Location{where_.file, node.line};
    where.follows_digit_comma = node.follows_digit_comma;
    return {tree_, node, where, source_};
}

namespace {

/// Whether `node` is a "..." that YAML reads as a value, as it does indented or inside brackets, alone or
/// with the words of the lines below that a value in brackets runs on to.
bool is_document_end(const YamlNode& node) {
    const std::string& text = node.text;
    return node.kind == YamlNode::Kind::kText && node.style == YamlNode::Style::kPlain &&
           text.compare(0, 1, ".") == 0 && is_document_mark_at(text, 0);
}

/// Where `node` is a plain text that holds items parted by ',', as "(10, 32, 96)" and "video_common,
/// video_pairs" outside brackets do: what to say, that a list is written in brackets. A ',' between two
/// digits is told where the text is read as a number: a thousands separator or a decimal comma.
std::optional<std::string> list_without_brackets(const YamlNode& node) {
    const std::string& written = node.text;
    const bool is_in_parentheses = written.size() > 2 && written.front() == '(' && written.back() == ')';
    bool splits_digits = false;
    for (std::size_t at = written.find(','); at != std::string::npos; at = written.find(',', at + 1))
        splits_digits = splits_digits || is_digit_comma_at(written, at);
    if (node.style != YamlNode::Style::kPlain || written.find(',') == std::string::npos ||
        (splits_digits && !is_in_parentheses))
        return std::nullopt;
    const std::string items = is_in_parentheses ? written.substr(1, written.size() - 2) : written;
    constexpr std::size_t kShown = 60;
    return "'" + written.substr(0, kShown) + (written.size() > kShown ? "...'" : "'") +
           ": a list is written in '[' and ']', as in [" + items.substr(0, kShown) +
           (items.size() > kShown ? "...]" : "]");
}

/// Why `node`, where a map belongs, is none: a "..." that YAML reads as a value, or a list in brackets whose
/// items are all entries of a map, as [blk00: capture].
std::string not_a_map(const YamlTree& tree, const YamlNode& node) {
    if (is_document_end(node)) return std::string(kDocumentEndAlone);
    bool is_entries = node.kind == YamlNode::Kind::kList && node.is_flow && node.count != 0;
    for (std::uint32_t i = 0; is_entries && i < node.count; ++i) is_entries = tree.item(node, i).is_pair;
    if (is_entries) return "entries of a map in '[' and ']': a map on one line is written in '{' and '}'";
    return "expected a map";
}

/// Whether `key`, which a map in lines repeats after `entries`, is its first key, on an indented line of
/// `scan`, and the map an item of a list, after its '- ': the first field of an item, whose "- " the item
/// below lacks, so that it runs on into this one.
bool begins_item_without_dash(const Scan& scan, const YamlNode& map, const YamlNode& key,
                              const std::vector<std::pair<Yaml, Yaml>>& entries) {
    const std::size_t column = key.offset - scan.line_start(scan.line_at(key.offset));
    const std::vector<Scan::Token>& tokens = scan.tokens();
    const auto first =
        std::lower_bound(tokens.begin(), tokens.end(), map.offset,
                         [](const Scan::Token& token, std::size_t at) { return token.offset < at; });
    const bool is_item = first != tokens.begin() && first[-1].kind == Scan::Token::Kind::kDash;
    return !map.is_flow && is_item && column > 0 && !entries.empty() &&
           key.text == entries.front().first.text() && is_name(key.text);
}

/// Whether a key with no value in braces, `key`, may be an item of a list that a ',' cut from a field's
/// value, or an index that a ',' cut from its key: a number, or a hole.
bool is_item_like(const std::string& key) {
    const char first = key.c_str()[0];
    return std::isdigit(static_cast<unsigned char>(first)) != 0 || first == '_' || first == '-';
}

}  // namespace

/// For a "~" or "null", which YAML reads as nothing, where the data may have meant "_".
const std::string kWrittenNull = " reads as nothing in YAML: " + std::string(kHoleIsWritten);

const std::string& Yaml::text() const {
    // Read as a text, a value is no whole number but where a number reader has said so before.
    check_no_entry_split(false);
    if (is_written_null(*node_)) fail("'" + node_->text + "'" + kWrittenNull);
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
    if (is_document_end(*node_)) fail(std::string(kDocumentEndAlone));
    if (node_->style == YamlNode::Style::kLines) refuse_lines();
    return node_->text;
}

void Yaml::refuse_lines() const {
    const std::size_t mark = lines_mark(*node_);
    const char indicator = source_->text()[mark];
    throw Error({where_.file, source_->line_at(mark)},
                "'" + std::string(1, indicator) +
                    "' makes a text of the lines below it, which no value of the data is: remove the '" +
                    std::string(1, indicator) + "', and the lines below are read as the value");
}

std::size_t Yaml::whole_number(std::string_view what, std::size_t lowest, std::size_t highest,
                               Base base) const {
    check_no_entry_split(true);
    if (is_written_null(*node_)) refuse_null_size(node_->text, where_, what, base, lowest, highest);
    return parse_size(text(), where_, what, base, lowest, highest);
}

std::vector<Yaml> Yaml::items() const {
    if (is_map()) fail("expected a list");
    if (is_null(*node_)) return {};
    if (is_text()) {
        // "(10, 32, 96)", and "video_common, video_pairs" outside brackets, read as one text.
        if (const auto slip = list_without_brackets(*node_)) fail(*slip);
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
    // The parser refuses an empty item between '[' and ']', and an anchor or a tag with nothing after it, so
    // an item that is nothing is in a list of lines: a '-' alone, at its line.
    throw Error({where_.file, item.line},
                "a '-' alone, with no item after it: write the item after the '- ', or delete the line; " +
                    std::string(kHoleIsWritten));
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

void Yaml::mark_thousands_splits(std::vector<Yaml>& items) {
    std::vector<ListItem> read;
    read.reserve(items.size());
    for (const Yaml& item : items) {
        read.push_back({item.is_text() ? std::string_view(item.text()) : std::string_view(), item.is_text(),
                        item.node_->follows_digit_comma, item.node_->has_spaced_comma_before});
    }
    for (const ListSplit& split : thousands_splits(read)) {
        const auto shared = std::make_shared<const std::string>(split.written);
        for (std::size_t k = split.first; k <= split.last; ++k)
            (split.is_cut_count ? items[k].cut_count_ : items[k].thousands_split_) = shared;
    }
}

void Yaml::check_no_thousands_split(bool decimal) const {
    check_no_entry_split(!decimal);
    if (thousands_split_) fail(split_by_separators(*thousands_split_, decimal));
    if (cut_count_) fail(cut_count(*cut_count_));
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries(Repeats repeats) const {
    if (node_->kind == YamlNode::Kind::kText && node_->style == YamlNode::Style::kLines) refuse_lines();
    if (!is_map()) fail(not_a_map(*tree_, *node_));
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
        if (!is_new && repeats == Repeats::kRefused) {
            key.fail("repeated key '" + key.text() + "', first at " + first->second.text() +
                     (begins_item_without_dash(*source_, *node_, written_key, entries)
                          ? ": does a new item of the list begin here, without its '- '?"
                          : ""));
        }
        // "{0-3, 8: 1}" reads as the two entries "0-3" and "8", and "{0: 7,5}" as "0: 7" and "5".
        const bool is_index = is_item_like(key.text());
        const bool has_no_value = is_null(written_value) && !is_written_null(written_value);
        const bool is_cut = has_no_value && node_->is_flow;
        if (is_cut && key.where().follows_digit_comma && defer_entry_split(entries, key)) {
            seen.erase(key.text());
            continue;
        }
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
    // The text up to the ',' right before the key, after a digit.
    key.fail(decimal_comma_cut(std::string_view(source_->text()).substr(0, written.offset - 1), key.text()));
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
    const std::string_view after = std::string_view(source_->text()).substr(written.end);
    if (const auto split = thousands_key_split(key.text(), after)) key.fail(*split);
    // "{values: 1 x 9, 2}" reads as the entry "values: 1 x 9" and a last key "2", where no key follows
    // as it would after a key such as "0-3, 8".
    // So does "{shape: 10, 1, values: 0}", where a field's name, and no index, stands before the key.
    const bool ends_list = !entries.empty() && entries.back().second.is_text() &&
                           (entries.size() + 1 == node_->count / 2 || is_name(entries.back().first.text()));
    if (ends_list) {
        // The other items that the ',' cut from the list: the keys with no value that follow.
        std::string items = entries.back().second.text();
        std::uint32_t at = 0;
        while (at + 2 < node_->count && &tree_->item(*node_, at) != &written) at += 2;
        for (std::uint32_t i = at; i + 1 < node_->count; i += 2) {
            const YamlNode& next = tree_->item(*node_, i);
            if (next.kind != YamlNode::Kind::kText || !is_null(tree_->item(*node_, i + 1))) break;
            items += ", " + next.text;
        }
        key.fail("'" + key.text() + "' has no value: between '{' and '}' a ',' ends an entry, so a list " +
                 "is written in '[' and ']', as in [" + items + "]");
    }
    key.fail("'" + key.text() + "' has no value: between '{' and '}' a ',' ends an entry, so a key " +
             "such as '0-3, 8' is written in quotes");
}

bool Yaml::defer_entry_split(std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key) {
    if (entries.empty() || !entries.back().second.is_text()) return false;
    Yaml& value = entries.back().second;
    if (value.entry_split_) return true;
    const std::string& field = entries.back().first.text();
    const std::string& head = value.node_->text;
    if (is_whole_entry(field, head) || !is_thousands_split(head, key.text())) return false;
    value.entry_split_ = std::make_shared<const EntrySplit>(EntrySplit{field, head, key.text(), key.where()});
    return true;
}

void Yaml::check_no_thousands_split_entry(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                          const Yaml& key) {
    if (entries.empty() || !entries.back().second.is_text()) return;
    // Whole or not, as defer_entry_split() leaves only the entries whose field or value says.
    const auto reason =
        thousands_split_entry(entries.back().first.text(), entries.back().second.text(), key.text(), true);
    if (reason) key.fail(*reason);
}

void Yaml::check_no_entry_split(bool whole) const {
    if (!entry_split_) return;
    const EntrySplit& split = *entry_split_;
    throw Error(split.where, *thousands_split_entry(split.field, split.head, split.tail, whole));
}

namespace {

/// What the one rule of a value's shape sees of `node`, which is nothing, or "~" or "null", as `is_nothing`
/// and `is_null_word` say. A "..." is told where it is read.
Written written_of(const YamlNode& node, bool is_nothing, bool is_null_word) {
    if (node.kind == YamlNode::Kind::kList) return {Written::Kind::kList, {}, node.count};
    if (node.kind == YamlNode::Kind::kMap) return {Written::Kind::kMap, {}, node.count / 2};
    if (is_null_word) return {Written::Kind::kNullWord, node.text};
    if (is_nothing || is_document_end(node)) return {Written::Kind::kNothing};
    return {Written::Kind::kText, node.text};
}

/// The items of `node`, a list, or the keys of a map, as `describe` gives each, where the rule of a value's
/// shape looks at them for a field that `holds`.
template <typename Describe>
std::vector<Written> items_of(const YamlTree& tree, const YamlNode& node, Holds holds,
                              const Describe& describe) {
    std::vector<Written> items;
    if (node.kind == YamlNode::Kind::kText || !shape_has_items(holds)) return items;
    const std::uint32_t step = node.kind == YamlNode::Kind::kMap ? 2 : 1;
    items.reserve(node.count / step);
    for (std::uint32_t i = 0; i < node.count; i += step) items.push_back(describe(tree.item(node, i)));
    return items;
}

/// Whether `node` is a list in brackets whose items are all entries of a map, as [blk00: capture].
bool is_map_in_brackets(const YamlTree& tree, const YamlNode& node) {
    bool is_entries = node.kind == YamlNode::Kind::kList && node.is_flow && node.count != 0;
    for (std::uint32_t i = 0; is_entries && i < node.count; ++i) is_entries = tree.item(node, i).is_pair;
    return is_entries;
}

/// Fails where `value`, of `field`, a field of names, holds a number: names begin with a letter.
void check_no_number_named(const Yaml& value, const Field& field) {
    const auto check = [&](const Yaml& written) {
        if (written.is_text() && begins_as_number(written.text())) {
            written.fail("'" + std::string(field.name) + "' names " + std::string(field.what) + ", and '" +
                         written.text() + "' is a number, which names none");
        }
    };
    if (value.is_list()) {
        for (const Yaml& item : value.items()) check(item);
    }
    check(value);
}

}  // namespace

void Yaml::allow_fields(Entry kind) const {
    const std::vector<std::string_view>& names = fields_of(kind);
    const auto written = [this](const YamlNode& node) {
        Written seen = written_of(node, is_null(node), is_written_null(node));
        seen.is_map_in_brackets = is_map_in_brackets(*tree_, node);
        return seen;
    };
    for (const auto& [key, value] : entries()) {
        const std::string& name = key.text();
        if (std::find(names.begin(), names.end(), name) == names.end())
            key.fail("unknown field '" + name + "'" + unknown_field_hint(kind, name));
        const Field& field = field_of(kind, name);
        const YamlNode& node = *value.node_;
        // A text of lines, a "..." and a number that a ',' cut are refused as such where they are read.
        if (node.style == YamlNode::Style::kLines || is_document_end(node) || value.is_cut_number()) continue;
        const auto refusal =
            shape_refusal(field, written(node), items_of(*tree_, node, field.holds, written),
                          field.holds == Holds::kMap && is_map_in_brackets(*tree_, node), value.where());
        if (refusal && refusal->item)
            value.child(tree_->item(node, static_cast<std::uint32_t>(*refusal->item))).fail(refusal->reason);
        if (refusal) value.fail(refusal->reason);
        if (field.holds == Holds::kNames || field.holds == Holds::kName) check_no_number_named(value, field);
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
    if (!value) fail(missing_field(name));
    return *value;
}

}  // namespace pqgen
