#include "tools/pqgen/data_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <optional>
#include <system_error>

#include "tools/pqgen/characters.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/spellings.h"

namespace pqgen {

namespace fs = std::filesystem;

namespace {

/// What `status` is, where it is no plain file.
std::string kind_of(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "no plain file";
    }
}

/// Whether a file system is one whose files the kernel makes as they are read, such as /proc or /sys: their
/// size shows as 0 or 4096 whatever they hold, and a read may wait for ever, as one of /proc/kmsg does.
bool is_made_by_kernel(const struct statfs& system) {
    constexpr decltype(system.f_type) kSystems[] = {PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEBUGFS_MAGIC,
                                                    TRACEFS_MAGIC,       SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
                                                    CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,     PSTOREFS_MAGIC};
    return std::find(std::begin(kSystems), std::end(kSystems), system.f_type) != std::end(kSystems);
}

/// At most kLargestFile + 1 bytes of the plain file `path`. It is opened so that no read can wait, whatever
/// the file turns out to be once open.
std::string read_bounded(const fs::path& path, const Location& top) {
    struct Descriptor {
        int number;
        ~Descriptor() {
            if (number >= 0) ::close(number);
        }
    };
    const Descriptor file = {::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status = {};
    struct statfs system = {};
    if (file.number < 0 || ::fstat(file.number, &status) != 0 || ::fstatfs(file.number, &system) != 0) {
        throw Error(top, "cannot read this file");
    }
    if (!S_ISREG(status.st_mode)) throw Error(top, "this is no plain file: a data file is a plain file");
    if (is_made_by_kernel(system)) {
        throw Error(top,
                    "this is a file that the kernel makes as it is read, such as one of /proc or /sys, not a "
                    "plain file on a disk: a data file is a plain file");
    }
    // Room for the file as it stands and a byte more, which shows whether it grew while it was read; it grows
    // with the file up to a byte past the bound, so that a small file costs what it holds.
    const auto bounded = [](std::uintmax_t bytes) {
        return static_cast<std::size_t>(std::min<std::uintmax_t>(bytes, kLargestFile + 1));
    };
    std::string text(bounded(static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0)) + 1), '\0');
    std::size_t size = 0;
    while (true) {
        if (size == text.size()) {
            if (size > kLargestFile) break;
            text.resize(bounded(std::uintmax_t{2} * size));
        }
        const ssize_t count = ::read(file.number, text.data() + size, text.size() - size);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw Error(top, "cannot read this file");
        if (count == 0) break;
        size += static_cast<std::size_t>(count);
    }
    text.resize(size);
    return text;
}

/// Fails at `folder`, in `root`, which may be listed but not searched, as one of mode 400: its names show,
/// and nothing that they name.
[[noreturn]] void refuse_unsearchable(const fs::path& root, const fs::path& folder) {
    std::error_code error;
    const auto mode = static_cast<unsigned>(fs::status(root / folder, error).permissions()) & 07777;
    char digits[8] = {};
    std::snprintf(digits, sizeof digits, "%o", mode);
    throw Error(top_of(folder), "this folder may be listed but not searched (mode " + std::string(digits) +
                                    "), so pqgen cannot open what it holds: give the user who runs the build "
                                    "the right to, as with chmod u+x");
}

}  // namespace

void refuse_unreadable(const fs::path& path, const std::error_code& error, bool is_file) {
    const std::string link_to = is_file ? "a data file" : "a folder";
    if (error == std::errc::no_such_file_or_directory) {
        throw Error(top_of(path), "a link to nothing: link it to " + link_to + ", or remove it");
    }
    if (error == std::errc::too_many_symbolic_link_levels) {
        throw Error(top_of(path),
                    "a link that leads round in a loop, back to itself or to a link that leads "
                    "to it: link it to " +
                        link_to + ", or remove it");
    }
    throw Error(top_of(path), "cannot read this " + std::string(is_file ? "file" : "folder") + ": " +
                                  error.message() + "; the build reads every folder and file of the data");
}

fs::file_status status_of(const fs::path& root, const fs::path& path, bool is_file) {
    std::error_code error;
    const fs::file_status status = fs::status(root / path, error);
    if (error && error != std::errc::no_such_file_or_directory) refuse_unreadable(path, error, is_file);
    std::error_code link_error;
    if (!fs::exists(status) && fs::is_symlink(fs::symlink_status(root / path, link_error))) {
        refuse_unreadable(path, std::make_error_code(std::errc::no_such_file_or_directory), is_file);
    }
    return status;
}

