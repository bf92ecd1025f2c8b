// A data file as YAML reads it, strictly: whatever is not of the expected form throws an Error that names
// its line.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/lumetra_params.h"
#include "tools/pqgen/data_files.h"
#include "tools/pqgen/error.h"
#include "tools/pqgen/fields.h"
#include "tools/pqgen/scanner.h"
#include "tools/pqgen/spellings.h"
#include "tools/pqgen/yaml_parser.h"

namespace pqgen {

class Yaml {
public:
    /// Reads `root`/`file`. Errors name it as `file`.
    static Yaml load(const std::filesystem::path& root, const std::filesystem::path& file);
    /// The text of `root`/`file`, scanned, for a reader that looks at its lines as well as its values.
    static std::shared_ptr<const Scan> read(const std::filesystem::path& root,
                                            const std::filesystem::path& file);
    /// Reads `scan`, the text of `file` that read() gave.
    static Yaml load(const std::filesystem::path& file, std::shared_ptr<const Scan> scan);

    Yaml(const Yaml&) = default;
    Yaml(Yaml&&) noexcept = default;
    Yaml& operator=(const Yaml&) = default;
    Yaml& operator=(Yaml&&) noexcept = default;

    const Location& where() const { return where_; }
    [[noreturn]] void fail(const std::string& reason) const { throw Error(where_, reason); }

    bool is_map() const { return node_->kind == YamlNode::Kind::kMap; }
    bool is_list() const { return node_->kind == YamlNode::Kind::kList; }
    bool is_text() const { return node_->kind == YamlNode::Kind::kText && !is_null(*node_); }
    /// Whether this is written as "~" or "null", which YAML reads as nothing.
    bool is_null_word() const { return is_written_null(*node_); }
    /// Whether this is a map written in '{' and '}', and not as lines of "key: value" or as an item
    /// "a: b" of a list in '[' and ']'.
    bool is_in_braces() const { return is_map() && node_->is_flow && !node_->is_pair; }
    /// Where this begins in the text of its file, as the parser marks it: at its quote, for a text in quotes.
    std::size_t offset() const { return node_->offset; }
    bool is_quoted() const { return node_->style == YamlNode::Style::kQuoted; }

    const std::string& text() const;
    /// A whole number from `lowest` to `highest`, such as an offset, a size or a count. `what` names it in a
    /// message, which writes its bounds in `base`.
    std::size_t whole_number(std::string_view what, std::size_t lowest = 0,
                             std::size_t highest = pq::kRecordSize, Base base = Base::kDecimal) const;

    /// The items of a list. A single value is a list of one, and nothing is a list of none.
    std::vector<Yaml> items() const;
    /// Fails if this item of a list is the last part of a whole number with a thousands separator, as the 536
    /// of [1,536, 2048]. `decimal` adds the reading of a decimal comma, for a number whose type is not known.
    void check_no_thousands_split(bool decimal = false) const;
    /// Whether this value is the first part of a number with a thousands separator that ended its entry, as
    /// the 1 of {0: 1,536}: read as a number or a text, it is refused.
    bool is_cut_number() const { return entry_split_ != nullptr; }
    /// Whether entries() refuses a key that a map repeats, or gives it again, for a reader that tells it in
    /// words of its own.
    enum class Repeats : bool { kRefused, kKept };
    /// The keys and values of a map, in the order written. No key may repeat, unless `repeats` keeps it.
    std::vector<std::pair<Yaml, Yaml>> entries(Repeats repeats = Repeats::kRefused) const;

    /// Fails unless this is a map with no other fields than an entry of `kind` has.
    void allow_fields(Entry kind) const;
    std::optional<Yaml> find(std::string_view name) const;
    Yaml operator[](std::string_view name) const;

private:
    Yaml(std::shared_ptr<const YamlTree> tree, const YamlNode& node, Location where,
         std::shared_ptr<const Scan> source)
        : tree_(std::move(tree)), node_(&node), where_(std::move(where)), source_(std::move(source)) {}
    Yaml child(const YamlNode& node) const;
    /// Whether `node` is nothing: written as nothing, or as "~" or "null", which YAML reads as nothing too.
    static bool is_null(const YamlNode& node);
    /// Whether `node` is written as "~" or "null", which YAML reads as nothing.
    static bool is_written_null(const YamlNode& node);
    /// Fails for a text of lines, as a '|' or '>' after a key makes, at the line of its '|' or '>'.
    [[noreturn]] void refuse_lines() const;
    /// Where the '|' or '>' stands that makes `node` a text of lines.
    std::size_t lines_mark(const YamlNode& node) const;
    /// Fails for `item`, an item of this list that is nothing, as "-" alone writes it, at its line.
    [[noreturn]] void refuse_empty_item(const YamlNode& item) const;
    /// Fails for an entry of this map whose `key` is nothing, at the line of its ':', naming an empty entry
    /// where its `value` is nothing too.
    [[noreturn]] void refuse_empty_key(const YamlNode& key, const YamlNode& value) const;
    /// Marks the `items` of this list that end a whole number with a thousands separator, as the 536 of
    /// [1,536, 2048]: after a ',' between digits with no space, where the list's other commas have one, where
    /// a repeat stands beside it, as in [128 x 3,264], or where it begins with 0, as in [1,024]. A list
    /// written without spaces, as [1,2,3] or [1,536], reads as it is written.
    static void mark_thousands_splits(std::vector<Yaml>& items);
    /// Where `key`, which has no value, is the end of the last of `entries`' values written with a thousands
    /// separator, as the 536 of {0: 1,536}, and what to say turns on whether the value is a whole number:
    /// marks the value, to be refused where it is read, and says so. A value marked so takes in every such
    /// key after it, as the 789 of {0: 1,536,789}.
    static bool defer_entry_split(std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key);
    /// Fails if `key`, which has no value, is the end of the last of `entries`' values written with a
    /// thousands separator, as the 536 of {at: 1,536}, where the field says whether the value is whole.
    static void check_no_thousands_split_entry(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                               const Yaml& key);
    /// Fails if this value is the first part of a whole number with a thousands separator that ended its
    /// entry, as the 1 of {0: 1,536}. `whole` says that only a whole number may stand here.
    void check_no_entry_split(bool whole) const;
    /// Fails for `key`, which has no value and follows a digit and a ',' in braces, as the 5 of {0: 7,5}:
    /// the ',' ended the entry before it.
    [[noreturn]] void refuse_cut_entry(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                                       const YamlNode& written) const;
    /// Fails for `key`, an index with no value in braces, as the 8 of {0-3, 8: 1}.
    [[noreturn]] void refuse_index_without_value(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                                 const Yaml& key, const YamlNode& written) const;

    std::shared_ptr<const YamlTree> tree_;
    const YamlNode* node_;
    Location where_;
    std::shared_ptr<const Scan> source_;  ///< the whole file, as written
    /// For the last part of a whole number with a thousands separator: that number as written, "1,536".
    std::shared_ptr<const std::string> thousands_split_;
    /// For a number that follows a repeat count and a ',' with no space, as the 0 of [20 x 1,0]: the two as
    /// written, "20 x 1,0".
    std::shared_ptr<const std::string> cut_count_;
    /// For a value whose entry a thousands separator ended, as the 1 of {0: 1,536}: its entry's field, the
    /// value and the key after the ',', and where that key stands.
    struct EntrySplit {
        std::string field;
        std::string head;
        std::string tail;
        Location where;
    };
    std::shared_ptr<const EntrySplit> entry_split_;
};

}  // namespace pqgen
