#include "tools/pqgen/block_folders.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

#include "core/lumetra_params.h"
#include "tools/pqgen/data_files.h"
#include "tools/pqgen/data_names.h"
#include "tools/pqgen/fields.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/spellings.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The folders of blocks/, which `blocks` lists, hidden ones too.
std::set<std::string> folder_names(const fs::path& root, const Listing& blocks) {
    for (const fs::path& file : yaml_files(root, blocks, Subfolders::kAllowed)) {
        throw Error(top_of(file), "this file belongs in the folder of a block");
    }
    // In the order of their names, so that the same one is blamed each time.
    std::error_code error;
    std::set<std::string> names;
    for (const std::string& name : blocks.names) {
        const bool is_folder = fs::is_directory(root / kBlocksData / name, error);
        if (error) refuse_unreadable(fs::path(kBlocksData) / name, error, false);
        if (is_folder) names.insert(name);
    }
    return names;
}

/// Fails unless `root`/`folder` holds a base.yaml that the build can read.
void check_base_present(const fs::path& root, const fs::path& folder) {
    const fs::path base = folder / kBaseFile;
    if (fs::exists(status_of(root, base, true))) return;
    throw Error(top_of(base),
                "missing: each folder of blocks/ has a base.yaml" +
                    std::string(folder.filename() == fs::path(kOutside) ? "" : " with its envelope"));
}

/// Fails if `file`, an entry of `kind`, has a list of entries that holds none, as `writes` do where all of
/// them are commented out: the variant, or the base, would lose its values without a word. `mend` ends the
/// message.
void check_entries_hold_some(const Yaml& file, Entry kind, const char* mend) {
    for (const auto& [key, value] : file.entries()) {
        const Field& field = field_of(kind, key.text());
        if (field.holds != Holds::kEntries || !value.items().empty()) continue;
        key.fail("'" + key.text() + "' " + std::string(field.none) + mend);
    }
}

BlockFolder read_folder(const fs::path& root, const std::string& name, Tables& tables) {
    const fs::path path = fs::path(kBlocksData) / name;
    // The folder's files are listed first, so that a base.yaml under a name near its own is told by name.
    const std::vector<fs::path> files = yaml_files(root, path);
    check_base_present(root, path);
    BlockFolder folder = {name, Yaml::load(root, path / kBaseFile), {}, {}, {}};
    const Yaml& base = folder.base;
    if (name == kOutside) {
        base.allow_fields(Entry::kOutsideBase);
    } else {
        block_number(name, base.where());
        base.allow_fields(Entry::kBlockBase);
        folder.envelope = read_range_field(base, Entry::kBlockBase, "envelope");
    }
    check_entries_hold_some(base, name == kOutside ? Entry::kOutsideBase : Entry::kBlockBase, "");
    if (const auto arrays = base.find("arrays")) folder.arrays = read_arrays(*arrays, folder.envelope);
    if (const auto own = base.find("tables")) tables.define(name, *own);

    for (const fs::path& file : files) {
        if (file.stem() == kBaseName) continue;
        const Yaml yaml = Yaml::load(root, file);
        yaml.allow_fields(Entry::kVariant);
        const auto own = yaml.find("tables");
        if (own) tables.define(name, *own);
        if (!yaml.find("writes") && !yaml.find("extends")) {
            if (own && !own->entries().empty()) continue;
            yaml.fail(
                "this file holds nothing: a variant has 'writes' or 'extends', and a file of tables "
                "has 'tables'; fill it, or remove the file");
        }
        if (!folder.envelope) yaml.fail("only a block has variants");
        if (file.stem() == "empty") {
            yaml.fail(
                "a variant cannot be named 'empty': a claim of 'empty' holds the block at its base "
                "values; rename the file");
        }
        check_entries_hold_some(yaml, Entry::kVariant, " if the variant only extends others");
        folder.variants.emplace(file.stem().string(), yaml);
    }
    return folder;
}

