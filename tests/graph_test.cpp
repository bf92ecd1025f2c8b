// The whole graph: pqgen's reading of the data against what the built library returns.
#include <gtest/gtest.h>

#include <set>

#include "tests/support.h"
#include "tools/pqgen/tuning.h"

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

TEST(Graph, HasItsNodesKeysAndValues) {
    const pqgen::Tuning tuning = pqgen::read_tuning(PQ_SOURCE_DIR);
    std::size_t registrations = 0;
    std::size_t leaves = 0;
    std::set<std::string> keys;
    for (const auto& [path, node] : tuning.graph.nodes) {
        registrations += node.children.size();
        if (node.children.empty()) ++leaves;
        for (const auto& [key, child] : node.children) keys.insert(key);
    }
    EXPECT_EQ(tuning.graph.nodes.size(), 359U);
    EXPECT_EQ(registrations, 1650U);
    EXPECT_EQ(leaves, 134U);
    EXPECT_EQ(keys.size(), 90U);
    EXPECT_EQ(tuning.value_sets.size(), 201U);

    const std::map<std::string, std::size_t> key_paths = {
        {"", 13543}, {"m030", 6771}, {"m060/capture", 6114}, {"m060/preview", 504}, {"m060/video", 152}};
    for (const auto& [node, count] : key_paths) {
        std::vector<Walk> walks;
        collect_walks(tuning, node, {}, walks);
        EXPECT_EQ(walks.size(), count) << node;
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
