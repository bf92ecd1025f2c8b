/*
 * Reads the numbers, repeats and lists of indices that the data writes as text, and words the
 * message where one is misspelt. Functions that parse, check or refuse throw an Error at the given
 * Location; the readers and the builders of advice return an empty optional, view or string where
 * nothing fits, so that a caller can try the next. parse_size() reads a single whole number, and
 * parse_indices() calls it for both ends of each range. What keeps a text from being a number is
 * looked up by not_a_number() in kFaults, where the first match supplies the advice. No changeable
 * state is shared between calls.
 */
#include "tools/pqgen/spellings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>

#include "tools/pqgen/fields.h"
#include "tools/pqgen/scanner.h"
#include "tools/pqgen/types.h"

namespace pqgen {
// Up to two signs or points may stand before the first digit, so "-.5" begins as a number and
// "-+.5" does not. A text of signs and points alone, or an empty one, gives npos, which fails
// `first <= 2` before text[first] is read.
bool begins_as_number(std::string_view text) {
    const std::size_t first = text.find_first_not_of("+-.");
    return first <= 2 && std::isdigit(static_cast<unsigned char>(text[first])) != 0;
}

// Takes off a single '-' at the front and nothing else: "-12" gives "12", "--5" gives "-5", and a
// '+' stays. Callers recover the sign as the part of the text that the result is shorter by.
std::string_view magnitude_of(std::string_view text) {
    return text.substr(text.rfind('-', 0) == 0 ? 1 : 0);
}

// An empty text is refused, so a caller that has passed this check may read the first character,
// and "0x" with no digits after it is no number.
bool consists_of(std::string_view text, std::string_view characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

namespace {

// An offset past the end, npos included, is answered with false, so callers may pass the result of
// a search or of a subtraction unchecked.
bool is_digit_at(std::string_view text, std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

/// The first group of a whole number with thousands separators: one to three digits not led by a 0, after
/// any minus sign.
bool is_leading_group(std::string_view group) {
    // "12" and "-128" can lead a number in groups; "0", "012" and "1234" cannot. consists_of() has
    // to come first, as it refuses the empty text that digits[0] could not be read from.
    const std::string_view digits = magnitude_of(group);
    return consists_of(digits, "0123456789") && digits.size() <= 3 && digits[0] != '0';
}

/// Such as "two items", for `count` of them.
std::string count_of_items(std::size_t count) {
    // The words end at "six", so 3 gives "three items" and 7 gives "7 items".
    constexpr const char* kWords[] = {"", "one", "two", "three", "four", "five", "six"};
    return (count < std::size(kWords) ? kWords[count] : std::to_string(count)) + " items";
}

/// The repeat that `text` is, spaced as it should be, or nothing.
std::optional<Repeat> spaced_repeat(std::string_view text) {
    // read_repeat() may return a spaced repeat with nothing before its 'x', as for "x 3"; that one
    // is dropped here. The count is not checked, and may be empty or hold a comma, as in "20 x
    // 1,024".
    const auto repeat = read_repeat(text);
    if (!repeat || !repeat->is_spaced || repeat->term.empty()) return std::nullopt;
    return repeat;
}

}  // namespace

// Only spaces are taken off; a tab stays. A text of spaces alone must return early, as substr()
// throws for an offset of npos.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// The first search must hit at offset 0, which makes the first character a lower-case letter and
// refuses an empty text. "a_1" is a name; "1a", "_a" and "aB" are not.
bool is_name(std::string_view text) {
    return text.find_first_of("abcdefghijklmnopqrstuvwxyz") == 0 &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

std::string hex(std::size_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Looks at the prefix alone, after any minus sign: "0x" and "0xzz" pass too. Callers that need
// digits after it use is_hexadecimal_whole() or parse them.
bool is_hexadecimal(std::string_view text) {
    const std::string_view prefix = magnitude_of(text).substr(0, 2);
    return prefix == "0x" || prefix == "0X";
}

bool is_hexadecimal_whole(std::string_view text) {
    return is_hexadecimal(text) && consists_of(magnitude_of(text).substr(2), "0123456789abcdefABCDEF");
}

// The set of characters is checked before strtod() is asked, as strtod() would also take "nan",
// "inf", leading spaces and hexadecimal floats. It then decides the order of the characters: it
// must stop at the terminator, so "1e5" passes, while "1-2" stops at the '-' and "-" converts
// nothing.
bool is_number_spelling(std::string_view text) {
    if (is_hexadecimal_whole(text)) return true;
    if (!consists_of(text, "0123456789+-.eE")) return false;
    // strtod() needs a terminated string, which a view does not promise.
    const std::string written(text);
    char* end = nullptr;
    std::strtod(written.c_str(), &end);
    return *end == '\0';
}

// An 'x' that stands alone is looked for first, so that "0x10 x 4" is split at its second 'x', not
// within the hexadecimal number. Only without one is the last 'x' tried, as in "64x10", and that
// result is marked as not spaced.
std::optional<Repeat> read_repeat(std::string_view text) {
    for (std::size_t at = text.find('x'); at != std::string_view::npos; at = text.find('x', at + 1)) {
        // The start and the end of the text count as spaces, so "x 3" is a repeat with an empty
        // term and "20 x" one with an empty count. Callers have to check both parts.
        const bool is_spaced =
            (at == 0 || text[at - 1] == ' ') && (at + 1 == text.size() || text[at + 1] == ' ');
        if (is_spaced) return Repeat{trimmed(text.substr(0, at)), trimmed(text.substr(at + 1)), true};
    }
    const std::size_t times = text.rfind('x');
    // A text that begins with "0x" is left alone here: "0x10" is a number, not 0 repeated 10
    // times. "0x10x4" is therefore no repeat either.
    if (times == std::string_view::npos || is_hexadecimal(text)) return std::nullopt;
    const std::string_view term = trimmed(text.substr(0, times));
    const std::string_view count = trimmed(text.substr(times + 1));
    // Without spaces around the 'x', only a term and a count of digits make a repeat, which keeps
    // words that merely hold an 'x' from being read as one.
    if (term.empty() || !consists_of(count, "0123456789")) return std::nullopt;
    return Repeat{term, count, false};
}

bool ends_in_count(std::string_view text) {
    const auto repeat = spaced_repeat(text);
    return repeat && consists_of(repeat->count, "0123456789");
}

// Nothing is returned for an empty text, for a character that is no digit of `base`, or for a
// value past 64 bits. from_chars() takes no sign for an unsigned type, so a sign fails as well.
std::optional<std::uint64_t> value_of_digits(std::string_view digits, int base) {
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, base);
    // from_chars() stops quietly at the first character it cannot use, so the end has to be
    // compared: "12a" would otherwise read as 12.
    if (digits.empty() || result.ptr != end || result.ec != std::errc()) return std::nullopt;
    return value;
}

namespace {

/// Fails at `where` for `text`, which `fault` keeps from being what `range` says: with what keeps it from
/// being a number, where something does.
[[noreturn]] void refuse_size(std::string_view text, const Location& where, const std::string& fault,
                              bool is_whole, std::string_view what, const std::string& range) {
    // The most telling cause goes first: words after the number, then a unit or suffix, then the
    // table of faults. The allowed range is told only when none of them explains the text.
    if (const auto words = words_after_number(text))
        throw Error(where, "'" + std::string(text) + "' " + fault + ": " + *words);
    if (const auto unit = unit_after_number(text))
        throw Error(where, "'" + std::string(text) + "' " + fault + ": " + *unit);
    // "true", "0x0c#note": what else keeps it from being a number. A '-' alone is no hole here.
    if (const std::string why = is_whole || text == "-" ? "" : not_a_number(text, true); !why.empty())
        throw Error(where, "'" + std::string(text) + "' " + fault + why);
    throw Error(where, "'" + std::string(text) + "' " + fault + ": " + std::string(what) + " is " + range);
}

}  // namespace

// Returns the number if it lies from `lowest` to `highest`, both included, and throws otherwise.
// Hexadecimal and decimal are both read whatever `base` is; `base` only chooses how the bounds are
// spelt in the message.
std::size_t parse_size(std::string_view text, const Location& where, std::string_view what, Base base,
                       std::size_t lowest, std::size_t highest) {
    // These checks run before the number is read, as each knows a better message than "is not a
    // whole number", which is all that "+5", "0o17" or "1,024" would otherwise get.
    check_no_plus_sign(text, where);
    check_not_octal(text, where);
    if (has_thousands_separators(text)) {
        throw Error(where, "'" + std::string(text) + "' has a thousands separator, which " +
                               std::string(what) +
                               " is written without: " + thousands_readings(text, Items::kNone));
    }
    const bool is_negative = text.substr(0, 1) == "-";
    const bool is_hex = is_hexadecimal(text);
    // The sign and the "0x" are cut off by hand, as from_chars() takes neither for an unsigned
    // type. "-0x1f" leaves "1f", to be read in base 16.
    const std::string_view digits = text.substr((is_negative ? 1 : 0) + (is_hex ? 2 : 0));
    const char* end = digits.data() + digits.size();
    std::size_t size = 0;
    const auto result = std::from_chars(digits.data(), end, size, is_hex ? 16 : 10);
    // A number too long for size_t still counts as whole: from_chars() passes over all its digits
    // and reports result_out_of_range, not invalid_argument. It is then told as too large, not as
    // misspelt.
    const bool is_whole = !digits.empty() && result.ptr == end && result.ec != std::errc::invalid_argument;
    if (is_whole && !is_hex) check_no_leading_zero(text, where);

    // The order matters. A minus sign is told before the size, so "-5" is negative whatever the
    // bounds are, and "-0" is refused too. An overflow leaves `size` at 0, so result.ec has to be
    // tested before `size < lowest`, or a huge number would be called too small.
    const std::string fault = !is_whole                                    ? "is not a whole number"
                              : is_negative                                ? "is negative"
                              : result.ec != std::errc() || size > highest ? "is too large"
                              : size < lowest                              ? "is too small"
                                                                           : "";
    if (fault.empty()) return size;
    const auto written = [&](std::size_t bound) {
        return base == Base::kHexadecimal ? hex(bound) : std::to_string(bound);
    };
    const std::string range = "a whole number from " + written(lowest) + " to " + written(highest);
    // An empty text has no digits and so always has a fault by now; it gets its own message, as
    // there is nothing to quote.
    if (text.empty()) throw Error(where, "expected " + std::string(what) + ", " + range);
    refuse_size(text, where, fault, is_whole, what, range);
}

// Always throws, for a null word where a size is needed. The bounds are spelt by `base`, as
// parse_size() spells them.
void refuse_null_size(std::string_view word, const Location& where, std::string_view what, Base base,
                      std::size_t lowest, std::size_t highest) {
    const auto written = [&](std::size_t bound) {
        return base == Base::kHexadecimal ? hex(bound) : std::to_string(bound);
    };
    throw Error(where, "'" + std::string(word) + "' reads as nothing in YAML, but " + std::string(what) +
                           " must be given here, a whole number from " + written(lowest) + " to " +
                           written(highest));
}

// Always throws. The message names both '~' and 'null', as the word that was written is not passed
// in; `mend` ends it with what to write instead.
void refuse_null_name(std::string_view field, std::string_view what, std::string_view mend,
                      const Location& where) {
    throw Error(where, "'~' and 'null' read as nothing in YAML, but '" + std::string(field) + "' names " +
                           std::string(what) + " here: " + std::string(mend));
}

// Returns the indices in the order written, with ranges opened out: "0-2,5" gives 0, 1, 2, 5.
// Without `beyond`, an index of `count` or more is refused. With it, such an index is left out of
// the result, and the highest of them is noted in `*beyond`.
std::vector<std::size_t> parse_indices(const std::string& text, const Location& where, std::size_t count,
                                       std::string_view what, std::optional<std::size_t>* beyond) {
    // Has to come first: `count - 1` is used as a bound below and would wrap around for 0.
    if (count == 0) throw Error(where, "there is no element to choose");
    std::vector<std::size_t> indices;
    // An index named twice is a slip, and a key that named a long range many times would take gigabytes.
    std::vector<bool> named(count);
    // With `beyond`, an index past the count is the caller's to tell, as far as a count that held it could
    // lie in the record; one that fails otherwise is told with the count as its bound.
    const auto index_of = [&](std::string_view number) {
        if (beyond != nullptr) {
            try {
                return parse_size(number, where, what, Base::kDecimal, 0, pq::kRecordSize - 1);
            } catch (const Error&) {
            }
        }
        // Also reached after a failure in the wider range, whose error is dropped. Reading the
        // number again with the narrower bound throws an error that names the indices the list
        // really has.
        return parse_size(number, where, what, Base::kDecimal, 0, count - 1);
    };
    // `<=` lets the loop run once more after a comma at the very end, and once for an empty text,
    // so that "1," and "" are refused as holding an empty item.
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        const std::string_view span = trimmed(std::string_view(text).substr(begin, end - begin));
        if (span.empty())
            throw Error(where, "an empty item in '" + text + "': two commas with nothing between them?");
        if (const auto range = range_misspelt(span)) throw Error(where, *range);
        // A minus sign at the front is that of a number, which parse_size() refuses.
        const std::size_t dash = span.find('-', 1);
        // For "3-5" this gives "3" and "5"; for "7", with no dash, both ends are "7". In "3-" the
        // second end is empty, which parse_size() refuses.
        const std::string_view from = trimmed(span.substr(0, dash));
        const std::string_view to = dash == std::string_view::npos ? from : trimmed(span.substr(dash + 1));
        const std::size_t first = index_of(from);
        const std::size_t last = index_of(to);
        if (first > last) {
            throw Error(where, "'" + std::string(span) + "' is reversed: write " + std::string(to) + "-" +
                                   std::string(from));
        }
        // Reached with `last >= count` only if `beyond` is given, as index_of() throws otherwise,
        // so the pointer is not null here. With a count of 4, "2-6" notes 6.
        if (last >= count) *beyond = std::max(beyond->value_or(0), last);
        // The end is clamped to the last index, so "2-6" of 4 elements gives 2 and 3, and a range
        // that lies wholly past the count gives none. The clamp also keeps `named[i]` within its
        // bounds.
        for (std::size_t i = first; i <= std::min(last, count - 1); ++i) {
            if (named[i])
                throw Error(where,
                            "'" + text + "' names " + std::to_string(i) + " twice: name each index once");
            named[i] = true;
            indices.push_back(i);
        }
        begin = end + 1;
    }
    return indices;
}

namespace {

/// "; for octal 17, write 15, or 0xf", for `digits` that are all octal; nothing for others, or too many.
std::string octal_reading(std::string_view sign, std::string_view digits) {
    // value_of_digits() gives nothing on overflow as well, and the message then goes without this
    // part. The sign is passed apart from the digits so that each spelling offered can repeat it,
    // as in "-15, or -0xf" for -017.
    const auto value = consists_of(digits, "01234567") ? value_of_digits(digits, 8) : std::nullopt;
    if (!value) return "";
    return "; for octal " + std::string(sign) + std::string(digits) + ", write " + std::string(sign) +
           std::to_string(*value) + ", or " + std::string(sign) + hex(*value);
}

}  // namespace

// Refuses "0o17" and "-0O17" and returns quietly for the rest. At least one character must follow
// the 'o', so a bare "0o" is left for other checks to tell.
void check_not_octal(std::string_view text, const Location& where) {
    const std::string_view magnitude = magnitude_of(text);
    if (magnitude.size() < 3 || magnitude[0] != '0' || (magnitude[1] != 'o' && magnitude[1] != 'O')) return;
    // What magnitude_of() took off: "-" or nothing.
    const std::string_view sign = text.substr(0, text.size() - magnitude.size());
    throw Error(where, "'" + std::string(text) +
                           "' is octal, which the data does not take: write a number in decimal, or in "
                           "hexadecimal after 0x" +
                           octal_reading(sign, magnitude.substr(2)));
}

// Acts only on a 0 with a digit right after it, so "0", "0.5" and "0x1f" pass. "05" gets the
// advice on a split decimal, and "0017" the octal reading as well, which is 15.
void check_no_leading_zero(std::string_view text, const Location& where) {
    const std::string_view magnitude = magnitude_of(text);
    if (magnitude.size() < 2 || magnitude[0] != '0' ||
        std::isdigit(static_cast<unsigned char>(magnitude[1])) == 0) {
        return;
    }
    // "0017" may be octal as some languages write it; "05" is most often the tail of "0,05".
    const std::size_t zeros = magnitude.find_first_not_of('0');
    // Three characters or more, all octal digits and not all zeros. The test for npos also guards
    // the substr() below, which runs only when this is true: "000" has no digit to start from.
    const bool is_octal_like =
        magnitude.size() >= 3 && zeros != std::string_view::npos && consists_of(magnitude, "01234567");
    const std::string_view sign = text.substr(0, text.size() - magnitude.size());
    throw Error(where, "'" + std::string(text) +
                           "' begins with a 0: if a decimal comma split a number, write a point; "
                           "else leave the 0 out" +
                           (is_octal_like ? "; octal is not taken, and a number is read in decimal" +
                                                octal_reading(sign, magnitude.substr(zeros))
                                          : std::string()));
}

void check_no_plus_sign(std::string_view text, const Location& where) {
    if (text.substr(0, 1) != "+") return;
    throw Error(where, "'" + std::string(text) + "' has a plus sign: write the number without it");
}

// `comma` may be npos, straight from a search that found nothing: it is not less than the size, so
// the answer is false.
bool is_digit_comma_at(std::string_view text, std::size_t comma) {
    return comma > 0 && comma < text.size() && text[comma] == ',' && is_digit_at(text, comma - 1) &&
           is_digit_at(text, comma + 1);
}

bool is_thousands_split(std::string_view head, std::string_view tail) {
    // "128 x 3" ends in a repeat count, and "480 x 3" begins with the number that it repeats.
    const auto head_repeat = spaced_repeat(head);
    // Whether a comma between `head` and `tail` looks like a thousands separator. For "20 x 1" and
    // "024" the count "1" is the group before the comma; for "1" and "480 x 3" the term "480" is
    // the one after it. With a repeat on both sides, the comma can only separate items.
    const auto tail_repeat = spaced_repeat(tail);
    if (head_repeat && tail_repeat) return false;
    const std::string_view group = head_repeat ? head_repeat->count : head;
    const std::string_view last = tail_repeat ? tail_repeat->term : tail;
    // The group before the comma may have a minus sign, as in "-1,024", but not where it is a
    // repeat count. The group after it must be exactly three digits, so "1,5" and "1,0245" are no
    // split.
    return is_leading_group(group) && !(head_repeat && group[0] == '-') && last.size() == 3 &&
           consists_of(last, "0123456789");
}

// Takes a whole text with any number of groups, where is_thousands_split() judges one comma.
// "1,024" and "-1,234,567" pass; "0,123", "1234,567" and "1,23" do not.
bool has_thousands_separators(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || !is_leading_group(text.substr(0, comma))) return false;
    for (std::size_t at = comma; at != std::string_view::npos; at = text.find(',', at + 1)) {
        // For the last group the inner search gives npos, and the length worked out from it is
        // still larger than what is left, so substr() stops at the end of the text.
        const std::string_view group = text.substr(at + 1, text.find(',', at + 1) - at - 1);
        if (group.size() != 3 || !consists_of(group, "0123456789")) return false;
    }
    return true;
}

std::string replaced(std::string_view text, char from, std::string_view to) {
    std::string result;
    for (const char c : text) result += c == from ? std::string(to) : std::string(1, c);
    return result;
}

// Tells how to write each thing that a text such as "1,234" may mean. In brackets it becomes "for
// 1234, leave out the thousands separator; for two items, write [1, 234]". `items` chooses whether
// and how the second reading is offered.
std::string thousands_readings(std::string_view written, Items items) {
    const auto commas = static_cast<std::size_t>(std::count(written.begin(), written.end(), ','));
    std::string reading = "for " + replaced(written, ',', "") + ", leave out the thousands separator" +
                          (commas == 1 ? "" : "s");
    const std::string apart = replaced(written, ',', ", ");
    // An item that would begin with 0, as the "024" of "1, 024", is no number that the data takes,
    // so the reading as items is left out.
    if (items == Items::kNone || apart.find(", 0") != std::string::npos) return reading;
    reading += "; for " + count_of_items(commas + 1) + ", write ";
    if (items == Items::kInBrackets) return reading + "[" + apart + "]";
    return reading + apart + " with a space after " + (commas == 1 ? "the comma" : "each comma");
}

// `written` has to hold a comma, as the text is cut at the last one: "1,234,567" is told as three
// items, "1, 234 and 567". `decimal` says whether a decimal point is worth offering; it is offered
// only for a single comma.
std::string split_by_separators(std::string_view written, bool decimal) {
    const auto commas = static_cast<std::size_t>(std::count(written.begin(), written.end(), ','));
    const std::string apart = replaced(written, ',', ", ");
    const std::size_t last = apart.rfind(", ");
    // A repeat count is no decimal.
    const auto repeat = spaced_repeat(written);
    // In "20 x 1,024" the comma is in the count, so no decimal is offered. In "1,480 x 3" it is in
    // the term, which may well be one.
    const bool is_count = repeat && repeat->count.find(',') != std::string_view::npos;
    const bool is_decimal = decimal && commas == 1 && !is_count;
    return "'" + std::string(written) + "' reads as " + count_of_items(commas + 1) + ", " +
           apart.substr(0, last) + " and " + apart.substr(last + 2) +
           ", as a ',' separates items: " + thousands_readings(written, Items::kInList) +
           (is_decimal
                ? "; in a float, a decimal is written with a point, as in " + replaced(written, ',', ".")
                : "");
}

bool is_whole_entry(const std::string& field, const std::string& head) {
    // An offset, a stride or a count is one whole number; a repeat count, or an integer field, is no decimal.
    return takes_one_whole_number(field) || spaced_repeat(head) || is_integer_type(field);
}

// For an entry in braces that a thousands separator cut in two: "1" and "234" give the reading
// 1234, then [1, 234] unless the field takes one number, then 1.234 unless a whole number is due.
// `whole` lets the caller rule out the decimal where the field and the head do not.
std::optional<std::string> thousands_split_entry(const std::string& field, const std::string& head,
                                                 const std::string& tail, bool whole) {
    if (!is_thousands_split(head, tail)) return std::nullopt;
    const bool is_single = takes_one_whole_number(field);
    const bool is_whole = whole || is_whole_entry(field, head);
    const std::string written = head + "," + tail;
    return "'" + written + "': between '{' and '}' a ',' ends an entry, so this one ends before '" + tail +
           "', which is left no value: " +
           thousands_readings(written, is_single ? Items::kNone : Items::kInBrackets) +
           (is_whole ? "" : "; for a decimal, write " + replaced(written, ',', "."));
}

// For an entry cut by a comma where only a whole number fits: head "20 x 1" and rest "0" give
// "write 20 x 10, or [20 x 1, 0] for two items". Nothing is returned for other fields, where the
// comma may have been a decimal one.
std::optional<std::string> whole_number_cut(const std::string& field, const std::string& head,
                                            const std::string& rest) {
    const bool is_count = ends_in_count(head);
    const bool is_single = takes_one_whole_number(field);
    if (!is_count && !is_single && !is_integer_type(field)) return std::nullopt;
    const std::string taker = is_count ? "a repeat count" : "'" + field + "'";
    return "'" + head + "," + rest + "': between '{' and '}' a ',' ends an entry, so this one ends before '" +
           rest + "', which is left no value; " + taker + " takes a whole number, so write " + head + rest +
           (is_single ? "" : ", or [" + head + ", " + rest + "] for two items");
}

// `code` is the character that stands at `at` and takes `length` bytes there. Advice is given only
// if a hexadecimal number stands before it: with an en dash, U+2013, between "0x10" and "0x20",
// the advice is "0x10..0x20".
std::optional<std::string> dash_in_range(char32_t code, std::string_view text, std::size_t at,
                                         std::size_t length) {
    const bool is_dash = (code >= 0x2010 && code <= 0x2015) || code == 0x2212 || code == 0xfe58 ||
                         code == 0xfe63 || code == 0xff0d;
    if (!is_dash) return std::nullopt;
    // The hexadecimal number before it, as in "0x17457c\u2013": an index's range is decimal, and takes '-'.
    std::size_t stop = at;
    while (stop > 0 && text[stop - 1] == ' ') --stop;
    // Walks back over the hexadecimal digits. It stops at the 'x', which is none, so for "0x10"
    // `begin` ends up at the '1', and the prefix is then checked apart.
    std::size_t begin = stop;
    while (begin > 0 && std::isxdigit(static_cast<unsigned char>(text[begin - 1])) != 0) --begin;
    // `begin < stop` asks for at least one digit after the "0x". The character before the 0 must
    // not be a letter or digit, so that the tail of a longer word is not taken for a number;
    // `begin == 2` keeps that look from going before the start of the text.
    const bool after_hex = begin >= 2 && begin < stop && (text[begin - 1] == 'x' || text[begin - 1] == 'X') &&
                           text[begin - 2] == '0' &&
                           (begin == 2 || std::isalnum(static_cast<unsigned char>(text[begin - 3])) == 0);
    if (!after_hex) return std::nullopt;
    std::size_t end = at + length;
    while (end < text.size() && text[end] == ' ') ++end;
    // Begins two characters earlier to take the "0x" in again.
    const std::string_view first = text.substr(begin - 2, stop - begin + 2);
    std::string_view last = text.substr(end);
    // Cuts the second end at the first character that cannot belong to a number; where there is
    // none, the search gives npos and the size is used instead.
    last = last.substr(0, std::min(last.size(), last.find_first_not_of("0123456789abcdefABCDEFxX")));
    // With no end written, no end is guessed: a made-up one would build a range that was not meant.
    if (last.empty())
        return "in a range, '..' belongs between its ends: write " + std::string(first) + "..END";
    return "in a range, '..' belongs between its ends, as in " + std::string(first) + ".." +
           std::string(last);
}

// Turns 'X' and '*' into 'x' and asks read_repeat() whether a repeat comes out, so "100 X 4" and
// "100*4" are both told as "100 x 4". A text that begins with "0x" or "0X" is skipped, as its
// letter may be the prefix of a number.
std::optional<std::string> other_times_sign(std::string_view text) {
    if (is_hexadecimal(text)) return std::nullopt;
    const std::size_t at = text.find_first_of("X*");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string lowered = replaced(replaced(text, 'X', "x"), '*', "x");
    const auto repeat = read_repeat(lowered);
    if (!repeat || repeat->term.empty() || !consists_of(repeat->count, "0123456789")) return std::nullopt;
    // The first of the two signs in the text decides the wording, even if both occur.
    return std::string("a repeat is written with ") + (text[at] == 'X' ? "a lower-case 'x'" : "an 'x'") +
           ", as in '" + std::string(repeat->term) + " x " + std::string(repeat->count) + "'";
}

// Another sign for a repeat is tried first, as "100 X 4" would otherwise be taken for a number
// with the words "X 4" after it. For "12 lines" the advice is "12  # lines".
std::optional<std::string> words_after_number(std::string_view text) {
    if (auto times = other_times_sign(text)) return times;
    const std::size_t space = text.find_first_of(" \t");
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view number = text.substr(0, space);
    const std::string_view words = trimmed(text.substr(space));
    const std::string_view digits = magnitude_of(number);
    const bool is_number = !digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0])) != 0 &&
                           consists_of(digits, "0123456789abcdefABCDEFxX.+-");
    // A word that begins with 'x' is more likely a repeat mistyped, as "20 x~ 8" is.
    const bool is_word =
        !words.empty() && std::isalpha(static_cast<unsigned char>(words[0])) != 0 && words[0] != 'x';
    // The number is checked only for its first digit and its characters, which is enough to word a
    // message, not to read a value. A text that read_repeat() can split is left to the advice on
    // repeats.
    if (!is_number || !is_word || read_repeat(text)) return std::nullopt;
    return "words follow the number, and a comment begins with '#', as in '" + std::string(number) + "  # " +
           std::string(words) + "'";
}

