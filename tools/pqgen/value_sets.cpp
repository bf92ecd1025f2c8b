#include "tools/pqgen/value_sets.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/pqgen/block_folders.h"
#include "tools/pqgen/data_names.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The hint for an unknown variant `name` of `block`: near names, or "empty" for a word that means nothing,
/// as the claim that leaves the block at its base values is named so. A block without a folder has no
/// variants, and the blocks near it that have one of this name may be meant.
std::string hint_for_variant(const std::string& name, const std::string& block, const Blocks& blocks) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "none" || lower == "off" || lower == "no" || lower == "null" || lower == "base") {
        return ", did you mean 'empty'? A claim of 'empty' holds the block at its base values";
    }
    std::vector<std::string_view> holders;
    for (const auto& [other, content] : blocks.named) {
        if (content.variants.count(name) != 0) holders.push_back(other);
    }
    const auto found = blocks.named.find(block);
    if (found == blocks.named.end()) {
        return ": " + block + " has no folder in blocks/, and so no variants but 'empty'" +
               did_you_mean(block, holders);
    }
    std::vector<std::string_view> known = {"empty"};
    for (const auto& [variant, content] : found->second.variants) known.push_back(variant);
    std::string hint = did_you_mean(name, known);
    if (!hint.empty()) return hint;
    hint = variant_spelling_hint(
        name, block, [&](const std::string& variant) { return found->second.variants.count(variant) != 0; });
    if (!hint.empty()) return hint;
    // The claim's block may be the slip, as a block's number with two digits swapped or one wrong is, where
    // one other block has the variant; a name that many have says less of the block meant.
    const std::vector<std::string> others(holders.begin(), holders.end());
    hint = variant_of_other_blocks(others, block, "a claim of " + block);
    return others.size() == 1 ? hint + ": is the claim meant for " + others.front() + "?" : hint;
}

/// The first word of the comment on the line of `name`, a block that a claim names, where it is a variant of
/// that block, as in "blk51:  # capture_mfnr": a claim set aside, which the '#' would bring back.
std::string variant_in_comment(const Yaml& name, const Blocks& blocks, const Scan& text) {
    const auto block = blocks.named.find(name.text());
    for (const Scan::Token& token : text.tokens_on(name.where().line)) {
        if (token.kind != Scan::Token::Kind::kComment) continue;
        const std::string_view comment = trimmed(text.text_of(token).substr(1));
        std::string word(comment.substr(0, comment.find_first_of(" \t,")));
        if (word == "empty" || (block != blocks.named.end() && block->second.variants.count(word) != 0))
            return word;
    }
    return "";
}

Claim read_claim(const Yaml& name, const Yaml& variant, const Blocks& blocks, const Scan& text) {
    // "capture: blk65": a claim written the other way round.
    if (!is_block_name(name.text()) && variant.is_text() && is_block_name(variant.text())) {
        name.fail("a claim names its block first and its variant after the ':': write '" + variant.text() +
                  ": " + name.text() + "'");
    }
    Claim claim = {name.text(), block_number(name.text(), name.where()), ""};
    if (variant.is_list() || variant.is_map()) {
        variant.fail("the claim of " + claim.block + " names one variant, not a list or a map");
    }
    if (!variant.is_text() || variant.text().empty()) {
        const std::string commented = variant_in_comment(name, blocks, text);
        name.fail(
            "the claim of " + claim.block + " names no variant: remove the line to leave " + claim.block +
            " to what the nodes above these claim, or write 'empty' to hold it at its base values here" +
            (commented.empty()
                 ? ""
                 : "; or, to claim '" + commented + "', which the comment names, remove the '#' before it"));
    }
    if (variant.text() == "empty") return claim;

    claim.variant = variant.text();
    const auto block = blocks.named.find(claim.block);
    if (block == blocks.named.end() || block->second.variants.count(claim.variant) == 0) {
        variant.fail("unknown variant '" + claim.variant + "' of " + claim.block +
                     hint_for_variant(claim.variant, claim.block, blocks));
    }
    return claim;
}

