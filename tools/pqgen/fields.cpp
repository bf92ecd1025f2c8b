#include "tools/pqgen/fields.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "tools/pqgen/names.h"
#include "tools/pqgen/types.h"

namespace pqgen {
namespace {

/// Where a write, an array or a copy lies: one offset, which each of them needs.
constexpr Field kAt = {"at", Holds::kOffset, true, "an offset"};

/// A write's fields: where it writes, and its one type. Each type is a field that a write may have, and a
/// write chooses one of them.
std::vector<Field> write_fields() {
    std::vector<Field> fields = {{"in", Holds::kNames, false, "an array"}, kAt};
    for (const Type& type : kTypes) fields.push_back({type.name, Holds::kNumbers, false, {}, 0, true});
    return fields;
}

const std::map<Entry, std::vector<Field>>& all_fields() {
    static const std::map<Entry, std::vector<Field>> kFields = {
        {Entry::kBlockBase,
         {{"arrays", Holds::kMap, false},
          {"writes", Holds::kMap, false},
          {"tables", Holds::kMap, false},
          {"envelope", Holds::kRange, true}}},
        {Entry::kOutsideBase,
         {{"arrays", Holds::kMap, false},
          {"writes", Holds::kMap, false},
          {"tables", Holds::kMap, false},
          {"copies", Holds::kMap, false}}},
        {Entry::kVariant,
         {{"extends", Holds::kNames, false, "variants"},
          {"writes", Holds::kMap, false},
          {"tables", Holds::kMap, false}}},
        {Entry::kCopy, {kAt, {"from", Holds::kRange, true}}},
        {Entry::kArray,
         {{"in", Holds::kNames, false, "an array"},
          kAt,
          {"stride", Holds::kWhole, true, "a stride", 1},
          {"count", Holds::kWhole, true, "an array's count", 1}}},
        {Entry::kWrite, write_fields()},
        {Entry::kTable,
         {{"shape", Holds::kNumbers, true},
          {"extends", Holds::kNames, false, "a table"},
          {"formula", Holds::kMap, false},
          {"values", Holds::kNumbers, false}}},
        {Entry::kFormula,
         {{"name", Holds::kNames, true, "a formula"},
          {"points", Holds::kNumbers, false},
          {"centre", Holds::kNumbers, false},
          {"corners", Holds::kNumbers, false},
          {"bend", Holds::kNumbers, false}}},
        {Entry::kPolyline, {{"name", Holds::kNames, true, "a formula"}, {"points", Holds::kNumbers, true}}},
        {Entry::kBowl,
         {{"name", Holds::kNames, true, "a formula"},
          {"centre", Holds::kNumbers, true},
          {"corners", Holds::kNumbers, true},
          {"bend", Holds::kNumbers, false}}},
        {Entry::kLut, {{"name", Holds::kNames, true, "a formula"}, {"points", Holds::kNumbers, false}}},
        {Entry::kValueSet,
         {{"nodes", Holds::kNames, true, "nodes by their home paths"},
          {"module", Holds::kNames, false, "a module"},
          {"claims", Holds::kMap, false},
          {"same_as", Holds::kNames, false, "a node by its home path"}}},
        {Entry::kValueSetOwnClaims,
         {{"nodes", Holds::kNames, true, "nodes by their home paths"},
          {"module", Holds::kNames, false, "a module"},
          {"claims", Holds::kMap, true}}},
        {Entry::kValueSetSameAs,
         {{"nodes", Holds::kNames, true, "nodes by their home paths"},
          {"module", Holds::kNames, false, "a module"},
          {"same_as", Holds::kNames, true, "a node by its home path"}}},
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

bool takes_one_whole_number(std::string_view field) {
    return std::any_of(all_fields().begin(), all_fields().end(), [&](const auto& entry) {
        return std::any_of(entry.second.begin(), entry.second.end(), [&](const Field& known) {
            return known.name == field && (known.holds == Holds::kOffset || known.holds == Holds::kWhole);
        });
    });
}

}  // namespace pqgen