std::string read_text(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    const fs::path path = root / file;
    const fs::file_status status = status_of(root, file, true);
    std::error_code error;
    if (!fs::exists(status)) throw Error(top, "missing: there is no such file");
    if (fs::is_directory(status)) {
        throw Error(top,
                    "a folder named like a data file: a data file is a plain file, so rename the folder "
                    "or move its files out of it");
    }
    if (!fs::is_regular_file(status)) {
        throw Error(top, "this is " + kind_of(status) +
                             (fs::is_symlink(fs::symlink_status(path, error)) ? ", by way of a link" : "") +
                             ", not a plain file: a data file is a plain file");
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) throw Error(top, "cannot read this file");
    const auto too_large = [&](std::uintmax_t bytes) {
        return Error(top, "the file holds " + std::to_string(bytes) + " bytes, beyond the " +
                              std::to_string(kLargestFile) +
                              " (1 MiB) that a data file may hold: split it, or repeat a run of "
                              "numbers as in '64 x 10'");
    };
    if (size > kLargestFile) throw too_large(size);

    std::string text = read_bounded(path, top);
    // It grew while it was read.
    if (text.size() > kLargestFile) throw too_large(text.size());
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) text.erase(0, kByteOrderMark.size());
    text.shrink_to_fit();  // the text is kept with the file's values, and most files are a few kilobytes
    return text;
}

