#include <gmock/gmock.h>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

constexpr const char* kModules = "graph/modules.yaml";
/// Three nodes below "top", for slips in the children that a fourth shares.
const std::string kNodes = "top:\ntop/leaf:\ntop/more:\n";

/// Value sets of each module, as the data has them: two of m060 and one of m030.
const std::string kSetsOfM060 =
    "- {nodes: [top], module: m060, claims: {blk01: tuned}}\n- {nodes: [top/leaf], module: m060, claims: "
    "{blk01: "
    "tuned}}\n- {nodes: [top], module: m030, claims: {blk01: tuned}}";

/// `kNodes` and `width` more nodes below "top", and `lines` nodes that each share all of them.
std::string fan_out(int width, int lines) {
    std::string graph = kNodes;
    for (int i = 0; i < width; ++i) graph += "top/b" + std::to_string(1000 + i) + ":\n";
    graph += "fan:\n";
    for (int i = 0; i < lines; ++i) graph += "fan/a" + std::to_string(1000 + i) + ": top/*\n";
    return graph;
}

/// The key of node `i` of many_nodes(), which begins with `letter`.
std::string many_key(char letter, int i) {
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string key(1, letter);
    for (int place = 36 * 36 * 36; place != 0; place /= 36) key += digits[i / place % 36];
    return key;
}

/// `count` nodes of one line each at the top of a module, whose keys begin with `letter`.
std::string many_nodes(char letter, int count) {
    std::string graph;
    for (int i = 0; i < count; ++i) graph += many_key(letter, i) + ":\n";
    return graph;
}

/// A value set of 50 claims for the first of many_nodes('n', `count`), on line 1, and a line for each of the
/// others that shares it.
std::string many_claims(int count) {
    std::string sets = "- {nodes: [" + many_key('n', 0) + "], claims: {";
    for (int block = 10; block < 60; ++block)
        sets += (block == 10 ? "blk" : ", blk") + std::to_string(block) + ": empty";
    sets += "}}\n";
    for (int i = 1; i < count; ++i)
        sets += "- {nodes: [" + many_key('n', i) + "], same_as: " + many_key('n', 0) + "}\n";
    return sets;
}

