#include "tools/pqgen/graph.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "pq_setting.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// A key becomes the name of a namespace, so it cannot be a word that means something else there.
constexpr std::string_view kReservedWords =
    " alignas alignof and asm auto bitand bitor bool break case catch char class compl const constexpr"
    " continue decltype default delete double else enum errno explicit export extern false float for friend"
    " goto inline int long mutable namespace new noexcept not nullptr operator private protected public"
    " register return short signed sizeof static std stderr stdin stdout struct switch template this throw"
    " true try typedef typeid typename union unsigned update using virtual void volatile while xor ";

void check_key(const std::string& key, const Yaml& source) {
    if (!is_name(key) || key.find('_') != std::string::npos || key.size() < 3 || key.size() > 22) {
        source.fail("ill-formed key '" + key + "': 3 to 22 lower-case letters and digits, a letter first");
    }
    if (kReservedWords.find(" " + key + " ") != std::string_view::npos) {
        source.fail("ill-formed key '" + key + "': the word is reserved in the generated C++");
    }
}

std::string key_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

void add_node(Graph& graph, const std::string& path, const Yaml& source) {
    check_key(key_of(path), source);
    const auto [first, is_new] = graph.nodes.emplace(path, Node{source.where(), {}});
    if (!is_new) source.fail("repeated key '" + source.text() + "', first at " + first->second.where.text());

    const auto parent = graph.nodes.find(parent_of(path));
    if (parent == graph.nodes.end()) {
        source.fail("unknown node '" + parent_of(source.text()) + "': a parent stands above its children");
    }
    parent->second.children.emplace(key_of(path), path);
}

/// The nodes of `module` that `pattern` names: a home path, or with a final "*" the nodes filed under one
/// parent whose keys begin alike.
std::vector<std::string> match(const Graph& graph, const std::string& module, const Yaml& pattern) {
    const std::string wanted = module + "/" + pattern.text();
    const std::size_t stem = wanted.size() - 1;
    std::vector<std::string> paths;
    for (const auto& [path, node] : graph.nodes) {
        const bool begins_alike =
            path.compare(0, stem, wanted, 0, stem) == 0 && path.find('/', stem) == std::string::npos;
        if (wanted.back() == '*' ? begins_alike : path == wanted) paths.push_back(path);
    }
    if (paths.empty()) {
        const bool is_list = pattern.text().find(',') != std::string::npos;
        pattern.fail("unknown node '" + pattern.text() + "'" + (is_list ? ": write a list in [ and ]" : ""));
    }
    return paths;
}

void share_children(Graph& graph, const std::string& module, const Yaml& name, const Yaml& patterns) {
    Node& node = graph.nodes.at(module + "/" + name.text());
    for (const Yaml& pattern : patterns.items()) {
        for (const std::string& child : match(graph, module, pattern)) {
            const auto [first, is_new] = node.children.emplace(key_of(child), child);
            if (is_new) continue;
            pattern.fail("repeated key '" + key_of(child) + "': " + name.text() +
                         " already has the child of " + graph.nodes.at(first->second).where.text());
        }
    }
}

/// Follows every key path: each must end, and its pqsetting string must fit the caller's buffer.
void check_walks(const Graph& graph, const std::string& path, const std::string& pqsetting,
                 std::set<std::string>& entered) {
    const Node& node = graph.nodes.at(path);
    if (pqsetting.size() >= PQ_SETTING_STRING_SIZE) {
        throw Error(node.where, pqsetting + " is too long for the caller's buffer");
    }
    entered.insert(path);
    for (const auto& [key, child] : node.children) {
        if (entered.count(child) != 0) throw Error(node.where, "cycle: " + path + " leads back to " + child);
        check_walks(graph, child, pqsetting + "_" + key, entered);
    }
    entered.erase(path);
}

/// YAML reads an indented line as part of the line above it.
constexpr const char* kIndented =
    "an indented line: the lines of graph/ are not indented, and each begins with its node's home path";

/// Whether line `number` of `file` is indented, and no item of a list.
bool is_indented(const fs::path& file, int number) {
    std::ifstream in(file);
    std::string line;
    for (int i = 0; i < number; ++i) std::getline(in, line);
    const std::size_t first = line.find_first_not_of(' ');
    return first != 0 && first != std::string::npos && line[first] != '-' && line[first] != '#';
}

/// The lines of a file of nodes: each a home path, and the children that it shares.
std::vector<std::pair<Yaml, Yaml>> read_lines(const fs::path& root, const fs::path& file) {
    try {
        auto lines = Yaml::load(root, file).entries();
        for (const auto& [name, shared] : lines) {
            if (shared.is_map()) shared.fail(kIndented);
        }
        return lines;
    } catch (const Error& error) {
        if (!is_indented(root / file, error.where.line)) throw;
        throw Error(error.where, kIndented);
    }
}

}  // namespace

Graph read_graph(const fs::path& root) {
    const fs::path modules_file = "graph/modules.yaml";
    std::vector<std::pair<Yaml, Yaml>> lines;
    for (const fs::path& file : yaml_files(root, "graph")) {
        if (file == modules_file) continue;
        for (const auto& line : read_lines(root, file)) lines.push_back(line);
    }

    Graph graph;
    const Yaml modules = Yaml::load(root, modules_file);
    graph.nodes.emplace("", Node{modules.where(), {}});
    for (const Yaml& yaml : modules.items()) {
        const std::string& module = graph.modules.emplace_back(yaml.text());
        check_key(module, yaml);
        add_node(graph, module, yaml);
        for (const auto& [name, shared] : lines) add_node(graph, module + "/" + name.text(), name);
        for (const auto& [name, shared] : lines) share_children(graph, module, name, shared);
    }

    std::set<std::string> entered;
    check_walks(graph, "", "_pq", entered);
    return graph;
}

}  // namespace pqgen
