// How the data spells its words: whole numbers, repeats such as "64 x 10", names, and the slips of a
// thousands separator or a decimal comma that a ',' makes of a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lumetra_params.h"
#include "tools/pqgen/error.h"

namespace pqgen {

/// How a hole is written, for a message about what may have been meant as one, such as "-" or "~".
inline constexpr std::string_view kHoleIsWritten = "a hole, which leaves the field as it is, is written _";

/// `text` without the spaces around it.
std::string_view trimmed(std::string_view text);

/// Whether `text` can name a file, an array or a table: a lower-case letter, then letters, digits and "_".
bool is_name(std::string_view text);

/// Whether `text` begins as a number does, with a digit, or with a sign or a point before one: as no name
/// begins.
bool begins_as_number(std::string_view text);

/// A number as written, without its minus sign.
std::string_view magnitude_of(std::string_view text);

/// Whether `text` is not empty and holds only `characters`.
bool consists_of(std::string_view text, std::string_view characters);

/// Such as "0x741bc".
std::string hex(std::size_t value);

/// Whether `text` is a hexadecimal number, such as "0x80" or "-0X1F".
bool is_hexadecimal(std::string_view text);

/// Whether `text` is a whole number in hexadecimal, such as "0x80" or "-0X1F": its prefix, then hexadecimal
/// digits alone.
bool is_hexadecimal_whole(std::string_view text);

/// Whether `text` is spelt as a number that the number reader takes, signs and leading zeros aside: a whole
/// number in hexadecimal, or a decimal of digits, points, exponents and signs that reads as one in full, as
/// "-.5e3" does. The one rule of a number's spelling: Number::parse() reads a number by it, and a check that
/// looks for numbers in a comment finds them by it.
bool is_number_spelling(std::string_view text);

/// A repeat as written, such as "64 x 10" or "sky x 2": what it repeats, `count` times.
struct Repeat {
    std::string_view term;   ///< without the spaces around it; empty in "x 10"
    std::string_view count;  ///< as written, without the spaces around it; empty in "64 x"
    bool is_spaced;          ///< whether its 'x' has a space on each side, as a repeat's has
};

/// The repeat that `text` is: split at its first 'x' with a space or the end of the text on each side, or
/// else, for a slip such as "_x4", "64x10" or "sky x2", at its last 'x' where whole digits follow it and a
/// number, "_" or a name stands before it. Nothing for any other text, such as "0x1f" or "max".
std::optional<Repeat> read_repeat(std::string_view text);

/// Whether `text` is a repeat, spaced as it should be, whose count is written in digits, as "20 x 10".
bool ends_in_count(std::string_view text);

/// The value of `digits`, a number in `base` written without its sign or prefix, if each is a digit of that
/// base and the value fits: the one reading of digits outside parse_size() and Number::parse().
std::optional<std::uint64_t> value_of_digits(std::string_view digits, int base);

/// The base in which a message writes the bounds of a whole number: that of its field, hexadecimal for an
/// offset and decimal for any other, whichever base the number is written in.
enum class Base : char { kDecimal, kHexadecimal };

/// `text`, a whole number from `lowest` to `highest` such as an offset, a size or a count: decimal, or
/// hexadecimal after "0x". Fails at `where` otherwise; `what` names it in the message, which writes its
/// bounds in `base`.
std::size_t parse_size(std::string_view text, const Location& where, std::string_view what, Base base,
                       std::size_t lowest = 0, std::size_t highest = pq::kRecordSize);

/// Fails at `where`, where `what`, a whole number from `lowest` to `highest`, is written as `word`, one of
/// the words such as "~" or "null" that YAML reads as nothing. It is no hole, as "_" is elsewhere.
[[noreturn]] void refuse_null_size(std::string_view word, const Location& where, std::string_view what,
                                   Base base, std::size_t lowest, std::size_t highest);

/// Fails at `where`, where `field`, which names `what` such as "an array", is written as "~" or "null", which
/// YAML reads as nothing. It is no hole, as "_" is for a number; `mend` ends the message.
[[noreturn]] void refuse_null_name(std::string_view field, std::string_view what, std::string_view mend,
                                   const Location& where);

/// The indices that a key such as "1-3, 6", written at `where`, names. Each must be below `count`. `what`
/// names one in a message. With `beyond`, the largest index that is not below `count` is put there, and the
/// others are given, for the caller to tell it beside what sets the count.
std::vector<std::size_t> parse_indices(const std::string& text, const Location& where, std::size_t count,
                                       std::string_view what = "an element's index",
                                       std::optional<std::size_t>* beyond = nullptr);

/// Fails at `where` if `text` is a decimal number with a leading zero, such as "05": most often a decimal
/// comma, which splits "0,05" into 0 and 05 and shifts every later number.
void check_no_leading_zero(std::string_view text, const Location& where);

/// Fails at `where` if `text` is written in octal after "0o", as "0o17": the data takes decimal and
/// hexadecimal numbers alone.
void check_not_octal(std::string_view text, const Location& where);

/// Fails at `where` if `text` begins with "+": a number is written without one, so that "+05" cannot pass
/// for 5 where "05" is refused.
void check_no_plus_sign(std::string_view text, const Location& where);

/// Whether the ',' at `comma` of `text` stands between two digits, as in "0,5": a decimal comma or a
/// thousands separator, where a number was meant, or two numbers with no space between them.
bool is_digit_comma_at(std::string_view text, std::size_t comma);

/// Whether `head`, a ',' and `tail` read as one whole number with a thousands separator, as "1,536",
/// "-1,317", "20,480 x 3" and "128 x 3,264" do: one to three digits not led by a 0, then three digits.
bool is_thousands_split(std::string_view head, std::string_view tail);

/// An item of a list in flow style, as the reader gives it to thousands_splits().
struct ListItem {
    std::string_view text;         ///< empty for an item that is not a single value
    bool is_text;                  ///< whether it is a single value
    bool follows_digit_comma;      ///< whether a ',' stands right before it, after a digit
    bool has_spaced_comma_before;  ///< whether a ',' and a space stand before it
};

/// Items of a list that a ',' cut out of what was meant as one: those from `first` to `last`, written
/// together as `written`, such as "1,536" or, for a repeat count, "20 x 1,0".
struct ListSplit {
    std::size_t first;
    std::size_t last;
    std::string written;
    bool is_cut_count;  ///< a repeat count cut, as "20 x 1,0", rather than thousands separators
};

/// The splits of `items`, a list in flow style: a ',' between digits with no space, where the list's other
/// commas have one, where a repeat stands beside it, as in [128 x 3,264], or where it begins with 0, as in
/// [1,024]; and a repeat count that a ',' cut, as in [20 x 1,0]. A list written without spaces, as [1,2,3] or
/// [1,536], reads as it is written.
std::vector<ListSplit> thousands_splits(const std::vector<ListItem>& items);

/// Whether `text` is a whole number written with thousands separators, such as "1,536" or "-12,345,678".
bool has_thousands_separators(std::string_view text);

/// How a whole number with thousands separators may have been meant as more items than one.
enum class Items {
    kNone,        ///< where one number stands, such as a count
    kInList,      ///< as items of a list whose other commas have a space after them
    kInBrackets,  ///< as a list of their own
};

/// How to write `written`, a whole number with thousands separators such as "1,536": without them, or as
/// the items that YAML reads, written as `items` says. Items such as 1 and 024 are no reading, as no number
/// begins with 0.
std::string thousands_readings(std::string_view written, Items items);

/// What is wrong with `written`, a whole number with thousands separators that a list reads as more items
/// than one, such as "1,536" in [1,536, 2048]. `decimal` adds the reading of a decimal comma, for a number
/// whose type is not known.
std::string split_by_separators(std::string_view written, bool decimal);

/// What is wrong with "{0: 1,536}", read as the entry `field`: `head` and a key `tail` with no value, where
/// the two make a whole number with a thousands separator; nothing where they do not. `whole` says that only
/// a whole number may stand there, so that no decimal is offered.
std::optional<std::string> thousands_split_entry(const std::string& field, const std::string& head,
                                                 const std::string& tail, bool whole);

/// Whether the entry `field` with the value `head` holds a whole number whatever the numbers around it are,
/// so that thousands_split_entry() says the same for any `whole`: a field of one whole number or of an
/// integer type, or a repeat, whose count is whole.
bool is_whole_entry(const std::string& field, const std::string& head);

/// What is wrong with "{count: 1,0}" or "{i32: 20 x 1,0}", read as the entry `field`: `head` and a key
/// `rest` with no value, where a whole number belongs, so that the ',' is no decimal comma. Nothing where a
/// float may be meant.
std::optional<std::string> whole_number_cut(const std::string& field, const std::string& head,
                                            const std::string& rest);

/// What is wrong with the key `key` in braces, with no value, that `before`, the text up to the ',' before
/// it, ends in digits: "{0: 7,5}" reads as "0: 7" and a key "5", where 7.5 was meant.
std::string decimal_comma_cut(std::string_view before, const std::string& key);

/// What is wrong with the key `key` in braces, with no value, that `after`, the text right after it,
/// continues as a thousands separator and three digits: "{0: 5, 1,024: 6}" reads as the keys "1" and "024".
/// Nothing where it does not.
std::optional<std::string> thousands_key_split(const std::string& key, std::string_view after);

/// Such as "'20 x 1,0' reads as two items, ...": what is wrong with `written`, a repeat whose count a ','
/// with no space after it cuts in a list.
std::string cut_count(const std::string& written);

/// Where `code`, a dash other than '-' written in `length` bytes at `at` in `text`, follows a hexadecimal
/// number, as in the range "0x17457c\u20130x175980": what to write, '..'. Nothing where it stands elsewhere,
/// as in an index's range, or for any other character.
std::optional<std::string> dash_in_range(char32_t code, std::string_view text, std::size_t at,
                                         std::size_t length);

/// Where `text` is a repeat written with a capital 'X' or a '*', as "100 X 4" or "100 * 4": what to say,
/// that a repeat's sign is a lower-case 'x'. Nothing for any other text, such as "0X1F".
std::optional<std::string> other_times_sign(std::string_view text);

/// Where `text` is a repeat with a capital 'X' or a '*', what other_times_sign() says; where it is a number
/// and words after it, as "500  nominal", that a comment begins with '#'. Nothing for any other text, such
/// as "64 x 10".
std::optional<std::string> words_after_number(std::string_view text);

/// Where `text` is a number with a unit or a suffix after it, as "100ms", "0.6%" or "0.5f": what to say,
/// that a number is written without it. Nothing for any other text.
std::optional<std::string> unit_after_number(std::string_view text);

/// Why `text`, which is not a number, is none, after a ':', from the slips of spelling that the data is
/// known for: a thousands separator, a decimal comma, a capital 'X', a unit, a suffix. Nothing where none is
/// in it. `whole` says that only a whole number may stand there, so that no decimal is offered.
std::string not_a_number(std::string_view text, bool whole);

/// Where `text` is a word that YAML reads as a truth value, as "true", "Yes" or "off" are, where a number
/// belongs: what to say after "'off' is not a number", as which YAML reads it, and to write 1 or 0. Nothing
/// for any other text.
std::optional<std::string> truth_value(std::string_view text);

/// Where `text`, a key's item, is a range of indices spelt otherwise than with '-', as "17..19", "16:19" or
/// "17 to 19": what to say, how a range is written. Nothing for any other text.
std::optional<std::string> range_misspelt(std::string_view text);

/// Replaces each `from` in `text` with `to`.
std::string replaced(std::string_view text, char from, std::string_view to);

}  // namespace pqgen