TEST_F(Pqgen, SlipsInTheGraphAreRefusedAtTheirOwnLineWithTheirCause) {
    const Slip cases[] = {
        // A sibling where its children were meant, which would add key paths such as top_side_leaf.
        {kGraph, kNodes + "top/side: top/leaf",
         "top/leaf is a sibling of top/side, filed under top too: as its child it would add key paths "
         "such as top_side_leaf_...; for the children of top/leaf, write top/leaf/*"},
        {kGraph, kNodes + "top/side: top/m*", "'top/m*' names top/more, which is a sibling of top/side"},
        {kGraph, kNodes + "side: top", "top is a sibling of side, filed under the module too"},
        {kGraph, kNodes + "top/side: top/side",
         "top/side is this node itself: a node cannot be its own child"},
        {kGraph, kNodes + "top/side: top/s*", "'top/s*' names top/side, which is this node itself"},
        // A child below one that a node shares, where it is that node's own: it goes below the shared one.
        {kGraph, kNodes + "side: top/*\nside/leaf/deep:",
         "unknown node 'side/leaf': side shares top/leaf (graph/nodes.yaml:4), so 'side/leaf' is top/leaf: a "
         "new "
         "child goes below it, as 'top/leaf/deep', and every node that shares it has the child"},
        {kGraph, kNodes + "top/leaf/deep:\nside: top/*\nside/leaf/deep/xyz: top/more",
         "unknown node 'side/leaf/deep': side shares top/leaf (graph/nodes.yaml:5), so 'side/leaf/deep' is "
         "top/leaf/deep: a new child goes below it, as 'top/leaf/deep/xyz'"},
        {kGraph, kNodes + "side: top/*\nside/leaf:\nside/leaf/deep:",
         "repeated key 'leaf': side shares top/leaf (graph/nodes.yaml:4), so side/leaf is top/leaf already: "
         "a new "
         "child of it goes below top/leaf, and every node that shares it has the child; for a 'leaf' of "
         "side's "
         "own, share its other children by name at graph/nodes.yaml:4",
         5},
        // The parent exists, below its child.
        {kGraph, "top/leaf:\ntop:",
         "the parent 'top' stands below this line, at graph/nodes.yaml:2: in a file, a parent stands "
         "above its children",
         1},
        {kGraph, "top:\ntop/leaf/deep:\ntop/leaf:",
         "the parent 'top/leaf' stands below this line, at graph/nodes.yaml:3", 2},
        // A list in braces, or a list in the list.
        {kGraph, kNodes + "side: {top/leaf, top/more}",
         "a list of children in '{' and '}': write the list in '[' and ']'"},
        {kGraph, kNodes + "side: {top/leaf: x}", "write the list in '[' and ']'"},
        {kGraph, kNodes + "side: [{top/leaf}]", "write the list in '[' and ']'"},
        {kGraph, kNodes + "side:\n  - top/leaf\n  - {top/more}", "write the list in '[' and ']'"},
        {kGraph, kNodes + "side: [[top/leaf, top/more]]", "a list within the list of children"},
        {kGraph, kNodes + "side:\n  - [top/leaf, top/more]", "a list within the list of children"},
        // A brace elsewhere on the line makes no map of an item "a: b", nor of a map of indented lines.
        {kGraph, kNodes + "side: [top/leaf: x, {top/more}]",
         "a child is named by its home path alone, with no ':' after it"},
        {kGraph, kNodes + "side:\n  top/leaf: {x}", "an indented line: the lines of graph/ are not indented",
         5},
        // The items of a list written one a line.
        {kGraph,
         kNodes + "side:\n  - top/leaf:", "a child is named by its home path alone, with no ':' after it"},
        {kGraph, kNodes + "side:\n  - top/leaf\n  top/more",
         "at the indentation of the '- ' of the items of the list above it, and begins with none: is its '- "
         "' "
         "missing?"},
        {kGraph, kNodes + "side:\n - top/leaf\n top/more",
         "at the indentation of the '- ' of the items of the list above it, and begins with none: is its '- "
         "' "
         "missing?",
         6},
        {kGraph, kNodes + "side:\n  - top/leaf\n    top/more",
         "YAML reads this line as the rest of the name 'top/leaf' above it: is a '- ' missing in front "
         "of it, or a ',' after 'top/leaf'?"},
        {kGraph, kNodes + "side:\n  - top/leaf\n    - top/more", "as its '- ' is indented deeper"},
        // The words of the joined name on the line of its key are no sign that the name is on one line.
        {kGraph, kNodes + "top/leaf top/more: [top/leaf\n  top/more]",
         "YAML reads this line as the rest of the name 'top/leaf' above it", 5},
        {kGraph, kNodes + "side: [top/leaf\n  top/more]", "YAML reads this line as the rest of the name", 5},
        {kGraph, kNodes + "side:\n  - top/leaf]", "a name holds no bracket"},
        // A '-' with no space after it begins no item, but a name that YAML joins with the items below.
        {kGraph, kNodes + "side:\n  -top/leaf\n  - top/more",
         "'-top/leaf' is no item of the list: an item begins with a '-' and a space, as in '- top/leaf'", 5},
        {kGraph, kNodes + "side:\n  -top/leaf", "'-top/leaf' is no item of the list"},
        {kGraph, kNodes + "side:\n  - top/leaf\n  -top/more\n  - top/*", "'-top/more' is no item of the list",
         6},
        {kGraph, kNodes + "side: [-top/leaf]", "'-top/leaf': a home path begins with a key, not with '-'"},
        // The name is shown as the lexer reads it, without the tab before a comment.
        {kGraph, kNodes + "side:\n  -top/leaf\t# the first",
         "'-top/leaf' is no item of the list: an item begins with a '-' and a space, as in '- top/leaf'", 5},
        // A "- " that YAML carries on to the name above is an item to the tuner, as the line below shows.
        {kGraph, kNodes + "side:\n  - top/leaf\n    - top/more\n  top/x",
         "at the indentation of the '- ' of the items of the list above it, and begins with none: is its '- "
         "' "
         "missing?",
         7},
        // An item whose indentation holds a tab after spaces is the layout check's to tell.
        {kGraph, kNodes + "side:\n  \t- top/leaf", "a tab in the indentation: indent with spaces", 5},
        {kGraph, kNodes + "side:\n  - top/leaf\n  \t- top/more", "a tab in the indentation", 6},
        // A '#' that makes the rest of a list a comment.
        {kGraph, kNodes + "side: [top/leaf,  # top/more]",
         "the '#' at column 19 makes the rest of the line a comment, but 'top/more]' after it reads as more "
         "items of the list in '[ ]'"},
        // Names of children that can name no node.
        {kGraph, kNodes + "side: [top/leaf top/more]", "a name holds no space; is a ',' missing?"},
        // A space beside a '/' parts the keys of one path; a ';' where the ',' of a list belongs.
        {kGraph, kNodes + "side: [top/ *]", "a name holds no space: write 'top/*'"},
        {kGraph, kNodes + "side: [top/leaf *]",
         "a name holds no space: write 'top/leaf/*' for the children of top/leaf, or 'top/leaf*' for the "
         "nodes "
         "whose last key begins with 'leaf'"},
        {kGraph, kNodes + "side: [top/leaf; top/more]", "a ';' where a ',' belongs?"},
        {"graph/modules.yaml", "[m030; m060]", "a ';' where a ',' belongs?"},
        {kGraph, kNodes + "side: ''", "an empty name in the children"},
        {kGraph, kNodes + "side: t*/leaf", "a '*' stands only at the end"},
        {kGraph, kNodes + "side: top/", "'top/' ends in '/': for the children of a node, write 'top/*'"},
        {kGraph, kNodes + "side: /top/leaf", "a home path begins with a key, not with '/'"},
        {kGraph, kNodes + "side: m030/top/leaf", "a home path begins below the module, as in 'top/leaf'"},
        // Lines that begin no node.
        {kGraph, "top:\ntop/leaf\nside: top/*", "no ':' after the home path", 2},
        {kGraph, "top:\ntop/leaf:top/more\nside: top/*", "write a space after the ':'", 2},
        // A ':' in a comment ends no key; a '#' with no space before it begins no comment.
        {kGraph, "top:\ntop/leaf  # no: key\nside: top/*", "no ':' after the home path", 2},
        {kGraph, "top:\ntop/leaf#no:key\nside: top/*", "write a space after the ':'", 2},
        // A bracket in quotes opens no list, and the lines below it are read as they look.
        {kGraph, kNodes + "side: \"top[\"\ntop/leaf/deep", "no ':' after the home path", 5},
        {kGraph, kNodes + "side: 'top{'\ntop/leaf/deep:top/more", "write a space after the ':'", 5},
        {kGraph, "top:\n: top/leaf", "a ':' with no home path before it"},
        {kGraph, "top:\ntop//leaf:", "'top//leaf' has an empty key"},
        {kGraph, "top:\ntop/ leaf:", "'top/ leaf': a home path holds no space: write 'top/leaf'"},
        {kGraph, "- top:\n- top/leaf:", "a list: the lines of graph/ are not items", 1},
        {kGraph, "{}", "the file holds no data"},
        // The marks of a document's start and end are no node.
        {kGraph, "---", "the file holds no data", 1},
        {kGraph, "...\n", "the file holds no data", 1},
        {kGraph, "top:\n...\ntop/leaf:", "a '...' ends the YAML document here", 2},
        // A mark of a document with words after it is a mark still, and no home path or name of the list.
        {kGraph, kNodes + "side: top/leaf\n... top/more",
         "'...' ends the document, and nothing but a comment may follow it on its line", 5},
        {kGraph, kNodes + "side: top/leaf\n--- top/more", "a second YAML document", 5},
        // A graph far larger than data can need is refused at the line that makes it so, before it takes the
        // memory: 1,000 children shared on each of many lines, or a second module for each line of graph/.
        {kGraph, fan_out(998, 60),
         "with the 1000 children that 'top/*' names, the graph holds more than 50000", 1050},
        {kModules,
         "[m030, m060]",
         "with this module, the graph holds more than 50000 nodes and children",
         1,
         nullptr,
         {{kGraph, fan_out(158, 158)}}},
        // A count of one is told as one: 24,999 lines make 49,999, and each of the last two shares a child.
        {kGraph, kNodes + many_nodes('n', 24'994) + "side: top/leaf\nsidb: top/more",
         "with the child that 'top/more' names, the graph holds more than 50000", 24'999},
        {kModules,
         "[m030, m060]",
         "each module has the 25001 that the lines of graph/ make, which leaves room for one module; list "
         "fewer",
         1,
         nullptr,
         {{kGraph, kNodes + many_nodes('n', 12'497)}}},
        // So is a single module of many lines, which no second module or shared child takes past the bound:
        // with the 14,000 lines of graph/more.yaml, read first, line 11,000 here is the 25,000th, which makes
        // 50,001 with the module's node.
        {kGraph,
         kNodes + many_nodes('n', 11'010),
         "with this line, each module holds more than 50000 nodes and children",
         11'000,
         nullptr,
         {{"graph/more.yaml", many_nodes('m', 14'000)}}},
        // So are value sets that hold far more claims than data can need, at the node that passes the bound:
        // a set of 50 claims, which each node that shares it holds again, in each of two modules.
        {"values/many.yaml",
         many_claims(1'000),
         "with this node, the value sets hold more than 100000 claims",
         1'000,
         nullptr,
         {{kGraph, kNodes + many_nodes('n', 1'000)}, {kModules, "[m030, m060]"}}},
        // The list of modules.
        {kModules, "{}", "the file holds no data"},
        {kModules, "{m030, m060}", "write the list in '[' and ']'"},
        {kModules, "m030: x", "a map: this file lists the modules"},
        {kModules, "[]", "the file holds no data"},
        {kModules, "[[m030, m060]]", "a list within the list of modules"},
        {kModules, "[m030: x, m060]", "a module is one name"},
        {kModules, "- m030\n- m030", "the module 'm030' is listed twice, first at graph/modules.yaml:1"},
        {kModules, "m030, m060", "'m030, m060': a list is written in '[' and ']', as in [m030, m060]"},
        // A module misspelt in the list, which the value sets name as they should: the list is at fault, as
        // the sets renamed to it would leave m060 the base image. Or one listed a second time, cut short,
        // which would build a module of the sets for all alone.
        {kModules,
         "[m030,\n m06]",
         "no value set names the module 'm06', but the value sets at values/sets.yaml:1 and 1 more name "
         "'m060', which this file does not list: did you mean 'm060'?",
         2,
         nullptr,
         {{kValues, kSetsOfM060}}},
        {kModules,
         "[m030, m060,\n m0600]",
         "is it 'm060' listed a second time? Remove it",
         2,
         nullptr,
         {{kValues, kSetsOfM060}}},
        // A pattern below a node that has no child of its own, or of keys that no child's begins with.
        {kGraph, kNodes + "side: top/leaf/*",
         "unknown node 'top/leaf/*': 'top/leaf' has no child of its own, so the '*' names none"},
        {kGraph, kNodes + "side: [top/leaf/l*]", "'top/leaf' has no child of its own"},
        {kGraph, kNodes + "side: top/z*",
         "unknown node 'top/z*': no child of 'top' has a key that begins with 'z'"},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, GraphLinesBuildAsTheTunerMeant) {
    const struct {
        Files files;
        const char* node;
        std::vector<std::string> children;
    } cases[] = {
        // A parent may stand in any file, even one read after its child's.
        {{{"graph/early.yaml", "top/early:"}}, "m030/top", {"early", "leaf"}},
        // The children that a node shares: in brackets, over two lines, or one a line, indented or not.
        {{{kGraph, kNodes + "side: [top/leaf,\n    top/more]"}}, "m060/side", {"leaf", "more"}},
        {{{kGraph, kNodes + "side:\n  - top/leaf\n  - top/more"}}, "m060/side", {"leaf", "more"}},
        {{{kGraph, kNodes + "side:\n- top/*"}}, "m030/side", {"leaf", "more"}},
        {{{kGraph, kNodes + "side:\ttop/leaf"}}, "m030/side", {"leaf"}},
        // Not a sibling: the child of one, or of another node filed elsewhere.
        {{{kGraph, kNodes + "top/leaf/deep:\ntop/side: top/leaf/deep"}}, "m030/top/side", {"deep"}},
        {{{kGraph, kNodes + "top/more/deep: top/leaf"}}, "m030/top/more/deep", {"leaf"}},
        // A byte order mark, which many editors save first in a file, in every folder.
        {{{kModules, "\xef\xbb\xbf[m030, m060]"},
          {kGraph, "\xef\xbb\xbf# nodes\n" + kNodes + "side: top/leaf"},
          {kValues, "\xef\xbb\xbf- {nodes: [top], claims: {blk01: tuned}}"},
          {kBase, "\xef\xbb\xbf" + kSoundData.at(kBase)},
          {kVariant, "\xef\xbb\xbf" + kSoundData.at(kVariant)}},
         "m060/side",
         {"leaf"}},
    };
    for (const auto& [files, node, children] : cases) {
        std::vector<std::string> keys;
        try {
            const pqgen::Tuning tuning = read(files);
            for (const auto& [key, child] : tuning.graph.nodes.at(node).children) keys.push_back(key);
        } catch (const pqgen::Error& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_EQ(keys, children) << files.begin()->second;
    }
}

TEST_F(Pqgen, EveryKeyPathIsCheckedThoughTheyAreManyMoreThanTheNodes) {
    // 2^40 key paths below top/lvl100: each level's two nodes share both nodes of the next level.
    std::string levels = "top:\ntop/leaf:\n";
    for (int level = 0; level < 40; ++level) {
        const auto name = [](int of) { return "top/lvl" + std::to_string(100 + of); };
        levels += name(level) + ":\n";
        const std::string next =
            level + 1 < 40 ? " [" + name(level + 1) + "/aaa, " + name(level + 1) + "/bbb]" : "";
        levels += name(level) + "/aaa:" + next + "\n" + name(level) + "/bbb:" + next + "\n";
    }
    EXPECT_EQ(error_of({{kGraph, levels}}), "no error");

    // A key path too long only from a node that was followed before by a shorter one.
    const std::string key(22, 'k');
    std::string deep = "top:\ntop/leaf:\ntop/deep:\n";
    std::string path = "top/deep";
    for (int level = 0; level < 9; ++level) deep += (path += "/" + key.substr(1) + char('a' + level)) + ":\n";
    deep += "top/" + key + ":\ntop/" + key + "/" + key + ": top/deep/" + key.substr(1) + "a";
    EXPECT_THAT(
        error_of({{kGraph, deep}}),
        testing::AllOf(testing::StartsWith(std::string(kGraph) + ":12: _pq_m030_top_" + key + "_" + key),
                       testing::EndsWith("kkki has 265 characters, beyond the 254 that the caller's buffer "
                                         "holds: they count '_pq_', the module and '_' with the key path, so "
                                         "a key path of m030 has at most 245 characters; shorten a key on "
                                         "the way")));
    // The bound is the caller's buffer: "_pq_m030_top" and ten keys of 22 and one of 11 fill its 254
    // characters, and a key of 12 in place of the last is one too many.
    std::string full = "top:\ntop/leaf:\n";
    std::string on_the_way = "top";
    for (int level = 0; level < 10; ++level)
        full += (on_the_way += "/" + key.substr(1) + char('a' + level)) + ":\n";
    EXPECT_EQ(error_of({{kGraph, full + on_the_way + "/" + std::string(11, 'e') + ":"}}), "no error");
    EXPECT_THAT(error_of({{kGraph, full + on_the_way + "/" + std::string(12, 'e') + ":"}}),
                HasSubstr(std::string(12, 'e') + " has 255 characters, beyond the 254"));

    // A key path that leads back to a node on its way never ends: each link is told at the line that makes
    // it, a child filed under its parent at its own line and a shared one at the line that shares it.
    EXPECT_EQ(error_of({{kGraph, "top:\ntop/leaf:\ntop/far:\ntop/far/near: top/far"}}),
              std::string(kGraph) +
                  ":4: cycle: top/far has the child top/far/near at graph/nodes.yaml:4, top/far/near shares "
                  "top/far at graph/nodes.yaml:4");
    EXPECT_EQ(
        error_of(
            {{kGraph, "top:\ntop/far:\ntop/far/near:\ntop/far/near/deep: [top/leaf, top/far]\ntop/leaf:"}}),
        std::string(kGraph) +
            ":4: cycle: top/far has the child top/far/near at graph/nodes.yaml:3, top/far/near has the child "
            "top/far/near/deep at graph/nodes.yaml:4, top/far/near/deep shares top/far at "
            "graph/nodes.yaml:4");
}

}  // namespace
}  // namespace pqgen_test
