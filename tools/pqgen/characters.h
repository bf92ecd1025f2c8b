// The characters that the data may hold, and what to say of one that it may not: a lookalike, a control,
// a byte that is no UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/pqgen/error.h"
#include "tools/pqgen/scanner.h"

namespace pqgen {

/// Whether the byte `c` is a character that the data may hold as it is, which the checks of characters pass
/// over: printable ASCII, a tab or a line break.
bool is_plain_character(char c);

/// What a character that is no printable ASCII is, and what to write in its place.
struct Description {
    std::string what;    ///< such as "U+2212 (a minus sign)"
    std::string advice;  ///< such as "where '-' belongs"
};

/// What `code`, which is no printable ASCII, is, and what to write in its place.
Description described(char32_t code);

/// A character that the data may not hold, where it stands.
struct CharacterSlip {
    std::size_t offset;
    Error error;
};

/// The first byte that is not UTF-8, or the first control other than the tab and the line break, such as a
/// null byte: what the parser is never given.
std::optional<CharacterSlip> encoding_slip(const Scan& scan, const Location& top);

/// The first character outside printable ASCII that stands outside a comment, or that no comment may hold.
/// Comments may hold characters outside ASCII that show as themselves, as they are never read. The message
/// names the character, which a terminal would show raw or not at all.
std::optional<CharacterSlip> character_slip(const Scan& scan, const Location& top);

}  // namespace pqgen
