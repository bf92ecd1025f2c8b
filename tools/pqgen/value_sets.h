// values/: which blocks each node claims, and with which variants.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/pqgen/blocks.h"
#include "tools/pqgen/graph.h"

namespace pqgen {

struct Claim {
    std::string block;
    int number;
    std::string variant;  ///< empty for a claim that writes nothing
};

struct ValueSet {
    Location where;
    std::string group;          ///< the name of its file
    std::vector<Claim> claims;  ///< in the order in which the node tests them
};

/// By home path from the root. A node without values has no entry.
using ValueSets = std::map<std::string, ValueSet>;

ValueSets read_value_sets(const std::filesystem::path& root, const Graph& graph, const Blocks& blocks);

/// The claims in values/ that name `variant`, each as its block and the line of its variant, read without a
/// check of the rest: for a message about a variant's file that may lie in the folder of another block. A
/// file that cannot be read gives none.
std::vector<std::pair<std::string, Location>> claims_naming(const std::filesystem::path& root,
                                                            const std::string& variant);

/// The variants of `block` that some node claims.
std::set<std::string> claimed_variants(const ValueSets& sets, const std::string& block);

}  // namespace pqgen
