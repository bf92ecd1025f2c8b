#include "tools/pqgen/tables.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/lumetra_params.h"
#include "tools/pqgen/depth_first.h"
#include "tools/pqgen/formulas.h"
#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

Shape read_shape(const Yaml& yaml) {
    const auto sizes = yaml.items();
    for (const Yaml& size : sizes) size.check_no_thousands_split();
    if (sizes.empty() || sizes.size() > 2) yaml.fail("a shape is [length] or [rows, columns]");
    Shape shape = sizes.size() == 1
                      ? Shape{sizes[0].whole_number("a table's length", 1), 1, yaml.where()}
                      : Shape{sizes[0].whole_number("a table's number of rows", 1),
                              sizes[1].whole_number("a table's number of columns", 1), yaml.where()};
    if (shape.size() == 0 || shape.size() > pq::kRecordSize)
        yaml.fail("no table of this shape fits the record");
    // Its entries are made at once, and a formula's too.
    Meter::check_room(shape.size(), yaml.where());
    return shape;
}

/// Fails where the keys of `values`, a map of rows, choose rows past the rows of `shape`: at the shape where
/// two keys or more do, as its number of rows is then the likelier slip, and else at the key, with the shape.
void check_rows_in_shape(const Yaml& values, const Shape& shape) {
    std::vector<std::pair<Location, std::size_t>> past;  // each key that does, and its largest row
    std::size_t highest = 0;
    for (const auto& [key, value] : values.entries()) {
        std::optional<std::size_t> beyond;
        parse_indices(key.text(), key.where(), shape.rows, "a row's index", &beyond);
        if (!beyond) continue;
        past.emplace_back(key.where(), *beyond);
        highest = std::max(highest, *beyond);
    }
    if (past.empty()) return;
    const std::string rows = std::to_string(shape.rows) + (shape.rows == 1 ? " row" : " rows");
    if (past.size() == 1) {
        throw Error(past[0].first, "'" + std::to_string(past[0].second) +
                                       "' is too large: a row's index is a whole number from 0 to " +
                                       std::to_string(shape.rows - 1) + ", as the shape at " +
                                       shape.where.text() + " gives the table " + rows);
    }
    std::vector<std::string> keys;
    for (const auto& [where, row] : past) {
        if (keys.empty() || keys.back() != where.text()) keys.push_back(where.text());
    }
    throw Error(shape.where, "the shape gives the table " + rows + ", but the values at " +
                                 listed(keys, 3, 3) + " give rows up to " + std::to_string(highest) +
                                 ": is it meant to be " + Shape{highest + 1, shape.columns, {}}.text() + "?");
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

/// Fails at `item`, a repeat of `term`, `count` times, if either is written with a thousands separator, as in
/// "20,480 x 3" or "128 x 3,264" where they stand alone: a list would read them as two items.
void check_repeat_separators(const Yaml& item, const std::string& term, std::string_view count, bool whole) {
    if (!has_thousands_separators(term) && !has_thousands_separators(count)) return;
    std::string decimal = term;
    std::replace(decimal.begin(), decimal.end(), ',', '.');
    const bool may_be_decimal = std::count(term.begin(), term.end(), ',') == 1 && !whole;
    item.fail("'" + item.text() +
              "' is not a repeat as written: " + thousands_readings(item.text(), Items::kInBrackets) +
              (may_be_decimal
                   ? "; a decimal is written with a point, as in " + decimal + " x " + std::string(count)
                   : ""));
}

/// For `name`, which names no table: where it is spelt as no table is, what was meant. "nan" and "inf" are
/// names by their letters, but meant as numbers; a '\\' may stand where a '/' ends the folder.
std::optional<std::string> misspelt_table(const std::string& name, bool whole) {
    const std::string lower = replaced(name, 'N', "n");
    if (lower == "nan" || name == "inf" || name == "infinity") return not_a_number(name, whole);
    if (name.find('\\') == std::string::npos) return std::nullopt;
    return ": a table of another folder is named with a '/' after the folder, as in '" +
           replaced(name, '\\', "/") + "'";
}

/// What an item repeats: the number or the table's name of "64 x 10" or "sky x 2", or the item itself.
std::string term_of(const std::string& text) {
    const auto repeat = read_repeat(text);
    return std::string(repeat && repeat->is_spaced ? repeat->term : trimmed(text));
}

/// What a table that extends `parent` gives, for a message about one that gives nothing else.
std::string the_same_as(const std::string& parent) {
    return "a table that extends '" + parent +
           "' gives the values that differ: for the same numbers, name '" + parent + "' itself";
}

/// Whether `a` and `b` give the same bytes in every type that may take them: -0.0 is not 0.0, and a whole
/// number that a formula rounded gives a float type what it was rounded from.
bool is_same_number(const Number& a, const Number& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Number::Kind::kKeep) return true;
    const auto real = [](const Number& number) { return number.unrounded.value_or(number.value); };
    const auto single = [](const Number& number) {
        return number.unrounded ? static_cast<float>(*number.unrounded) : number.single;
    };
    return bits_of<std::uint64_t>(a.value) == bits_of<std::uint64_t>(b.value) &&
           bits_of<std::uint64_t>(real(a)) == bits_of<std::uint64_t>(real(b)) &&
           bits_of<std::uint32_t>(single(a)) == bits_of<std::uint32_t>(single(b));
}

