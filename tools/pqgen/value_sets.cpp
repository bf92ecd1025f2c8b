#include "tools/pqgen/value_sets.h"

#include <algorithm>
#include <cctype>
#include <set>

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
    if (lower == "none" || lower == "off" || lower == "no" || lower == "null") {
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
    // "preview.yaml": the name of the variant's file.
    const std::string_view extension = kDataFileEnd;
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
        found->second.variants.count(name.substr(0, name.size() - extension.size())) != 0) {
        return ": a claim names the variant without '.yaml', as in '" +
               name.substr(0, name.size() - extension.size()) + "'";
    }
    // A block's number with two digits swapped or one wrong names another block that may well have the
    // variant.
    hint = did_you_mean(block, holders);
    return hint.empty() ? hint : ": a near block has it" + hint;
}

Claim read_claim(const Yaml& name, const Yaml& variant, const Blocks& blocks) {
    Claim claim = {name.text(), block_number(name.text(), name.where()), ""};
    if (variant.is_list() || variant.is_map()) {
        variant.fail("the claim of " + claim.block + " names one variant, not a list or a map");
    }
    if (!variant.is_text() || variant.text().empty()) {
        name.fail("the claim of " + claim.block + " names no variant; write 'empty' to keep the base values");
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

std::vector<std::string> modules_of(const Yaml& entry, const Graph& graph) {
    const auto module = entry.find("module");
    if (!module) return graph.modules;
    if (!module->is_text()) module->fail("'module' names one module; leave it out for a set that is for all");
    if (std::find(graph.modules.begin(), graph.modules.end(), module->text()) == graph.modules.end()) {
        module->fail("unknown module '" + module->text() + "'" +
                     did_you_mean(module->text(), {graph.modules.begin(), graph.modules.end()}));
    }
    return {module->text()};
}

/// "." is the module's own node.
std::string home_path(const std::string& module, const Yaml& name, const Graph& graph) {
    std::string path = name.text() == "." ? module : module + "/" + name.text();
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
    if (names.empty()) entry.fail("a value set needs a node");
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
        name.fail(first->first + " is in two value sets, here and at " + first->second.where.text());
    }
}

/// The claims of a set that has its own.
ValueSet read_own_set(const Yaml& entry, const std::string& group, const Blocks& blocks) {
    entry.allow_fields(Entry::kValueSetOwnClaims);
    ValueSet set = {entry.where(), group, {}};
    for (const auto& [block, variant] : entry["claims"].entries()) {
        set.claims.push_back(read_claim(block, variant, blocks));
    }
    if (set.claims.empty()) entry.fail("a value set needs a claim");
    return set;
}

/// Binds the nodes of a set that shares the claims of another, one of `lenders`, with same_as.
void bind_borrower(const Yaml& entry, const std::string& group, const ValueSets& lenders, const Graph& graph,
                   ValueSets& sets, std::size_t& claims) {
    entry.allow_fields(Entry::kValueSetSameAs);
    const Yaml name = entry["same_as"];
    // "_" is a hole of a write, and "~" or "null" is nothing: neither names a node.
    if (!name.is_text() || name.text() == "_" || name.text().empty()) {
        name.fail(
            "'same_as' names one node by its home path, such as capture/standard, and these nodes share "
            "its claims: write the home path, or give their claims in place of same_as");
    }
    for (const std::string& module : modules_of(entry, graph)) {
        const auto lender = lenders.find(home_path(module, name, graph));
        if (lender == lenders.end()) name.fail(name.text() + " has no claims of its own under " + module);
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
    for (const fs::path& file : yaml_files(root, kValuesData)) {
        for (const Yaml& entry : Yaml::load(root, file).items()) {
            // Every field that a set may have, for a misspelt one to be told which it is near.
            entry.allow_fields(Entry::kValueSet);
            const auto lender = entry.find("same_as");
            if (lender && entry.find("claims")) {
                lender->fail(
                    "a value set has claims of its own or shares those of another with same_as, not both");
            }
            if (lender) {
                borrowers.emplace_back(entry, file.stem().string());
                continue;
            }
            const ValueSet set = read_own_set(entry, file.stem().string(), blocks);
            for (const std::string& module : modules_of(entry, graph))
                bind_nodes(entry, module, set, graph, sets, claims);
        }
    }

    const ValueSets lenders = sets;
    for (const auto& [entry, group] : borrowers) bind_borrower(entry, group, lenders, graph, sets, claims);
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
