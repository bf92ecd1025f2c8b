#include "tools/pqgen/fields.h"

#include <map>

#include "tools/pqgen/types.h"

namespace pqgen {
namespace {

/// A write's fields: where it writes, and its one type.
std::vector<std::string_view> write_fields() {
    std::vector<std::string_view> fields = {"in", "at"};
    for (const Type& type : kTypes) fields.push_back(type.name);
    return fields;
}

}  // namespace

const std::vector<std::string_view>& fields_of(Entry kind) {
    static const std::map<Entry, std::vector<std::string_view>> kFields = {
        {Entry::kBlockBase, {"arrays", "writes", "tables", "envelope"}},
        {Entry::kOutsideBase, {"arrays", "writes", "tables", "copies"}},
        {Entry::kVariant, {"extends", "writes", "tables"}},
        {Entry::kCopy, {"at", "from"}},
        {Entry::kArray, {"in", "at", "stride", "count"}},
        {Entry::kWrite, write_fields()},
        {Entry::kTable, {"shape", "extends", "formula", "values"}},
        {Entry::kFormula, {"name", "points", "centre", "corners", "bend"}},
        {Entry::kPolyline, {"name", "points"}},
        {Entry::kBowl, {"name", "centre", "corners", "bend"}},
        {Entry::kLut, {"name", "points"}},
        {Entry::kValueSet, {"nodes", "module", "claims", "same_as"}},
        {Entry::kValueSetOwnClaims, {"nodes", "module", "claims"}},
        {Entry::kValueSetSameAs, {"nodes", "module", "same_as"}},
    };
    return kFields.at(kind);
}

}  // namespace pqgen
