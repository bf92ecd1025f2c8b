// The text of a data file, scanned once: where its lines begin, which of its characters stand in a comment
// or in quotes, and where its brackets stand. The checks of its characters, layout and punctuation, and
// every message that needs a place in the text, read it here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pqgen {

class Scan {
public:
    /// What a character is part of. kCode is what YAML reads as values and punctuation.
    enum class Part : char { kCode, kComment, kQuoted };

    /// A character at its place: its line from 1 and its column from 1, in bytes.
    struct Mark {
        char c;
        std::size_t offset;
        int line;
        std::size_t column;
    };

    explicit Scan(std::string text);

    const std::string& text() const { return text_; }
    Part part(std::size_t offset) const { return parts_[offset]; }

    int line_count() const { return static_cast<int>(lines_.size()); }
    /// The offset at which line `number` begins; the end of the text past the last line.
    std::size_t line_start(int number) const;
    /// The line that holds the character at `offset`.
    int line_at(std::size_t offset) const;
    /// Line `number` without its line break or a carriage return before it; nothing past the last line.
    std::string_view line(int number) const;
    /// Line `number` as YAML reads it: without its comment, its line break or a carriage return.
    std::string_view code(int number) const;
    /// Whether line `number` holds nothing but spaces and tabs, as a blank line of YAML does.
    bool is_blank(int number) const;
    /// The column from 1 of the character at `offset`, counted in characters.
    std::size_t column_at(std::size_t offset) const;

    /// Each bracket that YAML reads as one, outside comments and quotes, in the order written.
    const std::vector<Mark>& brackets() const { return brackets_; }
    /// Whether each bracket is closed by one of its kind, and each closing bracket closes one.
    bool brackets_balance() const { return balance_; }
    /// The bracket that is open innermost just before `offset`, if one is. A closing bracket closes the
    /// innermost open, of whichever kind, and one that closes none is passed over.
    const Mark* open_at(std::size_t offset) const;
    /// How many brackets are open just before `offset`, as open_at() counts them.
    std::size_t depth_at(std::size_t offset) const;
    /// The bracket that the closing bracket `closing`, one of brackets(), closes, if it closes one.
    const Mark* opening_of(const Mark& closing) const;
    /// The bracket at `offset`, if one of brackets() stands there.
    const Mark* bracket_at(std::size_t offset) const;
    /// The bracket that closes `opening`, one of brackets(), if one does.
    const Mark* closing_of(const Mark& opening) const;
    /// The quote that opens text in quotes that the file does not close, if one does.
    const std::optional<Mark>& open_quote() const { return open_quote_; }
    /// The first quote that opens text in quotes which its line does not close, if one does.
    const std::optional<Mark>& quote_across_lines() const { return quote_across_lines_; }

private:
    /// Adds the line from `start` to `end`, where its line break or the text ends, and notes a quote that it
    /// leaves open.
    void end_line(std::size_t start, std::size_t end, bool is_blank);
    /// Pairs the brackets, and notes what each leaves open.
    void pair_brackets();
    /// The index in brackets_ of the last bracket before `offset`, or -1.
    std::ptrdiff_t last_before(std::size_t offset) const;

    struct Line {
        std::size_t start;
        std::size_t length;   ///< without its line break or a carriage return
        std::size_t comment;  ///< the column from 0 at which its comment begins, or its length
        bool is_blank;
    };

    std::string text_;
    std::vector<Part> parts_;
    std::vector<Line> lines_;
    std::vector<Mark> brackets_;
    /// For each bracket, the one left open innermost after it, as an index of brackets_, or -1 for none.
    std::vector<std::ptrdiff_t> open_after_;
    /// For each bracket, the one that it closes, or -1; and the one that closes it, or -1.
    std::vector<std::ptrdiff_t> closes_;
    std::vector<std::ptrdiff_t> closed_by_;
    /// For each bracket, how many are open after it.
    std::vector<std::size_t> depth_after_;
    bool balance_ = true;
    std::optional<Mark> open_quote_;
    std::optional<Mark> quote_across_lines_;
};

}  // namespace pqgen
