// Named tables, and the values that may refer to them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/pqgen/depth_first.h"
#include "tools/pqgen/formulas.h"
#include "tools/pqgen/numbers.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {

/// The shape that a value gives its numbers: that of the table that it names alone, or that of its rows.
struct ValueShape {
    Shape shape;        ///< where: at the table's `shape`, or at the value
    std::string table;  ///< the table's name as the value writes it; empty for rows
};

/// The tables of all folders under blocks/. Within its folder a table goes by its name, and elsewhere by
/// "folder/name".
class Tables {
public:
    /// Takes in the `tables` field of a file in `folder`.
    void define(const std::string& folder, const Yaml& tables);

    /// The numbers of a value in `folder`: one item, a list of items, or a list of rows. The rows of a
    /// table's value have its `columns`, and those of a write's one length: a row of another is refused, and
    /// `why` ends the message. An item is a number, "_" or the name of a table, and may end in " x COUNT".
    /// A number that comes from a table is marked with it. `whole` says that the value is for a type of whole
    /// numbers, and so are the tables that it makes: a message offers no decimal for a ',' then.
    Numbers evaluate(const std::string& folder, const Yaml& value, bool whole, std::size_t columns = 0,
                     std::string_view why = "");

    /// The shape that `value`, evaluated in `folder` to `numbers`, gives them, if it gives one: a list of
    /// numbers gives none.
    std::optional<ValueShape> shape_of(const std::string& folder, const Yaml& value,
                                       const Numbers& numbers) const;

    /// Fails if a table was never evaluated.
    void check_all_used() const;

private:
    struct Table {
        std::string folder;
        Location where;
        Yaml definition;
        bool visited = false;
        std::optional<Numbers> numbers = std::nullopt;
        std::size_t rows = 0;
        std::size_t columns = 1;
    };

    /// The names by which a value in `folder` can name a table: those of its own folder, or with a folder in
    /// front, as `name` is written, all of them.
    std::vector<std::string_view> known_names(const std::string& folder, const std::string& name) const;
    /// For `name`, which names no table of its folder: the folders that have a table of that name.
    std::string in_other_folders(const std::string& name) const;
    /// The table, with its numbers.
    const Table& lookup(const std::string& folder, const std::string& name, const Yaml& reference);
    /// Makes the numbers of `wanted`, and first those of each table that it is made from.
    void resolve(std::pair<const std::string, Table>& wanted);
    /// The tables that `table` names, each as a key of `tables_` with the line that names it.
    static std::vector<std::pair<std::string, Yaml>> needs_of(const Table& table);
    /// Fails at `reference`, which names the table `key` while its numbers are being made.
    [[noreturn]] void refuse_cycle(const std::string& key, const Yaml& reference) const;
    Numbers build(Table& table);
    /// Lays the table's `values` over `numbers`, the table that it starts from.
    void lay_values(const Table& table, const Yaml& values, const Shape& shape, Numbers& numbers);
    /// Fails at the shape where the rows of `values` that can be read, two or more, all give one number of
    /// columns other than the shape's: the shape is then the likelier slip. Returns otherwise.
    void check_columns_of_rows(const std::string& folder, const Yaml& values, const Shape& shape);
    Numbers evaluate_row(const std::string& folder, const Yaml& row);
    void append_item(const std::string& folder, const Yaml& item, Numbers& numbers);

    /// The numbers of a value, as evaluate() gives them, for the type at hand.
    Numbers evaluate_value(const std::string& folder, const Yaml& value, std::size_t columns,
                           std::string_view why);

    std::map<std::string, Table> tables_;
    bool whole_ = false;  ///< for the value of evaluate() at hand, and the tables that it makes
    /// The tables waiting for their numbers, the first wanted first, each with the line where it names the
    /// next.
    std::vector<CycleLink> building_;
};

/// The index of the first of `lengths`, which is not empty, that most of them share. Where all must agree,
/// the others are the slips: a number lost, or one too many. Where as many share one length as another, none
/// can be told the slip, and it fails at the first of them, naming one `item`, such as "row", of each length
/// by its place in `places`.
std::size_t first_usual(const std::vector<std::size_t>& lengths, const std::vector<Location>& places,
                        std::string_view item);

/// Fails at `where` unless there are `expected` numbers. `why` ends the message, as in ", as in the value at
/// FILE:LINE".
void check_count(const Numbers& numbers, std::size_t expected, const Location& where,
                 std::string_view why = "");

}  // namespace pqgen
