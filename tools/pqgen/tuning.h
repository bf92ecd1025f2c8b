#pragma once

#include <filesystem>

#include "tools/pqgen/blocks.h"
#include "tools/pqgen/data_files.h"
#include "tools/pqgen/graph.h"
#include "tools/pqgen/value_sets.h"

namespace pqgen {

/// All the data, checked and resolved to bytes.
struct Tuning {
    Graph graph;
    Blocks blocks;
    ValueSets value_sets;
};

/// Reads graph/, blocks/ and values/ under `root`, with blocks/ as `blocks` lists it. Throws an Error at the
/// first fault.
Tuning read_tuning(const std::filesystem::path& root, const Listing& blocks);

/// The same, listing blocks/ here.
inline Tuning read_tuning(const std::filesystem::path& root) {
    return read_tuning(root, list_folder(root, kBlocksData));
}

}  // namespace pqgen
