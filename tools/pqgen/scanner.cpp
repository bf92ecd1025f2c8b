#include "tools/pqgen/scanner.h"

#include <algorithm>
#include <iterator>

namespace pqgen {

bool begins_comment(char before) {
    return before == '\n' || before == ' ' || before == '\t' || before == '\r';
}

std::size_t comment_start(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('#', from); at != std::string_view::npos; at = text.find('#', at + 1)) {
        if (at == 0 || begins_comment(text[at - 1])) return at;
    }
    return text.size();
}

bool is_null_word(std::string_view plain) {
    constexpr std::string_view kWords[] = {"~", "null", "Null", "NULL"};
    return std::find(std::begin(kWords), std::end(kWords), plain) != std::end(kWords);
}

bool is_document_mark_at(std::string_view text, std::size_t at) {
    if (at > text.size()) return false;
    const std::string_view mark = text.substr(at, 3);
    if (mark != "---" && mark != "...") return false;
    return at + 3 == text.size() || std::string_view(" \t\r\n").find(text[at + 3]) != std::string_view::npos;
}

bool is_document_mark(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || !is_document_mark_at(line, first)) return false;
    const std::string_view rest = line.substr(first + 3);
    const std::size_t after = rest.find_first_not_of(" \t\r");
    return after == std::string_view::npos || (after > 0 && rest[after] == '#');
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

namespace {

/// The bytes of the UTF-8 character whose first byte is `lead`; one for a byte that begins none.
std::size_t character_size(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
}

}  // namespace

std::size_t characters_between(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t at = from; at < to && at < text.size(); ++count) at += character_size(text[at]);
    return count;
}

bool is_flow_indicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

/// Reads the text into its tokens, left to right, once. The brackets open and the indentation of the lists
/// and maps of lines decide where a plain value ends: at a ':' and a space, at a comment, at a bracket or a
/// ',' between brackets, or at the end of a line that the next does not carry on, one indented deeper than
/// the list or map that holds it.
class Scan::Lexer {
public:
    Lexer(const std::string& text, Scan& scan) : text_(text), scan_(scan) {
        // Data holds a token for every few bytes; room for them at once spares copying them as they grow.
        scan.tokens_.reserve(text.size() / 3 + 8);
    }

    void run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (is_break_at(at_)) {
                next_line();
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else {
                if (is_fresh_line_ && begin_line()) continue;
                is_fresh_line_ = false;
                token();
            }
        }
        if (scan_.open_quote_ && !scan_.quote_across_lines_) scan_.quote_across_lines_ = scan_.open_quote_;
    }