/// Fails at the first of `firsts`, the first item of each of the lengths that most share, naming each.
[[noreturn]] void refuse_tie(const std::vector<std::size_t>& lengths, const std::vector<std::size_t>& firsts,
                             const std::vector<Location>& places, std::string_view item) {
    const auto numbers = [&](std::size_t k) { return std::to_string(lengths[firsts[k]]); };
    const std::string plural = std::string(item) + "s";
    std::vector<std::string> others;
    std::vector<std::string> each;
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        if (k != 0) others.push_back(numbers(k));
        each.push_back("the " + std::string(item) + " at " + places[firsts[k]].text() + " has " + numbers(k));
    }
    throw Error(places[firsts[0]], "as many " + plural + " have " + numbers(0) + " numbers as have " +
                                       listed_in_full(others, " or ") +
                                       (firsts.size() == 2 ? ", so neither" : ", so none") +
                                       " can be told the slip: " + listed_in_full(each) + "; give all the " +
                                       plural + " the same length");
}

}  // namespace

std::size_t first_usual(const std::vector<std::size_t>& lengths, const std::vector<Location>& places,
                        std::string_view item) {
    std::map<std::size_t, std::size_t> counts;
    for (const std::size_t length : lengths) ++counts[length];
    std::size_t most = 0;
    for (const auto& [length, count] : counts) most = std::max(most, count);

    // The first of each length that most share, in the order written.
    std::vector<std::size_t> firsts;
    std::set<std::size_t> seen;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (counts[lengths[i]] == most && seen.insert(lengths[i]).second) firsts.push_back(i);
    }
    if (firsts.size() <= 1) return firsts.empty() ? 0 : firsts.front();
    refuse_tie(lengths, firsts, places, item);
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

Numbers Tables::evaluate(const std::string& folder, const Yaml& value, bool whole, std::size_t columns,
                         std::string_view why) {
    const bool before = whole_;
    whole_ = whole;
    try {
        Numbers numbers = evaluate_value(folder, value, columns, why);
        whole_ = before;
        return numbers;
    } catch (...) {
        whole_ = before;
        throw;
    }
}