/// Where each module that the value sets name is named, in the order of the sets.
using ModulesNamed = std::map<std::string, std::vector<Location>>;

/// Such as "values/capture_modes.yaml:21" or "values/capture_modes.yaml:21 and 2 more".
std::string places(const std::vector<Location>& named) {
    return named.front().text() +
           (named.size() == 1 ? "" : " and " + std::to_string(named.size() - 1) + " more");
}

/// The modules of graph/modules.yaml near `name` that no value set names: the likelier slips where the value
/// sets name `name`.
std::vector<std::string> unnamed_modules_near(const std::string& name, const Graph& graph,
                                              const ModulesNamed& named) {
    std::vector<std::string> near;
    for (const std::string& module : graph.modules) {
        if (named.count(module) == 0 && !did_you_mean(name, {module}).empty()) near.push_back(module);
    }
    return near;
}

/// Where each module that the value sets of `root` name is named, in the order of the sets: read again, for
/// a module that is unknown, so that sound data pays nothing for it.
ModulesNamed modules_named(const fs::path& root) {
    ModulesNamed named;
    // What cannot be read is told where the sets are read in earnest.
    for (const fs::path& file : yaml_files(root, kValuesData)) {
        try {
            for (const Yaml& entry : Yaml::load(root, file).items()) {
                const auto module = entry.is_map() ? entry.find("module") : std::nullopt;
                if (module && module->is_text()) named[module->text()].push_back(module->where());
            }
        } catch (const Error&) {
            continue;
        }
    }
    return named;
}

/// The nodes that the value sets of `root` name for each module, as they write them; a set without 'module'
/// is for every module, and its nodes are filed under "". Read again, for a module that is unknown.
std::map<std::string, std::set<std::string>> nodes_by_module(const fs::path& root) {
    std::map<std::string, std::set<std::string>> nodes;
    for (const fs::path& file : yaml_files(root, kValuesData)) {
        try {
            for (const Yaml& entry : Yaml::load(root, file).items()) {
                const auto names = entry.is_map() ? entry.find("nodes") : std::nullopt;
                if (!names) continue;
                const auto module = entry.find("module");
                std::set<std::string>& own = nodes[module && module->is_text() ? module->text() : ""];
                for (const Yaml& name : names->items()) {
                    if (name.is_text()) own.insert(name.text());
                }
            }
        } catch (const Error&) {
            continue;  // told where the sets are read in earnest
        }
    }
    return nodes;
}

/// Whether the sets for `module`, renamed to `other`, would share no node with the sets for `other`, nor
/// with those for every module: else `module` cannot be `other` misspelt.
bool could_be_renamed(const std::string& module, const std::string& other,
                      const std::map<std::string, std::set<std::string>>& nodes) {
    const auto own = nodes.find(module);
    if (own == nodes.end()) return true;
    for (const std::string& taken : {other, std::string()}) {
        const auto found = nodes.find(taken);
        if (found == nodes.end()) continue;
        for (const std::string& name : own->second) {
            if (found->second.count(name) != 0) return false;
        }
    }
    return true;
}