std::optional<std::string> truth_value(std::string_view text) {
    // The words of YAML 1.1, which many readers still take, and of YAML 1.2: each in three cases.
    constexpr std::string_view kTrue[] = {"y",    "Y",    "yes", "Yes", "YES", "true",
                                          "True", "TRUE", "on",  "On",  "ON"};
    constexpr std::string_view kFalse[] = {"n",     "N",     "no",  "No",  "NO", "false",
                                           "False", "FALSE", "off", "Off", "OFF"};
    // The whole text has to match one of the spellings listed, so "tRUE" and "yes please" are no
    // truth values.
    const bool is_true = std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue);
    const bool is_false = std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse);
    if (!is_true && !is_false) return std::nullopt;
    return std::string("YAML reads it as the truth value ") + (is_true ? "true" : "false") + ": write " +
           (is_true ? "1 for true, or 0 for false" : "0 for false, or 1 for true");
}

// Offers the '-' for a range written in another way: "1..3", "1:3" and "1 to 3" all give "1-3".
// Digits must stand on both sides; otherwise the next spelling is tried, and a text that fits none
// is left for parse_size() to judge.
std::optional<std::string> range_misspelt(std::string_view text) {
    constexpr std::string_view kSpellings[] = {"...", "..", ":", "~", " to ", "_"};
    for (const std::string_view between : kSpellings) {
        const std::size_t at = text.find(between);
        if (at == std::string_view::npos) continue;
        const std::string_view first = trimmed(text.substr(0, at));
        const std::string_view last = trimmed(text.substr(at + between.size()));
        if (!consists_of(first, "0123456789") || !consists_of(last, "0123456789")) continue;
        return "'" + std::string(text) + "' is no index: a range of indices is written with a '-', as in " +
               std::string(first) + "-" + std::string(last);
    }
    return std::nullopt;
}