private:
    using Kind = Token::Kind;

    bool is_blank_at(std::size_t at) const {
        return at >= text_.size() || text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r' ||
               text_[at] == '\n';
    }

    /// Whether a line break stands at `at`: a line feed, or a carriage return alone, which the layout check
    /// refuses but YAML reads as one.
    bool is_break_at(std::size_t at) const {
        return at < text_.size() && (text_[at] == '\n' || (text_[at] == '\r' && (at + 1 == text_.size() ||
                                                                                 text_[at + 1] != '\n')));
    }

    /// Where the line that holds `from` ends: at its line break, or at the end of the text.
    std::size_t end_of_line(std::size_t from) const {
        while (from < text_.size() && !is_break_at(from)) ++from;
        return from;
    }

    /// Passes the line break at at_. A line's number counts line feeds alone, as the messages do.
    void next_line() {
        if (text_[at_] == '\n') {
            ++line_;
        } else if (!scan_.lone_carriage_return_) {
            scan_.lone_carriage_return_ = Mark{'\r', at_, line_, column_of(at_)};
        }
        ++at_;
        line_start_ = at_;
        is_fresh_line_ = true;
        key_column_ = -1;
    }

    /// The column from 1, in characters, of `offset` on the current line; offsets asked for do not go back.
    std::size_t column_of(std::size_t offset) {
        if (cursor_ < line_start_) {
            cursor_ = line_start_;
            cursor_column_ = 1;
        }
        cursor_column_ += characters_between(text_, cursor_, offset);
        cursor_ = offset;
        return cursor_column_;
    }

    /// Whether the last token but comments is a value in quotes or a closing bracket: a key after which a ':'
    /// between brackets needs no space.
    bool follows_json_node() const {
        for (auto token = scan_.tokens_.rbegin(); token != scan_.tokens_.rend(); ++token) {
            if (token->kind != Kind::kComment)
                return token->kind == Kind::kQuoted || token->kind == Kind::kClose;
        }
        return false;
    }

    Token& add(Kind kind, std::size_t from, std::size_t to, int line, std::size_t column) {
        scan_.tokens_.push_back({kind, line, from, to - from, column, depth_});
        return scan_.tokens_.back();
    }

    /// Adds a token of the current line from `from` to `to`.
    void add(Kind kind, std::size_t from, std::size_t to) { add(kind, from, to, line_, column_of(from)); }

    /// At the first character of a line that is no space: closes the lists and maps of lines that it is
    /// indented less than, and reads a mark of a document or a directive. Whether it read one.
    bool begin_line() {
        const char c = text_[at_];
        const auto indent = static_cast<long>(column_of(at_)) - 1;
        if (depth_ == 0 && c != '#') {
            while (indents_.back() > indent) indents_.pop_back();
        }
        if (at_ != line_start_) return false;
        if (is_document_mark_at(text_, at_)) {
            add(c == '-' ? Kind::kDocumentStart : Kind::kDocumentEnd, at_, at_ + 3);
            indents_.assign(1, -1);
            at_ += 3;
            is_fresh_line_ = false;
            return true;
        }
        if (c == '%') {
            const std::size_t end = end_of_line(at_);
            const std::size_t comment = at_ + comment_start(std::string_view(text_).substr(at_, end - at_));
            std::size_t last = comment;
            while (last > at_ &&
                   (text_[last - 1] == ' ' || text_[last - 1] == '\t' || text_[last - 1] == '\r'))
                --last;
            add(Kind::kDirective, at_, last);
            at_ = comment;
            is_fresh_line_ = false;
            return true;
        }
        return false;
    }

    /// Notes that a value or a key may begin at `column`, from 1: the first on its line since an indicator
    /// is where a key would begin.
    void note_node(std::size_t column) {
        if (key_column_ < 0) key_column_ = static_cast<long>(column) - 1;
    }

    /// Opens a list or map of lines at `column`, from 0, if it is indented deeper than the one open.
    void indent_to(long column) {
        if (depth_ == 0 && column > indents_.back()) indents_.push_back(column);
    }

    void token() {
        const char c = text_[at_];
        if (c == '#' && (at_ == line_start_ || begins_comment(text_[at_ - 1]))) {
            comment();
        } else if (c == '\'' || c == '"') {
            quoted();
        } else if (c == '[' || c == '{' || c == ']' || c == '}' || c == ',') {
            flow_indicator();
        } else if (is_indicator()) {
            indicator();
        } else if (c == '&' || c == '*' || c == '!') {
            property();
        } else if ((c == '|' || c == '>') && depth_ == 0) {
            lines();
        } else {
            plain();
        }
    }

    /// A bracket, or a ',', which is no value outside brackets too, where the parser refuses it.
    void flow_indicator() {
        const char c = text_[at_];
        if (c == '[' || c == '{') note_node(column_of(at_));
        if ((c == ']' || c == '}') && depth_ > 0) --depth_;
        add(c == '[' || c == '{' ? Kind::kOpen : c == ',' ? Kind::kComma : Kind::kClose, at_, at_ + 1);
        if (c == '[' || c == '{') ++depth_;
        ++at_;
    }

    /// Whether at_ holds a '-' or '?' that begins an item or a key, or a ':' that ends a key: before a space;
    /// a ':' between brackets also before a bracket or a ',', or after a key in quotes or brackets.
    bool is_indicator() const {
        const char c = text_[at_];
        const bool is_spaced = is_blank_at(at_ + 1);
        if (c == '-' || c == '?') return is_spaced && !follows_tab_indent();
        if (c != ':') return false;
        return is_spaced || (depth_ > 0 && ((at_ + 1 < text_.size() && is_flow_indicator(text_[at_ + 1])) ||
                                            follows_json_node()));
    }

    void indicator() {
        const char c = text_[at_];
        const long column = static_cast<long>(column_of(at_)) - 1;
        // A ':' with no key before it begins a map of its own, as a key would.
        indent_to(c == ':' && key_column_ >= 0 ? key_column_ : column);
        add(c == '-' ? Kind::kDash : c == '?' ? Kind::kQuestion : Kind::kColon, at_, at_ + 1);
        key_column_ = -1;
        ++at_;
    }

    /// An anchor, an alias or a tag.
    void property() {
        note_node(column_of(at_));
        std::size_t end = at_ + 1;
        if (text_[at_] != '!') {
            while (!is_blank_at(end) && !is_flow_indicator(text_[end])) ++end;
        } else if (end < text_.size() && text_[end] == '<') {
            while (!is_blank_at(end) && text_[end] != '>') ++end;
            if (end < text_.size() && text_[end] == '>') ++end;
        } else {
            // A tag holds brackets and commas; between brackets, none that a space or the end follows.
            while (!is_blank_at(end) &&
                   !(depth_ > 0 && is_flow_indicator(text_[end]) && is_blank_at(end + 1)))
                ++end;
        }
        add(Kind::kProperty, at_, end);
        at_ = end;
    }

    /// Whether a tab stands in the spaces before at_, which leave a '-' or '?' there a plain value.
    bool follows_tab_indent() const {
        for (std::size_t at = at_; at > line_start_ && (text_[at - 1] == ' ' || text_[at - 1] == '\t');
             --at) {
            if (text_[at - 1] == '\t') return true;
        }
        return false;
    }

    void comment() {
        std::size_t end = end_of_line(at_);
        if (end > at_ && text_[end - 1] == '\r') --end;
        add(Kind::kComment, at_, end);
        at_ = end;
    }

    void quoted() {
        const char quote = text_[at_];
        const std::size_t start = at_;
        const int line = line_;
        const std::size_t column = column_of(at_);
        note_node(column);
        const Mark mark = {quote, start, line, column};
        bool is_closed = false;
        ++at_;
        while (at_ < text_.size() && !is_closed) {
            const char c = text_[at_];
            if (is_break_at(at_)) {
                if (!scan_.quote_across_lines_) scan_.quote_across_lines_ = mark;
                next_line();
                is_fresh_line_ = false;
            } else if (quote == '\'' && c == '\'') {
                // '' in single quotes is a quote that stays in the text; a quote alone closes them.
                is_closed = at_ + 1 >= text_.size() || text_[at_ + 1] != '\'';
                at_ += is_closed ? 1 : 2;
            } else if (quote == '"' && c == '\\') {
                // A '\' in double quotes escapes the character after it, a quote or a line break too.
                at_ += is_break_at(at_ + 1) || at_ + 1 == text_.size() ? 1 : 2;
            } else {
                ++at_;
                is_closed = c == '"' && quote == '"';
            }
        }
        add(Kind::kQuoted, start, at_, line, column);
        if (!is_closed) scan_.open_quote_ = mark;
    }

    /// Whether words follow a '|' or '>' before `rest`, where its comment or its line ends. The parser
    /// refuses them; they are read as one plain value, and the main loop reads the comment after them.
    bool words_after_mark(std::size_t rest) {
        const auto is_space = [&](std::size_t at) {
            return text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r';
        };
        std::size_t words = at_;
        while (words < rest && is_space(words)) ++words;
        if (words == rest) return false;
        std::size_t last = rest;
        while (last > words && is_space(last - 1)) --last;
        add(Kind::kPlain, words, last);
        at_ = last;
        return true;
    }

    /// A text of lines after '|' or '>': its lines are those below it, indented deeper than the list or map
    /// that holds it, as the first of them is.
    void lines() {
        note_node(column_of(at_));
        std::size_t end = at_ + 1;
        while (end < text_.size() &&
               std::string_view("-+0123456789").find(text_[end]) != std::string_view::npos)
            ++end;
        add(Kind::kLinesMark, at_, end);
        at_ = end;
        // The rest of its line: spaces, and perhaps a comment.
        const std::size_t line_end = end_of_line(at_);
        const std::size_t rest = at_ + comment_start(std::string_view(text_).substr(at_, line_end - at_));
        if (words_after_mark(rest)) return;
        if (rest < line_end) {
            at_ = rest;
            comment();
        }
        long indent = -1;
        std::size_t from = line_end + 1;
        std::size_t last = line_end;
        while (from < text_.size()) {
            const std::size_t to = end_of_line(from);
            const std::size_t first = text_.find_first_not_of(" \r", from);
            if (first != std::string::npos && first < to) {
                const auto spaces = static_cast<long>(first - from);
                if (indent < 0 && spaces <= indents_.back()) break;
                if (indent < 0) indent = spaces;
                if (spaces < indent) break;
                last = to;
            }
            from = to + 1;
        }
        if (last == line_end) return;
        const int line = line_ + 1;
        while (at_ < last) {
            if (is_break_at(at_)) {
                next_line();
            } else {
                ++at_;
            }
        }
        add(Kind::kLines, line_end + 1, last, line, 1);
        is_fresh_line_ = false;
    }

    /// The first character that is no space of the next line after `from` that holds any, or the end.
    std::size_t next_text(std::size_t from) const {
        for (std::size_t at = from; at < text_.size(); ++at) {
            const char c = text_[at];
            if (!is_break_at(at) && c != ' ' && c != '\t' && c != '\r') return at;
        }
        return text_.size();
    }

    /// Whether a plain value that reaches the end of its line carries on to the next line that holds any:
    /// one that is no comment nor a mark of a document, and, outside brackets, is indented deeper than the
    /// list or map that holds the value. Where it does, moves to it.
    bool carries_on() {
        const std::size_t first = next_text(at_ + 1);
        if (first == text_.size() || text_[first] == '#') return false;
        std::size_t from = first;
        while (from > 0 && !is_break_at(from - 1)) --from;
        if (first == from && is_document_mark_at(text_, first)) return false;
        if (depth_ == 0 && static_cast<long>(characters_between(text_, from, first)) <= indents_.back())
            return false;
        while (at_ < first) {
            if (is_break_at(at_)) {
                next_line();
            } else {
                ++at_;
            }
        }
        is_fresh_line_ = false;
        return true;
    }

    /// Whether a plain value ends before at_: at a ':' before a space, at a comment, or between brackets at a
    /// bracket, a ',' or a ':' before either.
    bool ends_plain() const {
        const char c = text_[at_];
        const bool is_flow = depth_ > 0;
        if (c == ':')
            return is_blank_at(at_ + 1) ||
                   (is_flow && at_ + 1 < text_.size() && is_flow_indicator(text_[at_ + 1]));
        return (c == '#' && begins_comment(text_[at_ - 1])) || (is_flow && is_flow_indicator(c));
    }

    void plain() {
        const std::size_t start = at_;
        const int line = line_;
        const std::size_t column = column_of(at_);
        note_node(column);
        std::size_t end = at_ + 1;
        ++at_;
        do {
            for (; at_ < text_.size() && !is_break_at(at_) && !ends_plain(); ++at_) {
                const char c = text_[at_];
                if ((c == ']' || c == '}') && !scan_.closer_in_plain_)
                    scan_.closer_in_plain_ = Mark{c, at_, line_, column_of(at_)};
                if (c != ' ' && c != '\t' && c != '\r') end = at_ + 1;
            }
        } while (is_break_at(at_) && carries_on());
        add(Kind::kPlain, start, end, line, column);
    }

    const std::string& text_;
    Scan& scan_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::size_t line_start_ = 0;
    bool is_fresh_line_ = true;
    std::size_t cursor_ = 0;
    std::size_t cursor_column_ = 1;
    std::size_t depth_ = 0;
    /// The columns from 0 of the lists and maps of lines open, innermost last, below the -1 of the top.
    std::vector<long> indents_ = {-1};
    /// The column from 0 where a key would begin on this line, or -1.
    long key_column_ = -1;
};

