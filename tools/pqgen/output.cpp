#include "tools/pqgen/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tools/pqgen/data_files.h"
#include "tools/pqgen/error.h"
#include "tools/pqgen/output_names.h"
#include "tools/pqgen/who_may_write.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The file in the output folder that a run holds a lock on while it writes there. It stays, as a lock file
/// that is removed can be locked by two runs at once. A run writes its drafts only while it holds the lock,
/// so any draft that it finds is left by a run that stopped.
constexpr const char* kLockFile = ".pqgen.lock";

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
    if (error == EFBIG)
        return reason + ": raise the limit of a file's size, which ulimit -f sets, and run pqgen again";
    return reason;
}

/// Whether `folder`, below the output folder, is one that holds the nodes' sources: graph/ and each group
/// of values/.
bool holds_sources(const fs::path& folder) {
    return folder == kGraphFolder || folder.parent_path() == kValuesFolder;
}

/// Whether pqgen makes a file named `name` in `folder`, which lies below the output folder.
bool is_pqgen_name(const fs::path& folder, std::string_view name) {
    const fs::path file = folder / name;
    return std::any_of(std::begin(kEveryRunsFiles), std::end(kEveryRunsFiles),
                       [&](std::string_view every_runs) { return file == every_runs; }) ||
           (holds_sources(folder) && begins_with(name, kSourceStart) && ends_with(name, kSourceEnd));
}

/// Whether `path` names a file below a folder, with no "..", "." or root that could take it elsewhere.
bool is_plain_name(const fs::path& path) {
    return path.has_filename() && path.is_relative() &&
           std::none_of(path.begin(), path.end(),
                        [](const fs::path& name) { return name.empty() || name == "." || name == ".."; });
}

/// A folder's identity, which each of its names shares, through a link or a mount.
struct Identity {
    dev_t device;
    ino_t inode;

