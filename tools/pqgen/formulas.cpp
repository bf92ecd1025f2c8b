#include "tools/pqgen/formulas.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

/// No field holds a larger integer.
constexpr std::int64_t kLargest = std::int64_t{1} << 32;

/// Reads `yaml`, which `what` names in a message, as "the bowl's bend": a number from `lowest` to `highest`.
Number read_number(const Yaml& yaml, const std::string& what, bool whole, std::int64_t lowest = -kLargest,
                   std::int64_t highest = kLargest) {
    yaml.check_no_thousands_split(!whole);
    Number number = Number::parse(yaml.text(), yaml.where(), whole);
    const std::string range = std::to_string(lowest) + " to " + std::to_string(highest);
    if (number.kind == Number::Kind::kKeep) yaml.fail(what + " is '_', and it takes a number from " + range);
    if (number.value < static_cast<double>(lowest) || number.value > static_cast<double>(highest)) {
        yaml.fail(what + " is " + yaml.text() + ", and it runs from " + range +
                  (highest == kLargest ? ", beyond which no field holds a number" : ""));
    }
    return number;
}

bool is_whole(const Number& number) {
    return number.kind == Number::Kind::kInteger;
}

int read_whole(const Yaml& yaml, const std::string& what, int lowest, int highest) {
    const Number number = read_number(yaml, what, true, lowest, highest);
    if (!is_whole(number)) yaml.fail(what + " is " + yaml.text() + ", and it takes a whole number");
    return static_cast<int>(number.value);
}

/// Halves go away from zero.
std::int64_t rounded(double value) {
    return static_cast<std::int64_t>(2 * value) - static_cast<std::int64_t>(value);
}

/// The table of `values`: floats, or whole numbers if all the `levels` that they were made from are. A whole
/// number keeps the float that it was rounded from, which a float type takes.
Numbers table_like(std::vector<Level> levels, const std::vector<double>& values, const Location& where) {
    const bool is_whole_table =
        std::all_of(levels.begin(), levels.end(), [](const Level& level) { return is_whole(level.number); });
    const auto made = std::make_shared<const Making>(Making{std::move(levels), ""});
    Numbers table;
    for (const double value : values) {
        table.push_back(is_whole_table ? Number::integer(rounded(value), where) : Number::real(value, where));
        if (is_whole_table) table.back().unrounded = value;
        table.back().made = made;
    }
    return table;
}

double blend(double from, double to, double share) {
    return from * (1 - share) + to * share;
}

double ratio(std::size_t part, std::size_t whole) {
    return static_cast<double>(part) / static_cast<double>(whole);
}

/// Straight lines through `points`, a map from an entry's index to its value.
Numbers polyline(const Yaml& formula, const Shape& shape, bool whole) {
    formula.allow_fields(Entry::kPolyline);
    const std::string entries = ", as the shape at " + shape.where.text() + " gives " +
                                std::to_string(shape.size()) + " entries, from 0 to " +
                                std::to_string(shape.size() - 1);
    std::vector<Level> levels;
    std::vector<double> values;
    std::optional<Yaml> last;
    for (const auto& [key, level] : formula["points"].entries()) {
        const std::size_t index = key.whole_number("an index of the polyline");
        if (index < values.size() || (values.empty() && index != 0)) key.fail("the indices must rise from 0");
        if (index >= shape.size()) key.fail("the index " + key.text() + " is past the table" + entries);
        // Read as a number first: a slip in its spelling is told as that of a number.
        const Number number = read_number(level, "the level at index " + key.text(), whole);
        levels.push_back({"the polyline's level " + level.text() + " at index " + key.text(), number});
        const double to = levels.back().number.value;
        if (values.empty()) values.push_back(to);

        const std::size_t start = values.size() - 1;
        for (std::size_t i = start + 1; i <= index; ++i) {
            values.push_back(blend(values[start], to, ratio(i - start, index - start)));
        }
        last = key;
    }
    if (values.empty())
        formula["points"].fail("'points' holds none: give one at index 0 and one at the last");
    if (values.size() != shape.size()) {
        (last ? *last : formula["points"])
            .fail("the last index is " + std::to_string(values.size() - 1) +
                  ", and the points end at the table's last entry" + entries);
    }
    return table_like(std::move(levels), values, formula.where());
}