Numbers Tables::evaluate_value(const std::string& folder, const Yaml& value, std::size_t columns,
                               std::string_view why) {
    const auto items = value.items();
    if (std::none_of(items.begin(), items.end(), [](const Yaml& item) { return item.is_list(); })) {
        return evaluate_row(folder, value);
    }
    std::vector<Numbers> rows;
    std::vector<std::size_t> lengths;
    std::vector<Location> places;
    for (const Yaml& yaml : items) {
        rows.push_back(evaluate_row(folder, yaml));
        lengths.push_back(rows.back().size());
        places.push_back(yaml.where());
    }
    const std::size_t length = columns != 0 ? columns : lengths[first_usual(lengths, places, "row")];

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
    // Before the count of numbers is checked: the separator is the slip, not the count that it makes.
    item.check_no_thousands_split(!whole_);
    const std::string& text = item.text();
    const auto repeat = read_repeat(text);
    const bool is_repeat = repeat && repeat->is_spaced;
    const std::string term = term_of(text);
    if (term.empty() && !is_repeat) item.fail("an empty value: write a number, '_' or the name of a table");
    if (term.empty()) item.fail("'" + text + "': nothing stands before the 'x' to repeat");
    const bool is_number =
        repeat && repeat->term.find_first_not_of("0123456789.-eE") == std::string_view::npos;
    if (repeat && !is_repeat && (repeat->term == "_" || is_number)) {
        item.fail("'" + text + "': a repeat has a space on each side of its 'x', as in '" +
                  std::string(repeat->term) + " x " + std::string(repeat->count) + "'");
    }
    if (is_repeat) check_repeat_separators(item, term, repeat->count, whole_);
    const std::size_t count =
        is_repeat ? parse_size(repeat->count, item.where(), "a repeat count", Base::kDecimal, 1) : 1;

    // "true" or "off", where a number belongs: a word of YAML's, and no table meant.
    const auto truth = truth_value(term);
    if (truth && tables_.count(folder + "/" + term) == 0)
        item.fail("'" + term + "' is not a number: " + *truth);
    const Table* table = is_name(term.substr(0, 1)) ? &lookup(folder, term, item) : nullptr;
    Meter::at(item.where(), [&] {
        Numbers once;
        if (table != nullptr) {
            once = *table->numbers;
            const auto use = std::make_shared<const TableUse>(TableUse{term, table->columns});
            for (std::size_t i = 0; i < once.size(); ++i) {
                once[i].use = use;
                once[i].entry = i;
            }
        } else {
            once.push_back(Number::parse(term, item.where(), whole_));
        }
        if (numbers.size() + count * once.size() > pq::kRecordSize)
            item.fail("more numbers than the record holds");
        // Grown once for the whole repeat, and still by doubling, as a row adds its items one at a time.
        const std::size_t size = numbers.size() + count * once.size();
        if (size > numbers.capacity()) numbers.reserve(std::max(size, 2 * numbers.capacity()));
        for (std::size_t i = 0; i < count; ++i) numbers.insert(numbers.end(), once.begin(), once.end());
    });
}

std::optional<ValueShape> Tables::shape_of(const std::string& folder, const Yaml& value,
                                           const Numbers& numbers) const {
    const auto items = value.items();
    if (!items.empty() &&
        std::all_of(items.begin(), items.end(), [](const Yaml& row) { return row.is_list(); })) {
        return ValueShape{{items.size(), numbers.size() / items.size(), value.where()}, ""};
    }
    if (items.size() != 1 || !items[0].is_text() || read_repeat(items[0].text())) return std::nullopt;
    const std::string& name = items[0].text();
    const auto found = tables_.find(name.find('/') == std::string::npos ? folder + "/" + name : name);
    if (found == tables_.end()) return std::nullopt;
    const Table& table = found->second;
    return ValueShape{{table.rows, table.columns, table.definition["shape"].where()}, name};
}

std::vector<std::string_view> Tables::known_names(const std::string& folder, const std::string& name) const {
    const bool is_own = name.find('/') == std::string::npos;
    const std::string own = folder + "/";
    std::vector<std::string_view> known;
    for (const auto& [key, table] : tables_) {
        const std::string_view full = key;
        if (!is_own)
            known.push_back(full);
        else if (full.compare(0, own.size(), own) == 0)
            known.push_back(full.substr(own.size()));
    }
    return known;
}