    bool operator<(const Identity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
    bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

/// The folders of the data whose files pqgen reads, by identity, each with its name in the data: the data
/// folder itself as "", graph/, values/, blocks/ and each folder in blocks/, or what they link to.
using DataFolders = std::map<Identity, std::string>;

/// The identity of the folder at `path`, following links, or none if it is no folder.
std::optional<Identity> identity_of(const fs::path& path) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

/// The folders of the data folder `data`, whose blocks/ `blocks` lists.
DataFolders data_folders(const fs::path& data, const Listing& blocks) {
    DataFolders folders;
    const auto add = [&](const fs::path& path, const std::string& name) {
        if (const std::optional<Identity> identity = identity_of(path)) folders.emplace(*identity, name);
    };
    add(data, "");
    for (const std::string_view folder : kDataFolders) add(data / folder, std::string(folder) + "/");
    for (const std::string& name : blocks.names) {
        add(data / blocks.folder / name, (blocks.folder / name).generic_string() + "/");
    }
    return folders;
}

/// A folder held open. Its files and folders are reached from it, with no link followed, so that whatever
/// lies in the output folder, pqgen writes, renames and removes only there.
class Folder {
public:
    Folder(int descriptor, fs::path path_in_messages)
        : descriptor_(descriptor), path_in_messages_(std::move(path_in_messages)) {}
    Folder(Folder&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)),
          path_in_messages_(std::move(other.path_in_messages_)) {}
    Folder& operator=(Folder&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        std::swap(path_in_messages_, other.path_in_messages_);
        return *this;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (descriptor_ >= 0) close(descriptor_);
    }

    int descriptor() const { return descriptor_; }
    /// The folder's path as the caller named the output folder, for messages.
    const fs::path& path_in_messages() const { return path_in_messages_; }

    /// The identity of this folder, which no rename or link changes.
    Identity identity() const {
        struct stat status = {};
        fstat(descriptor_, &status);
        return {status.st_dev, status.st_ino};
    }

    /// The folder's own status.
    struct stat status() const {
        struct stat status = {};
        fstat(descriptor_, &status);
        return status;
    }

    /// The status of `name` in this folder, and not of what it links to; none if it is missing.
    std::optional<struct stat> status_of(const std::string& name) const {
        struct stat status = {};
        if (fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return status;
    }

    /// The folder `name` in this one, made if `make` and it is missing. Fails, naming it, if a link, a file
    /// or anything else stands there, unless `quietly`: then it is none, as when it is missing. `made`, if
    /// given, is set where this call made the folder.
    std::optional<Folder> folder(const std::string& name, bool make, bool quietly = false,
                                 bool* made = nullptr) const {
        const fs::path path = path_in_messages_ / name;
        int descriptor = open_folder(name);
        if (descriptor < 0 && errno == ENOENT && make) {
            const bool is_made = mkdirat(descriptor_, name.c_str(), 0755) == 0;
            if (!is_made && errno != EEXIST) fail(path, "cannot make this folder: " + cause(errno));
            if (made != nullptr) *made = is_made;
            descriptor = open_folder(name);
        }
        if (descriptor >= 0) return Folder(descriptor, path);
        const int error = errno;
        if (quietly || (error == ENOENT && !make)) return std::nullopt;
        const std::optional<struct stat> status = status_of(name);
        if (status && S_ISLNK(status->st_mode)) {
            fail(path,
                 "this is a link, where pqgen keeps a folder of its own, and pqgen writes nothing through a "
                 "link: remove the link, or give another output folder");
        }
        if (status && !S_ISDIR(status->st_mode)) {
            fail(path,
                 "this is no folder, where pqgen keeps a folder of its own: remove it, or give another "
                 "output folder");
        }
        fail(path, "cannot open this folder: " + cause(error));
    }

    /// The names in this folder, in order, each with whether it is a folder, where the listing tells; a name
    /// whose kind it does not tell is looked up.
    std::vector<std::pair<std::string, bool>> entries() const {
        std::vector<std::pair<std::string, bool>> entries;
        const int descriptor = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* const listing = descriptor < 0 ? nullptr : fdopendir(descriptor);
        if (listing == nullptr) {
            if (descriptor >= 0) close(descriptor);
            return entries;
        }
        while (const dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            bool is_folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                const std::optional<struct stat> status = status_of(name);
                is_folder = status && S_ISDIR(status->st_mode);
            }
            entries.emplace_back(std::move(name), is_folder);
        }
        closedir(listing);
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    /// Opens `name` if it is a plain file, and not a link, a pipe or a folder, else returns -1. With O_CREAT
    /// in `flags`, a missing file is made, which only its owner may open.
    int open_plain_file(const std::string& name, int flags = O_RDONLY) const {
        // A device is not even opened, as opening some has effects.
        const std::optional<struct stat> found = status_of(name);
        if (found ? !S_ISREG(found->st_mode) : (flags & O_CREAT) == 0) return -1;
        const int descriptor =
            openat(descriptor_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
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
    fs::path path_in_messages_;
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

/// Whether `name` in `folder` is a plain file that holds `content`. It is read a piece at a time, so that a
/// large source takes no second copy of itself.
bool holds(const Folder& folder, const std::string& name, const std::string& content) {
    const std::optional<struct stat> status = folder.status_of(name);
    if (!status || !S_ISREG(status->st_mode) || static_cast<std::size_t>(status->st_size) != content.size()) {
        return false;
    }
    const int descriptor = folder.open_plain_file(name);
    if (descriptor < 0) return false;
    constexpr std::size_t kLargestPiece = std::size_t{64} << 10;
    std::string piece(std::min(kLargestPiece, content.size() + 1), '\0');
    std::size_t done = 0;
    bool is_same = true;
    while (is_same) {
        const ssize_t count = read(descriptor, piece.data(), piece.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        const auto size = static_cast<std::size_t>(count);
        is_same = size <= content.size() - done && content.compare(done, size, piece.data(), size) == 0;
        done += size;
    }
    close(descriptor);
    return is_same && done == content.size();
}

/// Writes `content` to a new file `name` in `folder`, where nothing may stand, and not even a link: a draft,
/// or a file that was missing. A message names `file`. A file that cannot be written whole is removed. Where
/// something stands at `name`, fails, or returns false if `may_stand`.
bool write_new_file(const Folder& folder, const std::string& name, const std::string& content,
                    const fs::path& file, bool may_stand = false) {
    const int descriptor =
        openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        if (errno == EEXIST && may_stand) return false;
        if (errno == EEXIST) {
            fail(folder.path_in_messages() / name, "a folder stands in the way of pqgen's draft: remove it");
        }
        fail(file, "cannot write: " + cause(errno));
    }
    int error = 0;
    for (std::size_t done = 0; done < content.size() && error == 0;) {
        const ssize_t count = write(descriptor, content.data() + done, content.size() - done);
        if (count >= 0) done += static_cast<std::size_t>(count);
        if (count < 0 && errno != EINTR) error = errno;
    }
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    unlinkat(folder.descriptor(), name.c_str(), 0);
    fail(file, "cannot write: " + cause(error));
}

/// The signal that asked pqgen to stop while it writes, or 0.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void note_stop_signal(int signal) {
    stop_signal = signal;
}

/// Thrown where a run stops at a signal before it replaces a file: what it wrote goes, and the folder is as
/// it was.
struct Stopped {};

void stop_if_signalled() {
    if (stop_signal != 0) throw Stopped();
}

/// While a run writes, SIGINT, SIGTERM and SIGHUP do not stop it at once: until its files are written, it
/// removes what it wrote and stops; once it replaces them, it replaces them all and removes what is stale.
/// Then it ends with the signal, as the signal's own action would. A signal that was ignored stays ignored.
class StopAtSignals {
public:
    StopAtSignals() {
        stop_signal = 0;
        struct sigaction noting = {};
        noting.sa_handler = note_stop_signal;
        sigemptyset(&noting.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            is_held_[i] = sigaction(kSignals[i], nullptr, &before_[i]) == 0 &&
                          before_[i].sa_handler != SIG_IGN && sigaction(kSignals[i], &noting, nullptr) == 0;
        }
    }
    StopAtSignals(const StopAtSignals&) = delete;
    StopAtSignals& operator=(const StopAtSignals&) = delete;
    ~StopAtSignals() { end(); }

    /// Gives each signal its action back, and ends with the one that came, if any, as its action does.
    void end() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (is_held_[i]) sigaction(kSignals[i], &before_[i], nullptr);
            is_held_[i] = false;
        }
        if (stop_signal != 0) raise(std::exchange(stop_signal, 0));
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction before_[std::size(kSignals)] = {};
    bool is_held_[std::size(kSignals)] = {};
};

/// The user whose process holds a lock on the file `lock`, as the kernel lists the locks in /proc/locks;
/// none where it does not tell.
std::optional<uid_t> holder_of(const struct stat& lock) {
    std::ifstream locks("/proc/locks");
    // The file as the list names it: its device's major and minor number in hexadecimal, and its inode.
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%ju ", major(lock.st_dev), minor(lock.st_dev),
                  static_cast<std::uintmax_t>(lock.st_ino));
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 2217 08:02:1316 0 EOF"; a run that waits for it has "->" before its
        // kind.
        std::istringstream fields(line);
        std::string number;
        std::string kind;
        std::string advisory;
        std::string access;
        long pid = 0;
        if (!(fields >> number >> kind >> advisory >> access >> pid) || kind != "FLOCK" ||
            line.find(file) == std::string::npos || pid <= 0) {
            continue;
        }
        struct stat process = {};
        if (stat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0) return process.st_uid;
    }
    return std::nullopt;
}

/// Holds a lock on the output folder, for one run at a time, waiting while another run holds it. Only the
/// one who runs pqgen, the output folder's owner and root may open the lock file, and so hold the lock: it
/// is made so, whatever the umask, and a lock file that a run before left open to others is closed to them.
/// Where another user holds it all the same, as one who opened it while it was open to them, or where it is
/// another user's, it is replaced.
class Lock {
public:
    explicit Lock(const Folder& folder) {
        const fs::path lock = folder.path_in_messages() / kLockFile;
        const uid_t owner = folder.status().st_uid;
        const auto is_ours = [&](uid_t user) { return user == geteuid() || user == owner || user == 0; };
        // A run replaces a lock file that is another's, and opens it again where another run replaced it
        // while this one waited: a few times at most.
        constexpr int kMostOpenings = 8;
        for (int opening = 0; opening < kMostOpenings; ++opening) {
            // Where no lock can be made, no file can be written, and a run that needs to write names the
            // file.
            if (!open_file(folder, lock)) return;
            struct stat status = {};
            fstat(descriptor_, &status);
            if ((status.st_mode & 077) != 0) fchmod(descriptor_, status.st_mode & 0700);
            // A file system without locks takes one run at a time.
            const bool is_taken = flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
            const std::optional<uid_t> holder = is_taken ? std::nullopt : holder_of(status);
            if (!is_ours(status.st_uid) || (holder && !is_ours(*holder))) {
                close(std::exchange(descriptor_, -1));
                replace(folder, lock);
                continue;
            }
            if (!is_taken) wait_for(folder);
            if (is_still_named(folder)) return;
            close(std::exchange(descriptor_, -1));
        }
        fail(lock, "pqgen's lock was replaced again and again while this run waited for it: run pqgen again");
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
        if (descriptor_ >= 0) close(descriptor_);
    }

private:
    /// Opens the lock file of `folder`, at `lock`, and makes it where it is missing. False where neither can
    /// be done, as in a folder that may only be read.
    bool open_file(const Folder& folder, const fs::path& lock) {
        descriptor_ = folder.open_plain_file(kLockFile, O_RDWR | O_CREAT);
        const int error = errno;
        // A lock file that this user may not open, in a folder that they may write in, is another's: it is
        // replaced, and so no one may hold it against the run, nor the run write without it.
        const bool is_folder_writable = faccessat(folder.descriptor(), ".", W_OK, AT_EACCESS) == 0;
        if (descriptor_ < 0 && error == EACCES && is_folder_writable) {
            replace(folder, lock);
            descriptor_ = folder.open_plain_file(kLockFile, O_RDWR | O_CREAT);
            if (descriptor_ < 0) fail(lock, "cannot open pqgen's lock: " + cause(errno));
            return true;
        }
        const bool is_read_only = descriptor_ < 0 && (error == EROFS || error == EACCES);
        if (is_read_only) descriptor_ = folder.open_plain_file(kLockFile);
        const std::optional<struct stat> found = folder.status_of(kLockFile);
        if (descriptor_ < 0 && found && !S_ISREG(found->st_mode)) {
            fail(lock, "this is no plain file, where pqgen keeps its lock: remove it");
        }
        if (descriptor_ < 0 && is_read_only) return false;
        if (descriptor_ < 0) fail(lock, "cannot make pqgen's lock: " + cause(error));
        return true;
    }

