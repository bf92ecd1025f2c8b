// blocks/: the base image, and what each block can hold in its place.
#pragma once

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/pqgen/data_files.h"
#include "tools/pqgen/variants.h"
#include "tools/pqgen/writes.h"

namespace pqgen {

struct Block {
    Range envelope;
    std::map<std::string, Variant> variants;

    /// `heirs` and every variant that they extend, through any chain.
    std::set<std::string> lineage(const std::vector<std::string>& heirs) const;
};

struct Blocks {
    Bytes base_image;
    std::vector<Range> base_tables;      ///< where the base image holds a large table
    std::map<std::string, Block> named;  ///< the blocks that can be written, such as "blk19"
};

/// The claims that name a variant, each as its block and where it names the variant.
using ClaimsNaming = std::function<std::vector<std::pair<std::string, Location>>(const std::string& variant)>;

/// Reads the folders of `root`/blocks, which `listing` lists. `claims`, if given, tells a message about a
/// variant's file that lies in the folder of another block which block claims it.
Blocks read_blocks(const std::filesystem::path& root, const Listing& listing,
                   const ClaimsNaming& claims = nullptr);

/// The same, listing blocks/ here.
inline Blocks read_blocks(const std::filesystem::path& root, const ClaimsNaming& claims = nullptr) {
    return read_blocks(root, list_folder(root, kBlocksData), claims);
}

}  // namespace pqgen
