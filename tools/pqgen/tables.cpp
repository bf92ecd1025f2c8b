#include "tools/pqgen/tables.h"

#include <algorithm>

#include "core/lumetra_params.h"
#include "tools/pqgen/formulas.h"

namespace pqgen {
namespace {

Shape read_shape(const Yaml& yaml) {
    const auto sizes = yaml.items();
    if (sizes.empty() || sizes.size() > 2) yaml.fail("a shape is [length] or [rows, columns]");
    const Shape shape =
        sizes.size() == 1 ? Shape{sizes[0].size(), 1} : Shape{sizes[0].size(), sizes[1].size()};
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

/// The length of most rows, or at a tie that of the first of them: the odd row out is the slip.
std::size_t usual_length(const std::vector<Numbers>& rows) {
    std::map<std::size_t, std::size_t> counts;
    for (const Numbers& row : rows) ++counts[row.size()];
    std::size_t usual = rows.front().size();
    for (const auto& [length, count] : counts) {
        if (count > counts[usual]) usual = length;
    }
    return usual;
}

}  // namespace

void check_count(const Numbers& numbers, std::size_t expected, const Location& where) {
    if (numbers.size() == expected) return;
    throw Error(where, "wrong shape: " + std::to_string(numbers.size()) + " numbers where " +
                           std::to_string(expected) + " belong");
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

Numbers Tables::evaluate(const std::string& folder, const Yaml& value, std::size_t columns) {
    const auto items = value.items();
    if (std::none_of(items.begin(), items.end(), [](const Yaml& item) { return item.is_list(); })) {
        return evaluate_row(folder, value);
    }
    std::vector<Numbers> rows;
    rows.reserve(items.size());
    for (const Yaml& yaml : items) rows.push_back(evaluate_row(folder, yaml));
    const bool known =
        std::any_of(rows.begin(), rows.end(), [&](const Numbers& row) { return row.size() == columns; });
    if (columns < 2 || !known) columns = usual_length(rows);

    Numbers numbers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        check_count(rows[i], columns, items[i].where());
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
    constexpr std::string_view kTimes = " x ";
    const std::string& text = item.text();
    const std::size_t times = text.find(kTimes);
    const std::string term = text.substr(0, times);
    const std::size_t count =
        times == std::string::npos ? 1 : parse_size(text.substr(times + kTimes.size()), item);

    const Numbers once =
        is_name(term.substr(0, 1)) ? lookup(folder, term, item) : Numbers{Number::parse(term, item.where())};
    if (numbers.size() + count * once.size() > pq::kRecordSize)
        item.fail("more numbers than the record holds");
    for (std::size_t i = 0; i < count; ++i) numbers.insert(numbers.end(), once.begin(), once.end());
}

const Numbers& Tables::lookup(const std::string& folder, const std::string& name, const Yaml& reference) {
    const auto found = tables_.find(name.find('/') == std::string::npos ? folder + "/" + name : name);
    if (found == tables_.end()) reference.fail("unknown table '" + name + "'");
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
    return *table.numbers;
}

Numbers Tables::build(const Table& table) {
    const Yaml& yaml = table.definition;
    yaml.allow_fields({"shape", "extends", "formula", "values"});
    const Shape shape = read_shape(yaml["shape"]);
    const auto parent = yaml.find("extends");
    const auto formula = yaml.find("formula");
    if (parent && formula) parent->fail("a table starts from another table or from a formula, not from both");

    Numbers numbers(shape.size());
    if (parent) numbers = lookup(table.folder, parent->text(), *parent);
    if (formula) numbers = evaluate_formula(*formula, shape);
    check_count(numbers, shape.size(), table.where);
    if (formula && !yaml.find("values")) return numbers;

    const Yaml values = yaml["values"];
    if (!values.is_map()) {
        const Numbers all = evaluate(table.folder, values, shape.columns);
        check_count(all, shape.size(), values.where());
        overlay(numbers, 0, all);
        return numbers;
    }

    std::map<std::size_t, Location> given;
    for (const auto& [key, value] : values.entries()) {
        const Numbers row = evaluate(table.folder, value);
        check_count(row, shape.columns, key.where());
        for (const std::size_t index : parse_indices(key, shape.rows)) {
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
