// The fields that each kind of entry may have, each once with what it holds: the messages for an unknown
// field and for a missing one, the hint of the nearest field, which fields take one whole number, and the one
// rule of a value's shape, which refuses a list where one name belongs or a name where a map belongs, read
// them here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"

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

/// What the value of a field is, and so which shapes of value it takes: Yaml::allow_fields refuses every
/// other shape by one rule, naming the field and what it takes.
enum class Holds {
    kOffset,   ///< one whole number, in hexadecimal or 0: an offset
    kWhole,    ///< one whole number, such as a stride or a count
    kRange,    ///< a range of offsets, one text as 0x10..0x20
    kNumber,   ///< one number, such as a bowl's centre
    kNumbers,  ///< numbers, holes or the names of tables, in the type of the entry: one, a list or a map
    kList,     ///< a list, such as a shape; one value alone is a list of one
    kName,     ///< one name, written alone
    kNames,    ///< a name, or a list of names
    kMap,      ///< a map of entries of another kind, or of keys to values
    kEntries,  ///< a list of entries of another kind, each a map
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
    /// A value that it may hold, which a message gives as the form to write, such as "elements".
    std::string_view such_as = {};
    /// For a field of names, what a message says after "'FIELD' " where it names none, with the mend.
    std::string_view none = {};
    /// For a field of one name given several, the mend.
    std::string_view several = {};
};

/// How a message says what `field` takes, as in "'in' names one array": the words after its name.
std::string what_it_takes(const Field& field);

/// A value, or an item of a list, or a key of a map, as the one rule of a value's shape sees it.
struct Written {
    enum class Kind {
        kText,      ///< one value, such as a name or a number
        kList,      ///< a list of `count` items
        kMap,       ///< a map of `count` entries
        kNothing,   ///< nothing at all
        kNullWord,  ///< "~" or "null", which YAML reads as nothing
    };
    Kind kind;
    std::string_view text = {};  ///< a text's, or the word that reads as nothing
    std::size_t count = 0;
    /// Whether it is a list in brackets whose items are all entries of a map, as [at: 0x10, u8: 1]: a map
    /// that its reader tells is written in the wrong brackets.
    bool is_map_in_brackets = false;
};

/// Why a value is of the wrong shape for its field, and which item of the value's list is at fault, if one
/// is.
struct Refusal {
    std::string reason;
    std::optional<std::size_t> item;
};

/// Whether the rule of a value's shape looks at the items of a list, or the keys of a map, that `holds`.
bool shape_has_items(Holds holds);

/// The one rule of a value's shape: why `value`, with `items` (where shape_has_items says), is no value for
/// `field`, in the words "'FIELD' WHAT IT TAKES, and WHAT THIS IS: MEND", as "'in' names one array, and this
/// is a list: write in: rows"; nothing where its shape is the field's. `is_map_in_brackets` is for a list
/// whose items are all entries of a map, as [blk00: capture], which the map's reader tells. Fails at `where`
/// for a name written "~".
std::optional<Refusal> shape_refusal(const Field& field, const Written& value,
                                     const std::vector<Written>& items, bool is_map_in_brackets,
                                     const Location& where);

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
