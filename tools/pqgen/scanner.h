// The lexer of pqgen: the text of a data file read once, by YAML's rules, into its tokens: its plain values,
// its values in quotes, its brackets and punctuation, its comments and its marks of a document. Each token
// has its place, its line and its column in characters, and the depth of the brackets around it. Where its
// lines begin, which of its characters stand in a comment or in quotes, and where its brackets stand are
// read off the tokens; the checks of its characters, layout and punctuation, and every message that needs a
// place in the text, read them here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pqgen {

/// Whether a '#' after `before`, outside quotes, begins a comment: at the start of a line, or after a space
/// or a tab. The one rule of comments: the lexer reads the text by it, and a check that reads the text of a
/// comment reads a comment within it by it.
bool begins_comment(char before);

/// Where the first comment in `text` from `from` on begins, for a plain text outside quotes that begins a
/// line or follows a space: the offset of its '#', or the size of `text`.
std::size_t comment_start(std::string_view text, std::size_t from = 0);

/// Whether `plain`, a value written without quotes, is one of the words that YAML reads as nothing, as "~"
/// and "null" are. An empty value is nothing too, but no word.
bool is_null_word(std::string_view plain);

/// Whether a mark of a document, "---" or "...", stands at `at` of `text`, as YAML reads one where a line
/// begins: its three characters, then a space, a tab, a line break or the end of the text. The one rule of
/// the marks: the lexer reads the text by it, and is_document_mark() a line.
bool is_document_mark_at(std::string_view text, std::size_t at);

/// Whether a line, without its line break, is a mark of a document, "---" or "...", with nothing after it
/// but spaces, tabs or a comment. Where the mark does not begin the line, YAML reads no mark, but the data
/// may have meant one.
bool is_document_mark(std::string_view line);

/// Whether `text` holds nothing but spaces and tabs, as a blank line of YAML does.
bool is_blank(std::string_view text);

/// Whether `c` is one of YAML's flow indicators, ',', '[', ']', '{' or '}': between brackets, each ends a
/// plain value, and a ':' before one ends a key.
bool is_flow_indicator(char c);

/// The number of characters of UTF-8 text from `from` to `to`: a column counts characters, not bytes.
std::size_t characters_between(std::string_view text, std::size_t from, std::size_t to);

class Scan {
public:
    /// What a character is part of. kCode is what YAML reads as values and punctuation.
    enum class Part : char { kCode, kComment, kQuoted };

    /// A token of the text, as YAML reads it.
    struct Token {
        enum class Kind : char {
            kPlain,          ///< a value without quotes, perhaps over several lines
            kQuoted,         ///< a value in ' ' or " ", with its quotes
            kLinesMark,      ///< a '|' or '>' with its signs, as in "|-"
            kLines,          ///< the lines of a text after a '|' or '>'
            kOpen,           ///< '[' or '{'
            kClose,          ///< ']' or '}'
            kComma,          ///< a ',' where a value would begin, as between values in brackets
            kColon,          ///< the ':' that ends a key
            kDash,           ///< the '-' that begins an item of a list of lines
            kQuestion,       ///< the '?' that begins a key
            kProperty,       ///< an anchor "&a", an alias "*a" or a tag "!t"
            kComment,        ///< from its '#' to the end of its line
            kDocumentStart,  ///< "---" at the start of a line
            kDocumentEnd,    ///< "..." at the start of a line
            kDirective,      ///< a line that begins with '%'
        };
        Kind kind;
        int line;  ///< from 1, where it begins
        std::size_t offset;
        std::size_t length;
        std::size_t column;  ///< from 1, in characters, where it begins
        std::size_t depth;   ///< how many brackets are open around it; for a bracket, outside it
    };

    /// A character at its place: its line from 1 and its column from 1, in characters.
    struct Mark {
        char c;
        std::size_t offset;
        int line;
        std::size_t column;
    };

    explicit Scan(std::string text);

    const std::string& text() const { return text_; }
    const std::vector<Token>& tokens() const { return tokens_; }

    /// The tokens that begin on one line, in the order written.
    struct LineTokens {
        const Token* first;
        const Token* last;  ///< past the last
        const Token* begin() const { return first; }
        const Token* end() const { return last; }
        bool empty() const { return first == last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
    };
    /// The tokens that begin on line `number`; none past the last line.
    LineTokens tokens_on(int number) const;
    /// What a line holds of one token: one that begins on it, or the rest of one begun on a line above that
    /// runs on to it, such as a plain value that YAML carries over lines.
    struct Piece {
        Token::Kind kind;
        std::size_t offset;  ///< where the piece begins in the text, at its first character that is no space
        std::string_view text;  ///< what the line holds of the token, from there
    };
    /// The pieces of line `number` that YAML reads, in the order written: what it holds of a token begun
    /// above, then the tokens that begin on it, without its comment. None for a line of spaces or a comment
    /// alone.
    std::vector<Piece> pieces(int number) const;
    /// What `token`, one of tokens(), holds of the text.
    std::string_view text_of(const Token& token) const {
        return std::string_view(text_).substr(token.offset, token.length);
    }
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
    /// Whether line `number` begins with a mark that ends a document, "...", as YAML reads one.
    bool ends_document(int number) const;
    /// The column from 1 of the character at `offset`, counted in characters.
    std::size_t column_at(std::size_t offset) const;
    /// The offset of the character at `column`, from 1 in characters, of line `number`, or of its end.
    std::size_t offset_at(int number, std::size_t column) const;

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
    /// The first ']' or '}' that YAML reads as part of a plain value outside brackets, as in "at: 1}", if one
    /// is: no bracket, but what the data may have meant to close one.
    const std::optional<Mark>& closer_in_plain() const { return closer_in_plain_; }
    /// The first carriage return that no line feed follows, if one does: the lexer reads it as a line break,
    /// as YAML does, where an editor may show none.
    const std::optional<Mark>& lone_carriage_return() const { return lone_carriage_return_; }
    /// The first tab in the indentation of a line that is not blank, if one stands there: its spaces and tabs
    /// before its first other character, as an editor shows them and YAML does not read them. A line that
    /// holds nothing but spaces and tabs is blank, and its tabs are no indentation.
    const std::optional<Mark>& tab_in_indentation() const { return tab_in_indentation_; }

private:
    class Lexer;

    /// Notes where the lines begin and end, which are blank, and the first tab in the indentation of one
    /// that is not.
    void note_lines();
    /// Notes which characters stand in comments and quotes, the brackets and the lines' comments and marks,
    /// off the tokens.
    void note_parts();
    /// Pairs the brackets, and notes what each leaves open.
    void pair_brackets();
    /// The index in brackets_ of the last bracket before `offset`, or -1.
    std::ptrdiff_t last_before(std::size_t offset) const;

    struct Line {
        std::size_t start;
        std::size_t length;   ///< without its line break or a carriage return
        std::size_t comment;  ///< the column from 0 at which its comment begins, or its length
        bool is_blank;
        bool ends_document;
    };

    std::string text_;
    std::vector<Token> tokens_;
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
    std::optional<Mark> closer_in_plain_;
    std::optional<Mark> lone_carriage_return_;
    std::optional<Mark> tab_in_indentation_;
};

}  // namespace pqgen
