// What to say of a name that the data does not know: the known names of its kind that it is likely a slip of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pqgen {

/// ", did you mean 'a'?", or ", did you mean 'a', 'b' or 'c'?", naming the names of `known` nearest to
/// `unknown`, in the order given; nothing where none is near, or where more than three are as near. Near is a
/// change of case, and a letter or two that are another, missing, one too many or swapped with the next: one
/// for a name of 3 to 5 characters, two for a longer one, and none for a shorter. The cost grows with the
/// number and the length of the known names, not with their square, as there may be thousands of them.
std::string did_you_mean(std::string_view unknown, const std::vector<std::string_view>& known);

/// The number of letters to change, add, remove or swap with the next to make `a` into `b`, in either case,
/// where it is at most `limit`; `limit + 1` where it is more.
std::size_t distance(std::string_view a, std::string_view b, std::size_t limit);

/// "a", "a and b" or "a, b and c": `items` in full where there are at most `whole` of them, or else the first
/// `named` of them and "and 2 more". `last` joins the last two, as " and " or " or ".
std::string listed(const std::vector<std::string>& items, std::size_t named = 3, std::size_t whole = 4,
                   std::string_view last = " and ");

/// `items` in full, as listed() writes them.
inline std::string listed_in_full(const std::vector<std::string>& items, std::string_view last = " and ") {
    return listed(items, items.size(), items.size(), last);
}

}  // namespace pqgen
