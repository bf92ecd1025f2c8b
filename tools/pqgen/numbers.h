// Numbers as the data gives them, and their bytes in the record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {

using Bytes = std::vector<std::uint8_t>;

/// A number has no type until it is written, so one table can serve fields of several widths.
struct Number {
    enum class Kind { kKeep, kInteger, kReal };

    Kind kind = Kind::kKeep;  ///< kKeep is "_": the field stays as it is
    double value = 0;
    float single = 0;  ///< rounded from the text, as going by way of `value` would round twice
    Location where;
    /// As written. A formula's float is marked `by_formula`, and its `text` and `where` are those of the
    /// first float level, which is what to change for a whole number.
    std::string text;
    bool by_formula = false;

    static Number parse(const std::string& text, const Location& where);
    static Number integer(std::int64_t value, const Location& where);
    static Number real(double value, const Location& where);
};

using Numbers = std::vector<Number>;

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

/// Appends `number` as a little-endian `type`, or fails if it does not fit.
void encode(const Number& number, const Type& type, Bytes& bytes);

/// Such as "0x741bc".
std::string hex(std::size_t value);

}  // namespace pqgen
