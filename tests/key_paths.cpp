#include "tests/key_paths.h"

#include <algorithm>

namespace {

void add_key_paths(const pqgen::Graph& graph, const std::string& node, const std::string& keys,
                   std::vector<std::string>& paths) {
    for (const auto& [key, child] : graph.nodes.at(node).children) {
        const std::string path = keys.empty() ? key : keys + "_" + key;
        paths.push_back(path);
        add_key_paths(graph, child, path, paths);
    }
}

}  // namespace

std::vector<std::string> key_paths(const pqgen::Graph& graph) {
    std::vector<std::string> paths;
    add_key_paths(graph, "", "", paths);
    // A walk takes the keys in order, but "m030_capture" and its key paths come after "m0301", as "_" is no
    // digit.
    std::sort(paths.begin(), paths.end());
    return paths;
}
