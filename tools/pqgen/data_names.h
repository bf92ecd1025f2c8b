// The names of the data's folders and files, as the tuner lays them out: the readers of each folder name it
// from here.
#pragma once

#include <string_view>

namespace pqgen {

/// The folders of the data, below the folder that pqgen is given.
inline constexpr std::string_view kGraphData = "graph";
inline constexpr std::string_view kValuesData = "values";
inline constexpr std::string_view kBlocksData = "blocks";

/// How every data file's name ends.
inline constexpr std::string_view kDataFileEnd = ".yaml";

/// The file of the graph that lists the camera modules.
inline constexpr std::string_view kModulesFile = "modules.yaml";

/// The file of a block's folder that holds its base values, and the variant that names it.
inline constexpr std::string_view kBaseFile = "base.yaml";
inline constexpr std::string_view kBaseName = "base";

/// The folder of blocks/ that holds the base values that belong to no block.
inline constexpr std::string_view kOutside = "outside";

}  // namespace pqgen
