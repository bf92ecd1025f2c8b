#include "tools/pqgen/characters.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "tools/pqgen/spellings.h"

namespace pqgen {
namespace {

/// A character that is easily typed or pasted in place of another, or that shows as nothing.
struct Lookalike {
    char32_t code;
    const char* name;
    const char* instead;  ///< the character that belongs in its place, or nothing for one to delete
};

constexpr Lookalike kLookalikes[] = {
    {0x00a0, "a no-break space", "a plain space"},
    {0x00ad, "a soft hyphen, which shows as nothing", nullptr},
    {0x00b7, "a middle dot", "'.'"},
    {0x00d7, "a multiplication sign", "'x'"},
    {0x02bc, "a modifier apostrophe", "'\\''"},
    {0x2007, "a figure space", "a plain space"},
    {0x2009, "a thin space", "a plain space"},
    {0x200a, "a hair space", "a plain space"},
    {0x200b, "a zero-width space, which shows as nothing", nullptr},
    {0x200c, "a zero-width non-joiner, which shows as nothing", nullptr},
    {0x200d, "a zero-width joiner, which shows as nothing", nullptr},
    {0x2010, "a hyphen", "'-'"},
    {0x2011, "a non-breaking hyphen", "'-'"},
    {0x2012, "a figure dash", "'-'"},
    {0x2013, "an en dash", "'-'"},
    {0x2014, "an em dash", "'-'"},
    {0x2018, "a left single quotation mark", "'\\''"},
    {0x2019, "a right single quotation mark", "'\\''"},
    {0x201c, "a left double quotation mark", "'\"'"},
    {0x201d, "a right double quotation mark", "'\"'"},
    {0x2024, "a one dot leader", "'.'"},
    {0x2026, "an ellipsis", "'..'"},
    {0x202f, "a narrow no-break space", "a plain space"},
    {0x2060, "a word joiner, which shows as nothing", nullptr},
    {0x2212, "a minus sign", "'-'"},
    {0x2215, "a division slash", "'/'"},
    {0x2217, "an asterisk operator", "'*'"},
    {0x2236, "a ratio sign", "':'"},
    {0x3000, "an ideographic space", "a plain space"},
    {0xfeff, "a byte order mark, which shows as nothing", nullptr},
};

/// Cyrillic and Greek letters that look like Latin ones, with the Latin letter.
constexpr std::pair<char32_t, char> kForeignLetters[] = {
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'}, {0x039a, 'K'},
    {0x039c, 'M'}, {0x039d, 'N'}, {0x039f, 'O'}, {0x03a1, 'P'}, {0x03a4, 'T'}, {0x03a5, 'Y'}, {0x03a7, 'X'},
    {0x03b1, 'a'}, {0x03bf, 'o'}, {0x03c1, 'p'}, {0x03c5, 'u'}, {0x03c7, 'x'}, {0x0405, 'S'}, {0x0406, 'I'},
    {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'}, {0x041a, 'K'}, {0x041c, 'M'}, {0x041d, 'H'},
    {0x041e, 'O'}, {0x0420, 'P'}, {0x0421, 'C'}, {0x0422, 'T'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0435, 'e'},
    {0x043e, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'},
    {0x0458, 'j'}, {0x04bb, 'h'}, {0x0501, 'd'},
};

constexpr const char* kControlNames[] = {
    "a null byte",         "a control character",
    "a control character", "a control character",
    "a control character", "a control character",
    "a control character", "a bell character",
    "a backspace",         "a tab",
    "a line feed",         "a vertical tab",
    "a form feed",         "a carriage return",
};

/// Whether a comment may hold `code`: any character that shows as itself.
bool is_fit_for_comment(char32_t code) {
    if (code < 0xa0 || code == 0xad || code == 0xfeff || (code >= 0xfff0 && code <= 0xffff)) return false;
    const bool is_space_or_mark = (code >= 0x2000 && code <= 0x200f) || (code >= 0x2028 && code <= 0x202f) ||
                                  (code >= 0x205f && code <= 0x206f);
    return !is_space_or_mark;
}

}  // namespace

Description described(char32_t code) {
    const auto as = [&](const std::string& what, const std::string& advice) {
        return Description{code_point(code) + " (" + what + ")", advice};
    };
    if (code < std::size(kControlNames)) return as(kControlNames[code], "delete it");
    if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return as("a control character", "delete it");
    for (const Lookalike& lookalike : kLookalikes) {
        if (lookalike.code != code) continue;
        if (lookalike.instead == nullptr) return as(lookalike.name, "delete it");
        return as(lookalike.name, "where " + std::string(lookalike.instead) + " belongs");
    }
    const bool is_greek = code >= 0x0370 && code < 0x0400;
    const bool is_cyrillic = code >= 0x0400 && code < 0x0530;
    const std::string script = is_greek ? "a Greek letter" : "a Cyrillic letter";
    for (const auto& [foreign, latin] : kForeignLetters) {
        if (foreign == code) return as(script, "where the Latin '" + std::string(1, latin) + "' belongs");
    }
    if (is_greek || is_cyrillic) return as(script, "the data is written in Latin letters");
    if (code >= 0xff01 && code <= 0xff5e) {
        const std::string ascii(1, static_cast<char>(code - 0xfee0));
        return as("a full-width '" + ascii + "'", "where '" + ascii + "' belongs");
    }
    if ((code >= 0x2000 && code <= 0x200f) || (code >= 0x2028 && code <= 0x202e) ||
        (code >= 0x2060 && code <= 0x206f)) {
        return as("a space or mark that shows otherwise than it is, or not at all", "delete it");
    }
    return as("a character outside ASCII",
              "the data is written in ASCII, and only comments may hold other characters");
}

namespace {

/// Whether `code` is a control, which no part of a data file may hold, but the tab and the line break.
bool is_control(char32_t code) {
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7f && code < 0xa0);
}

/// Whether `text` reads as UTF-16 without its byte order mark: most of its first characters are ASCII,
/// which UTF-16 writes as two bytes, one of them 0.
bool is_utf16(const std::string& text) {
    const std::size_t pairs = std::min<std::size_t>(text.size() / 2, 32);
    std::size_t low = 0;
    std::size_t high = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool first_is_zero = text[2 * i] == '\0';
        const bool second_is_zero = text[2 * i + 1] == '\0';
        if (second_is_zero && !first_is_zero) ++low;
        if (first_is_zero && !second_is_zero) ++high;
    }
    return pairs >= 2 && std::max(low, high) * 4 >= pairs * 3;
}

}  // namespace

bool is_plain_character(char c) {
    return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n';
}

namespace {

/// The first character outside printable ASCII that `take` takes as a slip, with the line and column at
/// which it stands.
template <typename Take>
std::optional<CharacterSlip> first_slip(const Scan& scan, const Location& top, Take take) {
    const std::string& text = scan.text();
    for (std::size_t i = 0; i < text.size();) {
        if (is_plain_character(text[i])) {
            ++i;
            continue;
        }
        const auto [code, length] = decoded(text, i);
        const auto column = [&] { return " at column " + std::to_string(scan.column_at(i)); };
        if (auto reason = take(i, code, length, column))
            return CharacterSlip{i, Error({top.file, scan.line_at(i)}, *reason)};
        i += std::max<std::size_t>(length, 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<CharacterSlip> encoding_slip(const Scan& scan, const Location& top) {
    const std::string& text = scan.text();
    return first_slip(scan, top,
                      [&](std::size_t at, char32_t code, std::size_t length,
                          const auto& column) -> std::optional<std::string> {
                          if (length == 0) {
                              return "the byte " + byte_in_hex(text[at]) + column() +
                                     " is not UTF-8: save the file as UTF-8, and write the data in ASCII";
                          }
                          if (!is_control(code)) return std::nullopt;
                          if (code == 0 && is_utf16(text)) {
                              return std::string(
                                  "the file is saved as UTF-16, two bytes a character, one of them a null "
                                  "byte: save it as UTF-8, and write the data in ASCII");
                          }
                          const Description description = described(code);
                          return description.what + column() + ", " + description.advice;
                      });
}

std::optional<CharacterSlip> character_slip(const Scan& scan, const Location& top) {
    const std::string& text = scan.text();
    return first_slip(scan, top,
                      [&](std::size_t at, char32_t code, std::size_t length,
                          const auto& column) -> std::optional<std::string> {
                          if (length == 0 || is_control(code)) return std::nullopt;
                          if (scan.part(at) == Scan::Part::kComment && is_fit_for_comment(code))
                              return std::nullopt;
                          const Description description = described(code);
                          const auto range = dash_in_range(code, text, at, length);
                          return description.what + column() + ", " + range.value_or(description.advice);
                      });
}

}  // namespace pqgen
