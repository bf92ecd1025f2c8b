// The folders of blocks/: one for each block, with its envelope, arrays, base values and variants, and
// "outside" for the base values that belong to no block.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/data_files.h"
#include "tools/pqgen/tables.h"
#include "tools/pqgen/writes.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {

/// A folder of blocks/, as read: its base.yaml, and each variant's file by the variant's name.
struct BlockFolder {
    std::string name;
    Yaml base;
    Arrays arrays;
    std::optional<Range> envelope;
    std::map<std::string, Yaml> variants;
};

/// The folders of `root`/blocks, which `blocks` lists, in the order of their names. The tables that their
/// files define go into `tables`.
std::vector<BlockFolder> read_folders(const std::filesystem::path& root, const Listing& blocks,
                                      Tables& tables);

/// "blk07" for 7.
std::string block_name(int number);

/// The number in a name from "blk00" to "blk70". Fails at `where` for any other name.
int block_number(const std::string& name, const Location& where);

/// Whether `name` is the name of a block, from "blk00" to "blk70".
bool is_block_name(std::string_view name);

/// What to say of `name`, which names no variant of `block`, where it names one of them, as `is_variant`
/// tells, in another spelling: as its file, "common.yaml", or with its block, "blk19/common". Nothing
/// otherwise.
std::string variant_spelling_hint(const std::string& name, const std::string& block,
                                  const std::function<bool(const std::string&)>& is_variant);

/// ": blk17 has a variant of that name, but `naming` names only variants of `block`", for a name that no
/// variant of `block` has and the blocks `holders` have, as a variant's `extends` or a claim of `block` may
/// name it; nothing where no other block has one.
std::string variant_of_other_blocks(const std::vector<std::string>& holders, const std::string& block,
                                    const std::string& naming);

}  // namespace pqgen