/// A grid that goes from `centre` to its four `corners` with the square of the distance, bent by `bend`.
Numbers bowl(const Yaml& formula, const Shape& shape, bool whole) {
    formula.allow_fields(Entry::kBowl);
    if (shape.rows < 2 || shape.columns < 2) formula.fail("a bowl has at least two rows and two columns");
    constexpr const char* kCorners[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    std::vector<Level> levels;
    const auto corners = formula["corners"].items();
    // A corner that is not a number, such as "6440 6240", is the likelier slip than their count.
    const auto corner_name = [&](std::size_t i) {
        return i < 4 ? "the bowl's " + std::string(kCorners[i]) + " corner"
                     : "the bowl's corner " + std::to_string(i + 1);
    };
    for (std::size_t i = 0; i < corners.size(); ++i) read_number(corners[i], corner_name(i), whole);
    if (corners.size() != 4) {
        formula["corners"].fail(
            "a bowl has four corners, and " + std::to_string(corners.size()) +
            (corners.size() == 1 ? " is" : " are") +
            " written: give the level at each, top-left, top-right, bottom-left and bottom-right");
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        levels.push_back(
            {corner_name(i) + " " + corners[i].text(), read_number(corners[i], corner_name(i), whole)});
    }
    const Yaml centre = formula["centre"];
    const Number middle = read_number(centre, "the bowl's centre", whole);
    levels.push_back({"the bowl's centre " + centre.text(), middle});
    const auto level = [&](std::size_t i) { return levels[i].number.value; };
    const auto bent = formula.find("bend");
    // The bend is a float, but a ',' that cuts it is told as one in the numbers that the bowl makes.
    if (bent) bent->check_no_thousands_split(!whole);
    const double bend = bent ? read_number(*bent, "the bowl's bend", false, -1, 1).value : 0;

    const auto squared_distance = [&](double down, double across) {
        const double y = (down - 0.5) * static_cast<double>(shape.rows - 1);
        const double x = (across - 0.5) * static_cast<double>(shape.columns - 1);
        return x * x + y * y;
    };
    std::vector<double> values;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const double down = ratio(i / shape.columns, shape.rows - 1);
        const double across = ratio(i % shape.columns, shape.columns - 1);
        const double rim = blend(blend(level(0), level(1), across), blend(level(2), level(3), across), down);
        const double out = squared_distance(down, across) / squared_distance(0, 0);
        values.push_back(blend(level(4), rim, out * (1 - bend * (1 - out))));
    }
    return table_like(std::move(levels), values, formula.where());
}

constexpr int kLutSide = 17;
constexpr int kLutEntries = kLutSide * kLutSide * kLutSide;
constexpr int kLutTop = 1023;

/// The three components of an entry's first word, and those of its second.
using LutEntry = std::array<double, 6>;
using LutIndex = std::array<int, 3>;

LutIndex lut_index(std::size_t entry) {
    const int n = static_cast<int>(entry);
    return {n % kLutSide, n / kLutSide % kLutSide, n / kLutSide / kLutSide};
}

