#include "tools/pqgen/output.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

bool holds(const fs::path& file, const std::string& content) {
    const std::ifstream in(file, std::ios::binary);
    std::ostringstream present;
    present << in.rdbuf();
    return in.is_open() && present.str() == content;
}

fs::path draft_of(fs::path file) {
    return file += ".new";
}

void write_file(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

/// The banner with which pqgen begins each source that it writes.
constexpr std::string_view kBanner = "// Written by pqgen";

/// The files that `source`, which pqgen wrote in `folder`, includes from there. A file that pqgen did not
/// write, and a name that could reach outside the folder, name none.
std::vector<fs::path> included_by(const fs::path& folder, const fs::path& source) {
    std::ifstream in(folder / source, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line.compare(0, kBanner.size(), kBanner) != 0) return {};
    std::vector<fs::path> files;
    constexpr std::string_view kInclude = "#include \"";
    while (std::getline(in, line)) {
        const std::size_t begin = line.find(kInclude);
        const std::size_t end = line.rfind('"');
        if (begin == std::string::npos || end <= begin + kInclude.size()) continue;
        const fs::path file =
            fs::path(line.substr(begin + kInclude.size(), end - begin - kInclude.size())).lexically_normal();
        if (file.is_relative() && !file.empty() && *file.begin() != "..") files.push_back(file);
    }
    return files;
}

/// Whether `inner` is `outer` or lies in it. Both are absolute and without links.
bool lies_in(const fs::path& inner, const fs::path& outer) {
    auto part = inner.begin();
    for (const fs::path& name : outer) {
        if (name.empty()) continue;  // the empty name after a final separator
        if (part == inner.end() || *part != name) return false;
        ++part;
    }
    return true;
}

/// `path` as an absolute path with no link, dot or separator at the end, as far as it exists.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) full = fs::absolute(path, error).lexically_normal();
    return full.has_filename() ? full : full.parent_path();
}

}  // namespace

void check_output_folder(const fs::path& data, const fs::path& output) {
    const fs::path root = resolved(data);
    const fs::path out = resolved(output);
    const Location where = {std::make_shared<const std::string>(output.string()), 0};
    const std::string hint = ": give a folder outside graph/, values/ and blocks/, such as build/generated";
    if (out == root) {
        throw Error(where,
                    "the output folder is the data folder, and pqgen's files would be read as data" + hint);
    }
    for (const char* folder : {"graph", "values", "blocks"}) {
        if (!lies_in(out, root / folder)) continue;
        throw Error(where, "the output folder lies in the data's " + std::string(folder) +
                               "/, and pqgen's files would be read as data" + hint);
    }
}

void write_files(const fs::path& folder, const Files& files) {
    // What the last run's units, at the top of the folder, include: read before they are replaced.
    std::vector<fs::path> included;
    for (const auto& [name, content] : files) {
        if (name.extension() != ".cpp" || name.has_parent_path()) continue;
        const std::vector<fs::path> sources = included_by(folder, name);
        included.insert(included.end(), sources.begin(), sources.end());
    }
    std::vector<fs::path> changed;
    for (const auto& [name, content] : files) {
        if (holds(folder / name, content)) continue;
        write_file(draft_of(changed.emplace_back(folder / name)), content);
    }
    for (const fs::path& file : changed) fs::rename(draft_of(file), file);

    for (const fs::path& file : included) {
        std::error_code error;
        if (files.count(file) == 0 && fs::is_regular_file(fs::symlink_status(folder / file, error))) {
            fs::remove(folder / file, error);
        }
    }
}

}  // namespace pqgen
