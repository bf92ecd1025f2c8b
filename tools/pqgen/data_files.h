// The data files: finding them in the data's folders, and reading each with a bound.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {

/// Whether a folder may hold folders: blocks/ holds one for each block, and the others hold files alone.
enum class Subfolders { kRefused, kAllowed };

/// The *.yaml files in `root`/`folder`, as paths from `root`, sorted. Hidden files and editors' backups are
/// passed over; a file that ends in .yaml in other letters' case, or in .yml, is refused, and so is a folder
/// unless `subfolders` allows it, as its files would be passed over without a word.
std::vector<std::filesystem::path> yaml_files(const std::filesystem::path& root,
                                              const std::filesystem::path& folder,
                                              Subfolders subfolders = Subfolders::kRefused);

/// The folders of the data, below the folder that pqgen is given.
inline constexpr std::array<const char*, 3> kDataFolders = {"graph", "values", "blocks"};

/// The most bytes that a data file may hold. The largest holds some 72 KB; a file far beyond is a slip, and
/// reading it could take more memory than a build should.
inline constexpr std::uintmax_t kLargestFile = std::uintmax_t{1} << 20;

/// The text of `root`/`file`, which must be a plain file on a disk of at most kLargestFile bytes: a pipe, a
/// device or a file of /proc could be read for ever. Errors name it as `file`.
std::string read_text(const std::filesystem::path& root, const std::filesystem::path& file);

/// U+FEFF in UTF-8: many editors save it as the first character of a file, where YAML takes it and it shows
/// as nothing. Anywhere else it is refused.
inline constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

/// The first line of a file, for what is wrong with it as a whole.
Location top_of(const std::filesystem::path& file);

}  // namespace pqgen