/// Fails at graph/modules.yaml where it lists a module that no value set names, which is one that they name
/// listed a second time, cut short or run on, as "m06" or "m0600" beside "m060": it would build a module of
/// the sets for every module alone. A module with another digit, as "m090" beside "m060", may well be a new
/// one. The cost grows with the modules, not with their square, as there may be thousands of them.
void check_modules_named(const Graph& graph, const ModulesNamed& named) {
    const std::set<std::string> known(graph.modules.begin(), graph.modules.end());
    for (const std::string& module : graph.modules) {
        if (named.count(module) != 0) continue;
        // A named module that begins with this one, or one that this one begins with.
        std::vector<std::string> longer_or_shorter;
        const auto longer = named.upper_bound(module);
        if (longer != named.end() && longer->first.compare(0, module.size(), module) == 0)
            longer_or_shorter.push_back(longer->first);
        for (std::size_t length = 1; length < module.size(); ++length) {
            if (named.count(module.substr(0, length)) != 0)
                longer_or_shorter.push_back(module.substr(0, length));
        }
        for (const std::string& name : longer_or_shorter) {
            if (known.count(name) == 0 || did_you_mean(module, {name}).empty()) continue;
            throw Error(graph.nodes.at(module).where,
                        "no value set names the module '" + module + "', which is near '" + name +
                            "', named by the value sets at " + places(named.at(name)) + ": is it '" + name +
                            "' listed a second time? Remove it, or, for a new module, give it a value set of "
                            "its own");
        }
    }
}

/// The modules that `module`, the field of a set, names where it names more than one, or none, by names
/// parted by ','. Nothing where it names one, rightly or not. A list or a map there Yaml::allow_fields has
/// refused, by the one rule of a value's shape.
std::optional<std::vector<std::string>> several_modules(const Yaml& module) {
    std::vector<std::string> names;
    if (module.is_text() && module.text().find(',') != std::string::npos) {
        std::istringstream words(module.text());
        for (std::string name; std::getline(words, name, ',');) names.emplace_back(trimmed(name));
    }
    if (module.is_text() && names.size() <= 1) return std::nullopt;
    return names;
}

/// Fails at `module`, which names the modules `names`, not one: "[m060]" is "m060"; without 'module', a set
/// is for every module, which is what it means only where it names them all.
[[noreturn]] void refuse_several_modules(const Yaml& module, const std::vector<std::string>& names,
                                         const Graph& graph) {
    const std::set<std::string> distinct(names.begin(), names.end());
    if (distinct.empty() || (distinct.size() == 1 && distinct.begin()->empty())) {
        module.fail(
            "'module' names no module: write the one that the set is for; a set without 'module' is for "
            "every module");
    }
    const bool is_all = distinct == std::set<std::string>(graph.modules.begin(), graph.modules.end());
    module.fail("'module' names one module, written alone" +
                (distinct.size() == 1 ? ": write module: " + names[0]
                 : is_all             ? ": leave it out for a set that is for every module"
                          : std::string(": write a set for each module, or leave 'module' out for a "
                                        "set that is for every module")));
}

/// Fails where `entry` lists every module in its 'module', which it is for without one: before
/// Yaml::allow_fields tells a list there to name one module.
void refuse_every_module_listed(const Yaml& entry, const Graph& graph) {
    const Field& module_field = field_of(Entry::kValueSet, "module");
    const auto module = entry.is_map() ? entry.find("module") : std::nullopt;
    if (!module || !module->is_list() || graph.modules.size() < 2) return;
    std::set<std::string> names;
    for (const Yaml& item : module->items()) names.insert(item.is_text() ? item.text() : "");
    if (names != std::set<std::string>(graph.modules.begin(), graph.modules.end())) return;
    module->fail("'" + std::string(module_field.name) + "' " + what_it_takes(module_field) +
                 ", and this is a list: leave it out for a set that is for every module");
}