    /// Waits while another run holds the lock, saying so.
    void wait_for(const Folder& folder) {
        std::cerr << shown_plainly(folder.path_in_messages().string())
                  << ": another pqgen is writing into this folder: waiting until it is done\n";
        // A signal that came before the wait began stops it as one that comes during it.
        do {
            if (stop_signal != 0) {
                close(std::exchange(descriptor_, -1));
                throw Stopped();
            }
        } while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR);
    }

    /// Whether the lock file held is still the one at its name, and not one that replaced it meanwhile.
    bool is_still_named(const Folder& folder) const {
        struct stat held = {};
        const std::optional<struct stat> named = folder.status_of(kLockFile);
        return fstat(descriptor_, &held) == 0 && named && named->st_dev == held.st_dev &&
               named->st_ino == held.st_ino;
    }

    /// Puts a new lock file, which only its owner may open, in place of the one at `lock` in `folder`.
    static void replace(const Folder& folder, const fs::path& lock) {
        // A name of this run's own, so that two runs that replace it at once take no draft of the other.
        const std::string draft =
            std::string(kLockFile) + "." + std::to_string(getpid()) + std::string(kDraftEnd);
        unlinkat(folder.descriptor(), draft.c_str(), 0);
        const int made = openat(folder.descriptor(), draft.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) fail(lock, "cannot make pqgen's lock: " + cause(errno));
        close(made);
        if (renameat(folder.descriptor(), draft.c_str(), folder.descriptor(), kLockFile) != 0) {
            const int error = errno;
            unlinkat(folder.descriptor(), draft.c_str(), 0);
            fail(lock, "cannot replace pqgen's lock: " + cause(error));
        }
    }

