#include "tools/pqgen/formulas.h"

#include <algorithm>
#include <map>

namespace pqgen {
namespace {

/// The 17 x 17 x 17 lookup table that changes nothing: two equal words an entry, ten bits a component.
Numbers identity_lut(const Yaml& formula, const Shape& /*shape*/) {
    formula.allow_fields({"name"});
    const auto level = [](int index) { return std::min(64 * index, 1023); };
    Numbers words;
    for (int entry = 0; entry < 17 * 17 * 17; ++entry) {
        const int word = level(entry % 17) | level(entry / 17 % 17) << 10 | level(entry / 289) << 20;
        words.insert(words.end(), 2, Number::integer(word, formula.where()));
    }
    return words;
}

}  // namespace

Numbers evaluate_formula(const Yaml& formula, const Shape& shape) {
    static const std::map<std::string, Numbers (*)(const Yaml&, const Shape&)> formulas = {
        {"identity_lut", identity_lut},
    };
    const Yaml name = formula["name"];
    const auto found = formulas.find(name.text());
    if (found == formulas.end()) name.fail("unknown formula '" + name.text() + "'");
    return found->second(formula, shape);
}

}  // namespace pqgen
