// The types that a write gives its numbers in the record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace pqgen {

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

/// Whether `name` is the name of a type of whole numbers, such as i32.
inline bool is_integer_type(std::string_view name) {
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const Type& type) {
        return type.name == name && type.kind != Type::Kind::kFloat;
    });
}

}  // namespace pqgen