std::string Tables::in_other_folders(const std::string& name) const {
    if (name.find('/') != std::string::npos) return "";
    // As the table is written, not as it is made, which might fail: "[9]" or "[18, 32]".
    const auto shape_of = [](const Table& table) {
        const auto shape = table.definition.find("shape");
        if (!shape || !shape->is_list()) return std::string();
        std::string sizes;
        for (const Yaml& size : shape->items()) {
            if (!size.is_text()) return std::string();
            sizes += (sizes.empty() ? "" : ", ") + size.text();
        }
        return "shape [" + sizes + "], ";
    };
    std::vector<std::string> keys;
    std::vector<std::string> owners;
    for (const auto& [key, table] : tables_) {
        if (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0 &&
            key[key.size() - name.size() - 1] == '/') {
            keys.push_back(key);
            owners.push_back("'" + key + "' (" + shape_of(table) + table.where.text() + ")");
        }
    }
    if (keys.empty()) return "";
    const std::string first = keys.front().substr(0, keys.front().find('/'));
    if (keys.size() == 1) {
        return ": " + first +
               " has a table of this name, and a table of another folder is named with its folder, as in '" +
               owners.front().substr(1);
    }
    return ": a table of another folder is named with its folder, and " + std::to_string(keys.size()) +
           " folders have a table of this name, which may differ: " + listed(owners, 5, 6) +
           "; write the one meant";
}

const Tables::Table& Tables::lookup(const std::string& folder, const std::string& name,
                                    const Yaml& reference) {
    const auto key = [&](const std::string& table) {
        return table.find('/') == std::string::npos ? folder + "/" + table : table;
    };
    const auto found = tables_.find(key(name));
    if (found == tables_.end()) {
        // "skyx2", or "sky x2": a table's name and a repeat without its spaces.
        const auto repeat = read_repeat(name);
        const bool is_repeat =
            repeat && !repeat->is_spaced && tables_.count(key(std::string(repeat->term))) != 0;
        const bool has_space = name.find(' ') != std::string::npos;
        // "l55": a table's name begins with a letter, and a number with a digit, which a letter l can pass
        // for.
        const bool is_digits_but_l = name.size() > 1 && name[0] == 'l' &&
                                     name.find_first_not_of("0123456789l", 1) == std::string::npos &&
                                     name.find_first_of("0123456789") != std::string::npos;
        std::string hint = did_you_mean(name, known_names(folder, name));
        if (hint.empty() && !is_digits_but_l) hint = in_other_folders(name);
        if (auto spelt = misspelt_table(name, whole_)) hint = *std::move(spelt);
        reference.fail("unknown table '" + name + "'" +
                       (is_repeat ? ": a repeat has a space on each side of its 'x', as in '" +
                                        std::string(repeat->term) + " x " + std::string(repeat->count) + "'"
                        : has_space                       ? ": a repeat is written as in 'sky x 2'"
                        : hint.empty() && is_digits_but_l ? ": the letter l where a 1 belongs?"
                                                          : hint));
    }
    if (!found->second.numbers && found->second.visited) refuse_cycle(found->first, reference);
    if (!found->second.numbers) {
        if (!building_.empty()) building_.back().where = reference.where();
        resolve(*found);
    }
    return found->second;
}

void Tables::refuse_cycle(const std::string& key, const Yaml& reference) const {
    const auto loop = std::find_if(building_.begin(), building_.end(),
                                   [&](const CycleLink& link) { return link.from == key; });
    std::vector<CycleLink> chain(loop, building_.end());
    if (chain.empty()) chain.push_back({key, "is made from", reference.where()});
    chain.back().where = reference.where();
    reference.fail(cycle_text(chain));
}

void Tables::resolve(std::pair<const std::string, Table>& wanted) {
    // A table is made once all that it is made from is.
    using NamedTable = std::pair<const std::string, Table>;
    const auto enter = [&](NamedTable& table) {
        table.second.visited = true;
        building_.push_back({table.first, "is made from", table.second.where});
    };
    // An unknown table is refused where the values name it, when the table is made: before any that it names
    // later, as they are read in order.
    const auto needs = [&](NamedTable* table) {
        std::vector<std::pair<std::string, Yaml>> all = needs_of(table->second);
        const auto unknown = std::find_if(all.begin(), all.end(),
                                          [&](const auto& need) { return tables_.count(need.first) == 0; });
        const std::size_t kept =
            unknown == all.end() ? all.size() : static_cast<std::size_t>(unknown - all.begin()) + 1;
        while (all.size() > kept) all.pop_back();
        return all;
    };
    const auto follow = [&](NamedTable* /*table*/, const std::pair<std::string, Yaml>& need,
                            const auto& /*way*/) -> std::optional<NamedTable*> {
        const auto found = tables_.find(need.first);
        if (found == tables_.end() || found->second.numbers) return std::nullopt;
        if (found->second.visited) refuse_cycle(need.first, need.second);
        building_.back().where = need.second.where();
        enter(*found);
        return &*found;
    };
    const auto leave = [&](NamedTable* entry) {
        Table& table = entry->second;
        table.numbers = blaming_memory_on(table.where, kTooMuchMemory, [&] {
            return Meter::at(table.where, [&] { return build(table); });
        });
        building_.pop_back();
    };
    enter(wanted);
    walk_depth_first(&wanted, needs, follow, leave);
}

