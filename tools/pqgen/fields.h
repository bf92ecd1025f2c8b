// The fields that each kind of entry may have, named once: the message for an unknown field and its hint of
// the nearest field read them here.
#pragma once

#include <string_view>
#include <vector>

namespace pqgen {

/// A kind of entry of the data, which names its fields.
enum class Entry {
    kBlockBase,          ///< a block's base.yaml
    kOutsideBase,        ///< the base.yaml of what lies outside every block
    kVariant,            ///< a variant's file in a block's folder
    kCopy,               ///< a copy in the base.yaml of what lies outside every block
    kArray,              ///< an array of a base.yaml
    kWrite,              ///< a write, of one type
    kTable,              ///< a table
    kFormula,            ///< a formula, of any name
    kPolyline,           ///< the formula polyline
    kBowl,               ///< the formula bowl
    kLut,                ///< the formula lut
    kValueSet,           ///< a value set, of either kind
    kValueSetOwnClaims,  ///< a value set with claims of its own
    kValueSetSameAs,     ///< a value set that shares another's claims
};

/// The fields that an entry of `kind` may have.
const std::vector<std::string_view>& fields_of(Entry kind);

}  // namespace pqgen