/// Steps are counted along the edges of the tetrahedra that share a cell's diagonal, so that moving the
/// corners of the table amounts to tetrahedral interpolation between them.
int steps_between(const LutIndex& a, const LutIndex& b) {
    const auto [least, most] = std::minmax({0, a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    return most - least;
}

/// Sets the entry that `point` names. Those within its reach follow, the less the further away they are.
void move_entry(const Yaml& point, std::vector<LutEntry>& lut) {
    const auto items = point.items();
    // A thousands separator, as in 1,022, is the likelier slip than the count that it makes.
    for (const Yaml& item : items) item.check_no_thousands_split();
    if (items.size() != 7 && items.size() != 10) {
        point.fail(
            "this point has " + std::to_string(items.size()) +
            " numbers: a point is i, j, k, a reach and the three components of both words (7 numbers), "
            "or three for each word (10)");
    }
    constexpr const char* kAxes[] = {"i", "j", "k"};
    const auto index = [&](std::size_t axis) {
        return read_whole(items[axis], "the point's " + std::string(kAxes[axis]), 0, kLutSide - 1);
    };
    const LutIndex moved = {index(0), index(1), index(2)};
    const int reach = read_whole(items[3], "the point's reach", 1, kLutSide - 1);
    const auto component = [&](std::size_t c) {
        constexpr const char* kPlaces[] = {"first", "second", "third"};
        const std::string word = items.size() == 7 ? ""
                                 : c < 3           ? " of the first word"
                                                   : " of the second word";
        return read_whole(items[4 + c % (items.size() - 4)],
                          "the point's " + std::string(kPlaces[c % 3]) + " component" + word, 0, kLutTop);
    };

    const int number = moved[0] + kLutSide * (moved[1] + kLutSide * moved[2]);
    LutEntry shift = lut[static_cast<std::size_t>(number)];
    for (std::size_t c = 0; c < shift.size(); ++c) {
        shift[c] = component(c) - shift[c];
    }
    // A point that finds its entry where it puts it, as one that repeats the point before does, moves none:
    // however far it reaches, it costs no pass over the table.
    if (std::all_of(shift.begin(), shift.end(), [](double change) { return change == 0; })) return;
    // Only the entries within reach move, and they lie less than `reach` steps from it along each axis.
    const auto near = [&](std::size_t axis) {
        return std::pair{std::max(0, moved[axis] - reach + 1),
                         std::min(kLutSide - 1, moved[axis] + reach - 1)};
    };
    const auto [i_low, i_high] = near(0);
    const auto [j_low, j_high] = near(1);
    const auto [k_low, k_high] = near(2);
    for (int k = k_low; k <= k_high; ++k) {
        for (int j = j_low; j <= j_high; ++j) {
            for (int i = i_low; i <= i_high; ++i) {
                const int pull = std::max(0, reach - steps_between({i, j, k}, moved));
                if (pull == 0) continue;
                const int place = i + kLutSide * (j + kLutSide * k);
                LutEntry& entry = lut[static_cast<std::size_t>(place)];
                // An entry stops at the end of its range, where a point pulls it past: else the points
                // after it would pull their neighbours ever further, past what any number can hold.
                for (std::size_t c = 0; c < shift.size(); ++c)
                    entry[c] = std::clamp(entry[c] + shift[c] * pull / reach, 0.0, double{kLutTop});
            }
        }
    }
}

/// A 17 x 17 x 17 lookup table, two words an entry and ten bits a component: the identity, with `points`
/// moved.
Numbers lut(const Yaml& formula, const Shape& shape, bool /*whole*/) {
    formula.allow_fields(Entry::kLut);
    std::vector<LutEntry> entries(kLutEntries);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        for (std::size_t c = 0; c < 6; ++c) entries[n][c] = std::min(64 * lut_index(n)[c % 3], kLutTop);
    }
    if (const auto points = formula.find("points")) {
        // As where every point is commented out, which would leave the identity without a word.
        if (points->items().empty())
            points->fail("'points' holds no point: write one, or remove the line for the identity");
        for (const Yaml& point : points->items()) move_entry(point, entries);
    }

    const auto made = std::make_shared<const Making>(Making{{}, "a lut's words are u32", "u32"});
    Numbers words;
    for (const LutEntry& entry : entries) {
        const auto level = [&](std::size_t c) { return rounded(entry[c]); };  // from 0 to kLutTop
        words.push_back(Number::integer(level(0) | level(1) << 10 | level(2) << 20, formula.where()));
        words.back().made = made;
        words.push_back(Number::integer(level(3) | level(4) << 10 | level(5) << 20, formula.where()));
        words.back().made = made;
    }
    // In another shape, the numbers would fit, but a table that extends this one would take its rows for
    // entries.
    if (shape.rows != kLutEntries || shape.columns != 2) {
        throw Error(shape.where, "a lut has the shape [" + std::to_string(kLutEntries) +
                                     ", 2]: 17 x 17 x 17 entries of two words");
    }
    return words;
}

}  // namespace

Numbers evaluate_formula(const Yaml& formula, const Shape& shape, bool whole) {
    static const std::map<std::string, Numbers (*)(const Yaml&, const Shape&, bool)> formulas = {
        {"bowl", bowl},
        {"lut", lut},
        {"polyline", polyline},
    };
    // Each formula takes its own fields; a name misspelt is told here, before the formula is chosen by it.
    formula.allow_fields(Entry::kFormula);
    const Yaml name = formula["name"];
    const auto found = formulas.find(name.text());
    if (found != formulas.end()) return found->second(formula, shape, whole);
    std::vector<std::string_view> known;
    known.reserve(formulas.size());
    for (const auto& [known_name, make] : formulas) known.push_back(known_name);
    name.fail("unknown formula '" + name.text() + "'" + did_you_mean(name.text(), known));
}

}  // namespace pqgen
