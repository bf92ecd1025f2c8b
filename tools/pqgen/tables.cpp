#include "tools/pqgen/tables.h"

#include <algorithm>

#include "core/lumetra_params.h"
#include "tools/pqgen/formulas.h"

namespace pqgen {
namespace {

Shape read_shape(const Yaml& yaml) {
    const auto sizes = yaml.items();
    if (sizes.empty() || sizes.size() > 2) yaml.fail("a shape is [length] or [rows, columns]");
    const Shape shape = sizes.size() == 1 ? Shape{sizes[0].size("a table's length", 1), 1}
                                          : Shape{sizes[0].size("a table's number of rows", 1),
                                                  sizes[1].size("a table's number of columns", 1)};
    if (shape.size() == 0 || shape.size() > pq::kRecordSize)
        yaml.fail("no table of this shape fits the record");
    return shape;
}

/// Lays `numbers` over `table` from entry `first` on. "_" keeps the entry below.
void overlay(Numbers& table, std::size_t first, const Numbers& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i].kind != Number::Kind::kKeep) table[first + i] = numbers[i];
    }
}

/// The end of a message about a row of the table of `shape`.
std::string as_the_shape_gives(const Yaml& shape, std::size_t columns) {
    return ", as the shape at " + shape.where().text() + " gives " + std::to_string(columns) +
           (columns == 1 ? " column" : " columns");
}

}  // namespace

std::size_t first_usual(const std::vector<std::size_t>& lengths) {
    std::map<std::size_t, std::size_t> counts;
    for (const std::size_t length : lengths) ++counts[length];
    std::size_t most = 0;
    for (const auto& [length, count] : counts) most = std::max(most, count);
    return static_cast<std::size_t>(std::find_if(lengths.begin(), lengths.end(),
                                                 [&](std::size_t length) { return counts[length] == most; }) -
                                    lengths.begin());
}

void check_count(const Numbers& numbers, std::size_t expected, const Location& where, std::string_view why) {
    if (numbers.size() == expected) return;
    throw Error(where, "wrong shape: " + std::to_string(numbers.size()) + " numbers where " +
                           std::to_string(expected) + " belong" + std::string(why));
}

void Tables::define(const std::string& folder, const Yaml& tables) {
    for (const auto& [name, definition] : tables.entries()) {
        if (!is_name(name.text())) name.fail("ill-formed table name '" + name.text() + "'");
        const auto [first, is_new] =
            tables_.emplace(folder + "/" + name.text(), Table{folder, name.where(), definition});
        if (!is_new)
            name.fail("repeated table '" + name.text() + "', first at " + first->second.where.text());
    }
}

void Tables::check_all_used() const {
    for (const auto& [name, table] : tables_) {
        if (!table.visited) throw Error(table.where, "nothing uses the table " + name);
    }
}

Numbers Tables::evaluate(const std::string& folder, const Yaml& value, std::size_t columns,
                         std::string_view why) {
    const auto items = value.items();
    if (std::none_of(items.begin(), items.end(), [](const Yaml& item) { return item.is_list(); })) {
        return evaluate_row(folder, value);
    }
    std::vector<Numbers> rows;
    std::vector<std::size_t> lengths;
    for (const Yaml& yaml : items) {
        rows.push_back(evaluate_row(folder, yaml));
        lengths.push_back(rows.back().size());
    }
    const std::size_t length = columns != 0 ? columns : lengths[first_usual(lengths)];

    Numbers numbers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        check_count(rows[i], length, items[i].where(), why);
        numbers.insert(numbers.end(), rows[i].begin(), rows[i].end());
    }
    return numbers;
}

Numbers Tables::evaluate_row(const std::string& folder, const Yaml& row) {
    Numbers numbers;
    for (const Yaml& item : row.items()) append_item(folder, item, numbers);
    if (numbers.empty()) row.fail("expected a value");
    return numbers;
}