    int descriptor_ = -1;
};

/// Who besides the one who runs pqgen, and root, may add a file to `folder` or replace one there, by its
/// mode, its owner and its ACL; none if no one else may.
std::optional<std::string> open_to_others(const Folder& folder) {
    return others_who_may_write(folder.status(), access_acl(folder.descriptor()));
}

/// Why others may not write to the output folder, and what to do.
constexpr const char* kWhyOwnFolder =
    " may write to this folder, and could add or replace a file there between pqgen's write and the "
    "compiler's read: give a folder that only you may write to, such as build/generated or one that mktemp "
    "-d "
    "makes";

/// Fails, naming `folder`, where others may write to it.
void check_closed_to_others(const Folder& folder) {
    if (const std::optional<std::string> others = open_to_others(folder)) {
        fail(folder.path_in_messages(), "besides you, " + *others + kWhyOwnFolder);
    }
}

/// Fails, naming `folder`, if it is one of the data's `folders`, or if others may write to it.
void check_is_no_data_folder(const DataFolders& folders, const Folder& folder) {
    check_closed_to_others(folder);
    const auto found = folders.find(folder.identity());
    if (found == folders.end()) return;
    fail(folder.path_in_messages(),
         "this is " + (found->second.empty() ? "the data folder" : "the data's " + found->second) +
             ", and pqgen would write its files into the data: give an output folder outside the data, such "
             "as build/generated");
}

/// The output folder and the folders below it that a run writes in. Only the folders on the way to the last
/// one asked for are held open, so that a run holds a few descriptors, however many groups the values have.
/// Each folder is checked against the data's as it is opened.
class Output {
public:
    Output(Folder top, const DataFolders& data) : top_(std::move(top)), data_(data) {}

    const Folder& top() const { return top_; }

    /// The folder `path`, below the output folder, made with the folders that hold it where they are missing
    /// if `make`, or else none if one is missing. It stays open until the next call.
    const Folder* folder(const fs::path& path, bool make = true) {
        std::size_t depth = 0;
        fs::path on_the_way;
        auto part = path.begin();
        for (; part != path.end(); ++part) {
            on_the_way /= *part;
            if (depth == open_.size() || open_[depth].first != on_the_way) break;
            ++depth;
        }
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(depth), open_.end());
        for (; part != path.end(); ++part) {
            const Folder& parent = open_.empty() ? top_ : open_.back().second;
            bool is_made = false;
            std::optional<Folder> opened = parent.folder(part->string(), make, false, &is_made);
            if (!opened) return nullptr;
            fs::path opened_path = open_.empty() ? *part : open_.back().first / *part;
            if (is_made) made_.push_back(opened_path);
            check_is_no_data_folder(data_, *opened);
            open_.emplace_back(std::move(opened_path), std::move(*opened));
        }
        return open_.empty() ? &top_ : &open_.back().second;
    }

    /// Removes the folders below the output folder that this run made, where they hold nothing: those below
    /// others first. Each is removed from the folder that holds it, reached as any other, with no link
    /// followed.
    void remove_made_folders() {
        for (auto path = made_.rbegin(); path != made_.rend(); ++path) {
            try {
                if (const Folder* in = folder(path->parent_path(), false))
                    unlinkat(in->descriptor(), path->filename().c_str(), AT_REMOVEDIR);
            } catch (const std::exception&) {  // a folder that cannot be opened holds none to remove
            }
        }
        made_.clear();
    }

    /// Calls `visit` with each folder in which pqgen may have left a file, and that is there, one at a time:
    /// those that it writes in, and each group of values/, which a run before may have written in. A link or
    /// a file in place of one is none of them.
    void for_each_pqgen_folder(const std::function<void(const fs::path&, const Folder&)>& visit) const {
        visit(fs::path(), top_);
        for (const std::string_view name : {kCoreFolder, kGraphFolder, kValuesFolder}) {
            const std::optional<Folder> opened = top_.folder(std::string(name), false, true);
            if (!opened) continue;
            check_is_no_data_folder(data_, *opened);
            visit(name, *opened);
            if (name != kValuesFolder) continue;
            for (const auto& [group, is_folder] : opened->entries()) {
                if (!is_folder) continue;
                const std::optional<Folder> group_folder = opened->folder(group, false, true);
                if (!group_folder) continue;
                check_is_no_data_folder(data_, *group_folder);
                visit(fs::path(name) / group, *group_folder);
            }
        }
    }