Scan::Scan(std::string text) : text_(std::move(text)), parts_(text_.size(), Part::kCode) {
    note_lines();
    Lexer(text_, *this).run();
    note_parts();
    pair_brackets();
}

void Scan::note_lines() {
    for (std::size_t start = 0; start < text_.size() || lines_.empty();) {
        const std::size_t end = std::min(text_.find('\n', start), text_.size());
        std::size_t length = end - start;
        if (length > 0 && text_[end - 1] == '\r') --length;
        const std::string_view line = std::string_view(text_).substr(start, length);
        const bool is_blank = pqgen::is_blank(line);
        // The indentation is the spaces and tabs that begin the line, each one character of one byte.
        const std::size_t tab = line.substr(0, line.find_first_not_of(" \t")).find('\t');
        if (!is_blank && tab != std::string_view::npos && !tab_in_indentation_)
            tab_in_indentation_ = Mark{'\t', start + tab, static_cast<int>(lines_.size()) + 1, tab + 1};
        lines_.push_back({start, length, length, is_blank, false});
        if (end == text_.size()) break;
        start = end + 1;
    }
}

void Scan::note_parts() {
    for (const Token& token : tokens_) {
        const bool is_comment = token.kind == Token::Kind::kComment;
        if (is_comment || token.kind == Token::Kind::kQuoted) {
            std::fill_n(parts_.begin() + static_cast<std::ptrdiff_t>(token.offset), token.length,
                        is_comment ? Part::kComment : Part::kQuoted);
        }
        if (token.kind == Token::Kind::kOpen || token.kind == Token::Kind::kClose)
            brackets_.push_back({text_[token.offset], token.offset, token.line, token.column});
        // A comment and a mark of a document each begin on the line of their token.
        Line& line = lines_[static_cast<std::size_t>(token.line) - 1];
        if (is_comment) line.comment = std::min(line.comment, token.offset - line.start);
        if (token.kind == Token::Kind::kDocumentEnd) line.ends_document = true;
    }
}