std::vector<std::pair<std::string, Yaml>> Tables::needs_of(const Table& table) {
    const Yaml& yaml = table.definition;
    std::vector<std::pair<std::string, Yaml>> needs;
    const auto need = [&](const std::string& name, const Yaml& reference) {
        needs.emplace_back(name.find('/') == std::string::npos ? table.folder + "/" + name : name, reference);
    };
    if (!yaml.is_map()) return needs;
    if (const auto parent = yaml.find("extends"); parent && parent->is_text()) need(parent->text(), *parent);
    const auto values = yaml.find("values");
    if (!values) return needs;
    // The items of a value, and of each of its rows, as evaluate() reads them.
    const auto scan = [&](const Yaml& value) {
        if (value.is_map()) return;
        const auto consider = [&](const Yaml& item) {
            // A number cut by a ',' names no table, and is refused where it is read as a number.
            if (!item.is_text() || item.is_cut_number()) return;
            const std::string term = term_of(item.text());
            if (is_name(term.substr(0, 1))) need(term, item);
        };
        for (const Yaml& item : value.items()) {
            if (!item.is_list()) {
                consider(item);
                continue;
            }
            for (const Yaml& entry : item.items()) consider(entry);
        }
    };
    if (!values->is_map()) {
        scan(*values);
        return needs;
    }
    for (const auto& [key, value] : values->entries()) scan(value);
    return needs;
}

Numbers Tables::build(Table& table) {
    const Yaml& yaml = table.definition;
    yaml.allow_fields(Entry::kTable);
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
        if (!yaml.find("values")) parent->fail(the_same_as(parent->text()));
        numbers = *base.numbers;
    }
    if (formula) numbers = evaluate_formula(*formula, shape, whole_);
    check_count(numbers, shape.size(), table.where);
    if (formula && !yaml.find("values")) return numbers;

    const Yaml values = yaml["values"];
    // What the table starts from, and what a table that gives no other numbers is to write instead.
    const std::string below = parent ? "'" + parent->text() + "'" : "the formula's numbers";
    const std::string instead = parent
                                    ? the_same_as(parent->text())
                                    : "give the values that differ from the formula's, or leave 'values' out";
    const bool is_empty = values.is_map() ? values.entries().empty() : values.items().empty();
    if (is_empty) {
        const std::string what =
            values.is_map() ? "'values' is {}, which chooses no row" : "'values' holds nothing";
        values.fail(what + (parent || formula
                                ? "; " + instead
                                : ": give the table's " + std::to_string(shape.rows) + " rows"));
    }
    const Numbers before = numbers;
    lay_values(table, values, shape, numbers);
    if ((parent || formula) && std::equal(numbers.begin(), numbers.end(), before.begin(), is_same_number))
        values.fail("these values change nothing of " + below + "; " + instead);
    return numbers;
}