/// Fails at `module`, a module that graph/modules.yaml does not list. Where the sets name it more than once,
/// and a module of the list near it is named by none, the list is the likelier slip, and is blamed: renaming
/// the sets to that module would leave this one the base image.
/// Where the sets name it more than once, and no module of the list near it could be meant, as renaming the
/// sets to it would put its nodes in two sets, the list lacks it, and is blamed.
[[noreturn]] void refuse_unknown_module(const Yaml& module, const Graph& graph, const ModulesNamed& named,
                                        const fs::path& root) {
    const std::string& name = module.text();
    const std::vector<std::string> listed_near = unnamed_modules_near(name, graph, named);
    const auto where = named.find(name);
    if (listed_near.size() == 1 && where != named.end() && where->second.size() > 1) {
        throw Error(graph.nodes.at(listed_near[0]).where,
                    "no value set names the module '" + listed_near[0] + "', but the value sets at " +
                        places(where->second) + " name '" + name +
                        "', which this file does not list: did you mean '" + name + "'?");
    }
    const auto nodes = nodes_by_module(root);
    std::vector<std::string_view> meant;
    std::vector<std::string> taken;
    for (const std::string& other : graph.modules) {
        if (did_you_mean(name, {other}).empty()) continue;
        if (could_be_renamed(name, other, nodes)) {
            meant.push_back(other);
        } else {
            taken.push_back("'" + other + "'");
        }
    }
    const Location& list = graph.nodes.at(graph.modules.back()).where;
    if (meant.empty() && where != named.end() && where->second.size() > 1) {
        throw Error(list, "the list of modules lacks '" + name + "', which the value sets at " +
                              places(where->second) + " name: add it to the list" +
                              (taken.empty() ? ""
                                             : "; renamed to " + listed(taken, 3, 4, " or ") +
                                                   ", those sets would put their nodes in two value sets"));
    }
    const std::string or_listed = listed_near.size() == 1
                                      ? " Or, if the module is '" + name + "', write it so at " +
                                            graph.nodes.at(listed_near[0]).where.text() + ", in place of '" +
                                            listed_near[0] + "'"
                                      : "";
    const std::string unlisted =
        meant.empty() ? ": " + list.text() + " lists the modules; add it there if it is a new one" : "";
    module.fail("unknown module '" + name + "'" + did_you_mean(name, meant) + or_listed + unlisted);
}

/// The modules that `entry` is for. A module that is unknown is told with what the sets of `root` name.
std::vector<std::string> modules_of(const Yaml& entry, const Graph& graph, const fs::path& root) {
    const auto module = entry.find("module");
    if (!module) return graph.modules;
    if (const auto names = several_modules(*module)) refuse_several_modules(*module, *names, graph);
    if (std::find(graph.modules.begin(), graph.modules.end(), module->text()) == graph.modules.end())
        refuse_unknown_module(*module, graph, modules_named(root), root);
    return {module->text()};
}

/// "." is the module's own node.
std::string home_path(const std::string& module, const Yaml& name, const Graph& graph) {
    std::string path = name.text() == "." ? module : module + "/" + name.text();
    // A '*' names children in graph/ alone; the node without it would take claims meant for its children.
    if (graph.nodes.count(path) == 0 && name.text().find('*') != std::string::npos) {
        name.fail("unknown node '" + name.text() +
                  "': a value set names each of its nodes by its home path, and a '*' names none: list them");
    }
    // "m030/capture" or "m030": a set names the module that it is for with 'module', not in its nodes.
    const std::string first_key = name.text().substr(0, name.text().find('/'));
    if (graph.nodes.count(path) == 0 &&
        std::find(graph.modules.begin(), graph.modules.end(), first_key) != graph.modules.end()) {
        const std::string below = first_key.size() < name.text().size()
                                      ? "a home path begins below the module, as in '" +
                                            name.text().substr(first_key.size() + 1) + "'"
                                      : "the module's own node is written '.'";
        name.fail("unknown node '" + name.text() + "': " + below + ", and a set for " + first_key +
                  " alone says so with module: " + first_key);
    }
    if (graph.nodes.count(path) == 0) {
        name.fail("unknown node '" + name.text() + "'" +
                  did_you_mean(name.text(), home_paths(graph, module)));
    }
    return path;
}

/// The most claims that the value sets of all nodes may hold together, counted for each node and module that
/// holds them. The data holds some 1,100; each takes some 250 bytes of pqgen's memory and of the sources
/// that it writes, which the build compiles: this many is twice the graph's bound of nodes and children.
constexpr std::size_t kMostClaims = 100'000;

