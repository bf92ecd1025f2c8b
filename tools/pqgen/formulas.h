// The formulas that stand in for tables too large to write out. Each gives the same numbers on every host:
// they use integers and the four basic operations only, and nothing of the maths library.
#pragma once

#include <string>

#include "tools/pqgen/numbers.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {

struct Shape {
    std::size_t rows;
    std::size_t columns;
    Location where;  ///< of the shape as written

    std::size_t size() const { return rows * columns; }
    bool operator==(const Shape& other) const { return rows == other.rows && columns == other.columns; }
    /// As a shape is written, such as "[31, 41]", or "[17]" for one column.
    std::string text() const {
        return "[" + std::to_string(rows) + (columns == 1 ? "" : ", " + std::to_string(columns)) + "]";
    }
};

/// `formula` is a map of the formula's `name` and its parameters. Returns the table, row after row. `whole`
/// says that its levels are for a type of whole numbers, as the write that takes the table gives.
Numbers evaluate_formula(const Yaml& formula, const Shape& shape, bool whole);

}  // namespace pqgen
