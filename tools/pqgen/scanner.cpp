#include "tools/pqgen/scanner.h"

#include <algorithm>

namespace pqgen {

namespace {

/// Whether a quote `c` after `before` opens text in quotes: only where a value begins, after `solid`, the
/// last character of the line that is no space, as "6 \"" is the plain value 6 ".
bool opens_quote(char c, char before, char solid) {
    return (c == '\'' || c == '"') && std::string_view("\n \t[{,:").find(before) != std::string_view::npos &&
           std::string_view("\n[{,:-?").find(solid) != std::string_view::npos;
}

/// Whether a '#' after `before` begins a comment.
bool begins_comment(char c, char before) {
    return c == '#' && std::string_view("\n \t\r").find(before) != std::string_view::npos;
}

}  // namespace

Scan::Scan(std::string text) : text_(std::move(text)), parts_(text_.size(), Part::kCode) {
    std::size_t line_start = 0;
    bool is_blank = true;
    char solid = '\n';
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        const char before = i == 0 ? '\n' : text_[i - 1];
        const Mark mark = {c, i, line_count() + 1, i - line_start + 1};
        const bool ends_line = i + 1 == text_.size() || text_[i + 1] == '\n';
        if (c != ' ' && c != '\t' && c != '\n' && !(c == '\r' && ends_line)) is_blank = false;
        if (c == '\n') {
            solid = '\n';
            end_line(line_start, i, is_blank);
            line_start = i + 1;
            is_blank = true;
        } else if (open_quote_) {
            if (c == open_quote_->c) open_quote_.reset();
            parts_[i] = Part::kQuoted;
        } else if (begins_comment(c, before)) {
            const std::size_t end = std::min(text_.find('\n', i), text_.size());
            std::fill(parts_.begin() + static_cast<std::ptrdiff_t>(i),
                      parts_.begin() + static_cast<std::ptrdiff_t>(end), Part::kComment);
            i = end - 1;
            continue;
        } else if (opens_quote(c, before, solid)) {
            open_quote_ = mark;
            parts_[i] = Part::kQuoted;
        } else if (std::string_view("[{]}").find(c) != std::string_view::npos) {
            brackets_.push_back(mark);
        }
        if (!open_quote_ && c != ' ' && c != '\t' && c != '\n') solid = c;
    }
    if (open_quote_ && !quote_across_lines_) quote_across_lines_ = open_quote_;
    if (line_start < text_.size() || text_.empty() || text_.back() != '\n')
        end_line(line_start, text_.size(), is_blank);
    pair_brackets();
}

void Scan::end_line(std::size_t start, std::size_t end, bool is_blank) {
    if (open_quote_ && !quote_across_lines_) quote_across_lines_ = open_quote_;
    std::size_t length = end - start;
    if (length > 0 && text_[end - 1] == '\r') --length;
    const auto first = parts_.begin() + static_cast<std::ptrdiff_t>(start);
    const auto comment = std::find(first, first + static_cast<std::ptrdiff_t>(length), Part::kComment);
    lines_.push_back({start, length, static_cast<std::size_t>(comment - first), is_blank});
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
    std::size_t column = 1;
    for (std::size_t at = line_start(line_at(offset)); at < offset && at < text_.size(); ++column) {
        const auto lead = static_cast<unsigned char>(text_[at]);
        at += lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    }
    return column;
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

}  // namespace pqgen
