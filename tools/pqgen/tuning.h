#pragma once

#include <filesystem>

#include "tools/pqgen/blocks.h"
#include "tools/pqgen/graph.h"
#include "tools/pqgen/value_sets.h"

namespace pqgen {

/// All the data, checked and resolved to bytes.
struct Tuning {
    Graph graph;
    Blocks blocks;
    ValueSets value_sets;
};

/// Reads graph/, blocks/ and values/ under `root`. Throws an Error at the first fault.
Tuning read_tuning(const std::filesystem::path& root);

}  // namespace pqgen