/// Fails at `where` for `name`, which is no block's.
[[noreturn]] void refuse_block(const std::string& name, const Location& where) {
    // "blk1", "Blk1" or "blk001": a block's number with another count of digits, which many names are as
    // near to.
    std::string prefix = name.substr(0, 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool is_number = name.size() > 3 && name.size() <= 7 && prefix == "blk" &&
                           name.find_first_not_of("0123456789", 3) == std::string::npos;
    const std::uint64_t numbered =
        is_number ? value_of_digits(name.substr(3), 10).value_or(pq::kBlockCount) : 0;
    if (is_number && numbered < pq::kBlockCount) {
        throw Error(where, "unknown block '" + name + "', did you mean '" +
                               block_name(static_cast<int>(numbered)) + "'?");
    }
    // "19": a block's number without its "blk".
    const bool is_bare =
        !name.empty() && name.size() <= 4 && name.find_first_not_of("0123456789") == std::string::npos;
    const std::uint64_t bare = is_bare ? value_of_digits(name, 10).value_or(pq::kBlockCount) : 0;
    if (is_bare && bare < pq::kBlockCount) {
        throw Error(where, "unknown block '" + name +
                               "': a block is named with 'blk' and two digits, as in '" +
                               block_name(static_cast<int>(bare)) + "'");
    }
    // "blk65 capture" or "blk65=capture": a block and a word after it that a ':' was meant to part, as in a
    // claim.
    const std::size_t rest = name.find_first_not_of(" \t=", 5);
    if (name.size() > 5 && is_block_name(name.substr(0, 5)) &&
        std::string_view(" \t=").find(name[5]) != std::string_view::npos && rest != std::string::npos) {
        throw Error(where, "unknown block '" + name + "': is the ':' after '" + name.substr(0, 5) +
                               "' missing, as in '" + name.substr(0, 5) + ": " + name.substr(rest) + "'?");
    }
    std::vector<std::string> names;
    names.reserve(pq::kBlockCount);
    for (int number = 0; number < pq::kBlockCount; ++number) names.push_back(block_name(number));
    const std::string hint = did_you_mean(name, {names.begin(), names.end()});
    throw Error(where,
                "unknown block '" + name + "'" +
                    (hint.empty() ? ": the blocks are " + names.front() + " to " + names.back() : hint));
}

}  // namespace

std::vector<BlockFolder> read_folders(const fs::path& root, const Listing& blocks, Tables& tables) {
    std::vector<BlockFolder> folders;
    for (const std::string& name : folder_names(root, blocks))
        folders.push_back(read_folder(root, name, tables));
    return folders;
}

std::string block_name(int number) {
    return (number < 10 ? "blk0" : "blk") + std::to_string(number);
}

int block_number(const std::string& name, const Location& where) {
    for (int number = 0; number < pq::kBlockCount; ++number) {
        if (name == block_name(number)) return number;
    }
    refuse_block(name, where);
}

bool is_block_name(std::string_view name) {
    for (int number = 0; number < pq::kBlockCount; ++number) {
        if (name == block_name(number)) return true;
    }
    return false;
}

std::string variant_spelling_hint(const std::string& name, const std::string& block,
                                  const std::function<bool(const std::string&)>& is_variant) {
    const std::string_view extension = kDataFileEnd;
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
        is_variant(name.substr(0, name.size() - extension.size()))) {
        return ": a variant is named without '.yaml', as in '" +
               name.substr(0, name.size() - extension.size()) + "'";
    }
    const std::string own = block + "/";
    if (name.compare(0, own.size(), own) == 0 && is_variant(name.substr(own.size()))) {
        return ": a variant of " + block + " is named without its block, as in '" + name.substr(own.size()) +
               "'";
    }
    return "";
}

std::string variant_of_other_blocks(const std::vector<std::string>& holders, const std::string& block,
                                    const std::string& naming) {
    if (holders.empty()) return "";
    return ": " + listed(holders) + (holders.size() == 1 ? " has a variant" : " have variants") +
           " of that name, but " + naming + " names only variants of " + block;
}

}  // namespace pqgen