void Tables::lay_values(const Table& table, const Yaml& values, const Shape& shape, Numbers& numbers) {
    const Yaml& yaml = table.definition;
    // Where a row has other columns than the shape gives, the shape is blamed if every row has as many.
    const auto evaluate_rows = [&](const Yaml& value, const Location& where, std::string_view why) {
        try {
            Numbers row = evaluate_value(table.folder, value, shape.columns, why);
            if (values.is_map()) check_count(row, shape.columns, where, why);
            return row;
        } catch (const Error&) {
            check_columns_of_rows(table.folder, values, shape);
            throw;
        }
    };
    if (!values.is_map()) {
        const Numbers all =
            evaluate_rows(values, values.where(), as_the_shape_gives(yaml["shape"], shape.columns));
        check_count(all, shape.size(), values.where());
        overlay(numbers, 0, all);
        return;
    }

    std::map<std::size_t, Location> given;
    try {
        check_rows_in_shape(values, shape);
    } catch (const Error&) {
        // A shape written the other way round is the slip: its columns are what every row has too few of.
        check_columns_of_rows(table.folder, values, shape);
        throw;
    }
    for (const auto& [key, value] : values.entries()) {
        const std::vector<std::size_t> indices =
            parse_indices(key.text(), key.where(), shape.rows, "a row's index");
        if (value.is_map()) {
            value.fail("a map where the value of row '" + key.text() +
                       "' belongs: 'values' chooses rows with one map, and a row's value is a number, '_', a "
                       "table's name or a list of them");
        }
        const std::string why = as_the_shape_gives(yaml["shape"], shape.columns);
        const Numbers row = evaluate_rows(value, key.where(), why);
        for (const std::size_t index : indices) {
            const auto [first, is_new] = given.emplace(index, key.where());
            if (!is_new) {
                key.fail("row " + std::to_string(index) + " is written twice, here and at " +
                         first->second.text());
            }
            overlay(numbers, index * shape.columns, row);
        }
    }
    if (!yaml.find("extends") && !yaml.find("formula") && given.size() != shape.rows) {
        std::vector<std::string> missing;
        for (std::size_t row = 0; row < shape.rows; ++row) {
            if (given.count(row) == 0) missing.push_back(std::to_string(row));
        }
        throw Error(table.where, "wrong shape: " + std::to_string(given.size()) + " rows where " +
                                     std::to_string(shape.rows) + " belong: no key chooses " +
                                     (missing.size() == 1 ? "row " : "rows ") + listed(missing));
    }
}

namespace {

/// The rows of `values` as written: each entry of a map of rows, or each row of a list of rows. Sets `height`
/// to the rows that the table then has: a map of rows keeps the shape's, or those its keys choose; a list of
/// rows gives the table as many as it holds.
std::vector<Yaml> rows_as_written(const Yaml& values, const Shape& shape, std::size_t& height) {
    std::vector<Yaml> rows;
    const auto add = [&](const Yaml& value) {
        const auto items = value.items();
        if (std::none_of(items.begin(), items.end(), [](const Yaml& item) { return item.is_list(); })) {
            rows.push_back(value);
            return;
        }
        for (const Yaml& item : items) rows.push_back(item);
    };
    height = shape.rows;
    if (values.is_map()) {
        for (const auto& [key, value] : values.entries()) {
            std::optional<std::size_t> beyond;
            parse_indices(key.text(), key.where(), shape.rows, "a row's index", &beyond);
            if (beyond) height = std::max(height, *beyond + 1);
            if (!value.is_map()) add(value);
        }
    } else if (const auto items = values.items();
               std::any_of(items.begin(), items.end(), [](const Yaml& item) { return item.is_list(); })) {
        add(values);
        height = rows.size();
    }
    return rows;
}

}  // namespace

void Tables::check_columns_of_rows(const std::string& folder, const Yaml& values, const Shape& shape) {
    std::size_t height = 0;
    const std::vector<Yaml> rows = rows_as_written(values, shape, height);
    std::vector<std::string> places;
    std::optional<std::size_t> columns;
    for (const Yaml& row : rows) {
        std::size_t length = 0;
        try {
            length = evaluate_row(folder, row).size();
        } catch (const Error&) {
            continue;
        }
        if (length == shape.columns || (columns && length != *columns)) return;
        columns = length;
        if (places.empty() || places.back() != row.where().text()) places.push_back(row.where().text());
    }
    if (places.size() < 2) return;
    throw Error(shape.where, "the shape gives the table " + std::to_string(shape.columns) +
                                 (shape.columns == 1 ? " column" : " columns") + ", but the rows at " +
                                 listed(places, 3, 3) + " give " + std::to_string(*columns) +
                                 " each: is it meant to be " + Shape{height, *columns, {}}.text() + "?");
}

}  // namespace pqgen
