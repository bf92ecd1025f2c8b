#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pqgen {

/// Contents by path.
using Files = std::map<std::filesystem::path, std::string>;

/// Fails unless `output` lies outside the data that `data` holds: it may not be the data folder itself, nor
/// lie in its graph/, values/ or blocks/, where the generated files would be read as data, nor hold one of
/// them where pqgen writes. Folders are compared by identity, whatever links or mounts name them. Neither may
/// be empty.
void check_output_folder(const std::filesystem::path& data, const std::filesystem::path& output);

/// Writes `files` under `folder`, one run at a time: a run waits, and says so, while another writes there. A
/// file that already has its content keeps its time, and the others are replaced only once all of them are
/// written. Below `folder`, nothing is written, renamed or removed through a link: a link, or a file, where a
/// folder of the output belongs is refused, and so is a folder where a file belongs.
///
/// Then it removes what runs before left and this one does not write, as far as pqgen makes its name: the
/// drafts of a run that stopped, and the nodes' sources, such as graph/NODE.cpp, that begin with pqgen's
/// banner. No other file is removed.
void write_files(const std::filesystem::path& folder, const Files& files);

}  // namespace pqgen
