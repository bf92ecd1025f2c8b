// Strict reading of YAML: whatever is not of the expected form throws an Error that names its line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/lumetra_params.h"
#include "tools/pqgen/error.h"

namespace pqgen {

class Yaml {
public:
    /// Reads `root`/`file`. Errors name it as `file`.
    static Yaml load(const std::filesystem::path& root, const std::filesystem::path& file);

    Yaml(const Yaml&) = default;
    // Moves what can move: YAML::Node has no move of its own.
    Yaml(Yaml&& other) noexcept
        : node_(other.node_),
          where_(std::move(other.where_)),
          source_(std::move(other.source_)),
          thousands_split_(std::move(other.thousands_split_)),
          cut_count_(std::move(other.cut_count_)) {}
    Yaml& operator=(const Yaml&) = delete;  // assigning a YAML::Node would change the document

    const Location& where() const { return where_; }
    [[noreturn]] void fail(const std::string& reason) const { throw Error(where_, reason); }

    bool is_map() const { return node_.IsMap(); }
    bool is_list() const { return node_.IsSequence(); }
    bool is_text() const { return node_.IsScalar(); }

    const std::string& text() const;
    /// A whole number from `lowest` to `highest`, such as an offset, a size or a count. `what` names it in a
    /// message.
    std::size_t size(std::string_view what = "an offset", std::size_t lowest = 0,
                     std::size_t highest = pq::kRecordSize) const;

    /// The items of a list. A single value is a list of one, and nothing is a list of none.
    std::vector<Yaml> items() const;
    /// Fails if this item of a list is the last part of a whole number with a thousands separator, as the 536
    /// of [1,536, 2048]. `decimal` adds the reading of a decimal comma, for a number whose type is not known.
    void check_no_thousands_split(bool decimal = false) const;
    /// The keys and values of a map, in the order written. No key may repeat.
    std::vector<std::pair<Yaml, Yaml>> entries() const;

    /// Fails unless this is a map with no other fields than `names`.
    void allow_fields(const std::vector<std::string_view>& names) const;
    std::optional<Yaml> find(std::string_view name) const;
    Yaml operator[](std::string_view name) const;

private:
    Yaml(const YAML::Node& node, Location where, std::shared_ptr<const std::string> source)
        : node_(node), where_(std::move(where)), source_(std::move(source)) {}
    Yaml child(const YAML::Node& node) const;
    /// The text of the file from where `node` begins.
    std::string_view source_at(const YAML::Node& node) const;
    /// Whether `node` is written as nothing, or as "~" or "null", which YAML reads as nothing too.
    bool is_written_null(const YAML::Node& node) const;
    /// Whether a ',' and a space stand before `item`, a value of this file, on its line.
    bool has_spaced_comma_before(const Yaml& item) const;
    /// Marks the `items` of this list that end a whole number with a thousands separator, as the 536 of
    /// [1,536, 2048]: after a ',' between digits with no space, where the list's other commas have one, where
    /// a repeat stands beside it, as in [128 x 3,264], or where it begins with 0, as in [1,024]. A list
    /// written without spaces, as [1,2,3] or [1,536], reads as it is written.
    void mark_thousands_splits(std::vector<Yaml>& items) const;
    /// Fails if `key`, which has no value, is the end of the last of `entries`' values written with a
    /// thousands separator, as the 536 of {0: 1,536}.
    static void check_no_thousands_split_entry(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                               const Yaml& key);
    /// Fails for `key`, which has no value and follows a digit and a ',' in braces, as the 5 of {0: 7,5}:
    /// the ',' ended the entry before it.
    [[noreturn]] void refuse_cut_entry(const std::vector<std::pair<Yaml, Yaml>>& entries, const Yaml& key,
                                       const YAML::Node& written) const;
    /// Fails for `key`, an index with no value in braces, as the 8 of {0-3, 8: 1}.
    [[noreturn]] void refuse_index_without_value(const std::vector<std::pair<Yaml, Yaml>>& entries,
                                                 const Yaml& key, const YAML::Node& written) const;

    YAML::Node node_;
    Location where_;
    std::shared_ptr<const std::string> source_;  ///< the whole file, as written
    /// For the last part of a whole number with a thousands separator: that number as written, "1,536".
    std::shared_ptr<const std::string> thousands_split_;
    /// For a number that follows a repeat count and a ',' with no space, as the 0 of [20 x 1,0]: the two as
    /// written, "20 x 1,0".
    std::shared_ptr<const std::string> cut_count_;
};

/// `text`, which is part of `source`, as Yaml::size() would read it: decimal, or hexadecimal after "0x".
std::size_t parse_size(std::string_view text, const Yaml& source, std::string_view what = "an offset",
                       std::size_t lowest = 0, std::size_t highest = pq::kRecordSize);

/// The indices that a key such as "1-3, 6" names. Each must be below `count`. `what` names one in a message.
std::vector<std::size_t> parse_indices(const Yaml& key, std::size_t count,
                                       std::string_view what = "an element's index");

/// `text` without the spaces around it.
std::string_view trimmed(std::string_view text);

/// Whether `text` can name a file, an array or a table: a lower-case letter, then letters, digits and "_".
bool is_name(std::string_view text);

/// Whether a folder may hold folders: blocks/ holds one for each block, and the others hold files alone.
enum class Subfolders { kRefused, kAllowed };

/// The *.yaml files in `root`/`folder`, as paths from `root`, sorted. Hidden files and editors' backups are
/// passed over; a file that ends in .yaml in other letters' case, or in .yml, is refused, and so is a folder
/// unless `subfolders` allows it, as its files would be passed over without a word.
std::vector<std::filesystem::path> yaml_files(const std::filesystem::path& root,
                                              const std::filesystem::path& folder,
                                              Subfolders subfolders = Subfolders::kRefused);

/// The most bytes that a data file may hold. The largest holds some 72 KB; a file far beyond is a slip, and
/// reading it could take more memory than a build should.
inline constexpr std::uintmax_t kLargestFile = std::uintmax_t{1} << 20;

/// The text of `root`/`file`, which must be a plain file on a disk of at most kLargestFile bytes: a pipe, a
/// device or a file of /proc could be read for ever. Errors name it as `file`.
std::string read_text(const std::filesystem::path& root, const std::filesystem::path& file);

/// U+FEFF in UTF-8: many editors save it as the first character of a file, where YAML takes it and it shows
/// as nothing. Anywhere else it is refused.
inline constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

/// The first line of a file, for what is wrong with it as a whole.
Location top_of(const std::filesystem::path& file);

}  // namespace pqgen