void Scan::pair_brackets() {
    std::ptrdiff_t open = -1;
    std::vector<std::ptrdiff_t> parent(brackets_.size(), -1);
    std::size_t depth = 0;
    for (std::size_t k = 0; k < brackets_.size(); ++k) {
        const char c = brackets_[k].c;
        std::ptrdiff_t closed = -1;
        if (c == '[' || c == '{') {
            parent[k] = open;
            open = static_cast<std::ptrdiff_t>(k);
            ++depth;
        } else if (open >= 0) {
            closed = open;
            if (brackets_[static_cast<std::size_t>(open)].c != (c == ']' ? '[' : '{')) balance_ = false;
            open = parent[static_cast<std::size_t>(open)];
            --depth;
        } else {
            balance_ = false;
        }
        open_after_.push_back(open);
        closes_.push_back(closed);
        depth_after_.push_back(depth);
    }
    closed_by_.assign(brackets_.size(), -1);
    for (std::size_t k = 0; k < brackets_.size(); ++k) {
        if (closes_[k] >= 0)
            closed_by_[static_cast<std::size_t>(closes_[k])] = static_cast<std::ptrdiff_t>(k);
    }
    if (depth != 0) balance_ = false;
}

std::ptrdiff_t Scan::last_before(std::size_t offset) const {
    const auto after = std::lower_bound(brackets_.begin(), brackets_.end(), offset,
                                        [](const Mark& mark, std::size_t at) { return mark.offset < at; });
    return (after - brackets_.begin()) - 1;
}