private:
    Folder top_;
    const DataFolders& data_;
    /// The folders open below the top, from the top down, each by its path below it.
    std::vector<std::pair<fs::path, Folder>> open_;
    /// The folders below the top that this run made, each after the one that holds it.
    std::vector<fs::path> made_;
};

/// The files of a run by the folder that holds them, below the output folder: in each, the names of its files
/// in order, each with its content.
using ByFolder = std::map<fs::path, std::vector<std::pair<std::string, const std::string*>>>;

ByFolder by_folder(const Files& files) {
    ByFolder folders;
    auto last = folders.end();
    for (const auto& [path, content] : files) {
        if (!is_plain_name(path)) {
            throw std::invalid_argument("not a file below the output folder: " + path.string());
        }
        fs::path folder = path.parent_path();
        if (last == folders.end() || last->first != folder)
            last = folders.try_emplace(std::move(folder)).first;
        last->second.emplace_back(path.filename().string(), &content);
    }
    for (auto& [folder, names] : folders) {
        if (!std::is_sorted(names.begin(), names.end())) std::sort(names.begin(), names.end());
    }
    return folders;
}

/// Whether the run writes a file `name` in `folder`, one of those in `folders`.
bool is_written(const ByFolder& folders, const ByFolder::const_iterator& folder, const std::string& name) {
    if (folder == folders.end()) return false;
    const auto& names = folder->second;
    const auto found =
        std::lower_bound(names.begin(), names.end(), name,
                         [](const auto& entry, const std::string& key) { return entry.first < key; });
    return found != names.end() && found->first == name;
}

/// Removes the files `names` from `folder`. Where the file system gives a file's blocks back to the disk as
/// the file goes, each removal waits on the disk, some 0.2 ms: a run into the output of other data removes a
/// source for each node of the other data, and a few removers at a time overlap those waits. A remover that
/// cannot be started leaves its share to the others.
void remove_files(const Folder& folder, const std::vector<std::string>& names) {
    constexpr std::size_t kRemovers = 8;
    constexpr std::size_t kNamesForARemover = 256;
    std::atomic<std::size_t> next{0};
    const auto remove = [&] {
        for (std::size_t at = next++; at < names.size(); at = next++) {
            unlinkat(folder.descriptor(), names[at].c_str(), 0);
        }
    };
    std::vector<std::thread> removers;
    for (std::size_t count = 1; count < kRemovers && count * kNamesForARemover < names.size(); ++count) {
        try {
            removers.emplace_back(remove);
        } catch (const std::system_error&) {
            break;
        }
    }
    remove();
    for (std::thread& remover : removers) remover.join();
}

/// Removes what runs before left in the output folder and this one does not write: the drafts of a run that
/// stopped, and the nodes' sources that no unit includes now. Only what bears a name that pqgen makes, in a
/// folder that pqgen makes, and what is no folder: a link is removed itself, not what it leads to. A source
/// that does not begin with pqgen's banner is not pqgen's, and stays. Then a group's folder in values/ that
/// this run does not write goes where it holds nothing, as a fresh run makes none.
void remove_leftovers(const Output& output, const ByFolder& folders) {
    output.for_each_pqgen_folder([&](const fs::path& path, const Folder& folder) {
        const auto written = folders.find(path);
        const bool has_sources = holds_sources(path);
        const auto is_pqgens = [&](const std::string& name) {
            return (has_sources && begins_with(name, kSourceStart) && ends_with(name, kSourceEnd)) ||
                   is_pqgen_name(path, name);
        };
        std::vector<std::string> leftovers;
        for (const auto& [name, is_folder] : folder.entries()) {
            if (is_folder) continue;
            const std::string stem = name.substr(0, name.size() - kDraftEnd.size());
            const bool is_draft =
                ends_with(name, kDraftEnd) && (is_pqgens(stem) || is_written(folders, written, stem));
            const bool is_stale = !is_draft && has_sources && is_pqgens(name) &&
                                  !is_written(folders, written, name) &&
                                  start_of(folder, name, kBanner.size()) == kBanner;
            if (is_draft || is_stale) leftovers.push_back(name);
        }
        remove_files(folder, leftovers);
    });
    // The folder is removed from values/, held open, and only as a folder: a link in its place stays, and a
    // folder that holds anything, even what is not pqgen's, stays whole.
    const std::optional<Folder> values = output.top().folder(std::string(kValuesFolder), false, true);
    if (!values) return;
    for (const auto& [group, is_folder] : values->entries()) {
        if (is_folder && folders.count(fs::path(kValuesFolder) / group) == 0) {
            unlinkat(values->descriptor(), group.c_str(), AT_REMOVEDIR);
        }
    }
}

