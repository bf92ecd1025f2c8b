#include "tools/pqgen/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The banner with which pqgen begins each source that it writes.
constexpr std::string_view kBanner = "// Written by pqgen";

/// What a file's draft is named after. A run writes its drafts only while it holds the lock, so any draft
/// that it finds is left by a run that stopped.
constexpr std::string_view kDraft = ".new";

/// The file in the output folder that a run holds a lock on while it writes there. It stays, as a lock file
/// that is removed can be locked by two runs at once.
constexpr const char* kLockFile = ".pqgen.lock";

/// The beginning of the name of each node's source.
constexpr std::string_view kSourceName = "pq_setting_k402fen";

constexpr const char* kEmptyOutput =
    "the output folder is given as an empty name: name the folder that pqgen writes into, such as "
    "build/generated";

[[noreturn]] void fail(const fs::path& path, const std::string& reason) {
    throw Error(Location(std::make_shared<const std::string>(path.string()), 0), reason);
}

bool begins_with(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// What went wrong with a file or folder of the output, and what to do, for the error number `error`.
std::string cause(int error) {
    std::string reason = std::strerror(error);
    if (error == ENOSPC || error == EDQUOT) return reason + ": make room on the disk, and run pqgen again";
    if (error == EACCES || error == EPERM || error == EROFS) {
        return reason + ": give an output folder that pqgen may write in";
    }
    return reason;
}

// The layout of the output, as emit() writes it: which names below the output folder are pqgen's own.

/// Whether `folder`, below the output folder, is one that holds the nodes' sources: graph/ and each group
/// of values/.
bool holds_sources(const fs::path& folder) {
    return folder == "graph" || folder.parent_path() == "values";
}

/// Whether pqgen makes a file named `name` in `folder`, which lies below the output folder.
bool is_pqgen_name(const fs::path& folder, std::string_view name) {
    if (folder.empty()) return name == "graph.cpp" || name == "values.cpp";
    if (folder == "core") return name == "base_image.bin";
    if (folder == "values" &&
        (name == "variants.h" || name == "variants.cpp" || name == "value_tables.bin")) {
        return true;
    }
    return holds_sources(folder) && begins_with(name, kSourceName) && ends_with(name, ".cpp");
}

/// Whether `path` names a file below a folder, with no "..", "." or root that could take it elsewhere.
bool is_plain_name(const fs::path& path) {
    return path.has_filename() && path.is_relative() &&
           std::none_of(path.begin(), path.end(),
                        [](const fs::path& name) { return name.empty() || name == "." || name == ".."; });
}

/// A folder held open. Its files and folders are reached from it, with no link followed, so that whatever
/// lies in the output folder, pqgen writes, renames and removes only there.
class Folder {
public:
    Folder(int descriptor, fs::path shown) : descriptor_(descriptor), shown_(std::move(shown)) {}
    Folder(Folder&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), shown_(std::move(other.shown_)) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder& operator=(Folder&&) = delete;
    ~Folder() {
        if (descriptor_ >= 0) close(descriptor_);
    }

    int descriptor() const { return descriptor_; }
    /// The folder's path as the caller named the output folder, for messages.
    const fs::path& shown() const { return shown_; }

    /// The status of `name` in this folder, and not of what it links to; none if it is missing.
    std::optional<struct stat> status_of(const std::string& name) const {
        struct stat status = {};
        if (fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return status;
    }

    /// The folder `name` in this one, made if `make` and it is missing. Fails, naming it, if a link, a file
    /// or anything else stands there, unless `quietly`: then it is none, as when it is missing.
    std::optional<Folder> folder(const std::string& name, bool make, bool quietly = false) const {
        const fs::path shown = shown_ / name;
        int descriptor = open_folder(name);
        if (descriptor < 0 && errno == ENOENT && make) {
            if (mkdirat(descriptor_, name.c_str(), 0777) != 0 && errno != EEXIST) {
                fail(shown, "cannot make this folder: " + cause(errno));
            }
            descriptor = open_folder(name);
        }
        if (descriptor >= 0) return Folder(descriptor, shown);
        const int error = errno;
        if (quietly || (error == ENOENT && !make)) return std::nullopt;
        const std::optional<struct stat> status = status_of(name);
        if (status && S_ISLNK(status->st_mode)) {
            fail(shown,
                 "this is a link, where pqgen keeps a folder of its own, and pqgen writes nothing through a "
                 "link: remove the link, or give another output folder");
        }
        if (status && !S_ISDIR(status->st_mode)) {
            fail(shown,
                 "this is no folder, where pqgen keeps a folder of its own: remove it, or give another "
                 "output folder");
        }
        fail(shown, "cannot open this folder: " + cause(error));
    }

    /// The names in this folder.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        const int descriptor = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* const listing = descriptor < 0 ? nullptr : fdopendir(descriptor);
        if (listing == nullptr) {
            if (descriptor >= 0) close(descriptor);
            return names;
        }
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(listing);
        return names;
    }

    /// Opens `name` if it is a plain file, and not a link, a pipe or a folder, else returns -1. With O_CREAT
    /// in `flags`, a missing file is made.
    int open_plain_file(const std::string& name, int flags = O_RDONLY) const {
        // A device is not even opened, as opening some has effects.
        const std::optional<struct stat> found = status_of(name);
        if (found ? !S_ISREG(found->st_mode) : (flags & O_CREAT) == 0) return -1;
        const int descriptor =
            openat(descriptor_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat status = {};
        if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return descriptor;
        if (descriptor >= 0) close(descriptor);
        return -1;
    }

private:
    int open_folder(const std::string& name) const {
        return openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    int descriptor_;
    fs::path shown_;
};

/// Up to `most` bytes of the plain file `name` in `folder`, or none if it is no plain file.
std::optional<std::string> start_of(const Folder& folder, const std::string& name, std::size_t most) {
    const int descriptor = folder.open_plain_file(name);
    if (descriptor < 0) return std::nullopt;
    std::string text(most, '\0');
    std::size_t size = 0;
    while (size < most) {
        const ssize_t count = read(descriptor, &text[size], most - size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        size += static_cast<std::size_t>(count);
    }
    close(descriptor);
    text.resize(size);
    return text;
}

/// Whether `name` in `folder` is a plain file that holds `content`.
bool holds(const Folder& folder, const std::string& name, const std::string& content) {
    const std::optional<struct stat> status = folder.status_of(name);
    if (!status || !S_ISREG(status->st_mode) || static_cast<std::size_t>(status->st_size) != content.size()) {
        return false;
    }
    return start_of(folder, name, content.size() + 1) == content;
}

/// Writes `content` to a new file `name` in `folder`, where nothing may stand, and not even a link: the draft
/// of `file`, which a message names. A draft that cannot be written whole is removed.
void write_draft(const Folder& folder, const std::string& name, const std::string& content,
                 const fs::path& file) {
    const fs::path shown = folder.shown() / name;
    const int descriptor =
        openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno == EEXIST) fail(shown, "a folder stands in the way of pqgen's draft: remove it");
        fail(file, "cannot write: " + cause(errno));
    }
    int error = 0;
    for (std::size_t done = 0; done < content.size() && error == 0;) {
        const ssize_t count = write(descriptor, content.data() + done, content.size() - done);
        if (count >= 0) done += static_cast<std::size_t>(count);
        if (count < 0 && errno != EINTR) error = errno;
    }
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0) return;
    unlinkat(folder.descriptor(), name.c_str(), 0);
    fail(file, "cannot write: " + cause(error));
}

/// Holds a lock on the output folder, for one run at a time, waiting while another run holds it.
class Lock {
public:
    explicit Lock(const Folder& folder) {
        const fs::path shown = folder.shown() / kLockFile;
        descriptor_ = folder.open_plain_file(kLockFile, O_RDWR | O_CREAT);
        const int error = errno;
        const bool is_read_only = descriptor_ < 0 && (error == EROFS || error == EACCES);
        if (is_read_only) descriptor_ = folder.open_plain_file(kLockFile);
        const std::optional<struct stat> found = folder.status_of(kLockFile);
        if (descriptor_ < 0 && found && !S_ISREG(found->st_mode)) {
            fail(shown, "this is no plain file, where pqgen keeps its lock: remove it");
        }
        // Where no lock can be made, no file can be written, and a run that needs to write names the file.
        if (descriptor_ < 0 && is_read_only) return;
        if (descriptor_ < 0) fail(shown, "cannot make pqgen's lock: " + cause(error));
        // A file system without locks takes one run at a time.
        if (flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
        std::cerr << shown_plainly(folder.shown().string())
                  << ": another pqgen is writing into this folder: waiting until it is done\n";
        while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
        if (descriptor_ >= 0) close(descriptor_);
    }

private:
    int descriptor_ = -1;
};

/// The folders below the output folder that a run writes in, each opened once.
class Output {
public:
    explicit Output(Folder top) { folders_.emplace(fs::path(), std::move(top)); }

    const Folder& top() const { return folders_.at(fs::path()); }

    /// The folder `path`, below the output folder, made with the folders that hold it where they are missing.
    const Folder& folder(const fs::path& path) {
        const auto known = folders_.find(path);
        if (known != folders_.end()) return known->second;
        const Folder& parent = folder(path.parent_path());
        return folders_.emplace(path, *parent.folder(path.filename().string(), true)).first->second;
    }

    /// Each folder in which pqgen may have left a file, and that is there: those that it writes in, and each
    /// group of values/, which a run before may have written in. A link or a file in place of a group is none
    /// of them.
    std::vector<std::pair<fs::path, Folder>> pqgen_folders() const {
        std::vector<std::pair<fs::path, Folder>> found;
        const int descriptor = openat(top().descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) found.emplace_back(fs::path(), Folder(descriptor, top().shown()));
        for (const char* name : {"core", "graph", "values"}) {
            std::optional<Folder> opened = top().folder(name, false, true);
            if (opened) found.emplace_back(name, std::move(*opened));
        }
        for (std::size_t at = 0; at < found.size(); ++at) {
            if (found[at].first != "values") continue;
            for (const std::string& group : found[at].second.names()) {
                std::optional<Folder> opened = found[at].second.folder(group, false, true);
                if (opened) found.emplace_back(fs::path("values") / group, std::move(*opened));
            }
        }
        return found;
    }

private:
    std::map<fs::path, Folder> folders_;
};

/// Removes what runs before left in the output folder and this one does not write: the drafts of a run that
/// stopped, and the nodes' sources that no unit includes now. Only what bears a name that pqgen makes, in a
/// folder that pqgen makes, and what is no folder: a link is removed itself, not what it leads to. A source
/// that does not begin with pqgen's banner is not pqgen's, and stays.
void remove_leftovers(Output& output, const Files& files) {
    for (const auto& [path, folder] : output.pqgen_folders()) {
        for (const std::string& name : folder.names()) {
            const std::optional<struct stat> status = folder.status_of(name);
            if (!status || S_ISDIR(status->st_mode)) continue;
            const std::string stem = name.substr(0, name.size() - kDraft.size());
            const bool is_draft =
                ends_with(name, kDraft) && (is_pqgen_name(path, stem) || files.count(path / stem) != 0);
            const bool is_stale = holds_sources(path) && is_pqgen_name(path, name) &&
                                  files.count(path / name) == 0 &&
                                  start_of(folder, name, kBanner.size()) == kBanner;
            if (is_draft || is_stale) unlinkat(folder.descriptor(), name.c_str(), 0);
        }
    }
}

/// `path` as an absolute path with no link, dot or separator at the end, as far as it exists.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) full = fs::absolute(path, error).lexically_normal();
    return full.has_filename() ? full : full.parent_path();
}

/// A folder's identity, which each of its names shares, through a link or a mount.
struct Identity {
    dev_t device;
    ino_t inode;

    bool operator<(const Identity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

/// The identity of the folder at `path`, following links, or none if it is no folder.
std::optional<Identity> identity_of(const fs::path& path) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

/// The folders of the data whose files pqgen reads, by identity, each with its name in the data: the data
/// folder itself as "", graph/, values/, blocks/ and each folder in blocks/, or what they link to.
std::map<Identity, std::string> data_folders(const fs::path& data) {
    std::map<Identity, std::string> folders;
    const auto add = [&](const fs::path& path, const std::string& name) {
        if (const std::optional<Identity> identity = identity_of(path)) folders.emplace(*identity, name);
    };
    add(data, "");
    for (const char* folder : {"graph", "values", "blocks"}) add(data / folder, std::string(folder) + "/");
    std::error_code error;
    for (fs::directory_iterator entry(data / "blocks", error), end; !error && entry != end;
         entry.increment(error)) {
        add(entry->path(), "blocks/" + entry->path().filename().string() + "/");
    }
    return folders;
}

/// The output folder `folder`, opened, and made with the folders that hold it where they are missing.
Folder open_output_folder(const fs::path& folder) {
    const fs::path full = resolved(folder);
    std::error_code made;
    fs::create_directories(full, made);
    const int descriptor = open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) return {descriptor, folder};
    const int error = errno;
    std::error_code missing;
    if (error == ENOTDIR && fs::exists(full, missing)) {
        fail(folder, "this is no folder: give a folder for pqgen's output");
    }
    if (error == ENOTDIR) {
        fail(folder, "a file stands where a folder of this path belongs: give a folder for pqgen's output");
    }
    fail(folder, "cannot make or open the output folder: " + cause(made ? made.value() : error));
}

/// Writes each of `files` whose content changes. Each is written to a draft first, and the drafts replace the
/// files only once all are written, so that a run that stops early leaves the files as they were. A draft in
/// the way is left by a run that stopped, or planted: it goes, and a link goes itself, not what it leads to.
void replace_changed(Output& output, const Files& files) {
    std::vector<std::pair<const Folder*, std::string>> changed;
    std::size_t renamed = 0;
    try {
        for (const auto& [path, content] : files) {
            if (!is_plain_name(path)) {
                throw std::invalid_argument("not a file below the output folder: " + path.string());
            }
            const Folder& in = output.folder(path.parent_path());
            const std::string name = path.filename().string();
            if (holds(in, name, content)) continue;
            const std::string draft = name + std::string(kDraft);
            unlinkat(in.descriptor(), draft.c_str(), 0);
            write_draft(in, draft, content, in.shown() / name);
            changed.emplace_back(&in, name);
        }
        for (; renamed < changed.size(); ++renamed) {
            const auto& [in, name] = changed[renamed];
            const std::string draft = name + std::string(kDraft);
            if (renameat(in->descriptor(), draft.c_str(), in->descriptor(), name.c_str()) == 0) continue;
            fail(in->shown() / name, errno == EISDIR ? "a folder stands where pqgen writes a file: remove it"
                                                     : "cannot replace this file: " + cause(errno));
        }
    } catch (...) {
        for (std::size_t at = renamed; at < changed.size(); ++at) {
            unlinkat(changed[at].first->descriptor(), (changed[at].second + std::string(kDraft)).c_str(), 0);
        }
        throw;
    }
}

/// The name in the data of the folder at `path`, among `folders`, or none if it is none of them.
std::optional<std::string> data_name(const std::map<Identity, std::string>& folders, const fs::path& path) {
    const std::optional<Identity> identity = identity_of(path);
    const auto found = identity ? folders.find(*identity) : folders.end();
    if (found == folders.end()) return std::nullopt;
    return found->second;
}

/// Fails if `output` is the data folder or lies in one of the data's `folders`. The output folder and each
/// folder that holds it are compared by identity, as a link or a mount gives a folder of the data another
/// name. The data folder, whose path is `root`, may hold the output folder, as long as graph/, values/ or
/// blocks/ does not.
void check_what_holds(const std::map<Identity, std::string>& folders, const fs::path& root,
                      const fs::path& output) {
    const std::string hint =
        ", and pqgen's files would be read as data: give a folder outside graph/, values/ and blocks/, "
        "such as build/generated";
    const fs::path out = resolved(output);
    for (fs::path folder = out;; folder = folder.parent_path()) {
        const std::optional<std::string> name = data_name(folders, folder);
        if (name && name->empty() && folder == out) {
            fail(output, "the output folder is the data folder" + hint);
        }
        if (name && !name->empty()) {
            const bool is_other_name = folder != root / fs::path(*name).parent_path();
            fail(output,
                 "the output folder lies in the data's " + *name +
                     (is_other_name ? ", which " + folder.string() + " is by a link or a mount" : "") + hint);
        }
        if (folder == folder.parent_path()) return;
    }
}

/// Fails if a folder below `output` that pqgen writes in, as far as it is there, is one of the data's
/// `folders`. A link there is refused as pqgen writes, but a mount is a folder.
void check_what_is_held(const std::map<Identity, std::string>& folders, const fs::path& output) {
    const fs::path out = resolved(output);
    std::vector<fs::path> below = {"core", "graph", "values"};
    std::error_code error;
    for (fs::directory_iterator entry(out / "values", error), end; !error && entry != end;
         entry.increment(error)) {
        below.push_back("values" / entry->path().filename());
    }
    for (const fs::path& folder : below) {
        if (!fs::is_directory(fs::symlink_status(out / folder, error))) continue;
        const std::optional<std::string> name = data_name(folders, out / folder);
        if (!name) continue;
        fail(output / folder, "this is " + (name->empty() ? "the data folder" : "the data's " + *name) +
                                  ", and pqgen would write its files into the data: give an output folder "
                                  "outside the data, such as build/generated");
    }
}

}  // namespace

void check_output_folder(const fs::path& data, const fs::path& output) {
    if (data.empty()) {
        throw std::invalid_argument(
            "the data folder is given as an empty name: name the folder that holds graph/, values/ and "
            "blocks/");
    }
    if (output.empty()) throw std::invalid_argument(kEmptyOutput);
    const std::map<Identity, std::string> folders = data_folders(data);
    check_what_holds(folders, resolved(data), output);
    check_what_is_held(folders, output);
}

void write_files(const fs::path& folder, const Files& files) {
    if (folder.empty()) throw std::invalid_argument(kEmptyOutput);
    Output output(open_output_folder(folder));
    const Lock lock(output.top());
    replace_changed(output, files);
    remove_leftovers(output, files);
}

}  // namespace pqgen
