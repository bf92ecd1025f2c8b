#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace pqgen {

/// A line of a data file, or with `line` 0 a file or folder as a whole.
struct Location {
    std::shared_ptr<const std::string> file;
    int line = 1;
    /// Whether what stands here follows a digit and a ',' with no space between, as the 1 of "0,1" does:
    /// YAML reads the list as two numbers, where a decimal comma may have meant one.
    bool follows_digit_comma = false;

    Location() = default;
    Location(std::shared_ptr<const std::string> in, int at, bool follows = false)
        : file(std::move(in)), line(at), follows_digit_comma(follows) {}

    std::string text() const { return line == 0 ? *file : *file + ":" + std::to_string(line); }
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

/// Such as "0x0b" or "0xe9": a byte by its value, in two hexadecimal digits.
inline std::string byte_in_hex(unsigned char byte) {
    constexpr const char* kDigits = "0123456789abcdef";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
}

inline std::string byte_in_hex(char byte) {
    return byte_in_hex(static_cast<unsigned char>(byte));
}

/// Such as "U+00B0" or "U+1F600": a character by its code point, in at least four hexadecimal digits.
inline std::string code_point(char32_t code) {
    constexpr const char* kCapitals = "0123456789ABCDEF";
    std::string digits;
    for (char32_t rest = code; rest != 0 || digits.size() < 4; rest >>= 4) {
        digits.insert(digits.begin(), kCapitals[rest & 0xf]);
    }
    return "U+" + digits;
}

/// `text` with each character that a terminal would not show as itself written out: "<tab>", a control
/// byte as "<0x0b>", any character outside ASCII by its code point, as "<U+202E>", and a byte that is no
/// UTF-8 as "<0xff>". A control or a mark that reorders the text, such as U+009B or U+202E, would act on the
/// terminal, and other characters may look like what they are not. The data's characters are checked before a
/// message quotes them, so this guards against what slips by.
inline std::string shown_plainly(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = decoded(text, i);
        if (code == '\t') {
            shown += "<tab>";
        } else if (length == 0 || code < 0x20 || code == 0x7f) {
            shown += "<" + byte_in_hex(static_cast<unsigned char>(text[i])) + ">";
        } else if (code < 0x80) {
            shown += text[i];
        } else {
            shown += "<" + code_point(code) + ">";
        }
        i += std::max<std::size_t>(length, 1);
    }
    return shown;
}

/// `reason`, shown plainly, with what would drown the rest cut: a word longer than any name that the data may
/// hold, such as a name of a hundred kilobytes, keeps its start, and a message longer than a screen, such as
/// a list of thousands of links, keeps its start and its end.
inline std::string capped(const std::string& reason) {
    constexpr std::size_t kLongestWord = 300;  // a key path has up to 254 characters
    constexpr std::size_t kWordKept = 120;
    constexpr std::size_t kLongest = 2000;
    constexpr std::size_t kHeadKept = 1200;
    constexpr std::size_t kTailKept = 400;
    const auto more = [](std::size_t count) { return "[... " + std::to_string(count) + " more characters]"; };
    const std::string shown = shown_plainly(reason);
    std::string text;
    for (std::size_t i = 0; i < shown.size();) {
        const std::size_t end = std::min(shown.find(' ', i), shown.size());
        if (end - i > kLongestWord) {
            text.append(shown, i, kWordKept).append(more(end - i - kWordKept));
        } else {
            text.append(shown, i, end - i);
        }
        if (end < shown.size()) text += ' ';
        i = end + 1;
    }
    if (text.size() <= kLongest) return text;
    // Cut between words, where a list has its commas.
    const std::size_t head = text.rfind(' ', kHeadKept);
    const std::size_t tail = text.find(' ', text.size() - kTailKept);
    return text.substr(0, head) + " " + more(tail - head - 1) + text.substr(tail);
}

/// Bad data. The message reads like a compiler's: "file:line: reason".
struct Error : std::runtime_error {
    Error(const Location& place, const std::string& reason)
        : std::runtime_error(shown_plainly(place.text()) + ": " + capped(reason)), where(place) {}

    Location where;
};

/// Why memory ran out: pqgen's bound, past which only data that asks for far too much takes it.
inline constexpr const char* kTooMuchMemory =
    "the data would take more than 900 MiB of memory, far more than data can need: is a repeat count, an "
    "array's count or a table's shape far too large, a map that chooses elements given many times, or tens "
    "of thousands of nodes in values/ that each make many claims?";

/// A limit on memory that was set before pqgen ran and lies below what pqgen may take, such as one of
/// `ulimit -v`: where memory runs out under it, it is the limit that ran out and not the data that asked for
/// too much. `bytes` is 0 where there is none.
struct OuterMemoryLimit {
    std::size_t bytes = 0;
    /// How the limit is set, such as "ulimit -v".
    const char* set_by = "";

    static OuterMemoryLimit& current() {
        static OuterMemoryLimit limit;
        return limit;
    }
};

/// What to say where memory ran out: of the outer limit where there is one, and else of pqgen's bound.
inline std::string memory_ran_out() {
    const OuterMemoryLimit& limit = OuterMemoryLimit::current();
    if (limit.bytes == 0) return kTooMuchMemory;
    return "memory ran out under the limit of " + std::to_string(limit.bytes >> 20) + " MiB that " +
           limit.set_by +
           " set before pqgen ran, and sound data may take up to 1 GB: raise the limit, or lift it";
}

/// Runs `step`, and fails at `where` with `reason` if memory runs out in it, so that the message names the
/// line that asked for too much. What `step` took is given back as the exception leaves it.
template <typename Step>
auto blaming_memory_on(const Location& where, const std::string& reason, Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        // Under a limit set from outside, the line is not to blame.
        if (OuterMemoryLimit::current().bytes != 0) throw;
        throw Error(where, reason);
    }
}

}  // namespace pqgen