/// A file of a run, by its folder's entry in ByFolder and its name there.
struct Written {
    const fs::path* folder;
    const std::string* name;
};

std::string draft_of(const std::string& name) {
    return name + std::string(kDraftEnd);
}

/// What a run writes before it replaces a file: the files that were missing, written whole, and the drafts of
/// those that change.
struct Drafted {
    std::vector<Written> made;
    std::vector<Written> changed;
};

/// Writes the files `names` of the folder `path`, `in`, that are missing or change, into `drafted`.
void draft_folder(const Folder& in, const ByFolder::value_type& folder, Drafted& drafted) {
    const auto& [path, names] = folder;
    const std::vector<std::pair<std::string, bool>> standing = in.entries();
    auto found = standing.begin();
    for (const auto& [name, content] : names) {
        stop_if_signalled();
        found = std::lower_bound(found, standing.end(), name,
                                 [](const auto& entry, const std::string& key) { return entry.first < key; });
        const bool stands = found != standing.end() && found->first == name;
        if (!stands && write_new_file(in, name, *content, in.path_in_messages() / name, true)) {
            drafted.made.push_back({&path, &name});
            continue;
        }
        if (holds(in, name, *content)) continue;
        unlinkat(in.descriptor(), draft_of(name).c_str(), 0);
        write_new_file(in, draft_of(name), *content, in.path_in_messages() / name);
        drafted.changed.push_back({&path, &name});
    }
}

/// Removes what a run that fails or stops wrote: the drafts from the `renamed`th on, and where it replaced no
/// file yet, the files that were missing and the folders that it made for them; once a file is replaced, it
/// may include them.
void undo(Output& output, const Drafted& drafted, std::size_t renamed) {
    const auto remove = [&](const Written& file, const std::string& name) {
        try {
            if (const Folder* in = output.folder(*file.folder, false))
                unlinkat(in->descriptor(), name.c_str(), 0);
        } catch (const std::exception&) {  // a folder that cannot be opened holds nothing to remove
        }
    };
    for (std::size_t at = renamed; at < drafted.changed.size(); ++at) {
        remove(drafted.changed[at], draft_of(*drafted.changed[at].name));
    }
    if (renamed != 0) return;
    for (const Written& file : drafted.made) remove(file, *file.name);
    output.remove_made_folders();
}

/// Writes each of `folders`' files whose content changes. A file that is missing is written whole where it
/// belongs, as nothing includes it yet; any other is written to a draft first. The drafts replace the files
/// only once all are written, so that a run that stops early, at a fault or a signal, removes what it wrote
/// and leaves the files as they were. A draft in the way is left by a run that stopped, or planted: it goes,
/// and a link goes itself, not what it leads to.
void replace_changed(Output& output, const ByFolder& folders) {
    Drafted drafted;
    std::size_t renamed = 0;
    try {
        for (const auto& folder : folders) draft_folder(*output.folder(folder.first), folder, drafted);
        for (; renamed < drafted.changed.size(); ++renamed) {
            const Folder& in = *output.folder(*drafted.changed[renamed].folder);
            const std::string& name = *drafted.changed[renamed].name;
            if (renameat(in.descriptor(), draft_of(name).c_str(), in.descriptor(), name.c_str()) == 0)
                continue;
            fail(in.path_in_messages() / name, errno == EISDIR
                                                   ? "a folder stands where pqgen writes a file: remove it"
                                                   : "cannot replace this file: " + cause(errno));
        }
    } catch (...) {
        undo(output, drafted, renamed);
        throw;
    }
}

/// Fails where `path` is taken from the working folder, and that folder was removed: the kernel then takes
/// such a path from nowhere that the caller named.
void check_working_folder(const fs::path& path) {
    if (path.is_absolute()) return;
    char* const here = getcwd(nullptr, 0);
    const bool is_removed = here == nullptr && errno == ENOENT;
    std::free(here);
    if (!is_removed) return;
    fail(path,
         "this path is taken from the working folder, which was removed: run pqgen from a folder that is "
         "there, or give the path from /");
}

/// `path` as an absolute path with no link, dot or separator at the end, as far as it exists.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) full = fs::absolute(path, error).lexically_normal();
    return full.has_filename() ? full : full.parent_path();
}

/// `path` as an absolute path with no dot or separator at the end, by its names alone.
fs::path plain_path(const fs::path& path) {
    const fs::path plain = fs::absolute(path).lexically_normal();
    return plain.has_filename() ? plain : plain.parent_path();
}

/// What is wrong with a link on the way to the output folder that could not be followed for `error`.
std::string link_fault(int error) {
    return std::string(error == ELOOP ? "this is a link that leads round in a loop, back to itself or to a "
                                        "link that leads to it"
                                      : "this is a link that leads nowhere") +
           ": give a folder for pqgen's output, or a path where pqgen may make one";
}

/// A folder on the way from the root to the output folder, or the output folder itself.
struct Step {
    fs::path path;
    Identity identity;
};

