#include "tools/pqgen/output.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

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

void remove_stale_sources(const fs::path& folder, const Files& files) {
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const bool is_node = entry.path().filename().string().rfind("pq_setting_k402fen_base_", 0) == 0;
        if (is_node && files.count(entry.path().lexically_relative(folder)) == 0)
            stale.push_back(entry.path());
    }
    for (const fs::path& file : stale) fs::remove(file);
}

}  // namespace

void write_files(const fs::path& folder, const Files& files) {
    std::vector<fs::path> changed;
    for (const auto& [name, content] : files) {
        if (holds(folder / name, content)) continue;
        write_file(draft_of(changed.emplace_back(folder / name)), content);
    }
    for (const fs::path& file : changed) fs::rename(draft_of(file), file);
    remove_stale_sources(folder, files);
}

}  // namespace pqgen
