#include "tools/pqgen/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <optional>
#include <sstream>

namespace pqgen {
namespace {

/// The number without its minus sign.
std::string_view magnitude_of(std::string_view text) {
    return text.substr(text.rfind('-', 0) == 0 ? 1 : 0);
}

bool consists_of(std::string_view text, std::string_view characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

template <typename Bits, typename Float>
Bits bits_of(Float value) {
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::optional<std::uint64_t> float_bits(const Number& number, const Type& type) {
    if (type.width == sizeof(double)) return bits_of<std::uint64_t>(number.value);
    if (std::isinf(number.single) || (number.single == 0 && number.value != 0)) return std::nullopt;
    return bits_of<std::uint32_t>(number.single);
}

std::optional<std::uint64_t> integer_bits(const Number& number, const Type& type) {
    const auto span = static_cast<double>(std::uint64_t{1} << (8 * type.width));
    const double lowest = type.kind == Type::Kind::kSigned ? -span / 2 : 0;
    if (number.kind != Number::Kind::kInteger || number.value < lowest || number.value >= lowest + span) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(number.value));
}

}  // namespace

Number Number::parse(const std::string& text, const Location& where) {
    if (text == "_") return {Kind::kKeep, 0, 0, where, text, false};

    const std::string_view magnitude = magnitude_of(text);
    const bool is_integer = magnitude.substr(0, 2) == "0x"
                                ? consists_of(magnitude.substr(2), "0123456789abcdefABCDEF")
                                : consists_of(magnitude, "0123456789");
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(is_integer || consists_of(text, "0123456789+-.eE"))) {
        throw Error(where, "'" + text + "' is not a number");
    }
    check_no_leading_zero(text, where);
    return {is_integer ? Kind::kInteger : Kind::kReal,
            value,
            std::strtof(text.c_str(), nullptr),
            where,
            text,
            false};
}

Number Number::integer(std::int64_t value, const Location& where) {
    return {Kind::kInteger, static_cast<double>(value), static_cast<float>(value), where, "", false};
}

Number Number::real(double value, const Location& where) {
    return {Kind::kReal, value, static_cast<float>(value), where, "", false};
}

void check_no_leading_zero(std::string_view text, const Location& where) {
    const std::string_view magnitude = magnitude_of(text);
    if (magnitude.size() < 2 || magnitude[0] != '0' ||
        std::isdigit(static_cast<unsigned char>(magnitude[1])) == 0) {
        return;
    }
    throw Error(where, "'" + std::string(text) +
                           "' begins with a 0: if a decimal comma split a number, write a point; "
                           "else leave the 0 out");
}

void encode(const Number& number, const Type& type, Bytes& bytes) {
    const auto bits = type.kind == Type::Kind::kFloat ? float_bits(number, type) : integer_bits(number, type);
    if (!bits && number.kind == Number::Kind::kReal && type.kind != Type::Kind::kFloat) {
        const std::string fault = number.by_formula ? "makes the formula give floats" : "is a float";
        const std::string fix = number.by_formula ? "its levels" : "an integer";
        throw Error(number.where, "'" + number.text + "' " + fault + ", but " + std::string(type.name) +
                                      " holds integers: write " + fix + " without a point or exponent");
    }
    if (!bits) {
        std::ostringstream reason;
        reason << (number.kind == Number::Kind::kReal ? "the float " : "") << std::setprecision(15)
               << number.value << " does not fit " << type.name;
        throw Error(number.where, reason.str());
    }
    for (std::size_t i = 0; i < type.width; ++i) bytes.push_back(static_cast<std::uint8_t>(*bits >> (8 * i)));
}

std::string hex(std::size_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

}  // namespace pqgen