void Tables::append_item(const std::string& folder, const Yaml& item, Numbers& numbers) {
    const std::string& text = item.text();
    // The position of the "x" of "64 x 10", if any.
    const std::size_t times = (" " + text + " ").find(" x ");
    const std::string term(trimmed(std::string_view(text).substr(0, times)));
    if (term.empty()) item.fail("'" + text + "': nothing stands before the 'x' to repeat");
    const std::size_t count =
        times == std::string::npos
            ? 1
            : parse_size(trimmed(std::string_view(text).substr(times + 1)), item, "a repeat count", 1);

    Numbers once;
    if (is_name(term.substr(0, 1))) {
        const Table& table = lookup(folder, term, item);
        once = *table.numbers;
        const auto use = std::make_shared<const TableUse>(TableUse{term, table.columns});
        for (std::size_t i = 0; i < once.size(); ++i) {
            once[i].use = use;
            once[i].entry = i;
        }
    } else {
        once.push_back(Number::parse(term, item.where()));
    }
    if (numbers.size() + count * once.size() > pq::kRecordSize)
        item.fail("more numbers than the record holds");
    for (std::size_t i = 0; i < count; ++i) numbers.insert(numbers.end(), once.begin(), once.end());
}

const Tables::Table& Tables::lookup(const std::string& folder, const std::string& name,
                                    const Yaml& reference) {
    const auto found = tables_.find(name.find('/') == std::string::npos ? folder + "/" + name : name);
    if (found == tables_.end()) {
        const bool has_space = name.find(' ') != std::string::npos;
        reference.fail("unknown table '" + name + "'" +
                       (has_space ? ": a repeat is written as in 'sky x 2'" : ""));
    }
    Table& table = found->second;
    if (!table.numbers) {
        if (table.visited) {
            std::string chain;
            const auto loop = std::find(building_.begin(), building_.end(), found->first);
            for (auto step = loop; step != building_.end(); ++step) chain += *step + " is made from ";
            reference.fail("cycle: " + chain + found->first);
        }
        table.visited = true;
        building_.push_back(found->first);
        table.numbers = build(table);
        building_.pop_back();
    }
    return table;
}

Numbers Tables::build(Table& table) {
    const Yaml& yaml = table.definition;
    yaml.allow_fields({"shape", "extends", "formula", "values"});
    const Shape shape = read_shape(yaml["shape"]);
    table.rows = shape.rows;
    table.columns = shape.columns;
    const auto parent = yaml.find("extends");
    const auto formula = yaml.find("formula");
    if (parent && formula) parent->fail("a table starts from another table or from a formula, not from both");

    Numbers numbers(shape.size());
    if (parent) {
        const Table& base = lookup(table.folder, parent->text(), *parent);
        if (base.rows != shape.rows || base.columns != shape.columns) {
            parent->fail("the table '" + parent->text() + "' has the shape [" + std::to_string(base.rows) +
                         ", " + std::to_string(base.columns) + "] (" +
                         base.definition["shape"].where().text() +
                         "), and a table that extends it has the same");
        }
        if (!yaml.find("values")) {
            parent->fail("a table that extends '" + parent->text() +
                         "' gives the values that differ: for the same numbers, name '" + parent->text() +
                         "' itself");
        }
        numbers = *base.numbers;
    }
    if (formula) numbers = evaluate_formula(*formula, shape);
    check_count(numbers, shape.size(), table.where);
    if (formula && !yaml.find("values")) return numbers;

    const Yaml values = yaml["values"];
    if (!values.is_map()) {
        const Numbers all =
            evaluate(table.folder, values, shape.columns, as_the_shape_gives(yaml["shape"], shape.columns));
        check_count(all, shape.size(), values.where());
        overlay(numbers, 0, all);
        return numbers;
    }

    std::map<std::size_t, Location> given;
    for (const auto& [key, value] : values.entries()) {
        const Numbers row = evaluate(table.folder, value);
        check_count(row, shape.columns, key.where(), as_the_shape_gives(yaml["shape"], shape.columns));
        for (const std::size_t index : parse_indices(key, shape.rows, "a row's index")) {
            const auto [first, is_new] = given.emplace(index, key.where());
            if (!is_new) {
                key.fail("row " + std::to_string(index) + " is written twice, here and at " +
                         first->second.text());
            }
            overlay(numbers, index * shape.columns, row);
        }
    }
    if (!parent && !formula && given.size() != shape.rows) {
        throw Error(table.where, "wrong shape: " + std::to_string(given.size()) + " rows where " +
                                     std::to_string(shape.rows) + " belong");
    }
    return numbers;
}

}  // namespace pqgen
