// graph/: the scene graph, which every module has alike.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"
#include "tools/pqgen/yaml.h"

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

/// Fails at `name`, a name of nodes with a space in it, as YAML joins two names when a '- ' or a ',' is
/// missing between them: where the first stands alone on its line, at the line below, which holds the second.
/// `text` is the name's file, as scanned.
[[noreturn]] void refuse_joined_name(const Yaml& name, const Scan& text);

/// The home paths of the nodes below `module`, as graph/ writes them: without the module in front.
std::vector<std::string_view> home_paths(const Graph& graph, const std::string& module);

}  // namespace pqgen
