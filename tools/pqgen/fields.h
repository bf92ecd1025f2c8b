// The fields that each kind of entry may have, each once with what it holds: the messages for an unknown
// field and for a missing one, the hint of the nearest field, and which fields take one whole number read
// them here.
#pragma once

#include <cstddef>
#include <string>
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

/// What the value of a field is.
enum class Holds {
    kOffset,   ///< one whole number, in hexadecimal or 0: an offset
    kWhole,    ///< one whole number, such as a stride or a count
    kRange,    ///< a range of offsets, as 0x10..0x20
    kNumbers,  ///< numbers, holes or the names of tables, in the type of the entry
    kNames,    ///< a name, or a list of names
    kMap,      ///< a map of entries of another kind
};

/// A field of an entry.
struct Field {
    std::string_view name;
    Holds holds;
    bool is_needed;  ///< whether every entry of its kind has it
    /// What a message calls what it holds, such as "a stride" or "an array"; for one whole number, the least
    /// that it may be.
    std::string_view what = {};
    std::size_t lowest = 0;
    /// Whether it is one of the choices of its entry, of which the entry has exactly one: a write's types.
    bool is_choice = false;
};

/// The fields that an entry of `kind` may have, in the order in which a message names them.
const std::vector<Field>& fields_of_entry(Entry kind);

/// The field `name` of an entry of `kind`, which must have it.
const Field& field_of(Entry kind, std::string_view name);

/// What an entry of `kind`, whose table has choices, is told where it has none of them or more than one.
std::string_view choice_rule(Entry kind);

/// What an entry is told where it lacks `field`, one of the fields that its kind needs.
std::string missing_field(std::string_view field);

/// The names of the fields that an entry of `kind` may have.
const std::vector<std::string_view>& fields_of(Entry kind);

/// What to say after "unknown field 'NAME'", for `name`, which no entry of `kind` has: a ':' or a space in
/// it, the nearest of the kind's fields, or the type that a name of another language means; nothing where
/// none applies.
std::string unknown_field_hint(Entry kind, const std::string& name);

/// Whether `field`, a field of any kind of entry, holds one whole number alone, such as an offset or a
/// count; a type of whole numbers, as i32, holds several.
bool takes_one_whole_number(std::string_view field);

}  // namespace pqgen