void bind_nodes(const Yaml& entry, const std::string& module, ValueSet set, const Graph& graph,
                ValueSets& sets, std::size_t& claims) {
    const auto names = entry["nodes"].items();
    std::set<std::string> own;
    for (const Yaml& name : names) {
        set.where = name.where();
        const auto [first, is_new] = sets.emplace(home_path(module, name, graph), set);
        if (is_new) own.insert(first->first);
        claims += is_new ? set.claims.size() : 0;
        if (claims > kMostClaims) {
            name.fail("with this node, the value sets hold more than " + std::to_string(kMostClaims) +
                      " claims, far more than data can need: a node's claims count once for each module, and "
                      "once more for each node that shares them with same_as; give fewer nodes values");
        }
        if (is_new) continue;
        if (own.count(first->first) != 0) {
            name.fail("'" + name.text() +
                      "' is named twice in the nodes of this value set: name each node once");
        }
        // A set without 'module' is for every module, and meets the sets of each.
        const bool is_for_all = !entry.find("module") && graph.modules.size() > 1;
        name.fail(first->first + " is in two value sets, here and at " + first->second.where.text() +
                  (is_for_all ? "; this set names no 'module', and so is for every module: is its 'module' "
                                "line missing?"
                              : ""));
    }
}

/// Fails at a name of the nodes of `entry` that holds a space, which YAML makes of two names on two lines
/// where a '- ' is missing: `text`, the file as scanned, shows which line. A name with a '*' names no node
/// of a set, and is told so where it is read.
void check_node_names(const Yaml& entry, const Scan& text) {
    const auto names = entry.find("nodes");
    if (!names) return;
    for (const Yaml& name : names->items()) {
        if (name.is_text() && name.text().find(' ') != std::string::npos &&
            name.text().find_first_of(",*") == std::string::npos)
            refuse_joined_name(name, text);
    }
}

/// What to ask of a block that `claims`, those of one set, name twice, at `first` and `again`: which block
/// was meant, where the variant of either line is one of blocks that the set claims nowhere.
std::string meant_block(const std::vector<std::pair<Yaml, Yaml>>& claims, std::size_t first,
                        std::size_t again, const Blocks& blocks) {
    std::set<std::string_view> claimed;
    for (const auto& [block, variant] : claims) claimed.insert(block.text());
    std::vector<std::string> asked;
    for (const std::size_t k : {first, again}) {
        const Yaml& variant = claims[k].second;
        if (!variant.is_text() || variant.text() == "empty") continue;
        if (k == again && claims[first].second.is_text() && claims[first].second.text() == variant.text())
            continue;
        std::vector<std::string> holders;
        for (const auto& [block, content] : blocks.named) {
            if (content.variants.count(variant.text()) != 0 && claimed.count(block) == 0)
                holders.push_back(block);
        }
        if (holders.empty()) continue;
        const bool is_both = claims[first].second.is_text() && claims[first].second.text() == variant.text();
        asked.push_back("'" + variant.text() + "' is a variant of " + listed_in_full(holders, " and ") +
                        ", which this set does not claim: is " +
                        (holders.size() == 1 ? "'" + holders[0] + "'" : "one of them") + " meant " +
                        (is_both ? "in one of the two claims" : "in the claim of '" + variant.text() + "'") +
                        "?");
    }
    if (asked.empty()) return ": which block was meant in one of the two claims?";
    std::string words = ": " + asked[0];
    for (std::size_t k = 1; k < asked.size(); ++k) words += " Or " + asked[k];
    return words;
}

