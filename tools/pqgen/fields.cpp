#include "tools/pqgen/fields.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "tools/pqgen/names.h"
#include "tools/pqgen/spellings.h"
#include "tools/pqgen/types.h"

namespace pqgen {
namespace {

/// Where a write, an array or a copy lies: one offset, which each of them needs.
constexpr Field kAt = {"at", Holds::kOffset, true, "an offset", 0, false, "0x10"};

/// A field of one name, such as an array's: `what` names what it names, `such_as` is a name to write, and
/// `none` is what to say where it names none.
constexpr Field one_name(std::string_view name, bool is_needed, std::string_view what,
                         std::string_view such_as, std::string_view none, std::string_view several = {}) {
    return {name, Holds::kName, is_needed, what, 0, false, such_as, none, several};
}

/// A field of a name or a list of names.
constexpr Field names(std::string_view name, bool is_needed, std::string_view what, std::string_view such_as,
                      std::string_view none) {
    return {name, Holds::kNames, is_needed, what, 0, false, such_as, none};
}

/// A field of a map or a list, whose form `such_as` shows.
constexpr Field shaped(std::string_view name, Holds holds, bool is_needed, std::string_view what,
                       std::string_view such_as = {}) {
    return {name, holds, is_needed, what, 0, false, such_as};
}

/// A field of a list of entries, each a map such as `such_as`: `none` is what to say where it holds none, as
/// when all of them are commented out, which would lose their values without a word.
constexpr Field entries(std::string_view name, std::string_view what, std::string_view such_as,
                        std::string_view none) {
    return {name, Holds::kEntries, false, what, 0, false, such_as, none};
}

constexpr Field kWrites =
    entries("writes", "writes", "{at: 0x10, u8: 1}", "holds no write: write one, or remove the line");
constexpr Field kTables =
    shaped("tables", Holds::kMap, false, "tables by their names", "{sky: {shape: [2], values: [1, 2]}}");
constexpr Field kArrays = shaped("arrays", Holds::kMap, false, "arrays by their names",
                                 "{rows: {at: 0x10, stride: 0x8, count: 2}}");
constexpr Field kModule =
    one_name("module", false, "a module", "m060",
             "names no module: write the one that the set is for; a set without 'module' is for every module",
             "write a set for each module, or leave 'module' out for a set that is for every module");
constexpr Field kNodes = names("nodes", true, "nodes by their home paths", "[capture/standard]",
                               "names no node: name the nodes of the set, by their home paths");

/// The node whose claims a value set shares, which one that has no claims of its own needs.
constexpr Field same_as(bool is_needed) {
    return one_name("same_as", is_needed, "a node by its home path", "capture/standard",
                    "names one node by its home path, such as capture/standard, and these nodes share its "
                    "claims: write the home path, or give their claims in place of same_as");
}

/// A value set's claims, which one that shares no other's needs.
constexpr Field claims(bool is_needed) {
    return shaped("claims", Holds::kMap, is_needed, "blocks to variants", "{blk00: capture}");
}

constexpr Field kFormulaName =
    one_name("name", true, "the formula", "polyline", "names no formula: write bowl, lut or polyline");

/// A write's fields: where it writes, and its one type. Each type is a field that a write may have, and a
/// write chooses one of them.
std::vector<Field> write_fields() {
    std::vector<Field> fields = {one_name("in", false, "an array", "elements",
                                          "names no array: write its name, or leave 'in' out for no array"),
                                 kAt};
    for (const Type& type : kTypes) fields.push_back({type.name, Holds::kNumbers, false, {}, 0, true, "1"});
    return fields;
}

const std::map<Entry, std::vector<Field>>& all_fields() {
    static const std::map<Entry, std::vector<Field>> kFields = {
        {Entry::kBlockBase, {kArrays, kWrites, kTables, {"envelope", Holds::kRange, true}}},
        {Entry::kOutsideBase,
         {kArrays, kWrites, kTables,
          entries("copies", "copies", "{at: 0x30, from: 0x0..0x10}",
                  "holds no copy: write one, or remove the line")}},
        {Entry::kVariant,
         {names("extends", false, "variants", "[common]",
                "names no variant: name the one to start from, or remove the line"),
          kWrites, kTables}},
        {Entry::kCopy, {kAt, {"from", Holds::kRange, true}}},
        {Entry::kArray,
         {one_name("in", false, "an array", "elements",
                   "names no array: write the name of the array that this one lies in, or leave 'in' out for "
                   "an array that lies in no other"),
          kAt,
          {"stride", Holds::kWhole, true, "a stride", 1, false, "0x8"},
          {"count", Holds::kWhole, true, "an array's count", 1, false, "2"}}},
        {Entry::kWrite, write_fields()},
        {Entry::kTable,
         {shaped("shape", Holds::kList, true, "one or two whole numbers", "[48, 17]"),
          one_name("extends", false, "a table", "sky",
                   "names no table: name the table to start from, or remove the line"),
          shaped("formula", Holds::kMap, false, "its name and parameters",
                 "{name: polyline, points: {0: 1, 3: 4}}"),
          {"values", Holds::kNumbers, false}}},
        {Entry::kFormula,
         {kFormulaName,
          {"points", Holds::kNumbers, false},
          {"centre", Holds::kNumber, false, {}, 0, false, "160"},
          {"corners", Holds::kNumbers, false},
          {"bend", Holds::kNumber, false, {}, 0, false, "0.5"}}},
        {Entry::kPolyline,
         {kFormulaName, shaped("points", Holds::kMap, true, "indices to levels", "{0: 1, 3: 4}")}},
        {Entry::kBowl,
         {kFormulaName,
          {"centre", Holds::kNumber, true, {}, 0, false, "160"},
          shaped("corners", Holds::kList, true, "four levels", "[150, 150, 140, 140]"),
          {"bend", Holds::kNumber, false, {}, 0, false, "0.5"}}},
        {Entry::kLut,
         {kFormulaName, shaped("points", Holds::kList, false, "points, each a list of numbers",
                               "[[8, 8, 8, 8, 511, 511, 511]]")}},
        {Entry::kValueSet, {kNodes, kModule, claims(false), same_as(false)}},
        {Entry::kValueSetOwnClaims, {kNodes, kModule, claims(true)}},
        {Entry::kValueSetSameAs, {kNodes, kModule, same_as(true)}},
    };
    return kFields;
}

/// The types as other languages name them, for a write that names one so.
constexpr std::pair<std::string_view, std::string_view> kTypeNames[] = {
    {"float", "f32"},   {"double", "f64"},  {"int", "i32"},      {"int32", "i32"},    {"int32_t", "i32"},
    {"uint", "u32"},    {"uint32", "u32"},  {"uint32_t", "u32"}, {"unsigned", "u32"}, {"short", "i16"},
    {"int16", "i16"},   {"int16_t", "i16"}, {"uint16", "u16"},   {"uint16_t", "u16"}, {"char", "i8"},
    {"int8", "i8"},     {"int8_t", "i8"},   {"uint8", "u8"},     {"uint8_t", "u8"},   {"byte", "u8"},
    {"float32", "f32"}, {"float64", "f64"}, {"single", "f32"},   {"real", "f32"},
};

using Kind = Written::Kind;

bool is_empty(const Written& value) {
    return value.kind == Kind::kNothing || value.kind == Kind::kNullWord ||
           ((value.kind == Kind::kList || value.kind == Kind::kMap) && value.count == 0);
}

/// What `value` is, as "this is a list" or "'5' is a number"; for an item of a list, "this item is a list".
std::string shape_words(const Written& value, bool is_item = false) {
    const std::string self = is_item ? "this item" : "this";
    const std::string text(value.text);
    switch (value.kind) {
        case Kind::kList:
            return value.count == 0 ? "[] is an empty list" : self + " is a list";
        case Kind::kMap:
            return value.count == 0 ? "{} is an empty map" : self + " is a map";
        case Kind::kNullWord:
            return "'" + text + "' reads as nothing in YAML";
        case Kind::kNothing:
            return "nothing is written after it";
        case Kind::kText:
            break;
    }
    return (is_item ? "the item '" : "'") + text + "' is a " + (begins_as_number(text) ? "number" : "text");
}

/// The one wording of the rule.
Refusal refused(const Field& field, const Written& value, const std::string& mend = {}) {
    return {"'" + std::string(field.name) + "' " + what_it_takes(field) + ", and " + shape_words(value) +
                (mend.empty() ? "" : ": ") + mend,
            std::nullopt};
}

/// For an item of the value's list, the `index`th.
Refusal refused_item(const Field& field, const Written& item, std::size_t index) {
    return {"'" + std::string(field.name) + "' " + what_it_takes(field) + ", and " + shape_words(item, true),
            index};
}

/// Where a field of names names none, as "'in' names no array: write its name, or leave 'in' out".
Refusal names_none(const Field& field) {
    return {"'" + std::string(field.name) + "' " + std::string(field.none), std::nullopt};
}

/// A field of one value, a name or a number: a list, or for a name a map, of one value is told to write it
/// alone, as "write in: rows".
std::optional<Refusal> one_value_refusal(const Field& field, const Written& value,
                                         const std::vector<Written>& items, const Location& where) {
    const std::string name(field.name);
    // A number's "~" is told where it is read, with the number's bounds.
    if (value.kind == Kind::kNullWord && field.holds == Holds::kName)
        refuse_null_name(name, field.what, field.none.substr(field.none.find(": ") + 2), where);
    if (value.kind == Kind::kText || value.kind == Kind::kNullWord) return std::nullopt;
    if (is_empty(value) && !field.none.empty()) return names_none(field);
    if (is_empty(value) || (value.kind == Kind::kMap && field.holds != Holds::kName))
        return refused(field, value);
    // One plain value, once or more, as [m060, m060] or the keys of {m060: 1}.
    const bool is_one = !items.empty() && std::all_of(items.begin(), items.end(), [&](const Written& item) {
        return item.kind == Kind::kText && item.text == items.front().text;
    });
    if (is_one) return refused(field, value, "write " + name + ": " + std::string(items.front().text));
    return refused(field, value,
                   field.several.empty()
                       ? "write one alone, as in '" + name + ": " + std::string(field.such_as) + "'"
                       : std::string(field.several));
}

/// A range, which Range::parse reads where it is a text, and tells each slip in its form with its mend.
std::optional<Refusal> range_refusal(const Field& field, const Written& value,
                                     const std::vector<Written>& items) {
    if (value.kind == Kind::kText) return std::nullopt;
    const bool is_list = value.kind == Kind::kList;
    const bool is_plain =
        is_list && (items.size() == 1 || items.size() == 2) &&
        std::all_of(items.begin(), items.end(), [](const Written& item) { return item.kind == Kind::kText; });
    // [0x10, 0x20] and [0x10..0x20] are the ranges that they would be on one line.
    const std::string name(field.name);
    if (is_plain) {
        return refused(field, value,
                       "write " + name + ": " + std::string(items[0].text) +
                           (items.size() == 2 ? ".." + std::string(items[1].text) : ""));
    }
    return refused(field, value, is_list ? "write it as in '" + name + ": 0x10..0x20'" : "");
}

/// A field of a list of names, or of a list of entries, which are maps.
std::optional<Refusal> list_refusal(const Field& field, const Written& value,
                                    const std::vector<Written>& items) {
    const std::string name(field.name);
    const bool is_names = field.holds == Holds::kNames;
    if (is_names && value.kind == Kind::kMap && value.count != 0)
        return refused(field, value, "write " + name + ": " + std::string(field.such_as));
    if (is_names && is_empty(value)) return names_none(field);
    // Entries that hold none are told where they are read: 'writes' that hold none drop values.
    if (!is_names && value.kind == Kind::kMap) {
        return refused(field, value,
                       value.count == 0 ? std::string()
                                        : "write each in '[' and ']' or after a '- ', as in " + name + ": [" +
                                              std::string(field.such_as) + "]");
    }
    if (!is_names && value.kind == Kind::kText) return refused(field, value);
    // A list's items are names, or else entries: one that is nothing is told where the list is read, and so
    // is an entry in '[' and ']'.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Kind kind = items[i].kind;
        if (!is_names && items[i].is_map_in_brackets) continue;
        if (kind == Kind::kList || kind == (is_names ? Kind::kMap : Kind::kText))
            return refused_item(field, items[i], i);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<Field>& fields_of_entry(Entry kind) {
    return all_fields().at(kind);
}

const Field& field_of(Entry kind, std::string_view name) {
    const std::vector<Field>& fields = fields_of_entry(kind);
    return *std::find_if(fields.begin(), fields.end(),
                         [&](const Field& field) { return field.name == name; });
}

std::string_view choice_rule(Entry kind) {
    static const std::map<Entry, std::string_view> kRules = {
        {Entry::kWrite, "a write has exactly one type, such as i32"},
    };
    return kRules.at(kind);
}

const std::vector<std::string_view>& fields_of(Entry kind) {
    static const std::map<Entry, std::vector<std::string_view>> kNames = [] {
        std::map<Entry, std::vector<std::string_view>> names;
        for (const auto& [entry, fields] : all_fields()) {
            for (const Field& field : fields) names[entry].push_back(field.name);
        }
        return names;
    }();
    return kNames.at(kind);
}

std::string unknown_field_hint(Entry kind, const std::string& name) {
    if (name.find(':') != std::string::npos) return ": write a space after the ':'";
    if (name.find(' ') != std::string::npos) return ": is a ':' missing?";
    std::string near = did_you_mean(name, fields_of(kind));
    if (!near.empty() || kind != Entry::kWrite) return near;
    const auto* const alias = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                           [&](const auto& type) { return type.first == name; });
    if (alias == std::end(kTypeNames)) return "";
    const auto* const type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                          [&](const Type& known) { return known.name == alias->second; });
    const std::size_t bits = 8 * type->width;
    return ": a write names its type as the record holds it, and " + std::string(bits == 8 ? "an " : "a ") +
           std::to_string(bits) + "-bit " +
           (type->kind == Type::Kind::kFloat    ? "float"
            : type->kind == Type::Kind::kSigned ? "signed integer"
                                                : "unsigned integer") +
           " is " + std::string(alias->second);
}

std::string missing_field(std::string_view field) {
    return "missing field '" + std::string(field) + "'";
}

std::string what_it_takes(const Field& field) {
    const std::string what(field.what);
    // "an array" is "one array".
    const auto one = [&] {
        const std::size_t space = what.find(' ');
        return space == std::string::npos ? what : "one" + what.substr(space);
    };
    switch (field.holds) {
        case Holds::kOffset:
            return "is one offset, such as " + std::string(field.such_as);
        case Holds::kWhole:
            return "is one whole number, such as " + std::string(field.such_as);
        case Holds::kRange:
            return "is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20";
        case Holds::kNumber:
            return "is one number, such as " + std::string(field.such_as);
        case Holds::kNumbers:
            return "holds numbers, holes or the names of tables";
        case Holds::kList:
            return "is a list of " + what + ", such as " + std::string(field.such_as);
        case Holds::kName:
            return "names " + one();
        case Holds::kNames:
            return "names " + what;
        case Holds::kMap:
            return "is a map of " + what + ", such as " + std::string(field.such_as);
        case Holds::kEntries:
            return "is a list of " + what + ", each a map such as " + std::string(field.such_as);
    }
    return "";
}

bool takes_one_whole_number(std::string_view field) {
    return std::any_of(all_fields().begin(), all_fields().end(), [&](const auto& entry) {
        return std::any_of(entry.second.begin(), entry.second.end(), [&](const Field& known) {
            return known.name == field && (known.holds == Holds::kOffset || known.holds == Holds::kWhole);
        });
    });
}

bool shape_has_items(Holds holds) {
    return holds != Holds::kMap && holds != Holds::kList && holds != Holds::kNumbers;
}

std::optional<Refusal> shape_refusal(const Field& field, const Written& value,
                                     const std::vector<Written>& items, bool is_map_in_brackets,
                                     const Location& where) {
    const bool is_list = value.kind == Kind::kList;
    switch (field.holds) {
        case Holds::kOffset:
        case Holds::kWhole:
        case Holds::kNumber:
        case Holds::kName:
            return one_value_refusal(field, value, items, where);
        case Holds::kRange:
            return range_refusal(field, value, items);
        case Holds::kNames:
        case Holds::kEntries:
            return list_refusal(field, value, items);
        case Holds::kList:
            // A list that may be left out is told where it is read that it holds none.
            if (value.kind == Kind::kMap || (is_empty(value) && field.is_needed))
                return refused(field, value);
            return std::nullopt;
        case Holds::kMap:
            // [blk00: capture] is told as a map on one line in the wrong brackets, where the map is read.
            if (value.kind == Kind::kMap || is_map_in_brackets) return std::nullopt;
            return refused(field, value);
        case Holds::kNumbers:
            // A write's value: "u8:", "u8: ~" or "u8: []" writes nothing; "u8: {}" chooses no element.
            if (field.such_as.empty() || !(value.kind == Kind::kNothing || value.kind == Kind::kNullWord ||
                                           (is_list && value.count == 0)))
                return std::nullopt;
            return refused(field, value,
                           "write the value, such as " + std::string(field.name) + ": " +
                               std::string(field.such_as) + "; " + std::string(kHoleIsWritten));
    }
    return std::nullopt;
}

}  // namespace pqgen
