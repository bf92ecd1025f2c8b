#include "tools/pqgen/tuning.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/pqgen/data_files.h"

namespace pqgen {
namespace {

/// Fails if two variants of `block` give the same bytes: a file copied whole, a variant that only names
/// another in `extends`, or one that writes only what its parents write. The heir is blamed, or else the
/// first by name, and the message names the other.
void check_variants_differ(const Block& block) {
    using Entry = std::pair<const std::string, Variant>;
    std::vector<const Entry*> sorted;
    for (const Entry& entry : block.variants) sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry* a, const Entry* b) { return a->second.content < b->second.content; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i - 1]->second.content != sorted[i]->second.content) continue;
        const auto extends = [&](const Entry& heir, const Entry& parent) {
            return block.lineage({heir.first}).count(parent.first) != 0;
        };
        const bool later_is_heir = extends(*sorted[i], *sorted[i - 1]);
        const Entry& copy = later_is_heir ? *sorted[i] : *sorted[i - 1];
        const Entry& model = later_is_heir ? *sorted[i - 1] : *sorted[i];
        const bool is_heir = extends(copy, model);
        throw Error(copy.second.where,
                    "the variant '" + copy.first + "' gives the same bytes as '" + model.first + "' (" +
                        model.second.where.text() + ")" + (is_heir ? ", which it extends" : "") +
                        ": write in it what differs, or claim '" + model.first + "' in its place");
    }
}

/// A variant that reaches no record, or leaves it as it was, is a slip: its author meant it to do something.
void check_variants_take_effect(const Tuning& tuning) {
    for (const auto& [block_name, block] : tuning.blocks.named) {
        const Bytes base = slice(tuning.blocks.base_image, block.envelope);
        std::vector<std::string> claimed;
        for (const std::string& name : claimed_variants(tuning.value_sets, block_name)) {
            const Variant& variant = block.variants.at(name);
            if (variant.content == base) {
                throw Error(variant.where,
                            "the variant '" + name + "' changes no byte; claim 'empty' instead");
            }
            claimed.push_back(name);
        }
        const std::set<std::string> used = block.lineage(claimed);
        for (const auto& [name, variant] : block.variants) {
            if (used.count(name) == 0) throw Error(variant.where, "nothing uses the variant '" + name + "'");
        }
        check_variants_differ(block);
    }
}

/// Fails unless `root` is a folder that holds data, naming it as it was given.
void check_root(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    const Location where = {std::make_shared<const std::string>(root.string()), 0};
    const std::string hint = ": name the folder that holds graph/, values/ and blocks/";
    if (!fs::exists(status)) throw Error(where, "there is no such data folder" + hint);
    if (!fs::is_directory(status)) throw Error(where, "this is a file, not a data folder" + hint);
    if (faccessat(AT_FDCWD, root.c_str(), R_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
        throw Error(where, "this folder cannot be read: pqgen may not list it or open what it holds (" +
                               std::string(std::strerror(errno)) +
                               "): give the user who runs the build the "
                               "right to, as with chmod u+rx");
    }
    const bool holds_data =
        std::any_of(kDataFolders.begin(), kDataFolders.end(),
                    [&](std::string_view folder) { return fs::exists(root / folder, error); });
    if (!holds_data) throw Error(where, "this folder holds no graph/, values/ or blocks/" + hint);
}

}  // namespace

Tuning read_tuning(const std::filesystem::path& root, const Listing& blocks) {
    check_root(root);
    const auto claims = [&](const std::string& variant) { return claims_naming(root, variant); };
    Tuning tuning = {read_graph(root), read_blocks(root, blocks, claims), {}};
    tuning.value_sets = read_value_sets(root, tuning.graph, tuning.blocks);
    check_variants_take_effect(tuning);
    return tuning;
}

}  // namespace pqgen
