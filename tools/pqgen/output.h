#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pqgen {

/// Contents by path.
using Files = std::map<std::filesystem::path, std::string>;

/// Writes `files` under `folder` and removes the sources of nodes that are gone. A file that already has its
/// content keeps its time, and the others are replaced only once all of them are written.
void write_files(const std::filesystem::path& folder, const Files& files);

}  // namespace pqgen
