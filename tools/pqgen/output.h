#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pqgen {

/// Contents by path.
using Files = std::map<std::filesystem::path, std::string>;

/// Fails unless `output` lies outside the data that `data` holds: it may not be the data folder itself, nor
/// lie in its graph/, values/ or blocks/, where the generated files would be read as data.
void check_output_folder(const std::filesystem::path& data, const std::filesystem::path& output);

/// Writes `files` under `folder`, and removes the sources that the last run wrote there and this one does
/// not: those that its units, such as graph.cpp, include. No other file is removed. A file that already has
/// its content keeps its time, and the others are replaced only once all of them are written.
void write_files(const std::filesystem::path& folder, const Files& files);

}  // namespace pqgen
