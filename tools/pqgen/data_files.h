// The data files: finding them in the data's folders, and reading each with a bound.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/pqgen/data_names.h"
#include "tools/pqgen/error.h"

namespace pqgen {

/// Whether a folder may hold folders: blocks/ holds one for each block, and the others hold files alone.
enum class Subfolders { kRefused, kAllowed };

/// What a folder of the data holds, listed once and handed to each that looks at it.
struct Listing {
    std::filesystem::path folder;    ///< from the data folder
    std::vector<std::string> names;  ///< of all that it holds, hidden ones too, sorted
    std::error_code error;           ///< why it could not be listed, if it could not
};

/// Lists `root`/`folder`. A folder that is missing or cannot be read is listed with no names and the error,
/// which the reader of the folder tells.
Listing list_folder(const std::filesystem::path& root, const std::filesystem::path& folder);

/// The *.yaml files in `root`/`listing.folder`, as paths from `root`, sorted. Hidden files and editors'
/// backups are passed over; a file whose name is near a data file's, as "sets.YAML", "sets.yml" or
/// "sets.yaml ", is refused, and so is a folder unless `subfolders` allows it, as its files would be passed
/// over without a word.
std::vector<std::filesystem::path> yaml_files(const std::filesystem::path& root, const Listing& listing,
                                              Subfolders subfolders = Subfolders::kRefused);

/// The same for `root`/`folder`, which only this looks at.
inline std::vector<std::filesystem::path> yaml_files(const std::filesystem::path& root,
                                                     const std::filesystem::path& folder,
                                                     Subfolders subfolders = Subfolders::kRefused) {
    return yaml_files(root, list_folder(root, folder), subfolders);
}

/// The folders of the data, below the folder that pqgen is given.
inline constexpr std::array<std::string_view, 3> kDataFolders = {kGraphData, kValuesData, kBlocksData};

/// The most bytes that a data file may hold. The largest holds some 72 KB; a file far beyond is a slip, and
/// reading it could take more memory than a build should.
inline constexpr std::uintmax_t kLargestFile = std::uintmax_t{1} << 20;

/// The text of `root`/`file`, which must be a plain file on a disk of at most kLargestFile bytes: a pipe, a
/// device or a file of /proc could be read for ever. Errors name it as `file`.
std::string read_text(const std::filesystem::path& root, const std::filesystem::path& file);

/// U+FEFF in UTF-8: many editors save it as the first character of a file, where YAML takes it and it shows
/// as nothing. Anywhere else it is refused.
inline constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

/// The status of `root`/`path`, a data file if `is_file` or else a folder of the data, which is not_found
/// where it is missing. Fails, as refuse_unreadable() tells, where it is a link that leads to nothing or
/// round in a loop, or cannot be looked at.
std::filesystem::file_status status_of(const std::filesystem::path& root, const std::filesystem::path& path,
                                       bool is_file);

/// Fails at `path`, a data file if `is_file` or else a folder of the data, which the build cannot look at for
/// `error`: a link that leads to nothing or round in a loop, or one that it may not read.
[[noreturn]] void refuse_unreadable(const std::filesystem::path& path, const std::error_code& error,
                                    bool is_file);

/// A file or a folder of the data as a message names it for what is wrong with it as a whole, as with its
/// name, its kind or its reading: without a line, as no line of it is meant.
Location top_of(const std::filesystem::path& path);

/// The first line of a file's text, for what is wrong with the text as a whole, as that it holds no data.
Location first_line_of(const std::filesystem::path& file);

}  // namespace pqgen
