// The whole graph: pqgen's reading of the data against what the built library returns.
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support.h"
#include "tools/pqgen/tuning.h"
#include "tools/pqgen/yaml.h"

namespace {

/// The node that decides each claimed block is known by its claim.
using Decisions = std::map<std::string, const pqgen::Claim*>;

struct Walk {
    std::string keys;  ///< each after a "_"
    Decisions decisions;
};

void collect_walks(const pqgen::Tuning& tuning, const std::string& node, Walk walk,
                   std::vector<Walk>& walks) {
    if (const auto set = tuning.value_sets.find(node); set != tuning.value_sets.end()) {
        for (const pqgen::Claim& claim : set->second.claims) walk.decisions[claim.block] = &claim;
    }
    walks.push_back(walk);
    for (const auto& [key, child] : tuning.graph.nodes.at(node).children) {
        collect_walks(tuning, child, {walk.keys + "_" + key, walk.decisions}, walks);
    }
}

/// Turns `record`, the expected record of any other walk, into that of this one.
void expect_blocks(const pqgen::Blocks& blocks, const Decisions& decisions, pqgen::Bytes& record) {
    for (const auto& [name, block] : blocks.named) {
        const auto claim = decisions.find(name);
        const bool is_base = claim == decisions.end() || claim->second->variant.empty();
        const std::uint8_t* content = is_base ? &blocks.base_image[block.envelope.begin]
                                              : block.variants.at(claim->second->variant).content.data();
        std::memcpy(&record[block.envelope.begin], content, block.envelope.size());
    }
}

/// The counts that tests/graph_counts.yaml holds, but for the key paths, in the order that it gives them.
std::vector<std::pair<std::string, std::size_t>> count_graph(const pqgen::Tuning& tuning) {
    std::size_t children = 0;
    std::size_t leaves = 0;
    std::set<std::string> keys;
    for (const auto& [path, node] : tuning.graph.nodes) {
        children += node.children.size();
        if (node.children.empty()) ++leaves;
        for (const auto& [key, child] : node.children) keys.insert(key);
    }
    return {{"nodes", tuning.graph.nodes.size()},
            {"children", children},
            {"leaves", leaves},
            {"distinct_keys", keys.size()},
            {"nodes_with_values", tuning.value_sets.size()}};
}

/// A tuner who adds a scene or a value set updates the file, so a count that no longer holds names its line.
void expect_count(const pqgen::Yaml& held, const std::string& what, std::size_t found) {
    const std::string& text = held.text();
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size()) {
        held.fail(what + " is '" + text + "', not a whole number; the graph now has " +
                  std::to_string(found));
    }
    if (count == found) return;
    ADD_FAILURE() << held.where().text() << ": " << what << " is " << count << ", but the graph now has "
                  << found;
}

TEST(Graph, HasItsNodesKeysAndValues) {
    const pqgen::Tuning tuning = pqgen::read_tuning(PQ_SOURCE_DIR);
    const pqgen::Yaml held = pqgen::Yaml::load(PQ_SOURCE_DIR, "tests/graph_counts.yaml");
    const auto counts = count_graph(tuning);
    std::vector<std::string_view> fields = {"key_paths"};
    for (const auto& [name, found] : counts) fields.push_back(name);
    held.allow_fields(fields);

    for (const auto& [name, found] : counts) expect_count(held[name], name, found);
    for (const auto& [name, count] : held["key_paths"].entries()) {
        const bool is_root = name.text() == "root";
        const std::string node = is_root ? "" : name.text();
        if (tuning.graph.nodes.count(node) == 0) name.fail("'" + node + "' is no node of the graph");
        std::vector<Walk> walks;
        collect_walks(tuning, node, {}, walks);
        expect_count(count, "key paths from " + (is_root ? "the root" : node), walks.size());
    }
}

TEST(Graph, EveryKeyPathGetsItsStringItsDecidingBlocksAndElsewhereTheBaseImage) {
    const pqgen::Tuning tuning = pqgen::read_tuning(PQ_SOURCE_DIR);
    std::vector<Walk> walks;
    collect_walks(tuning, "", {}, walks);

    Caller caller;
    pqgen::Bytes expected = tuning.blocks.base_image;
    for (const Walk& walk : walks) {
        const std::string keys = walk.keys + "__";
        const std::size_t module_end = keys.find('_', 1);
        ASSERT_EQ(caller.request(keys.substr(1, module_end - 1).c_str(), keys.substr(module_end + 1).c_str()),
                  0);
        ASSERT_EQ(caller.pqsetting(), "_pq" + walk.keys);
        expect_blocks(tuning.blocks, walk.decisions, expected);
        ASSERT_EQ(std::memcmp(caller.params(), expected.data(), kRecordSize), 0) << walk.keys;
    }
}

}  // namespace
