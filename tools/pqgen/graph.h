// graph/: the scene graph, which every module has alike.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {

struct Node {
    Location where;
    std::map<std::string, std::string> children;  ///< key -> home path
};

struct Graph {
    std::vector<std::string> modules;
    /// Every node by its home path from the root, such as "m030/capture/flash". The root's is "".
    std::map<std::string, Node> nodes;
};

Graph read_graph(const std::filesystem::path& root);

/// The home paths of the nodes below `module`, as graph/ writes them: without the module in front.
std::vector<std::string_view> home_paths(const Graph& graph, const std::string& module);

}  // namespace pqgen
