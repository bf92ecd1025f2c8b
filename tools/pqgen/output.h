#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tools/pqgen/data_files.h"

namespace pqgen {

/// Contents by path.
using Files = std::map<std::filesystem::path, std::string>;

/// The output folder, held open from the moment it is checked to the last write. Whatever its path names
/// meanwhile, pqgen writes, renames and removes only through what it holds.
class OutputFolder {
public:
    struct Held;

    explicit OutputFolder(std::unique_ptr<const Held> held);
    ~OutputFolder();

    const Held& held() const { return *held_; }

private:
    std::unique_ptr<const Held> held_;
};

/// Opens the output folder `output`, and fails unless it lies outside the data that `data` holds: it may not
/// be the data folder itself, nor lie in its graph/, values/ or blocks/, where the generated files would be
/// read as data, nor hold one of them where pqgen writes. Folders are compared by identity, whatever links or
/// mounts name them. Neither may be empty.
///
/// Fails too where others may write to the output folder, or may put another in its place, as follow_way()
/// judges it: a folder that everyone may write to, such as /tmp, one that a group with other members may
/// write to, one whose ACL lets another user or such a group write, one that another user owns, and one on a
/// way from the root, or through a link, where a folder lets others move what it holds.
///
/// A link on the way to `output` is followed here, once, and never again; one that leads nowhere is refused.
/// Where the output folder is missing, the nearest folder that holds it is held, and the rest is made in it
/// only once there is something to write.
OutputFolder open_output_folder(const std::filesystem::path& data, const std::filesystem::path& output);

/// The same, with the data's blocks/ as `blocks` lists it.
OutputFolder open_output_folder(const std::filesystem::path& data, const Listing& blocks,
                                const std::filesystem::path& output);

/// Writes `files` into `output`, one run at a time: a run waits, and says so, while another writes there. A
/// file that already has its content keeps its time; one that is missing is written where it belongs, and the
/// others are written to drafts that replace them only once all are written. Below the output folder,
/// nothing is written, renamed or removed through a link: a link, or a file, where a folder of the output
/// belongs is refused, and so is a folder where a file belongs. Fails, and writes nothing, if the output
/// folder's path no longer leads to the folder that was checked. Where it fails before it replaces a file,
/// it removes what it wrote, and the folders below the output folder that it made.
///
/// SIGINT, SIGTERM and SIGHUP, unless ignored, wait while it writes: before it replaces a file, it removes
/// what it wrote, and once it replaces them, it finishes. Then the signal takes its course.
///
/// Then it removes what runs before left and this one does not write, as far as pqgen makes its name: the
/// drafts of a run that stopped, and the nodes' sources, such as graph/NODE.cpp, that begin with pqgen's
/// banner. No other file is removed.
void write_files(const OutputFolder& output, const Files& files);

/// The same into the folder `folder`, which is compared with no data.
void write_files(const std::filesystem::path& folder, const Files& files);

}  // namespace pqgen
