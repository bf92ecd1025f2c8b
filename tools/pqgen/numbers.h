// Numbers as the data gives them, and their bytes in the record.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"
#include "tools/pqgen/meter.h"
#include "tools/pqgen/spellings.h"
#include "tools/pqgen/types.h"

namespace pqgen {

using Bytes = std::vector<std::uint8_t>;

/// The bits of `value`, a float or a double, as the record holds them.
template <typename Bits, typename Float>
Bits bits_of(Float value) {
    static_assert(sizeof(Bits) == sizeof(Float));
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

    /// Fails at `where` unless `text` is a number, of at most kLongest characters. `whole` says that only a
    /// whole number may stand there, as in a write of an integer type: a message offers no decimal then.
    static Number parse(const std::string& text, const Location& where, bool whole = false);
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

/// Appends `given` as a little-endian `type`, or fails if it does not fit. `user` is the value of the write
/// that gives the type. A float type takes a number that a formula rounded as the float before rounding.
void encode(const Number& given, const Type& type, const Location& user, Bytes& bytes);

}  // namespace pqgen
