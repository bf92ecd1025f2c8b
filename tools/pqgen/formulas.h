// The formulas that stand in for tables too large to write out. Each gives the same numbers on every host:
// they use integers and the four basic operations only, and nothing of the maths library.
#pragma once

#include "tools/pqgen/numbers.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {

struct Shape {
    std::size_t rows;
    std::size_t columns;
    Location where;  ///< of the shape as written

    std::size_t size() const { return rows * columns; }
};

/// `formula` is a map of the formula's `name` and its parameters. Returns the table, row after row.
Numbers evaluate_formula(const Yaml& formula, const Shape& shape);

}  // namespace pqgen
