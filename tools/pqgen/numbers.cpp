#include "tools/pqgen/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <utility>

namespace pqgen {
namespace {

/// Whether the digits before any exponent are all zeros, as in "-0.0e5".
bool reads_as_zero(std::string_view text) {
    return text.substr(0, text.find_first_of("eE")).find_first_of("123456789") == std::string_view::npos;
}

/// The ways in which a number may not suit a type. kUnderflow is a float nearer to 0 than the type can hold.
enum class Misfit { kNone, kFloatInInteger, kHexadecimalFloat, kOutOfRange, kUnderflow };

bool has_hexadecimal_level(const Number& number) {
    return number.made && std::any_of(number.made->levels.begin(), number.made->levels.end(),
                                      [](const Level& level) { return is_hexadecimal(level.number.text()); });
}

Misfit misfit_of(const Number& number, const Type& type) {
    if (type.kind != Type::Kind::kFloat) {
        if (number.kind == Number::Kind::kReal) return Misfit::kFloatInInteger;
        const auto span = static_cast<double>(std::uint64_t{1} << (8 * type.width));
        const double lowest = type.kind == Type::Kind::kSigned ? -span / 2 : 0;
        return number.value < lowest || number.value >= lowest + span ? Misfit::kOutOfRange : Misfit::kNone;
    }
    if (is_hexadecimal(number.text()) || has_hexadecimal_level(number)) return Misfit::kHexadecimalFloat;
    const bool is_zero = number.text().empty() ? number.value == 0 : reads_as_zero(number.text());
    const double rounded = type.width == sizeof(double) ? number.value : number.single;
    if (std::isinf(rounded)) return Misfit::kOutOfRange;
    return rounded == 0 && !is_zero ? Misfit::kUnderflow : Misfit::kNone;
}

std::uint64_t bits_for(const Number& number, const Type& type) {
    if (type.kind != Type::Kind::kFloat) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(number.value));
    }
    return type.width == sizeof(double) ? bits_of<std::uint64_t>(number.value)
                                        : bits_of<std::uint32_t>(number.single);
}

/// The number as written, or else as a formula made it; quoted where it reads as a word of the message.
std::string as_in_message(const Number& number, Misfit misfit) {
    if (misfit == Misfit::kFloatInInteger || misfit == Misfit::kHexadecimalFloat)
        return "'" + number.text() + "'";
    if (!number.text().empty()) return number.text();
    std::ostringstream text;
    text << std::setprecision(15) << number.value;
    return text.str();
}

/// Such as "-128 to 127".
std::string range_of(const Type& type) {
    const std::uint64_t half = std::uint64_t{1} << (8 * type.width - 1);
    if (type.kind == Type::Kind::kUnsigned) return "0 to " + std::to_string(2 * half - 1);
    return "-" + std::to_string(half) + " to " + std::to_string(half - 1);
}

/// What is wrong with a number of `type`, after the number in a message.
std::string reason(Misfit misfit, const Type& type) {
    const std::string name(type.name);
    const bool is_double = type.width == sizeof(double);
    switch (misfit) {
        case Misfit::kOutOfRange:
            if (type.kind == Type::Kind::kFloat) {
                return " does not fit " + name + ", whose largest magnitude is about " +
                       (is_double ? "1.8e308" : "3.4e38");
            }
            return " does not fit " + name + " (" + range_of(type) + ")";
        case Misfit::kUnderflow:
            return " does not fit " + name + ": it is nearer to 0 than the smallest " + name + ", about " +
                   (is_double ? "4.9e-324" : "1.4e-45") + "; write 0, or a number further from 0";
        case Misfit::kHexadecimalFloat:
            return " is hexadecimal, but " + name +
                   " holds floats: write the float, such as 1.5, and not its bits";
        case Misfit::kFloatInInteger:
            return " is a float, but " + name +
                   " holds integers: write an integer without a point or exponent";
        case Misfit::kNone:
            break;
    }
    return "";
}

/// For a number that a value takes from a table: the write that gives the type.
std::string user_of(const Number& number, const Type& type, const Location& user) {
    if (!number.use) return "";
    return "; the " + std::string(type.name) + " write at " + user.text() + " uses the table '" +
           number.use->name + "'";
}

