// Numbers as the data gives them, and their bytes in the record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"
#include "tools/pqgen/meter.h"

namespace pqgen {

using Bytes = std::vector<std::uint8_t>;

struct Making;
struct TableUse;

/// A number has no type until it is written, so one table can serve fields of several widths.
struct Number {
    enum class Kind { kKeep, kInteger, kReal };

    /// The most characters that a number may be written with. An f64 keeps 17 significant digits, and the
    /// longest that a type can take in full, its smallest float written with no exponent, has some 340.
    static constexpr std::size_t kLongest = 400;

    Kind kind = Kind::kKeep;  ///< kKeep is "_": the field stays as it is
    double value = 0;
    float single = 0;  ///< rounded from the text, as going by way of `value` would round twice
    Location where;
    /// As written, shared by the copies that a repeat or a table makes; none for a number that a formula
    /// made.
    std::shared_ptr<const std::string> written;
    std::shared_ptr<const Making> made;   ///< the formula that made it, if one did
    std::shared_ptr<const TableUse> use;  ///< the table that the value names, if it took the number from one
    std::size_t entry = 0;                ///< the number's place in that table
    /// For a whole number that a formula rounded: its value before, which a float type takes, so that levels
    /// written as 70 give the same floats as 70.0.
    std::optional<double> unrounded = std::nullopt;
    Meter::Unit unit;  ///< of what the data makes pqgen hold

    /// The number as written; empty for one that a formula made.
    const std::string& text() const {
        static const std::string kNone;
        return written ? *written : kNone;
    }

    /// Fails at `where` unless `text` is a number, of at most kLongest characters.
    static Number parse(const std::string& text, const Location& where);
    static Number integer(std::int64_t value, const Location& where);
    static Number real(double value, const Location& where);
};

using Numbers = std::vector<Number>;

/// A level of a formula as written, such as "the bowl's centre".
struct Level {
    std::string name;
    Number number;
};

/// How a formula made its numbers: what to name when one of them does not fit the type of a write.
struct Making {
    std::vector<Level> levels;
    std::string note;  ///< why its numbers need a wide type, for a formula whose numbers no level bounds
    std::string_view only_type = {};  ///< the one type that takes its numbers, if only one does, as for a lut
};

/// A table that a value names, as it names it.
struct TableUse {
    std::string name;
    std::size_t columns;
};

struct Type {
    enum class Kind { kUnsigned, kSigned, kFloat };

    std::string_view name;
    std::size_t width;
    Kind kind;
};

inline constexpr Type kTypes[] = {
    {"u8", 1, Type::Kind::kUnsigned}, {"i8", 1, Type::Kind::kSigned},    {"u16", 2, Type::Kind::kUnsigned},
    {"i16", 2, Type::Kind::kSigned},  {"u32", 4, Type::Kind::kUnsigned}, {"i32", 4, Type::Kind::kSigned},
    {"f32", 4, Type::Kind::kFloat},   {"f64", 8, Type::Kind::kFloat},
};

/// Fails at `where` if `text` is a decimal number with a leading zero, such as "05": most often a decimal
/// comma, which splits "0,05" into 0 and 05 and shifts every later number.
void check_no_leading_zero(std::string_view text, const Location& where);

/// Fails at `where` if `text` begins with "+": a number is written without one, so that "+05" cannot pass
/// for 5 where "05" is refused.
void check_no_plus_sign(std::string_view text, const Location& where);

/// Whether `head`, a ',' and `tail` read as one whole number with a thousands separator, as "1,536",
/// "-1,317", "20,480 x 3" and "128 x 3,264" do: one to three digits not led by a 0, then three digits.
bool is_thousands_split(std::string_view head, std::string_view tail);

/// Whether `text` is a whole number written with thousands separators, such as "1,536" or "-12,345,678".
bool has_thousands_separators(std::string_view text);

/// How a whole number with thousands separators may have been meant as more items than one.
enum class Items {
    kNone,        ///< where one number stands, such as a count
    kInList,      ///< as items of a list whose other commas have a space after them
    kInBrackets,  ///< as a list of their own
};

/// How to write `written`, a whole number with thousands separators such as "1,536": without them, or as
/// the items that YAML reads, written as `items` says. Items such as 1 and 024 are no reading, as no number
/// begins with 0.
std::string thousands_readings(std::string_view written, Items items);

/// What is wrong with `written`, a whole number with thousands separators that a list reads as more items
/// than one, such as "1,536" in [1,536, 2048]. `decimal` adds the reading of a decimal comma, for a number
/// whose type is not known.
std::string split_by_separators(std::string_view written, bool decimal);

/// Whether `text` is a hexadecimal number, such as "0x80" or "-0X1F".
bool is_hexadecimal(std::string_view text);

/// Appends `given` as a little-endian `type`, or fails if it does not fit. `user` is the value of the write
/// that gives the type. A float type takes a number that a formula rounded as the float before rounding.
void encode(const Number& given, const Type& type, const Location& user, Bytes& bytes);

/// Such as "0x741bc".
std::string hex(std::size_t value);

}  // namespace pqgen
