// The key paths of the graph, as tests/key_paths.txt lists them and the graph test holds the graph to them.
#pragma once

#include <string>
#include <vector>

#include "tools/pqgen/graph.h"

/// Every key path from the root, as a caller names it with its module (`m030_capture_flash`), in byte order.
/// The root's own, which is empty, is left out.
std::vector<std::string> key_paths(const pqgen::Graph& graph);
