#include "tools/pqgen/data_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "tools/pqgen/characters.h"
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

}  // namespace

std::string read_text(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    const fs::path path = root / file;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_symlink(fs::symlink_status(path, error)) && !fs::exists(status)) {
        throw Error(top, "a link to nothing: link it to a data file, or remove it");
    }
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

/// Whether `name` is hidden, or a copy that an editor or a merge leaves beside a file.
bool is_passed_over(const std::string& name) {
    const auto ends_in = [&](std::string_view end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return name.empty() || name[0] == '.' || ends_in("~") || ends_in(".orig") || ends_in(".swp") ||
           ends_in(".bak");
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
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

std::vector<fs::path> yaml_files(const fs::path& root, const Listing& listing, Subfolders subfolders) {
    const fs::path& folder = listing.folder;
    std::error_code error;
    if (fs::exists(root / folder, error) && !fs::is_directory(root / folder, error)) {
        throw Error(top_of(folder), "this is a file, where a folder belongs");
    }
    if (!fs::is_directory(root / folder, error))
        throw Error(top_of(folder), "missing: there is no such folder");
    if (listing.error) throw Error(top_of(folder), "cannot read this folder: " + listing.error.message());
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const std::string& name : listing.names) {
        if (is_passed_over(name)) continue;
        const fs::path file = folder / name;
        const std::string extension = lower_case(file.extension().string());
        if (fs::is_directory(root / file, error)) {
            folders.push_back(file);
        } else if (extension == kDataFileEnd || extension == ".yml") {
            files.push_back(file);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : folders) {
        if (subfolders == Subfolders::kAllowed) continue;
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
    for (const fs::path& file : files) {
        check_name_characters(file);
        if (file.extension() != kDataFileEnd && lower_case(file.extension().string()) == kDataFileEnd) {
            throw Error(top_of(file),
                        "a data file ends in .yaml, in lower case: rename it, or the build passes it over");
        }
        if (file.extension() != kDataFileEnd || !is_name(file.stem().string())) {
            throw Error(top_of(file), "a data file is named in lower case, digits and '_' and ends in .yaml");
        }
    }
    return files;
}

Location top_of(const fs::path& file) {
    return {std::make_shared<const std::string>(file.generic_string()), 1};
}

}  // namespace pqgen