const Scan::Mark* Scan::open_at(std::size_t offset) const {
    const std::ptrdiff_t last = last_before(offset);
    if (last < 0 || open_after_[static_cast<std::size_t>(last)] < 0) return nullptr;
    return &brackets_[static_cast<std::size_t>(open_after_[static_cast<std::size_t>(last)])];
}

std::size_t Scan::depth_at(std::size_t offset) const {
    const std::ptrdiff_t last = last_before(offset);
    return last < 0 ? 0 : depth_after_[static_cast<std::size_t>(last)];
}

const Scan::Mark* Scan::opening_of(const Mark& closing) const {
    const auto k = static_cast<std::size_t>(&closing - brackets_.data());
    return closes_[k] < 0 ? nullptr : &brackets_[static_cast<std::size_t>(closes_[k])];
}

const Scan::Mark* Scan::bracket_at(std::size_t offset) const {
    const std::ptrdiff_t last = last_before(offset + 1);
    return last < 0 || brackets_[static_cast<std::size_t>(last)].offset != offset
               ? nullptr
               : &brackets_[static_cast<std::size_t>(last)];
}

const Scan::Mark* Scan::closing_of(const Mark& opening) const {
    const auto k = static_cast<std::size_t>(&opening - brackets_.data());
    return closed_by_[k] < 0 ? nullptr : &brackets_[static_cast<std::size_t>(closed_by_[k])];
}