/// Fails at the second claim of a block that `claims`, those of one set as written, claim twice.
void check_each_block_once(const std::vector<std::pair<Yaml, Yaml>>& claims, const Blocks& blocks) {
    std::map<std::string_view, std::size_t> seen;
    for (std::size_t k = 0; k < claims.size(); ++k) {
        const Yaml& block = claims[k].first;
        const auto [first, is_new] = seen.emplace(block.text(), k);
        if (is_new) continue;
        const Location& before = claims[first->second].first.where();
        block.fail(block.text() + " is claimed twice in this set, " +
                   (before.line == block.where().line ? "on this line" : "here and at " + before.text()) +
                   meant_block(claims, first->second, k, blocks));
    }
}

/// The claims of a set that has its own.
ValueSet read_own_set(const Yaml& entry, const std::string& group, const Blocks& blocks, const Scan& text) {
    entry.allow_fields(Entry::kValueSetOwnClaims);
    ValueSet set = {entry.where(), group, {}};
    const auto claims = entry["claims"].entries(Yaml::Repeats::kKept);
    check_each_block_once(claims, blocks);
    for (const auto& [block, variant] : claims) {
        set.claims.push_back(read_claim(block, variant, blocks, text));
    }
    if (set.claims.empty()) entry.fail("a value set needs a claim");
    return set;
}

/// The same_as of `entry`, a set that shares the claims of another.
Yaml same_as_of(const Yaml& entry) {
    entry.allow_fields(Entry::kValueSetSameAs);
    Yaml name = entry["same_as"];
    // "_" is a hole of a write, and "~" or "null" is nothing: neither names a node.
    if (name.text() == "_" || name.text().empty())
        name.fail("'same_as' " + std::string(field_of(Entry::kValueSetSameAs, "same_as").none));
    return name;
}

/// Of each node of a set that shares the claims of another, by its path from the root under each module:
/// the path that its same_as names, and where.
using Shared = std::map<std::string, std::pair<std::string, Location>>;

/// Fails at `name`, the same_as of a set for `module`, which names `path`, a node without claims of its own:
/// it tells the set at the end of the same_as that lead on from it, which holds claims, or where they end.
[[noreturn]] void refuse_lender(const Yaml& name, const std::string& module, const std::string& path,
                                const ValueSets& lenders, const Shared& shared, const Graph& graph) {
    const auto home = [&](const std::string& node) {
        return node == module ? std::string(".") : node.substr(module.size() + 1);
    };
    const std::string own = name.text() + " has no claims of its own under " + module;
    const auto first = shared.find(path);
    if (first == shared.end()) {
        // Its claims may be those of a set for other modules alone.
        std::vector<std::string> others;
        const ValueSet* set = nullptr;
        for (const std::string& other : graph.modules) {
            const auto found = lenders.find(name.text() == "." ? other : other + "/" + name.text());
            if (found == lenders.end()) continue;
            others.push_back(other);
            if (set == nullptr) set = &found->second;
        }
        if (set != nullptr) {
            name.fail(own + ": the claims at " + set->where.text() + " are for " + listed_in_full(others) +
                      " alone" +
                      (others.size() == 1 ? ": is this set too, with module: " + others.front() + "?" : ""));
        }
        name.fail(own + ", and shares none with same_as: name a node that has claims");
    }
    const std::string link = own + ": it shares those of " + home(first->second.first) + " with same_as at " +
                             first->second.second.text() +
                             ", and a set shares only the claims of a set that holds them";
    std::set<std::string> seen = {path};
    std::string end = first->second.first;
    for (auto next = first; seen.insert(end).second; end = next->second.first) {
        if (const auto lender = lenders.find(end); lender != lenders.end()) {
            name.fail(link + ": write same_as: " + home(end) + ", whose claims are at " +
                      lender->second.where.text());
        }
        next = shared.find(end);
        if (next == shared.end()) {
            name.fail(link + "; and the same_as that lead on from it end at " + home(end) +
                      ", which no value set gives claims under " + module);
        }
    }
    name.fail(link + "; and the same_as that lead on from it go round a ring back to " + home(end) +
              ", with no claims on it");
}

