// The whole graph: held to the list of its key paths, and pqgen's reading of the data against what the built
// library returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "tests/key_paths.h"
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

/// How many of the key paths a message names.
constexpr std::size_t kNamed = 5;

std::string read_text(const std::string& path) {
    const std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The key paths of the list, whatever the spaces around them, in order and each once.
std::vector<std::string> listed_key_paths(const std::string& text) {
    std::set<std::string> paths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos) continue;
        paths.insert(line.substr(begin, line.find_last_not_of(" \t\r") + 1 - begin));
    }
    return {paths.begin(), paths.end()};
}

/// A line of the list that a hand has edited may hold any byte; the message shows it without a control byte.
std::string printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
            continue;
        }
        constexpr std::string_view kDigits = "0123456789abcdef";
        shown += {'\\', 'x', kDigits[byte >> 4U], kDigits[byte & 0xfU]};
    }
    return shown;
}

std::vector<std::string> missing_from(const std::vector<std::string>& paths,
                                      const std::vector<std::string>& others) {
    std::vector<std::string> missing;
    std::set_difference(paths.begin(), paths.end(), others.begin(), others.end(),
                        std::back_inserter(missing));
    return missing;
}

std::string how_many(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " key path" : " key paths");
}

/// The first few of `paths`, one a line after `title`, and how many more there are.
std::string first_of(const std::string& title, const std::vector<std::string>& paths) {
    const std::string indent(title.size() + 4, ' ');
    std::string text;
    for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i) {
        text += (i == 0 ? "  " + title + ": " : indent) + printable(paths[i]) + "\n";
    }
    if (paths.size() > kNamed) text += indent + "and " + std::to_string(paths.size() - kNamed) + " more\n";
    return text;
}

constexpr const char* kTakeAgain =
    "If that is what your change to graph/ meant, take the new list with: scripts/take-key-paths";

/// What is wrong with `list`, the text of tests/key_paths.txt, as the list of the key paths `found`: nothing
/// if it holds them as scripts/take-key-paths writes them.
std::string stale_list(const std::string& list, const std::vector<std::string>& found) {
    std::string taken;
    for (const std::string& path : found) taken += path + "\n";
    if (list == taken) return "";
    if (list.empty()) {
        return "tests/key_paths.txt is empty or missing: take the list of the graph's key paths with: "
               "scripts/take-key-paths";
    }

    const std::vector<std::string> listed = listed_key_paths(list);
    const std::vector<std::string> vanished = missing_from(listed, found);
    const std::vector<std::string> appeared = missing_from(found, listed);
    if (vanished.empty() && appeared.empty()) {
        return "tests/key_paths.txt lists the graph's key paths, but not one a line and in order as "
               "scripts/take-key-paths writes them: run it to write the list again";
    }
    const std::string what =
        vanished.empty()   ? how_many(appeared.size()) + " appeared in the graph, and none vanished"
        : appeared.empty() ? how_many(vanished.size()) + " vanished from the graph, and none appeared"
                           : how_many(vanished.size()) + " vanished from the graph, and " +
                                 std::to_string(appeared.size()) + " appeared";
    return "tests/key_paths.txt: " + what + ":\n" + first_of("vanished", vanished) +
           first_of("appeared", appeared) + kTakeAgain;
}

TEST(Graph, HasExactlyTheKeyPathsOfItsList) {
    const std::string message = stale_list(read_text(PQ_SOURCE_DIR "/tests/key_paths.txt"),
                                           key_paths(pqgen::read_graph(PQ_SOURCE_DIR)));
    if (!message.empty()) FAIL() << message;
}

/// A list of key paths as a change to the graph, or a hand, may leave it, and what the test says of it.
struct StaleList {
    const char* list;
    std::string message;
};

TEST(Graph, AStaleListNamesTheKeyPathsThatVanishedAndAppearedAndTheCommandThatTakesItAgain) {
    const std::vector<std::string> found = key_paths(pqgen::read_graph(PQ_SOURCE_DIR "/tests/fixture"));
    ASSERT_EQ(stale_list("m030\nm030_outer\nm030_outer_inner\nm030_outer_plain\nm030_outer_reset\n", found),
              "");
    const std::string stale = "tests/key_paths.txt: ";
    const StaleList lists[] = {
        // a node renamed, though every count stays
        {"m030\nm030_outer\nm030_outer_inner\nm030_outer_old\nm030_outer_reset\n",
         stale +
             "1 key path vanished from the graph, and 1 appeared:\n"
             "  vanished: m030_outer_old\n"
             "  appeared: m030_outer_plain\n" +
             kTakeAgain},
        // a node added
        {"m030\nm030_outer\nm030_outer_inner\nm030_outer_reset\n",
         stale + "1 key path appeared in the graph, and none vanished:\n  appeared: m030_outer_plain\n" +
             kTakeAgain},
        // nodes removed, more than the message names
        {"m030\nm030_gone\nm030_gone_a\nm030_gone_b\nm030_gone_c\nm030_gone_d\nm030_gone_e\nm030_outer\n"
         "m030_outer_inner\nm030_outer_plain\nm030_outer_reset\n",
         stale +
             "6 key paths vanished from the graph, and none appeared:\n"
             "  vanished: m030_gone\n"
             "            m030_gone_a\n"
             "            m030_gone_b\n"
             "            m030_gone_c\n"
             "            m030_gone_d\n"
             "            and 1 more\n" +
             kTakeAgain},
        // a byte that a terminal would take for a command
        {"m030\nm030_outer\nm030_outer_inner\nm030_outer_pl\x1b"
         "ain\nm030_outer_plain\nm030_outer_reset\n",
         stale +
             "1 key path vanished from the graph, and none appeared:\n  vanished: m030_outer_pl\\x1bain\n" +
             kTakeAgain},
        // no list at all
        {"",
         "tests/key_paths.txt is empty or missing: take the list of the graph's key paths with: "
         "scripts/take-key-paths"},
    };
    for (const StaleList& list : lists) {
        EXPECT_EQ(stale_list(list.list, found), list.message) << printable(list.list);
    }

    // The same key paths, but not as the script writes them, as a hand or another system may leave them.
    const char* const unwritten[] = {
        "m030\r\nm030_outer\r\nm030_outer_inner\r\nm030_outer_plain\r\nm030_outer_reset\r\n",
        "m030_outer\nm030\nm030_outer_inner\nm030_outer_plain\nm030_outer_reset\n",
        "m030\nm030_outer\nm030_outer\nm030_outer_inner\n\nm030_outer_plain\nm030_outer_reset",
    };
    for (const char* list : unwritten) {
        EXPECT_EQ(stale_list(list, found),
                  "tests/key_paths.txt lists the graph's key paths, but not one a line and in order as "
                  "scripts/take-key-paths writes them: run it to write the list again")
            << printable(list);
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