/// Fails at the level of the formula that made `number` which does not fit `type` either, or else, as no
/// line holds the number, at the write.
[[noreturn]] void refuse_made(const Number& number, const Type& type, Misfit misfit, const Location& user) {
    const auto& levels = number.made->levels;
    const auto first_float = std::find_if(levels.begin(), levels.end(), [](const Level& level) {
        return level.number.kind == Number::Kind::kReal;
    });
    if (misfit == Misfit::kFloatInInteger && first_float != levels.end()) {
        throw Error(first_float->number.where,
                    "'" + first_float->number.text() + "' makes the formula give floats, but " +
                        std::string(type.name) +
                        " holds integers: write its levels without a point or exponent" +
                        user_of(number, type, user));
    }
    for (const Level& level : levels) {
        const Misfit own = misfit_of(level.number, type);
        if (own == Misfit::kNone) continue;
        const std::string what = own == Misfit::kOutOfRange || own == Misfit::kUnderflow
                                     ? level.name
                                     : as_in_message(level.number, own);
        throw Error(level.number.where, what + reason(own, type) + user_of(number, type, user));
    }
    std::string subject = as_in_message(number, misfit);
    if (number.use) {
        const std::size_t columns = number.use->columns;
        subject = "the table '" + number.use->name + "' gives " + subject + " at " +
                  (columns == 1 ? "entry " + std::to_string(number.entry)
                                : "row " + std::to_string(number.entry / columns) + ", column " +
                                      std::to_string(number.entry % columns)) +
                  ", which";
    }
    const std::string note = number.made->note.empty() ? "" : ": " + number.made->note;
    throw Error(user, subject + reason(misfit, type) + note);
}

/// Fails at the write unless `type` is the one that the formula which made `number` is for, if it is for one:
/// a lut's words are u32, and in any other type they mean something else, or do not fit.
void check_made_for(const Number& number, const Type& type, const Location& user) {
    if (!number.made || number.made->only_type.empty() || number.made->only_type == type.name) return;
    const std::string subject =
        number.use ? "the table '" + number.use->name + "'" : std::string("the table");
    throw Error(user, subject + " is written as " + std::string(type.name) + ", but " + number.made->note +
                          ": write it as " + std::string(number.made->only_type));
}

/// `number` as the float that the formula computed before rounding it.
Number unrounded_of(const Number& number) {
    Number real = Number::real(*number.unrounded, number.where);
    real.made = number.made;
    real.use = number.use;
    real.entry = number.entry;
    return real;
}

Number number_of(Number::Kind kind, double value, float single, const Location& where,
                 const std::string& text) {
    Number number;
    number.kind = kind;
    number.value = value;
    number.single = single;
    number.where = where;
    if (!text.empty()) number.written = std::make_shared<const std::string>(text);
    return number;
}

}  // namespace

Number Number::parse(const std::string& text, const Location& where, bool whole) {
    if (text == "_") return number_of(Kind::kKeep, 0, 0, where, text);
    check_no_plus_sign(text, where);
    check_not_octal(text, where);

    if (!is_number_spelling(text))
        throw Error(where, "'" + text + "' is not a number" + not_a_number(text, whole));
    const bool is_integer = is_hexadecimal_whole(text) || consists_of(magnitude_of(text), "0123456789");
    // Beyond a double, strtod gives infinity or 0, which encode() refuses for the type at hand. Its errno is
    // no guide, as it is set for subnormals too, which the types hold.
    const double value = std::strtod(text.c_str(), nullptr);
    check_no_leading_zero(text, where);
    if (text.size() > kLongest) {
        throw Error(where,
                    "a number of " + std::to_string(text.size()) + " characters ('" + text.substr(0, 12) +
                        "...'): no type needs more than " + std::to_string(kLongest) +
                        ", as an f64 keeps 17 significant digits and its largest number has 309 digits "
                        "before the point; write fewer digits, with an exponent if need be, as in 1.5e-30");
    }
    return number_of(is_integer ? Kind::kInteger : Kind::kReal, value, std::strtof(text.c_str(), nullptr),
                     where, text);
}

Number Number::integer(std::int64_t value, const Location& where) {
    return number_of(Kind::kInteger, static_cast<double>(value), static_cast<float>(value), where, "");
}

Number Number::real(double value, const Location& where) {
    return number_of(Kind::kReal, value, static_cast<float>(value), where, "");
}

void encode(const Number& given, const Type& type, const Location& user, Bytes& bytes) {
    // An integer list such as [1,2,3] is common; in a float, a comma between digits is most often decimal.
    if (type.kind == Type::Kind::kFloat && given.where.follows_digit_comma && !given.text().empty()) {
        throw Error(
            given.where,
            "a ',' between two digits, before " + given.text() + ", in an " + std::string(type.name) +
                " value: a decimal comma? write a point, as in 0.1, or a space after the comma for two " +
                "numbers, as in 0, 1" + user_of(given, type, user));
    }
    check_made_for(given, type, user);
    // A formula gives a float type the floats that it computed, whether its levels are written as 70 or 70.0.
    std::optional<Number> computed;
    if (type.kind == Type::Kind::kFloat && given.unrounded) computed = unrounded_of(given);
    const Number& number = computed ? *computed : given;
    const Misfit misfit = misfit_of(number, type);
    if (misfit != Misfit::kNone && number.made) refuse_made(number, type, misfit, user);
    if (misfit != Misfit::kNone) {
        throw Error(number.where,
                    as_in_message(number, misfit) + reason(misfit, type) + user_of(number, type, user));
    }
    const std::uint64_t bits = bits_for(number, type);
    for (std::size_t i = 0; i < type.width; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace pqgen
