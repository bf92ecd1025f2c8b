#include "tools/pqgen/who_may_write.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The tags of an ACL's entries, and the bit of write in their permissions, as the file system stores them.
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObject = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclWrite = 0x02;
/// The version that begins a stored ACL, and the size of its header and of each entry: a tag and permissions
/// of 16 bits, and the id of a user or a group of 32 bits, little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
/// As many links as the kernel follows on one path.
constexpr int kMostLinks = 40;

/// The unsigned little-endian number of `size` bytes at `at` in `bytes`.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string user_name(uid_t user) {
    const passwd* const entry = getpwuid(user);
    return entry == nullptr ? std::to_string(user) : std::string(entry->pw_name);
}

std::string group_name(gid_t group) {
    const struct group* const entry = getgrgid(group);
    return entry == nullptr ? std::to_string(group) : std::string(entry->gr_name);
}

/// Whether `user` is one whose writes pqgen fears: neither root, who may write anywhere, nor the one who runs
/// it.
bool is_other(uid_t user) {
    return user != 0 && user != geteuid();
}

/// Whether a user other than root and the one who runs pqgen is in the group `group`, as a member of any
/// entry of the group database that holds its id (two names may share one, and getgrgid gives the first
/// alone) or as the group of their own.
bool has_others(gid_t group) {
    std::vector<std::string> members;
    setgrent();
    while (const struct group* entry = getgrent()) {
        if (entry->gr_gid != group) continue;
        for (char** member = entry->gr_mem; *member != nullptr; ++member) members.emplace_back(*member);
    }
    endgrent();
    for (const std::string& member : members) {
        const passwd* const user = getpwnam(member.c_str());
        if (user == nullptr || is_other(user->pw_uid)) return true;
    }
    bool found = false;
    setpwent();
    while (const passwd* user = getpwent()) {
        if (user->pw_gid == group && is_other(user->pw_uid)) {
            found = true;
            break;
        }
    }
    endpwent();
    return found;
}

/// The user or group that an entry of the ACL `acl` lets write through its mask and that others are in; empty
/// if none, or if the ACL cannot be read, where the mode's bits tell.
std::string acl_writer(const std::string& acl, gid_t owning_group) {
    if (acl.size() < kAclHeader || little_endian(acl, 0, 4) != kAclVersion) return "";
    std::uint16_t mask = 07;
    for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
        if (little_endian(acl, at, 2) == kAclMask)
            mask = static_cast<std::uint16_t>(little_endian(acl, at + 2, 2));
    }
    for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
        const auto tag = static_cast<std::uint16_t>(little_endian(acl, at, 2));
        const std::uint32_t permissions = little_endian(acl, at + 2, 2);
        const std::uint32_t id = little_endian(acl, at + 4, 4);
        if ((permissions & mask & kAclWrite) == 0) continue;
        if (tag == kAclUser && is_other(id)) return "the user " + user_name(id);
        if (tag == kAclGroup && has_others(id)) return "the group " + group_name(id);
        if (tag == kAclGroupObject && has_others(owning_group))
            return "the group " + group_name(owning_group);
    }
    return "";
}

std::optional<std::string> acl_from(ssize_t size, std::string& acl) {
    if (size < 0) return std::nullopt;
    acl.resize(static_cast<std::size_t>(size));
    return acl;
}

/// The names of `path`, split at each "/", as the kernel reads them: an empty name, as of "a//b", is none.
std::vector<std::string> names_of(const std::string& path) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