std::size_t Scan::column_at(std::size_t offset) const {
    return 1 + characters_between(text_, line_start(line_at(offset)), offset);
}

std::size_t Scan::offset_at(int number, std::size_t column) const {
    std::size_t at = line_start(number);
    const std::size_t end = at + line(number).size();
    for (std::size_t k = 1; k < column && at < end; ++k) at += character_size(text_[at]);
    return std::min(at, std::max(end, at));
}

Scan::LineTokens Scan::tokens_on(int number) const {
    const auto first = std::lower_bound(tokens_.begin(), tokens_.end(), number,
                                        [](const Token& token, int line) { return token.line < line; });
    const auto last = std::upper_bound(first, tokens_.end(), number,
                                       [](int line, const Token& token) { return line < token.line; });
    return {tokens_.data() + (first - tokens_.begin()), tokens_.data() + (last - tokens_.begin())};
}

std::vector<Scan::Piece> Scan::pieces(int number) const {
    std::vector<Piece> pieces;
    const std::size_t start = line_start(number);
    const std::size_t end = start + line(number).size();
    const auto add = [&](const Token& token, std::size_t from) {
        const std::string_view on_line =
            std::string_view(text_).substr(from, std::min(token.offset + token.length, end) - from);
        const std::size_t first = on_line.find_first_not_of(" \t");
        if (first != std::string_view::npos)
            pieces.push_back({token.kind, from + first, on_line.substr(first)});
    };
    // The token before the first that begins on the line runs on to it if it ends past the line's start.
    const auto after = std::lower_bound(tokens_.begin(), tokens_.end(), start,
                                        [](const Token& token, std::size_t at) { return token.offset < at; });
    if (after != tokens_.begin() && after[-1].offset + after[-1].length > start) add(after[-1], start);
    for (const Token& token : tokens_on(number)) {
        if (token.kind != Token::Kind::kComment) add(token, token.offset);
    }
    return pieces;
}

std::size_t Scan::line_start(int number) const {
    if (number < 1 || number > line_count()) return text_.size();
    return lines_[static_cast<std::size_t>(number) - 1].start;
}

int Scan::line_at(std::size_t offset) const {
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                        [](std::size_t at, const Line& line) { return at < line.start; });
    return static_cast<int>(after - lines_.begin());
}

std::string_view Scan::line(int number) const {
    if (number < 1 || number > line_count()) return {};
    const Line& line = lines_[static_cast<std::size_t>(number) - 1];
    return std::string_view(text_).substr(line.start, line.length);
}

std::string_view Scan::code(int number) const {
    if (number < 1 || number > line_count()) return {};
    return line(number).substr(0, lines_[static_cast<std::size_t>(number) - 1].comment);
}

bool Scan::is_blank(int number) const {
    return number >= 1 && number <= line_count() && lines_[static_cast<std::size_t>(number) - 1].is_blank;
}

bool Scan::ends_document(int number) const {
    return number >= 1 && number <= line_count() &&
           lines_[static_cast<std::size_t>(number) - 1].ends_document;
}

}  // namespace pqgen
