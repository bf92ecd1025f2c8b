#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pqgen {

/// Who besides the one who runs pqgen, and root, may write to the file or folder whose status is `status`,
/// and whose access ACL is `acl`, as the file system stores it (the extended attribute
/// system.posix_acl_access), or none where it has none: "everyone (mode 777)", "the group NAME (mode 775)", a
/// user or a group that an entry of the ACL lets write through its mask ("the user NAME, by the folder's
/// ACL"), or "its owner, NAME", who may change its mode. A group counts where a user other than these two is
/// in it, as a member or as the group of their own. None if no one else may.
std::optional<std::string> others_who_may_write(const struct stat& status,
                                                const std::optional<std::string>& acl);

/// The access ACL of the file or folder open as `descriptor`, or of `path`, not following a link; none where
/// it has none.
std::optional<std::string> access_acl(int descriptor);
std::optional<std::string> access_acl(const std::filesystem::path& path);

/// The way from the root to a file or folder, as the kernel follows it: a name at a time, and through each
/// link, whose target is taken from the folder that holds the link.
struct Way {
    /// The path reached, from the root, with no link, "." or ".." in it; past a name that is missing, the
    /// rest of the path by its names.
    std::filesystem::path reached;
    /// Whether all of the way is there, and ends at a folder.
    bool is_there = false;
    /// Where a name of a link's target is missing, the link that the way took into it, from the folder where
    /// it left the path as given: a link that leads nowhere.
    std::optional<std::filesystem::path> link_to_nothing;
    /// Where others may change what the path names: the folder at fault and who. None if no one but root and
    /// the one who runs pqgen may.
    struct Fault {
        std::filesystem::path folder;
        /// Who may, in the words of others_who_may_write().
        std::string who;
        /// Whether `folder` is where the path ends, whose own files others may add or replace; else it is one
        /// on the way, in which they may replace the name that the way takes.
        bool is_end = false;
        /// Where `folder` is on the way, the name that the way takes there.
        std::string entry;
        /// Where `folder` keeps others from moving what is not theirs (the sticky bit, as of /tmp), the entry
        /// of theirs that the way takes there; else empty.
        std::string theirs;
    };
    std::optional<Fault> fault;
};

/// Follows `path`, from the working folder if it is relative, and judges each folder that a name is looked up
/// in: no one but root and the one who runs pqgen may write to it, unless it keeps others from moving what is
/// not theirs (the sticky bit) and the entry that the way takes there is root's or theirs. Where the way
/// ends, at a folder, no one else may write to it, sticky or not. A name that is missing in a folder with the
/// sticky bit is one that others may make.
Way follow_way(const std::filesystem::path& path);

}  // namespace pqgen