/// Binds the nodes of a set that shares the claims of another, one of `lenders`, with same_as. `shared` tells
/// where the nodes of every such set take theirs.
void bind_borrower(const Yaml& entry, const std::string& group, const ValueSets& lenders,
                   const Shared& shared, const Graph& graph, const fs::path& root, ValueSets& sets,
                   std::size_t& claims) {
    const Yaml name = same_as_of(entry);
    for (const std::string& module : modules_of(entry, graph, root)) {
        const std::string path = home_path(module, name, graph);
        const auto lender = lenders.find(path);
        if (lender == lenders.end()) refuse_lender(name, module, path, lenders, shared, graph);
        bind_nodes(entry, module, {entry.where(), group, lender->second.claims}, graph, sets, claims);
    }
}

}  // namespace

std::vector<std::pair<std::string, Location>> claims_naming(const fs::path& root,
                                                            const std::string& variant) {
    std::vector<std::pair<std::string, Location>> claims;
    const auto read = [&](const fs::path& file) {
        for (const Yaml& entry : Yaml::load(root, file).items()) {
            const auto own = entry.is_map() ? entry.find("claims") : std::nullopt;
            if (!own || !own->is_map()) continue;
            for (const auto& [block, claimed] : own->entries()) {
                if (claimed.is_text() && claimed.text() == variant)
                    claims.emplace_back(block.text(), claimed.where());
            }
        }
    };
    // What cannot be read is told where the claims are read in earnest.
    try {
        for (const fs::path& file : yaml_files(root, kValuesData)) {
            try {
                read(file);
            } catch (const Error&) {
                continue;
            }
        }
    } catch (const std::exception&) {
        return claims;
    }
    return claims;
}

ValueSets read_value_sets(const fs::path& root, const Graph& graph, const Blocks& blocks) {
    ValueSets sets;
    std::size_t claims = 0;
    std::vector<std::pair<Yaml, std::string>> borrowers;
    ModulesNamed named_so_far;
    for (const fs::path& file : yaml_files(root, kValuesData)) {
        const auto text = Yaml::read(root, file);
        for (const Yaml& entry : Yaml::load(file, text).items()) {
            refuse_every_module_listed(entry, graph);
            // Every field that a set may have, for a misspelt one to be told which it is near.
            entry.allow_fields(Entry::kValueSet);
            check_node_names(entry, *text);
            const auto set_module = entry.find("module");
            if (set_module && set_module->is_text())
                named_so_far[set_module->text()].push_back(set_module->where());
            const auto lender = entry.find("same_as");
            if (lender && entry.find("claims")) {
                lender->fail(
                    "a value set has claims of its own or shares those of another with same_as, not both");
            }
            if (lender) {
                borrowers.emplace_back(entry, file.stem().string());
                continue;
            }
            const ValueSet set = read_own_set(entry, file.stem().string(), blocks, *text);
            for (const std::string& module : modules_of(entry, graph, root))
                bind_nodes(entry, module, set, graph, sets, claims);
        }
    }

    Shared shared;
    for (const auto& [entry, group] : borrowers) {
        const Yaml name = same_as_of(entry);
        for (const std::string& module : modules_of(entry, graph, root)) {
            const std::string path = home_path(module, name, graph);
            for (const Yaml& node : entry["nodes"].items())
                shared.emplace(home_path(module, node, graph), std::pair{path, name.where()});
        }
    }
    const ValueSets lenders = sets;
    for (const auto& [entry, group] : borrowers)
        bind_borrower(entry, group, lenders, shared, graph, root, sets, claims);
    check_modules_named(graph, named_so_far);
    return sets;
}

std::set<std::string> claimed_variants(const ValueSets& sets, const std::string& block) {
    std::set<std::string> variants;
    for (const auto& [path, set] : sets) {
        for (const Claim& claim : set.claims) {
            if (claim.block == block && !claim.variant.empty()) variants.insert(claim.variant);
        }
    }
    return variants;
}

}  // namespace pqgen