namespace {

bool ends_in(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

/// Whether `name` is hidden, or a copy that an editor or a merge leaves beside a file: a backup, or an
/// editor's copy of a file being edited, as "#sets.yaml#".
bool is_passed_over(const std::string& name) {
    const bool is_autosave = name.size() > 1 && name.front() == '#' && name.back() == '#';
    return name.empty() || name[0] == '.' || is_autosave || ends_in(name, "~") || ends_in(name, ".orig") ||
           ends_in(name, ".swp") || ends_in(name, ".bak");
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// `name` without its characters outside printable ASCII, which a name may hold unseen at either end.
std::string in_printable_ascii(const std::string& name) {
    std::string printable;
    for (const char c : name) {
        if (c >= ' ' && c <= '~') printable += c;
    }
    return printable;
}

/// Where `name` is a data file's name but for a slip that makes the build pass it over, or that hides at an
/// end of the name, what the slip is and the name that was meant: the one rule of what is near such a name,
/// for every folder of the data. Near is a name that ends in .yaml but for its case, as "sets.YAML"; or once
/// a space or a dot is taken from either end, as "video.yaml " or "video.yaml."; or whose end after its last
/// '.' is "yaml" with a letter lost, added, changed or swapped with the next, as ".yam", ".yml", ".ymal" or
/// ".yamll"; or that ends in "yaml" with its '.' lost or changed, as "videoyaml" or "video_yaml"; or that has
/// more after a ".yaml", as "video.yaml.txt". Any other name, such as notes.txt, is none. A character outside
/// printable ASCII is named before this is asked.
std::optional<std::string> near_name(const std::string& name) {
    const std::string_view blank = " \t";
    const std::size_t begin = std::min(name.find_first_not_of(blank), name.size());
    const std::size_t end = name.find_last_not_of(" \t.") + 1;
    const std::string core = end > begin ? name.substr(begin, end - begin) : "";
    const std::string lower = lower_case(core);
    const std::string_view yaml = kDataFileEnd.substr(1);
    const std::size_t dot = core.rfind('.');
    std::string slip;
    std::string meant;
    const std::size_t inner = lower.find(std::string(kDataFileEnd) + ".");
    if (ends_in(lower, kDataFileEnd) && lower.size() > kDataFileEnd.size()) {
        slip = "ends in '" + core.substr(dot) + "', not .yaml in lower case";
        meant = core.substr(0, dot) + std::string(kDataFileEnd);
    } else if (dot != std::string::npos && dot != 0 && distance(lower.substr(dot + 1), yaml, 1) <= 1) {
        slip = "ends in '" + core.substr(dot) + "', not .yaml";
        meant = core.substr(0, dot) + std::string(kDataFileEnd);
    } else if (lower.size() > yaml.size() && ends_in(lower, yaml) && lower != kDataFileEnd) {
        // The '.' lost, as in "videoyaml", or another character typed in its place, as in "video_yaml".
        std::size_t cut = lower.size() - yaml.size();
        if (cut > 1 && std::string_view("_-, ").find(core[cut - 1]) != std::string_view::npos) --cut;
        slip = "ends in '" + core.substr(cut) + "', not .yaml";
        meant = core.substr(0, cut) + std::string(kDataFileEnd);
    } else if (inner != std::string::npos && inner != 0) {
        slip = "has '" + core.substr(inner + kDataFileEnd.size()) + "' after its .yaml";
        meant = core.substr(0, inner) + std::string(kDataFileEnd);
    } else {
        return std::nullopt;
    }
    const auto what = [&](char c) { return c == '.' ? std::string("a '.'") : std::string("a space"); };
    if (end < name.size()) slip = "ends in " + what(name[end]);
    if (begin > 0) slip = "begins with " + what(name[0]);
    const std::string mend = ": rename it to '" + meant + "'";
    if (ends_in(name, kDataFileEnd)) return slip + mend;
    return slip + ", and the build passes over a file whose name does not end in .yaml" + mend;
}

/// Fails at a file name that holds a character outside printable ASCII, naming it.
void check_name_characters(const fs::path& file) {
    const std::string name = file.filename().string();
    for (std::size_t i = 0; i < name.size();) {
        const auto [code, length] = decoded(name, i);
        if (length == 0) {
            throw Error(top_of(file), "the name holds the byte " + byte_in_hex(name[i]) +
                                          ", which is not UTF-8: a data file is named in lower case, digits "
                                          "and '_' and ends in .yaml");
        }
        if (code < 0x20 || code >= 0x7f) {
            const Description description = described(code);
            throw Error(top_of(file), "the name holds " + description.what + ", " + description.advice +
                                          ": a data file is named in lower case, digits and '_' and ends in "
                                          ".yaml");
        }
        i += length;
    }
}

}  // namespace

Listing list_folder(const fs::path& root, const fs::path& folder) {
    Listing listing = {folder, {}, {}};
    std::error_code& error = listing.error;
    fs::directory_iterator entries(root / folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        listing.names.push_back(entries->path().filename().string());
    if (error) listing.names.clear();
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

namespace {

/// Refuses `file`, a folder in `folder`, which holds none.
[[noreturn]] void refuse_subfolder(const fs::path& file, const fs::path& folder) {
    check_name_characters(file);
    const std::string extension = lower_case(file.extension().string());
    if (extension == kDataFileEnd || extension == ".yml") {
        throw Error(top_of(file),
                    "a folder named like a data file: a data file is a plain "
                    "file, so rename the folder or move its files out of it");
    }
    throw Error(top_of(file), "a folder in " + folder.generic_string() +
                                  "/, whose files would be passed over: move them into " +
                                  folder.generic_string() + "/, or the folder out of the data");
}

}  // namespace

std::vector<fs::path> yaml_files(const fs::path& root, const Listing& listing, Subfolders subfolders) {
    const fs::path& folder = listing.folder;
    std::error_code error;
    if (fs::exists(root / folder, error) && !fs::is_directory(root / folder, error)) {
        throw Error(top_of(folder), "this is a file, where a folder belongs");
    }
    if (!fs::is_directory(status_of(root, folder, false))) {
        throw Error(top_of(folder), "missing: there is no such folder");
    }
    if (listing.error) refuse_unreadable(folder, listing.error, false);
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const std::string& name : listing.names) {
        if (is_passed_over(name)) continue;
        const fs::path file = folder / name;
        const bool holds_folder = fs::is_directory(root / file, error);
        // A folder that may be listed but not searched, as one of mode 400, shows its names and nothing
        // more.
        if (error == std::errc::permission_denied) refuse_unsearchable(root, folder);
        if (holds_folder) {
            folders.push_back(file);
        } else if (ends_in(name, kDataFileEnd) || near_name(in_printable_ascii(name))) {
            files.push_back(file);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    if (subfolders == Subfolders::kRefused && !folders.empty()) refuse_subfolder(folders.front(), folder);
    for (const fs::path& file : files) {
        check_name_characters(file);
        const std::string name = file.filename().string();
        const std::optional<std::string> near =
            ends_in(name, kDataFileEnd) && name.front() != ' ' ? std::nullopt : near_name(name);
        if (near) throw Error(top_of(file), "the name '" + name + "' " + *near);
        if (!is_name(file.stem().string())) {
            throw Error(top_of(file), "a data file is named in lower case, digits and '_' and ends in .yaml");
        }
    }
    return files;
}

Location top_of(const fs::path& path) {
    return {std::make_shared<const std::string>(path.generic_string()), 0};
}

Location first_line_of(const fs::path& file) {
    Location first = top_of(file);
    first.line = 1;
    return first;
}

}  // namespace pqgen