/// Refuses what stands at `name` in `folder`, at `path` on the way to the output folder `full`, which is
/// named `output`, as it failed with `error` to open as a folder.
[[noreturn]] void refuse_step(const Folder& folder, const std::string& name, const fs::path& path,
                              const fs::path& output, const fs::path& full, int error) {
    const std::optional<struct stat> status = folder.status_of(name);
    const fs::path& at = path == full ? output : path;
    struct stat target = {};
    if (status && S_ISLNK(status->st_mode) && fstatat(folder.descriptor(), name.c_str(), &target, 0) != 0) {
        fail(at, link_fault(errno));
    }
    if (status && S_ISLNK(status->st_mode)) {
        fail(at,
             "this became a link after pqgen followed the links on the way to its output folder, and pqgen "
             "writes nothing through a link that it has not checked: run pqgen again");
    }
    if (status && !S_ISDIR(status->st_mode) && path == full) {
        fail(output, "this is no folder: give a folder for pqgen's output");
    }
    if (status && !S_ISDIR(status->st_mode)) {
        fail(output, "a file stands where a folder of this path belongs: give a folder for pqgen's output");
    }
    fail(at, "cannot open this folder: " + cause(error));
}

}  // namespace

/// What open_output_folder() holds: the output folder, or where it is missing the nearest folder that holds
/// it, reached from the root with no link followed.
struct OutputFolder::Held {
    /// The output folder as the caller named it, for messages, and as an absolute path with no link.
    fs::path named;
    fs::path full;
    /// The folders from the root down to the nearest, by their paths with no link, and the names below it
    /// that are missing.
    std::vector<Step> steps;
    std::vector<std::string> missing;
    Folder nearest;
    DataFolders data;
};

OutputFolder::OutputFolder(std::unique_ptr<const Held> held) : held_(std::move(held)) {}
OutputFolder::~OutputFolder() = default;

namespace {

/// Walks from the root to the output folder `full`, named `output`, one folder at a time and with no link
/// followed, as far as the folders are there.
std::unique_ptr<OutputFolder::Held> walk_to(const fs::path& output, const fs::path& full, DataFolders data) {
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) fail("/", "cannot open this folder: " + cause(errno));
    Folder at(root, "/");
    std::vector<Step> steps = {{"/", at.identity()}};
    std::vector<std::string> missing;
    fs::path path = "/";
    for (const fs::path& part : full.relative_path()) {
        const std::string name = part.string();
        if (!missing.empty()) {
            missing.push_back(name);
            continue;
        }
        const int next = openat(at.descriptor(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            missing.push_back(name);
            continue;
        }
        if (next < 0) refuse_step(at, name, path / part, output, full, errno);
        path /= part;
        at = Folder(next, path);
        steps.push_back({path, at.identity()});
    }
    if (missing.empty()) {
        // The output folder itself is read, to find what runs before left there.
        const int descriptor = openat(at.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) fail(output, "cannot make or open the output folder: " + cause(errno));
        at = Folder(descriptor, output);
    }
    return std::make_unique<OutputFolder::Held>(OutputFolder::Held{
        output, full, std::move(steps), std::move(missing), std::move(at), std::move(data)});
}

/// Fails if the output folder is the data folder or lies in one of the data's folders, which `held` knows.
/// The folders on the way to it are compared by identity, as a link or a mount gives a folder of the data
/// another name. The data folder, whose path is `root`, may hold the output folder, as long as graph/,
/// values/ or blocks/ does not.
void check_what_holds(const OutputFolder::Held& held, const fs::path& root) {
    const std::string hint =
        ", and pqgen's files would be read as data: give a folder outside graph/, values/ and blocks/, "
        "such as build/generated";
    for (auto step = held.steps.rbegin(); step != held.steps.rend(); ++step) {
        const auto found = held.data.find(step->identity);
        if (found == held.data.end()) continue;
        const std::string& name = found->second;
        if (name.empty() && held.missing.empty() && step == held.steps.rbegin()) {
            fail(held.named, "the output folder is the data folder" + hint);
        }
        if (name.empty()) continue;
        const bool is_other_name = step->path != root / fs::path(name).parent_path();
        fail(held.named,
             "the output folder lies in the data's " + name +
                 (is_other_name ? ", which " + step->path.string() + " is by a link or a mount" : "") + hint);
    }
}

/// Fails where others may write to the output folder `named`, or may put a folder of their own in its place,
/// as `way`, the way to it, tells: a folder on the way that others may write to, unless it keeps them from
/// moving what is not theirs, as the sticky bit of /tmp does, and what the way takes there is not theirs.
void check_way_closed_to_others(const fs::path& named, const Way& way) {
    if (!way.fault) return;
    const Way::Fault& fault = *way.fault;
    if (fault.is_end && fault.folder == plain_path(named)) {
        fail(named, "besides you, " + fault.who + kWhyOwnFolder);
    }
    if (fault.is_end) {
        fail(named, "this folder is " + fault.folder.string() + " by a link, and besides you, " + fault.who +
                        kWhyOwnFolder);
    }
    const fs::path entry = fault.folder / fault.entry;
    const std::string hint =
        " between pqgen's write and the compiler's read: give a folder on a way that only you may write to, "
        "such as build/generated or one that mktemp -d makes";
    if (!fault.theirs.empty()) {
        fail(named, entry.string() + ", on the way to this folder, is the user " + fault.theirs +
                        "'s, who may replace it in " + fault.folder.string() + ", which " + fault.who +
                        " may write to, and so could put a folder of their own in its place" + hint);
    }
    const std::string holds =
        entry == way.reached ? "this folder" : entry.string() + " on the way to this folder";
    fail(named, "besides you, " + fault.who + " may write to " + fault.folder.string() + ", which holds " +
                    holds + ", and could put a folder or a link of their own in its place" + hint);
}

/// Fails at the output folder that `held` holds, which was moved while pqgen ran.
[[noreturn]] void refuse_moved(const OutputFolder::Held& held) {
    fail(held.named,
         "this folder was moved, removed or replaced by another while pqgen ran, and pqgen writes only into "
         "the folder that it checked: run pqgen again");
}

/// Fails unless the output folder's path still leads, with no link, to the folder that `held` holds. Where
/// the output folder was missing, another run may have made it since.
void check_still_there(const OutputFolder::Held& held) {
    const std::unique_ptr<const OutputFolder::Held> now = walk_to(held.named, held.full, {});
    const std::size_t depth = held.steps.size();
    const bool is_as_deep =
        now->steps.size() == depth || (now->steps.size() > depth && !held.missing.empty());
    if (is_as_deep && now->steps[depth - 1].identity == held.steps.back().identity) return;
    refuse_moved(held);
}

/// Fails unless the output folder's path leads, with no link, to `top`, the output folder that `held`
/// holds or made: once pqgen holds the lock too, as the folder may be moved while it waits.
void check_leads_to(const OutputFolder::Held& held, const Folder& top) {
    const std::unique_ptr<const OutputFolder::Held> now = walk_to(held.named, held.full, {});
    if (!now->missing.empty() || !(now->steps.back().identity == top.identity())) refuse_moved(held);
}

/// The output folder that `held` holds, made in the nearest folder that holds it where it is missing.
Folder make_output_folder(const OutputFolder::Held& held) {
    const fs::path nearest = held.missing.empty() ? held.named : held.steps.back().path;
    Folder folder(fcntl(held.nearest.descriptor(), F_DUPFD_CLOEXEC, 0), nearest);
    if (folder.descriptor() < 0) fail(nearest, "cannot open this folder: " + cause(errno));
    for (const std::string& name : held.missing) {
        folder = std::move(*folder.folder(name, true));
        check_is_no_data_folder(held.data, folder);
    }
    if (held.missing.empty()) return folder;
    Folder output(fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0), held.named);
    if (output.descriptor() < 0) fail(held.named, "cannot open this folder: " + cause(errno));
    return output;
}

}  // namespace

