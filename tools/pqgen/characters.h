// The characters that the data may hold, and what to say of one that it may not: a lookalike, a control,
// a byte that is no UTF-8.
#pragma once

#include <string>

#include "tools/pqgen/error.h"
#include "tools/pqgen/scanner.h"

namespace pqgen {

/// What a character that is no printable ASCII is, and what to write in its place.
struct Description {
    std::string what;    ///< such as "U+2212 (a minus sign)"
    std::string advice;  ///< such as "where '-' belongs"
};

/// What `code`, which is no printable ASCII, is, and what to write in its place.
Description described(char32_t code);

/// Fails at the first character outside printable ASCII, other than the tab and the line break, and at the
/// first byte that is not UTF-8. Comments may hold characters outside ASCII that show as themselves, as
/// they are never read. The message names the character, which a terminal would show raw or not at all.
void check_characters(const Scan& scan, const Location& top);

}  // namespace pqgen