// `written` has to hold a comma, and the last one is the cut: "20 x 1,0" is told as the items "20
// x 1" and "0", with "20 x 10" offered as the repeat without the comma.
std::string cut_count(const std::string& written) {
    const std::size_t comma = written.rfind(',');
    const std::string head = written.substr(0, comma);
    const std::string tail = written.substr(comma + 1);
    return "'" + written + "' reads as two items, " + head + " and " + tail +
           ", as a ',' separates items: a repeat count holds no ',', so for " + head + tail +
           " leave it out; for two items, write " + head + ", " + tail + " with a space after the comma";
}

namespace {

/// A slip of spelling that keeps a text from being a number, and what to write instead.
struct Fault {
    /// Whether the slip is in `text`.
    bool (*is_in)(std::string_view text);
    /// What to write instead, for a number of a type of whole numbers if `whole`.
    std::string (*advice)(std::string_view text, bool whole);
};

/// The decimal number that `text` begins with, without its sign, such as "0.006" of "0.006f"; may be empty.
std::string_view leading_number(std::string_view text) {
    // The points are not counted, so "1.2.3" is taken as a whole; the result serves to find what
    // follows it, not as a value.
    const std::string_view digits = magnitude_of(text);
    const std::size_t end = digits.find_first_not_of("0123456789.");
    return digits.substr(0, end);
}

/// The suffixes of numbers in programming languages, as "0.5f" or "10u".
constexpr std::string_view kSuffixes[] = {"f", "F", "d", "D", "u", "U", "ul", "UL", "ll", "LL"};

/// The units that a tuner may write after a number, as "100ms" or "0.6%".
constexpr std::string_view kUnits[] = {"%",    "ms", "us",  "ns",   "s", "Hz", "hz",  "kHz", "px",
                                       "dB",   "db", "EV",  "ev",   "K", "k",  "deg", "lux", "nit",
                                       "nits", "mm", "bit", "bits", "B", "kB", "KB",  "MB",  "ppm"};

/// What follows a number as a unit or a suffix of a language, such as "ms" of "100ms"; empty for others.
std::string_view unit_of(std::string_view text) {
    // A digit has to come first after any minus sign, so ".5ms" gives nothing. All that follows
    // the number must match an entry: "100ms" gives "ms", while "100 ms" leaves " ms", which
    // matches none and is a case for words_after_number().
    const std::string_view number = leading_number(text);
    if (number.empty() || !is_digit_at(number, 0) || is_hexadecimal(text)) return {};
    const std::string_view rest = magnitude_of(text).substr(number.size());
    const auto is_rest = [&](std::string_view unit) { return unit == rest; };
    const bool is_unit = std::any_of(std::begin(kUnits), std::end(kUnits), is_rest) ||
                         std::any_of(std::begin(kSuffixes), std::end(kSuffixes), is_rest);
    return is_unit ? rest : std::string_view();
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::optional<std::string> unit_after_number(std::string_view text) {
    const std::string_view unit = unit_of(text);
    if (unit.empty()) return std::nullopt;
    // Cut from the end of the text, not taken from leading_number(), so that the sign is kept:
    // "-0.6%" gives "-0.6".
    const std::string number(text.substr(0, text.size() - unit.size()));
    // A suffix can simply be dropped, but a number with a unit may need converting, so that advice
    // asks for the number the field holds. For '%' it mentions the fraction too.
    if (std::find(std::begin(kSuffixes), std::end(kSuffixes), unit) != std::end(kSuffixes))
        return "a number is written without a suffix such as '" + std::string(unit) + "': write " + number;
    return "a number is written without a unit, such as '" + std::string(unit) +
           "': write the number that the field holds, as in " + number +
           (unit == "%" ? ", or its fraction if the field holds one" : "");
}

namespace {

/// The faults in the order in which they are told: the first that is in a text is its cause.
const Fault kFaults[] = {
    // "-": a hole as some tables write it.
    {[](std::string_view text) { return text == "-"; },
     [](std::string_view, bool) { return std::string(kHoleIsWritten); }},
    {[](std::string_view text) { return truth_value(text).has_value(); },
     [](std::string_view text, bool) { return *truth_value(text); }},
    // "100 X 4": a repeat with a capital.
    {[](std::string_view text) { return other_times_sign(text).has_value(); },
     [](std::string_view text, bool) { return *other_times_sign(text); }},
    // "nan", "inf", ".inf": what a float may hold, but no field of the record is meant to.
    {[](std::string_view text) {
         // The sign is taken off and the case ignored, so "-Inf" and "NaN" match. The whole text
         // is compared, so a word that only begins with "inf" does not.
         const std::string word = lower_case(magnitude_of(text));
         return word == "nan" || word == ".nan" || word == "inf" || word == ".inf" || word == "infinity";
     },
     [](std::string_view, bool) {
         return std::string(
             "not-a-number and infinity are not taken: write the number that the field is "
             "to hold, such as 1e30 for a large one");
     }},
    // "0x1p-7": a float written in hexadecimal, as C may write it.
    {[](std::string_view text) {
         // strtod() reads the hexadecimal form itself. The test against 0 leaves out a text such
         // as "0xp", of which it can read no more than the 0.
         return is_hexadecimal(text) && text.find_first_of("pP") != std::string_view::npos &&
                std::strtod(std::string(text).c_str(), nullptr) != 0;
     },
     [](std::string_view text, bool) {
         // Seventeen significant digits are enough to bring back the same double. Trailing zeros
         // are not printed, so "0x1p-7" is told as 0.0078125.
         std::ostringstream decimal;
         decimal.precision(17);
         decimal << std::strtod(std::string(text).c_str(), nullptr);
         return "a float is written in decimal, as in " + decimal.str();
     }},
    // "0.006f", "10u", "0.6%", "100ms": a suffix of a language's numbers, or a unit.
    {[](std::string_view text) { return unit_after_number(text).has_value(); },
     [](std::string_view text, bool) { return *unit_after_number(text); }},
    // "6e", "1e+": an exponent with no digits.
    {[](std::string_view text) {
         // A digit must stand right before the 'e' and none anywhere after it: "6e" and "1e+"
         // match, "6e3" and "e5" do not. Hexadecimal is left out, as 'e' is a digit there.
         const std::size_t e = text.find_first_of("eE");
         return !is_hexadecimal(text) && e != std::string_view::npos && e > 0 && is_digit_at(text, e - 1) &&
                text.find_first_of("0123456789", e) == std::string_view::npos &&
                consists_of(text, "0123456789.-+eE");
     },
     [](std::string_view text, bool) {
         // "6e" gives "6e-3; or write 6".
         const std::string mantissa(text.substr(0, text.find_first_of("eE")));
         return "an exponent needs its digits, as in " + mantissa + "e-3; or write " + mantissa;
     }},
    {[](std::string_view text) { return words_after_number(text).has_value(); },
     [](std::string_view text, bool) { return *words_after_number(text); }},
    {[](std::string_view text) { return has_thousands_separators(text); },
     [](std::string_view text, bool whole) {
         // A decimal is offered only for a single comma and a type that is not whole: "1,024" may
         // have meant 1.024, but "1,234,567" cannot be one decimal.
         const bool is_decimal = std::count(text.begin(), text.end(), ',') == 1 && !whole;
         return thousands_readings(text, Items::kInBrackets) +
                (is_decimal ? "; a decimal is written with a point, as in " + replaced(text, ',', ".") : "");
     }},
    {[](std::string_view text) { return text.find(']') != std::string_view::npos; },
     [](std::string_view, bool) { return std::string("is a '[' missing?"); }},
    {[](std::string_view text) { return text.find(';') != std::string_view::npos; },
     [](std::string_view, bool) { return std::string("a ';' where a ',' belongs?"); }},
    // "1_000": digits grouped by '_', which YAML once took.
    {[](std::string_view text) {
         // The text is judged with its '_' taken out: "1_000" becomes "1000". begins_as_number()
         // is asked before text.back() is read, as it refuses an empty text.
         const std::string digits = replaced(text, '_', "");
         return text.find('_') != std::string_view::npos && begins_as_number(text) && text.back() != '_' &&
                (is_hexadecimal(digits) || consists_of(digits, "0123456789.-+eE"));
     },
     [](std::string_view text, bool) {
         return "a number is written without '_' between its digits: write " + replaced(text, '_', "");
     }},
    // "0b101": a number in binary.
    {[](std::string_view text) {
         // Steps over one sign of either kind. The value must also fit 64 bits, so that the advice
         // can take the result of value_of_digits() without a check.
         const std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
         return text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'b' || text[at + 1] == 'B') &&
                consists_of(text.substr(at + 2), "01") && value_of_digits(text.substr(at + 2), 2).has_value();
     },
     [](std::string_view text, bool) {
         // text[0] may be read, as the test before has refused an empty text. A '-' is kept in the
         // advice and a '+' dropped: "-0b101" gives "-5, or -0x5", and "+0b101" gives "5, or 0x5".
         const std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
         const std::uint64_t value = *value_of_digits(text.substr(at + 2), 2);
         std::ostringstream hex;
         hex << std::hex << value;
         const std::string sign = text[0] == '-' ? "-" : "";
         return "binary is not taken: write " + sign + std::to_string(value) + ", or " + sign + "0x" +
                hex.str();
     }},
    // "0x0c // note": a comment as C writes it.
    {[](std::string_view text) { return text.find("//") != std::string_view::npos; },
     [](std::string_view text, bool) {
         // The text is cut at the first "//" and both sides are trimmed: "0x0c // note" becomes
         // "0x0c  # note".
         return "a comment begins with '#', as in '" + std::string(trimmed(text.substr(0, text.find("//")))) +
                "  # " + std::string(trimmed(text.substr(text.find("//") + 2))) + "'";
     }},
    // "3#4": a '#' that begins no comment, as it follows no space, stays in the value.
    {[](std::string_view text) {
         // comment_start() returns the size of the text if no '#' in it begins a comment, which is
         // so for "3#4", where the '#' follows a digit.
         return text.find('#') != std::string_view::npos && comment_start(text) == text.size();
     },
     [](std::string_view, bool) { return std::string("a comment begins with ' #', after a space"); }},
    // "1O0": the letter O where a 0 belongs.
    {[](std::string_view text) {
         // A digit and the letter must both occur among characters that numbers are made of, so
         // that plain words are not told that they hold a mistyped 0.
         return consists_of(text, "0123456789.-xXabcdefABCDEFoO") &&
                text.find_first_of("oO") != std::string_view::npos &&
                text.find_first_of("0123456789") != std::string_view::npos;
     },
     [](std::string_view, bool) { return std::string("the letter O where a 0 belongs?"); }},
    {[](std::string_view text) {
         // The set has no 'x', so a repeat such as "64 x 10" is not taken for two numbers with a
         // comma missing.
         return consists_of(text, "0123456789.-_ ") && text.find(' ') != std::string_view::npos;
     },
     [](std::string_view, bool) { return std::string("is a ',' missing?"); }},
    {[](std::string_view text) { return is_digit_comma_at(text, text.find(',')); },
     [](std::string_view, bool) {
         // Reached for "0,5" or "12,5", but not for "1,024": the entry on thousands separators
         // stands earlier and takes that.
         return std::string("a decimal comma? write 0.1, or [0, 1] for two numbers");
     }},
    {[](std::string_view text) { return text.find(',') != std::string_view::npos; },
     [](std::string_view, bool) {
         // For the commas that are left, which have no digit on one side or the other, as in "1,"
         // or ",5".
         return std::string("a number has no ',', and its decimals follow a point");
     }},
    {[](std::string_view text) {
         // For a repeat without its spaces, such as "64x10". A number that begins with "0x" holds
         // an 'x' of its own and is left out.
         return text.find('x') != std::string_view::npos && consists_of(text, "0123456789.-x") &&
                !is_hexadecimal(text);
     },
     [](std::string_view, bool) { return std::string("write a repeat as in '64 x 10'"); }},
};

}  // namespace

// The result begins with ": " so that a caller can append it to its message as it is, and is empty
// if no known slip is found. `whole` says that the type takes whole numbers, which drops advice on
// decimals.
std::string not_a_number(std::string_view text, bool whole) {
    for (const Fault& fault : kFaults) {
        // `advice` is called only for a text that the same entry's `is_in` has accepted. Several
        // entries rely on it: they read an optional or the first character without a check. The
        // order of the table matters too, as a later entry may accept more than an earlier one.
        if (fault.is_in(text)) return ": " + fault.advice(text, whole);
    }
    return "";
}

// Finds the neighbouring items that were probably one number, cut by its commas. [1,234] alone
// proves nothing and is left as two numbers; a split is told only with a sign of the intent: a
// spaced comma elsewhere in the list, a repeat at the cut, or a part that begins with 0.
std::vector<ListSplit> thousands_splits(const std::vector<ListItem>& items) {
    std::vector<ListSplit> splits;
    const bool is_spaced_list = std::any_of(
        items.begin(), items.end(), [](const ListItem& item) { return item.has_spaced_comma_before; });
    const auto is_group = [](const ListItem& item) {
        return item.is_text && item.text.size() == 3 && consists_of(item.text, "0123456789");
    };
    // A part after the first, as the 567 of "1,234,567", follows one of three digits.
    const auto continues = [&](std::size_t i) {
        // The "1" stands in for a head that always fits, so only the part at `i` is judged. That
        // part may be a repeat, as in "1,234,567 x 3", but the run ends there, as the item before
        // each further part must be three plain digits.
        return i < items.size() && items[i].follows_digit_comma && items[i].is_text &&
               is_group(items[i - 1]) && is_thousands_split("1", items[i].text);
    };
    // A repeat has spaces around its 'x', so a list that holds one is not written without spaces.
    const auto is_repeat = [](const ListItem& item) {
        const auto repeat = read_repeat(item.text);
        return repeat && repeat->is_spaced;
    };
    for (std::size_t i = 1; i < items.size(); ++i) {
        // Both items must be text and the comma must stand between digits; the loop begins at 1,
        // so there is always an item before.
        const bool is_cut = items[i].follows_digit_comma && items[i - 1].is_text && items[i].is_text;
        const bool is_split = is_cut && is_thousands_split(items[i - 1].text, items[i].text);
        const bool has_repeat = is_split && (is_repeat(items[i - 1]) || is_repeat(items[i]));
        // As no number begins with 0, [1,024] cannot be two numbers either.
        const bool has_zero = is_split && items[i].text[0] == '0';
        // "[20 x 1,0]": a list that holds a repeat is not written without spaces, so "20 x 10" was meant.
        if (!is_split && is_cut && ends_in_count(items[i - 1].text) &&
            consists_of(items[i].text, "0123456789")) {
            // The last value is true for a cut repeat count and false for a thousands split, so
            // that a caller can word them apart. Here "20 x 1" and "0" are recorded as "20 x 1,0".
            splits.push_back({i, i, std::string(items[i - 1].text) + "," + std::string(items[i].text), true});
        }
        // In [5, 1,234] the space after the first comma shows how this list separates its items,
        // so "1,234" is taken for one number.
        if (!is_split || !(is_spaced_list || has_repeat || has_zero)) continue;
        std::string written = std::string(items[i - 1].text) + "," + std::string(items[i].text);
        std::size_t last = i;
        while (continues(last + 1)) written += "," + std::string(items[++last].text);
        splits.push_back({i, last, std::move(written), false});
        // Goes on after the last part joined, so that the parts of "1,234,567" are recorded once,
        // not again as "234,567".
        i = last;
    }
    return splits;
}

// `before` is the text up to the comma, and `key` the digits after it that became a key. For "{a:
// -0" and "3" the message quotes "-0,3" and says to write "-0.3".
std::string decimal_comma_cut(std::string_view before, const std::string& key) {
    // The number before the comma, with its sign: "-0,3" was meant as -0.3.
    std::size_t start = before.find_last_not_of("0123456789.") + 1;
    // A '-' or '+' counts as a sign only at the start or after a character that is no letter or
    // digit; in "5-0" it is left out of the number. `start` is 0 if all of `before` is digits and
    // points, as npos + 1 wraps around to 0.
    const bool is_signed = start > 0 && (before[start - 1] == '-' || before[start - 1] == '+') &&
                           (start == 1 || std::isalnum(static_cast<unsigned char>(before[start - 2])) == 0);
    if (is_signed) --start;
    const std::string_view number = before.substr(start);
    return "'" + std::string(number) + "," + key +
           "' reads as a decimal comma, which ends the entry before '" + key +
           "' and leaves it no value: write " + std::string(number) + "." + key;
}

// For a key cut by a thousands separator: with the key "1" and ",024: 5" after it, "1,024" was
// meant. The size is checked first, as the comma, the three digits and the character after them
// are then read by their offsets.
std::optional<std::string> thousands_key_split(const std::string& key, std::string_view after) {
    if (after.size() <= 4 || after[0] != ',' || !is_thousands_split(key, after.substr(1, 3)) ||
        std::string_view(":, }").find(after[4]) == std::string_view::npos) {
        return std::nullopt;
    }
    // The first four characters of `after` are the comma and the three digits, which gives "1,024"
    // back as it was written.
    const std::string written = key + std::string(after.substr(0, 4));
    return "'" + written + "': between '{' and '}' a ',' ends an entry, so '" + key +
           "' is left no value and '" + std::string(after.substr(1, 3)) +
           "' is a key of its own: " + thousands_readings(written, Items::kNone);
}

}  // namespace pqgen
