#include "tools/pqgen/tuning.h"

#include <set>

namespace pqgen {
namespace {

/// A variant that reaches no record, or leaves it as it was, is a slip: its author meant it to do something.
void check_variants_take_effect(const Tuning& tuning) {
    for (const auto& [block_name, block] : tuning.blocks.named) {
        const Bytes base = slice(tuning.blocks.base_image, block.envelope);
        std::set<std::string> used;
        for (const std::string& name : claimed_variants(tuning.value_sets, block_name)) {
            const Variant& variant = block.variants.at(name);
            if (variant.content == base) {
                throw Error(variant.where,
                            "the variant '" + name + "' changes no byte; claim 'empty' instead");
            }
            used.insert(variant.lineage.begin(), variant.lineage.end());
        }
        for (const auto& [name, variant] : block.variants) {
            if (used.count(name) == 0) throw Error(variant.where, "nothing uses the variant '" + name + "'");
        }
    }
}

}  // namespace

Tuning read_tuning(const std::filesystem::path& root) {
    Tuning tuning = {read_graph(root), read_blocks(root), {}};
    tuning.value_sets = read_value_sets(root, tuning.graph, tuning.blocks);
    check_variants_take_effect(tuning);
    return tuning;
}

}  // namespace pqgen
