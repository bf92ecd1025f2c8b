#include "tools/pqgen/names.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pqgen {
namespace {

/// The most names that a hint offers: where more are as near, the hint would be a guess.
constexpr std::size_t kMostOffered = 3;

/// How many slips a name of `length` characters may hold and still be taken for a known one. A short name is
/// near too many others for a slip in it to tell which one was meant.
std::size_t slips_allowed(std::size_t length) {
    return length <= 2 ? 0 : length <= 5 ? 1 : 2;
}

/// Whether two letters are alike but for their case, as a slip of the shift key makes them differ.
bool alike(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

// Only cells within `limit` of the diagonal can hold less than `limit + 1`, so each row computes those alone
// and the cost is the length times the limit.
std::size_t distance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t far = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return far;
    // The rows for a's first i - 2, i - 1 and i letters, each as long as b and one more.
    std::vector<std::size_t> before(b.size() + 1, far);
    std::vector<std::size_t> above(b.size() + 1, far);
    std::vector<std::size_t> row(b.size() + 1, far);
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) above[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t low = i > limit ? i - limit : 1;
        const std::size_t high = std::min(b.size(), i + limit);
        row[low - 1] = low == 1 && i <= limit ? i : far;
        if (high < b.size()) row[high + 1] = far;
        std::size_t least = row[low - 1];
        for (std::size_t j = low; j <= high; ++j) {
            const std::size_t change = alike(a[i - 1], b[j - 1]) ? 0 : 1;
            std::size_t cell = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + change});
            if (i > 1 && j > 1 && alike(a[i - 1], b[j - 2]) && alike(a[i - 2], b[j - 1]))
                cell = std::min(cell, before[j - 2] + 1);
            row[j] = std::min(cell, far);
            least = std::min(least, row[j]);
        }
        if (least > limit) return far;
        std::swap(before, above);
        std::swap(above, row);
    }
    return above[b.size()];
}

std::string did_you_mean(std::string_view unknown, const std::vector<std::string_view>& known) {
    std::size_t least = slips_allowed(unknown.size());
    std::vector<std::string_view> nearest;  // the first few of them, in the order given
    std::size_t count = 0;                  // of all as near
    for (const std::string_view other : known) {
        if (other == unknown) continue;
        const std::size_t slips = distance(unknown, other, least);
        if (slips > least) continue;
        if (slips < least || count == 0) {
            least = slips;
            nearest.clear();
            count = 0;
        }
        ++count;
        if (nearest.size() < kMostOffered) nearest.push_back(other);
    }
    // More names as near as these would make the hint a guess.
    if (count == 0 || count > kMostOffered) return "";
    std::vector<std::string> quoted;
    quoted.reserve(nearest.size());
    for (const std::string_view name : nearest) quoted.push_back("'" + std::string(name) + "'");
    std::string hint = ", did you mean " + listed_in_full(quoted, " or ");
    return hint + "?";
}

std::string listed(const std::vector<std::string>& items, std::size_t named, std::size_t whole,
                   std::string_view last) {
    const std::size_t shown = items.size() > whole ? named : items.size();
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        const bool is_last = i + 1 == shown && shown == items.size();
        text += (i == 0 ? "" : is_last ? std::string(last) : ", ") + items[i];
    }
    if (shown < items.size()) text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

}  // namespace pqgen