OutputFolder open_output_folder(const fs::path& data, const fs::path& output) {
    return open_output_folder(data, list_folder(data, kBlocksData), output);
}

OutputFolder open_output_folder(const fs::path& data, const Listing& blocks, const fs::path& output) {
    if (data.empty()) {
        throw std::invalid_argument(
            "the data folder is given as an empty name: name the folder that holds graph/, values/ and "
            "blocks/");
    }
    if (output.empty()) throw std::invalid_argument(kEmptyOutput);
    check_working_folder(data);
    check_working_folder(output);
    // The way is judged as the kernel follows it, link by link, and then walked by the path that it reaches,
    // with no link followed: where no one else may change a folder on it, that path names what was judged.
    const Way way = follow_way(output);
    if (way.link_to_nothing) {
        struct stat target = {};
        const int error = stat(way.link_to_nothing->c_str(), &target) == 0 ? ENOENT : errno;
        fail(*way.link_to_nothing == plain_path(output) ? output : *way.link_to_nothing, link_fault(error));
    }
    std::unique_ptr<OutputFolder::Held> held = walk_to(output, way.reached, data_folders(data, blocks));
    check_what_holds(*held, resolved(data));
    check_way_closed_to_others(output, way);
    // And a folder below it that pqgen writes in, such as a mount of graph/ at its graph/, fails as it opens.
    if (held->missing.empty()) {
        Output(make_output_folder(*held), held->data)
            .for_each_pqgen_folder([](const fs::path&, const Folder&) {});
    }
    return OutputFolder(std::move(held));
}

void write_files(const OutputFolder& output, const Files& files) {
    const OutputFolder::Held& held = output.held();
    const ByFolder folders = by_folder(files);
    StopAtSignals signals;
    try {
        check_still_there(held);
        Output out(make_output_folder(held), held.data);
        const Lock lock(out.top());
        check_leads_to(held, out.top());
        replace_changed(out, folders);
        remove_leftovers(out, folders);
    } catch (const Stopped&) {
        signals.end();
        fail(held.named, "stopped at a signal before it replaced a file: the folder holds what it held");
    }
    signals.end();
}

void write_files(const fs::path& folder, const Files& files) {
    if (folder.empty()) throw std::invalid_argument(kEmptyOutput);
    write_files(OutputFolder(walk_to(folder, resolved(folder), {})), files);
}

}  // namespace pqgen
