#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace pqgen {

struct Error;

/// A line of a data file, or with `line` 0 a file or folder as a whole.
///
/// Every number of a value and every field that a write stores holds one, so their count bounds the memory
/// that pqgen takes: a copy beyond kMostAtOnce throws an Error at the line that it names. The data holds some
/// 760,000 at most; a repeat count, an array's count or a table's shape far too large would need gigabytes
/// before a check could refuse it.
struct Location {
    static constexpr long kMostAtOnce = 2'000'000;

    std::shared_ptr<const std::string> file;
    int line = 1;
    /// Whether what stands here follows a digit and a ',' with no space between, as the 1 of "0,1" does:
    /// YAML reads the list as two numbers, where a decimal comma may have meant one.
    bool follows_digit_comma = false;

    Location() { ++live(); }
    Location(std::shared_ptr<const std::string> in, int at, bool follows = false)
        : file(std::move(in)), line(at), follows_digit_comma(follows) {
        ++live();
    }
    inline Location(const Location& other);
    Location(Location&& other) noexcept
        : file(std::move(other.file)), line(other.line), follows_digit_comma(other.follows_digit_comma) {
        ++live();
    }
    Location& operator=(const Location&) = default;
    Location& operator=(Location&&) = default;
    ~Location() { --live(); }

    std::string text() const { return line == 0 ? *file : *file + ":" + std::to_string(line); }

    /// Fails at `where` unless `count` more may exist at once: for what is made in one go, such as a
    /// table of its shape, whose entries are not copied one by one.
    static inline void check_room(std::size_t count, const Location& where);

    /// The most that may exist at once: kMostAtOnce, or fewer where a harness holds a small tree.
    static long& most_at_once() {
        static long most = kMostAtOnce;
        return most;
    }

private:
    static long& live() {
        static long count = 0;
        return count;
    }
};

/// The code point of the UTF-8 sequence at `text[i]`, and its length; a length of 0 where it is none.
inline std::pair<char32_t, std::size_t> decoded(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || i + length > text.size()) return {0, 0};
    char32_t code = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return {0, 0};
        code = code << 6 | (byte(i + k) & 0x3f);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return {0, 0};
    return {code, length};
}

/// `text` with each character that a terminal would not show as itself written out: "<tab>", a control
/// byte as "<0x0b>", any character outside ASCII by its code point, as "<U+202E>", and a byte that is no
/// UTF-8 as "<0xff>". A control or a mark that reorders the text, such as U+009B or U+202E, would act on the
/// terminal, and other characters may look like what they are not. The data's characters are checked before a
/// message quotes them, so this guards against what slips by.
inline std::string shown_plainly(const std::string& text) {
    constexpr const char* kDigits = "0123456789abcdef";
    constexpr const char* kCapitals = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = decoded(text, i);
        if (code == '\t') {
            shown += "<tab>";
        } else if (length == 0 || code < 0x20 || code == 0x7f) {
            const auto byte = static_cast<unsigned char>(text[i]);
            shown += std::string("<0x") + kDigits[byte >> 4] + kDigits[byte & 0xf] + ">";
        } else if (code < 0x80) {
            shown += text[i];
        } else {
            std::string digits;
            for (char32_t rest = code; rest != 0 || digits.size() < 4; rest >>= 4) {
                digits.insert(digits.begin(), kCapitals[rest & 0xf]);
            }
            shown += "<U+" + digits + ">";
        }
        i += std::max<std::size_t>(length, 1);
    }
    return shown;
}

/// Bad data. The message reads like a compiler's: "file:line: reason".
struct Error : std::runtime_error {
    Error(const Location& place, const std::string& reason)
        : std::runtime_error(shown_plainly(place.text() + ": " + reason)), where(place) {}

    Location where;
};

inline std::string too_many(long most) {
    return "more than " + std::to_string(most) +
           " numbers and fields at once, these among them: far more than data can need, and more memory than "
           "a "
           "build should take. Is a repeat count, an array's count or a table's shape too large?";
}

/// Why memory ran out: pqgen's bound, past which only data that asks for far too much takes it.
inline constexpr const char* kTooMuchMemory =
    "the data would take more than 900 MiB of memory, far more than data can need: is a repeat count, an "
    "array's count or a table's shape far too large, or a map that chooses elements given many times?";

/// Runs `step`, and fails at `where` with `reason` if memory runs out in it, so that the message names the
/// line that asked for too much. What `step` took is given back as the exception leaves it.
template <typename Step>
auto blaming_memory_on(const Location& where, const std::string& reason, Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw Error(where, reason);
    }
}

inline void Location::check_room(std::size_t count, const Location& where) {
    if (count <= static_cast<std::size_t>(most_at_once() - live())) return;
    throw Error(where, too_many(most_at_once()));
}

inline Location::Location(const Location& other)
    : file(other.file), line(other.line), follows_digit_comma(other.follows_digit_comma) {
    // The Error's own copies pass, as the count is only over while one is thrown.
    static bool is_refusing = false;
    if (++live() <= most_at_once()) {
        is_refusing = false;
        return;
    }
    if (is_refusing) return;
    is_refusing = true;
    --live();  // this copy is not made
    throw Error(other, too_many(most_at_once()));
}

}  // namespace pqgen
