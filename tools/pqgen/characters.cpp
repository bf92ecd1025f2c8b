#include "tools/pqgen/characters.h"

#include <algorithm>
#include <iterator>
#include <string_view>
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

/// The characters that show as nothing, or as a blank that is no space: every character of Unicode's general
/// category Cf (format), every one that Unicode makes a default-ignorable code point (which takes in the
/// variation selectors, the tags and the Hangul fillers), and every noncharacter, which no text may hold:
/// U+FDD0 to U+FDEF and the last two of each plane, as U+FFFE and U+FFFF. The ranges are those of Unicode 15
/// for the first two, less the noncharacters, which is_invisible() tells by their rule.
constexpr std::pair<char32_t, char32_t> kFormatOrIgnorable[] = {
    {0x00ad, 0x00ad}, {0x034f, 0x034f},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
    {0x070f, 0x070f}, {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd},
    {0x115f, 0x1160}, {0x17b4, 0x17b5},   {0x180b, 0x180f},   {0x200b, 0x200f},   {0x202a, 0x202e},
    {0x2060, 0x206f}, {0x3164, 0x3164},   {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0},
    {0xfff0, 0xfffb}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
};

bool is_noncharacter(char32_t code) {
    return (code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffe) == 0xfffe;
}

/// Whether `code` shows as nothing, or as a blank that is no space, as kFormatOrIgnorable says.
bool is_invisible(char32_t code) {
    return is_noncharacter(code) ||
           std::any_of(std::begin(kFormatOrIgnorable), std::end(kFormatOrIgnorable),
                       [&](const auto& range) { return code >= range.first && code <= range.second; });
}

/// Whether `code` is a mark of the direction of text: it shows as nothing, and may show what follows it
/// in another order than it is written.
bool is_direction_mark(char32_t code) {
    return code == 0x061c || code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

/// Whether a comment may hold `code`: any character that shows as itself. Not one that shows as nothing,
/// nor a space other than the plain and the no-break ones, nor a line or paragraph separator, which an
/// editor may show as a line break, nor U+FFFC and U+FFFD, which stand for what a text lost.
bool is_fit_for_comment(char32_t code) {
    if (code < 0xa0 || is_invisible(code) || code == 0xfffc || code == 0xfffd) return false;
    const bool is_space = (code >= 0x2000 && code <= 0x200a) || code == 0x2028 || code == 0x2029 ||
                          code == 0x202f || code == 0x205f;
    return !is_space;
}

}  // namespace

namespace {

/// What `code` is, of the characters that show as nothing or otherwise than they are; nothing for another.
std::optional<Description> described_unseen(char32_t code) {
    const auto as = [&](const std::string& what, const std::string& advice) {
        return Description{code_point(code) + " (" + what + ")", advice};
    };
    if (is_direction_mark(code)) {
        return as(
            "a mark of the direction of text, which shows as nothing and may show what follows it in "
            "another order",
            "delete it");
    }
    if (is_noncharacter(code)) return as("a noncharacter, which no text may hold", "delete it");
    if (is_invisible(code)) return as("a character that shows as nothing, or as a blank", "delete it");
    if (code == 0xfffc)
        return as("an object replacement character, which stands for what a text lost", "delete it");
    if (code == 0xfffd) {
        return as("a replacement character, which stands where a conversion lost a character",
                  "write the character that belongs there, or delete it");
    }
    if ((code >= 0x2000 && code <= 0x200a) || (code >= 0x2028 && code <= 0x202f) || code == 0x205f) {
        return as("a space or a line break that shows otherwise than it is", "delete it");
    }
    return std::nullopt;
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
    if (std::optional<Description> unseen = described_unseen(code)) return *unseen;
    return as("a character outside ASCII",
              "the data is written in ASCII, and only comments may hold other characters");
}

namespace {

/// Whether `code` is a control, which no part of a data file may hold, but the tab and the line break.
bool is_control(char32_t code) {
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7f && code < 0xa0);
}

/// The encoding other than UTF-8 that `text` is saved in, where it begins with the byte order mark of
/// UTF-16 or UTF-32, or where most of its first characters are ASCII as those write it: in units of two or
/// four bytes, of which all but the one that holds the character are 0. Nothing for any other text.
std::optional<std::string> wide_encoding(const std::string& text) {
    struct Encoding {
        const char* name;
        std::size_t width;
        bool is_big_endian;
        std::string_view mark;
    };
    // UTF-32LE first, as its mark begins with that of UTF-16LE.
    static constexpr Encoding kEncodings[] = {
        {"UTF-32LE", 4, false, {"\xff\xfe\0\0", 4}},
        {"UTF-32BE", 4, true, {"\0\0\xfe\xff", 4}},
        {"UTF-16LE", 2, false, "\xff\xfe"},
        {"UTF-16BE", 2, true, "\xfe\xff"},
    };
    for (const Encoding& encoding : kEncodings) {
        if (text.compare(0, encoding.mark.size(), encoding.mark) == 0) {
            return std::string(encoding.name) + ", with its byte order mark";
        }
    }
    for (const Encoding& encoding : kEncodings) {
        const std::size_t units = std::min<std::size_t>(text.size() / encoding.width, 32);
        std::size_t ascii = 0;
        for (std::size_t unit = 0; unit < units; ++unit) {
            const std::string_view bytes(text.data() + unit * encoding.width, encoding.width);
            const std::size_t low = encoding.is_big_endian ? encoding.width - 1 : 0;
            bool is_ascii = bytes[low] != '\0' && static_cast<unsigned char>(bytes[low]) < 0x80;
            for (std::size_t i = 0; i < encoding.width; ++i)
                is_ascii = is_ascii && (i == low || bytes[i] == '\0');
            if (is_ascii) ++ascii;
        }
        if (units >= 2 && ascii * 4 >= units * 3) return std::string(encoding.name);
    }
    return std::nullopt;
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
    if (const std::optional<std::string> encoding = wide_encoding(text)) {
        return CharacterSlip{0, Error({top.file, 1}, "the file is saved as " + *encoding +
                                                         ", not as UTF-8: save it as UTF-8, and write the "
                                                         "data in ASCII")};
    }
    return first_slip(scan, top,
                      [&](std::size_t at, char32_t code, std::size_t length,
                          const auto& column) -> std::optional<std::string> {
                          if (length == 0) {
                              return "the byte " + byte_in_hex(text[at]) + column() +
                                     " is not UTF-8: save the file as UTF-8, and write the data in ASCII";
                          }
                          if (!is_control(code)) return std::nullopt;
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