/// The target of the link `path`, or none where it cannot be read.
std::optional<std::string> target_of(const fs::path& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t size = readlink(path.c_str(), target.data(), target.size());
        if (size < 0) return std::nullopt;
        if (static_cast<std::size_t>(size) < target.size()) {
            target.resize(static_cast<std::size_t>(size));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

/// The fault of `folder`, which a way looks the entry `entry` up in (none where it is missing), or where the
/// way ends if `is_end`; none if no one else may change what the way names there.
std::optional<Way::Fault> fault_of(const fs::path& folder, const std::string& name, const struct stat* entry,
                                   bool is_end) {
    struct stat status = {};
    if (lstat(folder.c_str(), &status) != 0) return std::nullopt;  // gone: judged by the folders above it
    const std::optional<std::string> who = others_who_may_write(status, access_acl(folder));
    if (!who) return std::nullopt;
    const bool is_owners = is_other(status.st_uid);
    const bool is_sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    // A name that is missing there is one that they may make.
    if (!is_end && !is_owners && is_sticky && entry != nullptr && !is_other(entry->st_uid))
        return std::nullopt;
    Way::Fault fault{folder, *who, is_end, is_end ? "" : name, ""};
    // The sticky bit keeps others from what is not theirs, but not the folder's owner.
    if (!is_end && is_owners && is_sticky) fault.who = "its owner, " + user_name(status.st_uid);
    if (!is_end && !is_owners && is_sticky && entry != nullptr) fault.theirs = user_name(entry->st_uid);
    return fault;
}

/// A walk along a path from the root, a name at a time, as the kernel takes it, judging each folder that it
/// looks a name up in.
class Walk {
public:
    explicit Walk(std::vector<std::string> names) : pending_(names.rbegin(), names.rend()) {}

    /// Takes the next name of the way; false once there is none.
    bool take_next() {
        if (pending_.empty()) return false;
        const std::string name = std::move(pending_.back());
        pending_.pop_back();
        if (pending_.size() < link_floor_) link_floor_ = SIZE_MAX;
        if (name == ".") return true;
        if (name == ".." && beyond_.empty()) {
            current_ = current_.parent_path();
        } else if (name == "..") {
            beyond_.pop_back();
        } else if (!beyond_.empty()) {
            beyond_.push_back(name);
        } else {
            look_up(name);
        }
        return true;
    }

    /// The way, once it is all taken.
    Way end() {
        way_.reached = current_;
        for (const std::string& name : beyond_) way_.reached /= name;
        way_.is_there = beyond_.empty();
        if (way_.is_there) judge("", nullptr, true);
        return std::move(way_);
    }

private:
    /// Looks `name` up in the current folder, and goes on to what it names.
    void look_up(const std::string& name) {
        const bool is_from_link = link_floor_ != SIZE_MAX;
        const fs::path child = current_ / name;
        struct stat status = {};
        if (lstat(child.c_str(), &status) != 0) {
            if (is_from_link && !way_.link_to_nothing) way_.link_to_nothing = link_;
            judge(name, nullptr, false);
            beyond_.push_back(name);
            return;
        }
        judge(name, &status, false);
        const bool is_link = S_ISLNK(status.st_mode);
        const std::optional<std::string> target =
            is_link && links_ < kMostLinks ? target_of(child) : std::nullopt;
        if (target) {
            ++links_;
            if (!is_from_link) link_ = child;
            link_floor_ = std::min(link_floor_, pending_.size());
            if (!target->empty() && target->front() == '/') current_ = "/";
            const std::vector<std::string> names = names_of(*target);
            pending_.insert(pending_.end(), names.rbegin(), names.rend());
            return;
        }
        // One link too many, as the kernel counts them, or one that cannot be read, leads nowhere.
        if (is_link && !way_.link_to_nothing) way_.link_to_nothing = is_from_link ? link_ : child;
        if (S_ISDIR(status.st_mode)) {
            current_ = child;
        } else {
            beyond_.push_back(name);
        }
    }

    /// Judges the current folder, where the way looks up `name`, or ends if `is_end`.
    void judge(const std::string& name, const struct stat* entry, bool is_end) {
        // The fault nearest to where the way ends is named: the one that its owner is likeliest to mend.
        if (std::optional<Way::Fault> fault = fault_of(current_, name, entry, is_end)) {
            way_.fault = std::move(fault);
        }
    }

    /// The names still to take, the last first.
    std::vector<std::string> pending_;
    Way way_;
    /// The folder reached, and the names past it that are missing or no folder.
    fs::path current_ = "/";
    std::vector<std::string> beyond_;
    int links_ = 0;
    /// The names of links' targets lie in `pending_` from this depth up; none where it is SIZE_MAX. `link_`
    /// is the link that the way took into them from the path as given.
    std::size_t link_floor_ = SIZE_MAX;
    fs::path link_;
};

}  // namespace

std::optional<std::string> others_who_may_write(const struct stat& status,
                                                const std::optional<std::string>& acl) {
    std::string digits;
    for (unsigned bits = status.st_mode & 07777; bits != 0 || digits.empty(); bits >>= 3) {
        digits.insert(digits.begin(), static_cast<char>('0' + (bits & 7)));
    }
    const std::string mode = " (mode " + digits + ")";
    if ((status.st_mode & S_IWOTH) != 0) return "everyone" + mode;
    // With an ACL, the mode's bits of the group are its mask, and its entries tell who.
    if (acl) {
        std::string writer = acl_writer(*acl, status.st_gid);
        if (!writer.empty()) return writer + " (by its ACL, with mode " + digits + ")";
    } else if ((status.st_mode & S_IWGRP) != 0 && has_others(status.st_gid)) {
        return "the group " + group_name(status.st_gid) + mode;
    }
    if (is_other(status.st_uid)) return "its owner, " + user_name(status.st_uid);
    return std::nullopt;
}

std::optional<std::string> access_acl(int descriptor) {
    std::string acl(256, '\0');
    ssize_t size = fgetxattr(descriptor, "system.posix_acl_access", acl.data(), acl.size());
    if (size < 0 && errno == ERANGE) {
        acl.resize(static_cast<std::size_t>(
            std::max<ssize_t>(fgetxattr(descriptor, "system.posix_acl_access", nullptr, 0), 0)));
        size = fgetxattr(descriptor, "system.posix_acl_access", acl.data(), acl.size());
    }
    return acl_from(size, acl);
}

std::optional<std::string> access_acl(const fs::path& path) {
    std::string acl(256, '\0');
    ssize_t size = lgetxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
    if (size < 0 && errno == ERANGE) {
        acl.resize(static_cast<std::size_t>(
            std::max<ssize_t>(lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), 0)));
        size = lgetxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
    }
    return acl_from(size, acl);
}

Way follow_way(const fs::path& path) {
    std::string start = path.string();
    if (path.is_relative()) {
        std::string here(4096, '\0');
        while (getcwd(here.data(), here.size()) == nullptr && errno == ERANGE) here.resize(here.size() * 2);
        here.resize(std::strlen(here.c_str()));
        start = here + "/" + start;
    }
    Walk walk(names_of(start));
    while (walk.take_next()) {
    }
    return walk.end();
}

}  // namespace pqgen
