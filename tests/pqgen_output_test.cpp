// The output folder: what pqgen writes there, and that it reaches nothing else, whatever lies there.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

using testing::AllOf;
using testing::StartsWith;

/// The line that begins each source that pqgen writes, as a run writes it: what a file in the output folder
/// begins with when a run before left it. It is taken at its first use, from a run on the sound data.
const struct {
    operator std::string() const {
        static const std::string banner = [] {
            std::string folder = testing::TempDir() + "pqgen.XXXXXX";
            if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make " + folder);
            pqgen::write_files(fs::path(folder) / "data", kSoundData);
            const std::string source = pqgen::emit(pqgen::read_tuning(fs::path(folder) / "data"))
                                           .at("graph/pq_setting_k402fen_base_m030_top.cpp");
            fs::remove_all(folder);
            return source.substr(0, source.find('\n') + 1);
        }();
        return banner;
    }
} kPqgensBanner;

/// What lies under `folder`, without following a link, and not under `skipped`: each path with a file's
/// content, a link's target or its kind.
std::map<fs::path, std::string> contents_under(const fs::path& folder, const fs::path& skipped) {
    std::map<fs::path, std::string> found;
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path& path = entry->path();
        if (path == skipped) {
            entry.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = entry->symlink_status();
        if (fs::is_symlink(status)) {
            found[path] = "a link to " + fs::read_symlink(path).string();
        } else if (fs::is_regular_file(status)) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            found[path] = content.str();
        } else {
            found[path] = fs::is_directory(status) ? "a folder" : "something else";
        }
    }
    return found;
}

/// What pqgen says when it runs as the build runs it, or "no error".
std::string run(const fs::path& data, const fs::path& out) {
    try {
        const pqgen::OutputFolder output = pqgen::open_output_folder(data, out);
        pqgen::write_files(output, pqgen::emit(pqgen::read_tuning(data)));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

template <typename Output>
std::string error_of_writing(const Output& out, const Files& files) {
    try {
        pqgen::write_files(out, files);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

void put(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::vector<fs::path> drafts_under(const fs::path& folder) {
    std::vector<fs::path> drafts;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".new") drafts.push_back(entry.path());
    }
    return drafts;
}

/// The folders of one case: the data, the output folder, what lies outside both, and the working folder.
struct Paths {
    fs::path data;
    fs::path out;
    fs::path outside;
    fs::path here;
};

TEST_F(Pqgen, WhatLiesInOrAroundTheOutputFolderLeadsNoWriteOutOfIt) {
    const struct {
        const char* what;
        std::function<void(Paths&)> make;
        /// The path named by the refusal, in the test's folder, or "" for a refusal that names none. Without
        /// it, the run succeeds.
        const char* refused_at = nullptr;
        const char* reason = nullptr;
        std::function<void(const Paths&)> check = nullptr;
    } cases[] = {
        {"the output's graph/ links to the data's",
         [](Paths& p) {
             fs::create_directories(p.out);
             fs::create_directory_symlink(p.data / "graph", p.out / "graph");
         },
         "out/graph",
         "this is a link, where pqgen keeps a folder of its own, and pqgen writes nothing through"},
        {"the output's values/ links to the data's",
         [](Paths& p) {
             fs::create_directories(p.out);
             fs::create_directory_symlink(p.data / "values", p.out / "values");
         },
         "out/values", "this is a link, where pqgen keeps a folder of its own"},
        {"a group of the output's values/ links elsewhere",
         [](Paths& p) {
             fs::create_directories(p.out / "values");
             fs::create_directory_symlink(p.outside, p.out / "values/sets");
         },
         "out/values/sets", "this is a link"},
        {"the output's graph/ links elsewhere, and a unit planted there includes a node's source there",
         [](Paths& p) {
             fs::create_directory_symlink(p.outside, p.out / "graph");
             put(p.out / "graph.cpp",
                 std::string(kPqgensBanner) + "#include \"graph/pq_setting_k402fen_x.cpp\"\n");
         },
         "out/graph", "this is a link"},
        {"a file where the output's core/ goes", [](Paths& p) { put(p.out / "core", ""); }, "out/core",
         "this is no folder, where pqgen keeps a folder of its own: remove it"},
        {"a folder where a unit goes", [](Paths& p) { fs::create_directories(p.out / "graph.cpp/inside"); },
         "out/graph.cpp", "a folder stands where pqgen writes a file: remove it"},
        {"a link where pqgen keeps its lock",
         [](Paths& p) { fs::create_symlink(p.outside / "notes.txt", p.out / ".pqgen.lock"); },
         "out/.pqgen.lock", "this is no plain file, where pqgen keeps its lock"},
        {"the output folder is a link to the data's values/",
         [](Paths& p) {
             fs::remove(p.out);
             fs::create_directory_symlink(p.data / "values", p.out);
         },
         "out", "the output folder lies in the data's values/"},
        {"the output folder lies where the data's linked values/ leads",
         [](Paths& p) {
             fs::rename(p.data / "values", p.outside / "values");
             fs::create_directory_symlink(p.outside / "values", p.data / "values");
             p.out = p.outside / "values/generated";
         },
         "outside/values/generated", "the output folder lies in the data's values/, which "},
        {"the output folder lies where a linked block of the data leads",
         [](Paths& p) {
             fs::rename(p.data / "blocks/blk01", p.outside / "blk01");
             fs::create_directory_symlink(p.outside / "blk01", p.data / "blocks/blk01");
             p.out = p.outside / "blk01";
         },
         "outside/blk01", "the output folder lies in the data's blocks/blk01/"},
        {"the output's values/ is the data folder",
         [](Paths& p) {
             fs::rename(p.data, p.out / "values");
             p.data = p.out / "values";
         },
         "out/values", "this is the data folder, and pqgen would write its files into the data"},
        {"the output folder is a link to nothing",
         [](Paths& p) {
             fs::remove(p.out);
             fs::create_directory_symlink(p.outside / "gone", p.out);
         },
         "out", "this is a link that leads nowhere"},
        {"the output folder is a link to itself",
         [](Paths& p) {
             fs::remove(p.out);
             fs::create_directory_symlink("out", p.out);
         },
         "out", "this is a link that leads round in a loop, back to itself or to a link that leads to it"},
        {"the output folder is a named pipe",
         [](Paths& p) {
             fs::remove(p.out);
             ASSERT_EQ(mkfifo(p.out.c_str(), 0600), 0);
         },
         "out", "this is no folder: give a folder for pqgen's output"},
        {"a file stands on the output folder's path", [](Paths& p) { p.out = p.outside / "notes.txt/out"; },
         "outside/notes.txt/out", "a file stands where a folder of this path belongs"},
        {"an empty name of the output folder", [](Paths& p) { p.out = ""; }, "",
         "the output folder is given as an empty name"},
        {"an empty name of the data folder", [](Paths& p) { p.data = ""; }, "",
         "the data folder is given as an empty name"},
        // Built as meant, and nothing outside touched.
        {"a unit's draft is a link elsewhere",
         [](Paths& p) { fs::create_symlink(p.outside / "notes.txt", p.out / "graph.cpp.new"); }},
        {"a node's draft is a link elsewhere",
         [](Paths& p) {
             fs::create_directories(p.out / "graph");
             fs::create_symlink(p.outside / "notes.txt",
                                p.out / "graph/pq_setting_k402fen_base_m030_top.cpp.new");
         }},
        {"a unit is a link elsewhere",
         [](Paths& p) { fs::create_symlink(p.outside / "notes.txt", p.out / "values.cpp"); }},
        {"a unit is a named pipe",
         [](Paths& p) { ASSERT_EQ(mkfifo((p.out / "values.cpp").c_str(), 0600), 0); }},
        {"a stale node's source is a link to one of pqgen's sources elsewhere",
         [](Paths& p) {
             fs::create_directories(p.out / "graph");
             fs::create_symlink(p.outside / "pq_setting_k402fen_x.cpp",
                                p.out / "graph/pq_setting_k402fen_x.cpp");
         },
         nullptr, nullptr,
         [](const Paths& p) { EXPECT_TRUE(fs::is_symlink(p.out / "graph/pq_setting_k402fen_x.cpp")); }},
        {"a name of the output folder climbs out of a folder that it would make in values/",
         [](Paths& p) { p.out = p.data / "values/new/../../generated"; }, nullptr, nullptr,
         [](const Paths& p) { EXPECT_FALSE(fs::exists(p.data / "values/new")); }},
    };
    const fs::path start = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
        Paths paths = {folder_ / "data", folder_ / "out", folder_ / "outside", folder_ / "here"};
        pqgen::write_files(paths.data, kSoundData);
        put(paths.outside / "notes.txt", "not pqgen's\n");
        put(paths.outside / "pq_setting_k402fen_x.cpp", std::string(kPqgensBanner) + "// elsewhere\n");
        fs::create_directories(paths.out);
        fs::create_directories(paths.here);
        c.make(paths);
        // Everything but the output folder, and the data even where it lies there.
        const fs::path written = paths.out.empty() ? fs::path() : fs::absolute(paths.out).lexically_normal();
        const fs::path data = paths.data.empty() ? folder_ / "data" : paths.data;
        const auto before = contents_under(folder_, written);
        const auto data_before = contents_under(data, written);

        // An empty name is the working folder.
        fs::current_path(paths.here);
        const std::string error = run(paths.data, paths.out);
        fs::current_path(start);

        EXPECT_EQ(contents_under(folder_, written), before);
        EXPECT_EQ(contents_under(data, written), data_before);
        if (c.refused_at == nullptr) {
            EXPECT_EQ(error, "no error");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written / "values.cpp")));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written / "graph.cpp")));
            EXPECT_THAT(drafts_under(written), ElementsAre());
        } else if (*c.refused_at == '\0') {
            EXPECT_THAT(error, HasSubstr(c.reason));
        } else {
            EXPECT_THAT(error,
                        AllOf(StartsWith((folder_ / c.refused_at).string() + ": "), HasSubstr(c.reason)));
        }
        if (c.check) c.check(paths);
    }
}

// pqgen checks the output folder before it reads the data, and writes into it once the data is read: a swap
// of a path in between, which a run leaves some seconds for, may not lead a write out of the folder that was
// checked.
TEST_F(Pqgen, AFolderSwappedAfterTheCheckLeadsNoWriteOutOfTheOutputFolder) {
    const struct {
        const char* what;
        /// The output folder, below the test's folder.
        const char* out;
        std::function<void(const fs::path& data, const fs::path& out)> swap;
        const char* refused_at;
        const char* reason;
    } cases[] = {
        {"the output folder is swapped for a link to the data's graph/", "out",
         [](const fs::path& data, const fs::path& out) {
             fs::remove_all(out);
             fs::create_directory_symlink(data / "graph", out);
         },
         "out", "this became a link after pqgen followed the links on the way to its output folder"},
        {"the output folder is moved away, and a link to the data's graph/ put in its place", "out",
         [](const fs::path& data, const fs::path& out) {
             fs::rename(out, out.parent_path() / "outside/moved");
             fs::create_directory_symlink(data / "graph", out);
         },
         "out", "this became a link"},
        {"the output folder is moved away, and another folder put in its place", "out",
         [](const fs::path&, const fs::path& out) {
             fs::rename(out, out.parent_path() / "outside/moved");
             fs::create_directory(out);
         },
         "out", "this folder was moved, removed or replaced by another while pqgen ran"},
        {"the output folder is removed", "out",
         [](const fs::path&, const fs::path& out) { fs::remove_all(out); }, "out",
         "this folder was moved, removed or replaced by another while pqgen ran"},
        {"a folder that holds the output folder is swapped for a link to the data's graph/", "outer/out",
         [](const fs::path& data, const fs::path& out) {
             fs::rename(out.parent_path(), out.parent_path().parent_path() / "outside/moved");
             fs::create_directory_symlink(data / "graph", out.parent_path());
         },
         "outer", "this became a link"},
        {"a missing output folder is made a link to the data's graph/", "new/out",
         [](const fs::path& data, const fs::path& out) {
             fs::create_directories(out.parent_path());
             fs::create_directory_symlink(data / "graph", out);
         },
         "new/out", "this became a link"},
        {"the output's graph/ is swapped for a link to the data's", "out",
         [](const fs::path& data, const fs::path& out) {
             fs::remove_all(out / "graph");
             fs::create_directory_symlink(data / "graph", out / "graph");
         },
         "out/graph", "this is a link, where pqgen keeps a folder of its own"},
    };
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    const Files files = pqgen::emit(pqgen::read_tuning(data));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.path() != data) fs::remove_all(entry.path());
        }
        fs::create_directories(folder_ / "outside");
        const fs::path out = folder_ / c.out;
        if (fs::path(c.out).parent_path() != "new") {
            pqgen::write_files(out, files);
            put(out / "values/sets/pq_setting_k402fen_base_gone.cpp", kPqgensBanner);  // a stale source
        }

        std::string error = "no error";
        try {
            const pqgen::OutputFolder output = pqgen::open_output_folder(data, out);
            c.swap(data, out);
            const auto before = contents_under(folder_, {});
            error = error_of_writing(output, files);
            EXPECT_EQ(contents_under(folder_, {}), before);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        EXPECT_THAT(error, AllOf(StartsWith((folder_ / c.refused_at).string() + ": "), HasSubstr(c.reason)));
    }
}

/// A bind mount of `from` at `to`, while it lives.
class Mount {
public:
    Mount(const fs::path& from, const fs::path& to) : to_(to) {
        fs::create_directories(to);
        is_mounted_ = mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~Mount() {
        if (is_mounted_) umount2(to_.c_str(), MNT_DETACH);
    }
    bool is_mounted() const { return is_mounted_; }

private:
    fs::path to_;
    bool is_mounted_ = false;
};

// Another name of a folder, which no comparison of names sees through.
TEST_F(Pqgen, AMountOfTheDataIsRefusedAsTheDataItself) {
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    const auto before = contents_under(data, {});
    {
        const Mount values(data / "values", folder_ / "mounted");
        const Mount graph(data / "graph", folder_ / "out/graph");
        if (!values.is_mounted() || !graph.is_mounted()) GTEST_SKIP() << "a mount takes root (CAP_SYS_ADMIN)";
        const std::pair<fs::path, std::string> cases[] = {
            {folder_ / "mounted", "mounted: the output folder lies in the data's values/, which " +
                                      (folder_ / "mounted").string() + " is by a link or a mount"},
            {folder_ / "mounted/generated",
             "mounted/generated: the output folder lies in the data's values/"},
            {folder_ / "out",
             "out/graph: this is the data's graph/, and pqgen would write its files into the data"},
        };
        for (const auto& [out, error] : cases) {
            EXPECT_THAT(run(data, out), StartsWith(folder_.string() + "/" + error));
        }
    }
    EXPECT_EQ(contents_under(data, {}), before);
}

TEST_F(Pqgen, ARunRemovesTheDraftsAndSourcesThatRunsBeforeLeft) {
    const fs::path out = folder_ / "out";
    pqgen::write_files(out, pqgen::emit(read({{kGraph, "top:\ntop/leaf:\ntop/gone:"}})));
    ASSERT_TRUE(fs::exists(out / "graph/pq_setting_k402fen_base_m030_top_gone.cpp"));

    // A run that stops at a rename, after some files were replaced: graph.cpp no longer includes the stale
    // node.
    fs::remove(out / "values.cpp");
    fs::create_directories(out / "values.cpp/in_the_way");
    const Files files = pqgen::emit(read({}));
    EXPECT_THAT(error_of_writing(out, files),
                StartsWith((out / "values.cpp").string() + ": a folder stands where pqgen writes a file"));
    EXPECT_THAT(drafts_under(out), ElementsAre());
    fs::remove_all(out / "values.cpp");

    // What runs before left, and whether this run removes it: the sources of nodes that it no longer writes,
    // and the drafts of runs that stopped before they could remove them, of names that it writes and of names
    // that it does not. What pqgen did not name, or did not write, stays.
    const struct {
        const char* file;
        bool is_removed;
        std::string content;  ///< put there, or "" for what the first run left
    } left[] = {
        {"graph/pq_setting_k402fen_base_m030_top_gone.cpp", true, ""},
        {"graph/pq_setting_k402fen_base_m060_top_gone.cpp", true, ""},
        {"values/sets/pq_setting_k402fen_base_gone.cpp", true, kPqgensBanner},
        {"graph.cpp.new", true, kPqgensBanner},
        {"core/base_image.bin.new", true, kPqgensBanner},
        {"values/variants.h.new", true, kPqgensBanner},
        {"graph/pq_setting_k402fen_base_m030_top_gone.cpp.new", true, kPqgensBanner},
        {"values/sets/pq_setting_k402fen_base_gone.cpp.new", true, kPqgensBanner},
        {"values/old/pq_setting_k402fen_base_gone.cpp", true, kPqgensBanner},
        {"values/old/pq_setting_k402fen_base_gone.cpp.new", true, kPqgensBanner},
        {"notes.txt", false, "mine\n"},
        {"notes.txt.new", false, kPqgensBanner},
        {"graph/notes.cpp", false, kPqgensBanner},
        {"graph/notes.cpp.new", false, kPqgensBanner},
        {"graph/pq_setting_k402fen_base_mine.cpp", false, "// mine\n"},  // not begun with pqgen's banner
        {"values/old/notes.txt", false, kPqgensBanner},
        {"core/pq_setting_k402fen_base_gone.cpp", false, kPqgensBanner},  // where pqgen writes no source
        {"other/pq_setting_k402fen_base_gone.cpp.new", false, kPqgensBanner},
    };
    for (const auto& file : left) {
        if (!file.content.empty()) put(out / file.file, file.content);
        ASSERT_TRUE(fs::exists(out / file.file)) << file.file;
    }

    EXPECT_EQ(error_of_writing(out, files), "no error");
    for (const auto& file : left) EXPECT_EQ(fs::exists(out / file.file), !file.is_removed) << file.file;
    for (const auto& [file, content] : files) {
        std::ifstream in(out / file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << file;
    }
}

// A run into the output of other data leaves what a fresh run of its data leaves: the other data's sources
// go, and each folder of values/ that they alone filled goes with them, as does one that a run before
// emptied. A folder that holds what is not pqgen's stays with it, and a link where a folder of values/ stood
// stays, as does what it leads to.
TEST_F(Pqgen, ARunIntoTheOutputOfOtherDataLeavesWhatAFreshRunLeaves) {
    const Files other =
        pqgen::emit(read({{kGraph, "top:\ntop/leaf:\nside:\nside/deep:"},
                          {"values/gone.yaml", "- {nodes: [side], claims: {blk01: tuned}}"},
                          {"values/kept.yaml", "- {nodes: [side/deep], claims: {blk01: tuned}}"}}));
    const Files files = pqgen::emit(read({}));
    const fs::path out = folder_ / "out";
    const fs::path elsewhere = folder_ / "elsewhere";
    const auto under = [](const fs::path& top) {
        std::map<fs::path, std::string> found;
        for (const auto& [path, what] : contents_under(top, top / ".pqgen.lock"))
            found[path.lexically_relative(top)] = what;
        return found;
    };
    pqgen::write_files(folder_ / "fresh", files);
    const std::map<fs::path, std::string> fresh = under(folder_ / "fresh");
    ASSERT_EQ(fresh.count("values/kept"), 0U);

    const struct {
        const char* what;
        std::function<void()> plant;
        /// What stays in the output folder beside what a fresh run leaves.
        std::map<fs::path, std::string> stays;
    } cases[] = {
        {"the other data's output", [] {}, {}},
        {"a folder that a run before emptied", [&] { fs::create_directories(out / "values/empty"); }, {}},
        {"a file of one's own in a group's folder",
         [&] { put(out / "values/kept/notes.txt", "mine\n"); },
         {{"values/kept", "a folder"}, {"values/kept/notes.txt", "mine\n"}}},
        {"a folder of one's own in a group's folder",
         [&] { fs::create_directories(out / "values/kept/mine"); },
         {{"values/kept", "a folder"}, {"values/kept/mine", "a folder"}}},
        {"a link in place of a group's folder",
         [&] {
             fs::remove_all(out / "values/gone");
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, out / "values/gone");
         },
         {{"values/gone", "a link to " + elsewhere.string()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out);
        fs::remove_all(elsewhere);
        pqgen::write_files(out, other);
        ASSERT_TRUE(fs::is_directory(out / "values/kept"));
        c.plant();
        EXPECT_EQ(error_of_writing(out, files), "no error");
        std::map<fs::path, std::string> expected = fresh;
        expected.insert(c.stays.begin(), c.stays.end());
        // The paths that differ, as the files' contents are too long to show.
        std::map<fs::path, std::string> found = under(out);
        std::vector<fs::path> differing;
        for (const auto& [path, what] : found) {
            if (expected.count(path) == 0 || expected.at(path) != what) differing.push_back(path);
        }
        for (const auto& [path, what] : expected) {
            if (found.count(path) == 0) differing.push_back(path);
        }
        EXPECT_THAT(differing, ElementsAre());
    }
    EXPECT_TRUE(fs::is_directory(elsewhere));
}

TEST_F(Pqgen, ARunThatCannotWriteAFileNamesItAndLeavesNoDraft) {
    const fs::path out = folder_ / "out";
    const Files files = pqgen::emit(read({}));
    // As on a full disk: a file may grow no larger than this.
    rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small = {1000, limit.rlim_max};
    const auto signal_before = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = error_of_writing(out, files);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, signal_before);

    EXPECT_THAT(error, StartsWith((out / "core/base_image.bin").string() + ": cannot write: File too large"));
    EXPECT_THAT(drafts_under(out), ElementsAre());
    EXPECT_EQ(error_of_writing(out, files), "no error");
}

/// The number one above the highest descriptor open now.
int descriptors_in_use() {
    int highest = 2;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    return highest + 1;
}

// Sound data with more groups of values than a common limit of open files lets a process hold folders.
TEST_F(Pqgen, ARunHoldsAFewDescriptorsHoweverManyGroupsTheValuesHave) {
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no list of open descriptors to set the limit by";
    const auto data_of = [](int nodes) {
        Files data = kSoundData;
        data.erase(kValues);
        data[kGraph].clear();
        for (int node = 0; node < nodes; ++node) {
            const std::string name = "n" + std::to_string(1000 + node);
            data[kGraph] += name + ":\n";
            data["values/s" + std::to_string(node) + ".yaml"] =
                "- {nodes: [" + name + "], claims: {blk01: tuned}}";
        }
        return data;
    };
    const fs::path data = folder_ / "data";
    const fs::path out = folder_ / "out";
    rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit few = {static_cast<rlim_t>(descriptors_in_use() + 24), limit.rlim_max};
    const int groups = static_cast<int>(few.rlim_cur) + 100;
    std::vector<std::string> errors;
    // The second run finds the first's sources in groups that it no longer writes, and removes them.
    for (const int nodes : {groups, groups / 2}) {
        fs::remove_all(data);
        pqgen::write_files(data, data_of(nodes));
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        errors.push_back(run(data, out));
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    EXPECT_THAT(errors, ElementsAre("no error", "no error"));
    const auto source_of = [&](int node) {
        return out / ("values/s" + std::to_string(node)) /
               ("pq_setting_k402fen_base_m060_n" + std::to_string(1000 + node) + ".cpp");
    };
    EXPECT_TRUE(fs::exists(source_of(groups / 2 - 1)));
    EXPECT_FALSE(fs::exists(source_of(groups / 2)));
}

/// Whether the kernel's list of locks shows a process waiting for a lock on the file `inode`.
bool is_awaited(ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("-> FLOCK") != std::string::npos &&
            line.find(":" + std::to_string(inode) + " ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

/// Holds the lock of the output folder `out`, with a lock file of `mode`, while `writing` runs in a thread of
/// its own; calls `while_waiting` once that run waits for the lock, or is done, as it is told, then lets the
/// lock go and waits for the run to end.
void run_while_locked(const fs::path& out, mode_t mode, const std::function<void()>& writing,
                      const std::function<void(bool is_done)>& while_waiting) {
    fs::create_directories(out);
    const int held = open((out / ".pqgen.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    struct stat lock = {};
    ASSERT_EQ(fstat(held, &lock), 0);
    std::atomic<bool> is_done = false;
    std::thread other([&] {
        writing();
        is_done = true;
    });
    while (!is_done && !is_awaited(lock.st_ino)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while_waiting(is_done);
    close(held);
    other.join();
}

TEST_F(Pqgen, ARunWaitsWhileAnotherWritesIntoItsOutputFolder) {
    if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no list of locks to see a run wait";
    const fs::path out = folder_ / "out";
    const Files files = pqgen::emit(read({}));
    testing::internal::CaptureStderr();
    std::string error;
    run_while_locked(
        out, 0666, [&] { error = error_of_writing(out, files); },
        [&](bool is_done) {
            EXPECT_FALSE(is_done) << "the run did not wait for the lock";
            EXPECT_FALSE(fs::exists(out / "graph.cpp"));
        });

    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        HasSubstr(out.string() + ": another pqgen is writing into this folder: waiting until it is done"));
    EXPECT_EQ(error, "no error");
    EXPECT_TRUE(fs::exists(out / "graph.cpp"));
}

// The output folder is judged again once the run holds the lock: one moved while it waited is written to
// no more than one moved before.
TEST_F(Pqgen, AnOutputFolderMovedWhileARunWaitsIsRefused) {
    if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no list of locks to see a run wait";
    const fs::path data = folder_ / "data";
    const fs::path out = folder_ / "out";
    pqgen::write_files(data, kSoundData);
    testing::internal::CaptureStderr();
    std::string error;
    run_while_locked(
        out, 0600, [&] { error = run(data, out); }, [&](bool) { fs::rename(out, folder_ / "moved"); });
    testing::internal::GetCapturedStderr();

    EXPECT_THAT(error, StartsWith(out.string() + ": this folder was moved, removed or replaced by another"));
    EXPECT_FALSE(fs::exists(folder_ / "moved/graph.cpp"));
}

// A relative path is taken from the working folder; where that folder was removed, the kernel would take it
// from the root. The output folder is refused as it is opened, before anything could be written.
TEST_F(Pqgen, ARelativePathFromARemovedWorkingFolderIsRefused) {
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    const std::pair<fs::path, fs::path> cases[] = {{data, "out"}, {data, "."}, {".", folder_ / "out"}};
    const fs::path start = fs::current_path();
    for (const auto& [from, output] : cases) {
        fs::create_directories(folder_ / "gone");
        fs::current_path(folder_ / "gone");
        fs::remove(folder_ / "gone");
        std::string error = "no error";
        try {
            pqgen::open_output_folder(from, output);
        } catch (const pqgen::Error& refusal) {
            error = refusal.what();
        }
        fs::current_path(start);
        const fs::path named = from.is_relative() ? from : output;
        EXPECT_EQ(error,
                  named.string() +
                      ": this path is taken from the working folder, which was removed: run pqgen from a "
                      "folder that is there, or give the path from /");
    }
}

/// What `work` returns when a user other than root runs it; none, and `why`, where this test cannot become
/// one. Root ignores modes: as root, it runs in a child that takes the user nobody, after `prepare` is given
/// nobody's ids. As any other user, it runs here.
std::optional<std::string> as_user(const std::function<void(uid_t, gid_t)>& prepare,
                                   const std::function<std::string()>& work, std::string& why) {
    if (geteuid() != 0) {
        prepare(geteuid(), getegid());
        return work();
    }
    const passwd* const nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        why = "this machine has no user nobody to run as";
        return std::nullopt;
    }
    prepare(nobody->pw_uid, nobody->pw_gid);
    int ends[2] = {};
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        std::string said = "cannot become nobody";
        try {
            if (setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0) said = work();
        } catch (...) {
            said = "an exception";
        }
        if (write(ends[1], said.data(), said.size()) < 0) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    std::string said;
    char piece[512];
    for (ssize_t count; (count = ::read(ends[0], piece, sizeof piece)) > 0;) {
        said.append(piece, static_cast<std::size_t>(count));
    }
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return said;
}

// The lock file is opened by its owner alone, whatever the umask, so that no one who may merely read the
// output folder can hold the lock and keep a run waiting. A lock file that a run before left open to others
// is closed to them, and where another user holds it, replaced.
TEST_F(Pqgen, OnlyTheOutputsOwnerMayHoldTheLock) {
    const fs::path data = folder_ / "data";
    const fs::path out = folder_ / "out";
    pqgen::write_files(data, kSoundData);
    const mode_t umask_before = umask(0);
    const std::string error = run(data, out);
    umask(umask_before);
    ASSERT_EQ(error, "no error");
    struct stat lock = {};
    ASSERT_EQ(stat((out / ".pqgen.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0600U);

    if (geteuid() != 0) GTEST_SKIP() << "only root can hold a lock as another user";
    const passwd* const nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this machine has no user nobody to hold the lock";
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    // Another user, who may read the output folder, opens the lock where a run before left it open to them,
    // and holds it.
    for (const mode_t mode : {mode_t{0600}, mode_t{0644}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod((out / ".pqgen.lock").c_str(), mode), 0);
        int ends[2] = {};
        ASSERT_EQ(pipe(ends), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            const bool is_held = setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0 && [&] {
                const int descriptor = open((out / ".pqgen.lock").c_str(), O_RDONLY | O_CLOEXEC);
                return descriptor >= 0 && flock(descriptor, LOCK_SH) == 0;
            }();
            if (write(ends[1], is_held ? "held" : "none", 4) != 4) _exit(1);
            pause();
            _exit(0);
        }
        close(ends[1]);
        char said[4] = {};
        ASSERT_EQ(::read(ends[0], said, 4), 4);
        close(ends[0]);
        EXPECT_EQ(std::string(said, 4), mode == 0600 ? "none" : "held");
        fs::remove(out / "graph.cpp");
        auto done = std::async(std::launch::async, [&] { return run(data, out); });
        const bool is_done = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        EXPECT_TRUE(is_done) << "the run waited for the other user's lock";
        EXPECT_EQ(done.get(), "no error");
        ASSERT_EQ(stat((out / ".pqgen.lock").c_str(), &lock), 0);
        EXPECT_EQ(lock.st_mode & 07777, 0600U);
        EXPECT_TRUE(fs::exists(out / "graph.cpp"));
    }

    // The output's owner, who may not open a lock file of root's that root holds, replaces it: the run
    // neither waits for it nor writes without a lock.
    for (const fs::path& path : {out, fs::path(out / "graph"), fs::path(out / "values")}) {
        ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        ASSERT_EQ(lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_EQ(chmod((out / ".pqgen.lock").c_str(), 0600), 0);
    ASSERT_EQ(chown((out / ".pqgen.lock").c_str(), 0, 0), 0);
    const int held = open((out / ".pqgen.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t owner = fork();
    if (owner == 0) {
        alarm(20);
        const bool is_nobody = setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
        const std::string said = is_nobody ? run(data, out) : "cannot become nobody";
        if (said != "no error") std::cerr << said << "\n";
        _exit(said == "no error" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(owner, &status, 0), owner);
    close(held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the owner's run did not write";
    ASSERT_EQ(stat((out / ".pqgen.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_uid, nobody->pw_uid);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PQGEN_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PQGEN_TEST_SANITIZED 1
#endif

/// The kilobytes of data that this process maps now, as the kernel counts them against RLIMIT_DATA.
std::size_t data_kilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmData:", 0) == 0) return std::stoul(line.substr(7));
    }
    return 0;
}

// A rerun compares each file with what stands there: a large source takes no second copy of itself, so that a
// rerun into its own output builds under the memory that the first run took.
TEST_F(Pqgen, ARerunComparesALargeSourceWithoutASecondCopy) {
#ifdef PQGEN_TEST_SANITIZED
    GTEST_SKIP() << "a sanitizer maps far more than the limit that this sets";
#endif
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no count of the memory that a process maps";
    const fs::path out = folder_ / "out";
    const std::string banner = kPqgensBanner;
    const Files first = {{"graph/pq_setting_k402fen_big.cpp", banner + std::string(64 << 20, 'a')}};
    Files again = first;
    again.begin()->second.back() = 'b';
    pqgen::write_files(out, first);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the run's own needs, and far less than another copy of the source.
        const rlim_t most = (data_kilobytes() << 10) + (rlim_t{16} << 20);
        const rlimit limit = {most, most};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(2);
        _exit(error_of_writing(out, again) == "no error" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(out / "graph/pq_setting_k402fen_big.cpp", std::ios::binary);
    in.seekg(-1, std::ios::end);
    EXPECT_EQ(in.get(), 'b');
}

/// Whether what lies under `out`, but for pqgen's lock, is `files` and the folders that hold them, and
/// nothing else.
bool holds_just(const fs::path& out, const Files& files) {
    std::map<fs::path, std::string> expected;
    for (const auto& [path, content] : files) {
        expected[out / path] = content;
        for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path())
            expected[out / folder] = "a folder";
    }
    std::map<fs::path, std::string> found = contents_under(out, {});
    found.erase(out / ".pqgen.lock");
    return found == expected;
}

// A signal while pqgen writes leaves the output as it was, or whole, with no drafts, and pqgen ends with it:
// a child writes a graph of many nodes over a small one, or into an output folder that is new, and is
// signalled once a given source of the new graph stands in the output folder. Were the child done before, the
// output would be the new one, as it may be. A first run that stops leaves none of the folders it made.
TEST_F(Pqgen, ASignalWhilePqgenWritesLeavesTheOutputAsItWasOrWhole) {
    std::string graph;
    for (int node = 0; node < 6000; ++node) graph += "top/n" + std::to_string(100000 + node) + ":\n";
    const Files earlier = pqgen::emit(read({}));
    const Files later = pqgen::emit(read({{kGraph, "top:\ntop/leaf:\n" + graph}}));
    const auto source_of = [](int node) {
        return "graph/pq_setting_k402fen_base_m030_top_n" + std::to_string(100000 + node) + ".cpp";
    };
    const struct {
        int signal;
        /// Whether the output folder is new, with nothing written there before.
        bool is_first_run;
        /// The file whose coming sends the signal, or "" to send it at once.
        std::string once_there;
    } cases[] = {
        {SIGINT, false, source_of(100)},
        {SIGTERM, false, source_of(100)},
        {SIGHUP, false, source_of(3000)},
        {SIGTERM, false, source_of(5999)},
        {SIGINT, false, ""},
        {SIGINT, true, source_of(100)},
        {SIGTERM, true, source_of(3000)},
    };
    const fs::path out = folder_ / "out";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + " at " + c.once_there +
                     (c.is_first_run ? ", first run" : ""));
        fs::remove_all(out);
        if (!c.is_first_run) pqgen::write_files(out, earlier);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                pqgen::write_files(out, later);
            } catch (const std::exception&) {
                _exit(1);
            }
            _exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!c.once_there.empty() && !fs::exists(out / c.once_there) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        EXPECT_THAT(drafts_under(out), ElementsAre());
        const bool is_earlier = holds_just(out, c.is_first_run ? Files() : earlier);
        const bool is_later = holds_just(out, later);
        EXPECT_TRUE(is_earlier || is_later);
        // Done before the signal came, the child ends as a run does.
        if (!WIFEXITED(status) || !is_later) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        }
    }
}

// An output folder that others may write to, or on a way that they may change, is refused before anything is
// written; one of one's own, even in a folder for temporary files, is not.
TEST_F(Pqgen, AnOutputFolderThatOthersMayWriteToIsRefused) {
    const struct {
        const char* what;
        mode_t holder;
        mode_t out;
        /// The folder that the refusal names, below the test's folder; none where the run builds.
        const char* refused_at;
        const char* reason = nullptr;
    } cases[] = {
        {"a folder for temporary files", 01777, 01777, "holder/out",
         "besides you, everyone (mode 1777) may write to this folder, and could add or replace a file"},
        {"a folder that everyone may write to", 0755, 0777, "holder/out",
         "besides you, everyone (mode 777) may write to this folder"},
        {"one's own folder in a folder for temporary files", 01777, 0700, nullptr},
        {"one's own folder that one's group may read", 0755, 0750, nullptr},
        {"one's own folder in a folder that everyone may write to, which may swap it", 0777, 0700,
         "holder/out", "which holds this folder, and could put a folder or a link of their own in its place"},
    };
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path holder = folder_ / "holder";
        fs::remove_all(holder);
        fs::create_directories(holder / "out");
        ASSERT_EQ(chmod((holder / "out").c_str(), c.out), 0);
        ASSERT_EQ(chmod(holder.c_str(), c.holder), 0);
        const std::string error = run(data, holder / "out");
        if (c.refused_at == nullptr) {
            EXPECT_EQ(error, "no error");
        } else {
            EXPECT_THAT(error,
                        AllOf(StartsWith((folder_ / c.refused_at).string() + ": "), HasSubstr(c.reason)));
            EXPECT_FALSE(fs::exists(holder / "out/graph.cpp"));
        }
    }
    // And a folder of the output that others may write to, where a run before left it so.
    ASSERT_EQ(chmod((folder_ / "holder").c_str(), 0755), 0);
    ASSERT_EQ(run(data, folder_ / "holder/out"), "no error");
    fs::permissions(folder_ / "holder/out/graph", fs::perms::all);
    EXPECT_THAT(run(data, folder_ / "holder/out"),
                StartsWith((folder_ / "holder/out/graph").string() + ": besides you, everyone (mode 777)"));
}

/// A case of the table of who else may write, which the hardening check's test reads too: the state that its
/// commands build, the path that is judged there, and the folder that the refusal names, or none.
struct WayCase {
    std::string name;
    std::string refused_at;
    bool is_fine = false;
    std::string path;
    std::string commands;
};

/// The table's cases, the prelude that is run before each, and the cleanup that is run after it.
struct WayTable {
    std::vector<WayCase> cases;
    std::string prelude;
    std::string cleanup;
};

WayTable way_cases() {
    std::ifstream in(fs::path(PQ_SOURCE_DIR) / "tests/who_may_write.txt");
    WayTable table;
    std::vector<WayCase>& cases = table.cases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        WayCase c;
        std::string verdict;
        if (!(fields >> c.name) || c.name.front() == '#') continue;
        if (c.name == "prelude" || c.name == "cleanup") {
            (c.name == "prelude" ? table.prelude : table.cleanup) += line.substr(c.name.size()) + "\n";
            continue;
        }
        fields >> verdict >> c.path >> std::ws;
        std::getline(fields, c.commands);
        c.is_fine = verdict == "fine";
        if (!c.is_fine) c.refused_at = verdict.substr(verdict.find(':') + 1);
        EXPECT_TRUE(c.is_fine || verdict.rfind("refused:", 0) == 0) << line;
        cases.push_back(std::move(c));
    }
    return table;
}

/// Runs `script` with /bin/sh in `folder`: its exit status, and what it wrote on stderr.
std::pair<int, std::string> run_shell(const fs::path& folder, const std::string& script) {
    int ends[2] = {};
    if (pipe(ends) != 0) return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        if (chdir(folder.c_str()) == 0)
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string said;
    char piece[512];
    for (ssize_t count; (count = read(ends[0], piece, sizeof piece)) > 0;) {
        said.append(piece, static_cast<std::size_t>(count));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

// Each state of the table, built in a folder that mkdtemp makes: pqgen refuses it as an output folder, naming
// the folder at fault, or writes into it. A state that this machine cannot build is skipped, and told on a
// line of its own with the reason; the test is skipped only where no case ran.
TEST_F(Pqgen, OutputFoldersThatOthersMayChangeAreRefusedAsTheTableSays) {
    const auto [cases, prelude, cleanup] = way_cases();
    ASSERT_GE(cases.size(), 20U);
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    std::vector<std::string> skipped;
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = testing::TempDir() + "way.XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        const fs::path scratch = name;
        const auto [status, said] = run_shell(scratch, prelude + c.commands);
        if (status == 77) {
            skipped.push_back(c.name);
            std::cout << "Skipped the case " << c.name << ": "
                      << said.substr(0, said.find_last_not_of('\n') + 1) << "\n";
        } else {
            ASSERT_EQ(status, 0) << c.commands << "\n" << said;
            const std::string error = run(data, scratch / c.path);
            if (c.is_fine) {
                EXPECT_EQ(error, "no error");
            } else {
                const std::string at = (scratch / c.refused_at).string();
                EXPECT_THAT(error, AllOf(StartsWith((scratch / c.path).string() + ": "),
                                         testing::ContainsRegex(at + "[ ,:]")))
                    << "the folder at fault is " << at;
                EXPECT_FALSE(fs::exists(scratch / c.path / "graph.cpp"));
            }
        }
        run_shell(scratch, prelude + cleanup);
        fs::remove_all(scratch);
    }
    std::cout << cases.size() - skipped.size() << " of " << cases.size() << " cases ran\n";
    if (skipped.size() == cases.size()) GTEST_SKIP() << "every case was skipped";
}

TEST_F(Pqgen, ADataFolderThatCannotBeReadIsToldAsThat) {
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    ASSERT_EQ(chmod(data.c_str(), 0), 0);
    const bool is_readable = access(data.c_str(), R_OK) == 0;
    const std::string error = is_readable ? "" : run(data, folder_ / "out");
    chmod(data.c_str(), 0700);
    if (is_readable) GTEST_SKIP() << "this user reads a folder of mode 000";
    EXPECT_THAT(error, StartsWith(data.string() + ": this folder cannot be read"));
}

// A folder that may be listed but not searched shows its names, and nothing of what they name.
TEST_F(Pqgen, AFolderOfTheDataThatCannotBeSearchedIsToldAsThat) {
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    for (const char* folder : {"values", "graph", "blocks", "blocks/blk01"}) {
        SCOPED_TRACE(folder);
        std::string why;
        const auto listed_alone = [&](uid_t user, gid_t group) {
            ASSERT_EQ(chown((data / folder).c_str(), user, group), 0);
            ASSERT_EQ(chmod((data / folder).c_str(), 0400), 0);
        };
        const std::optional<std::string> error = as_user(
            listed_alone,
            [&] {
                try {
                    pqgen::read_tuning(data);
                } catch (const std::exception& refusal) {
                    return std::string(refusal.what());
                }
                return std::string("no error");
            },
            why);
        ASSERT_EQ(chmod((data / folder).c_str(), 0755), 0);
        if (!error) GTEST_SKIP() << why;
        EXPECT_EQ(*error,
                  std::string(folder) +
                      ": this folder may be listed but not searched (mode 400), so pqgen cannot open "
                      "what it holds: give the user who runs the build the right to, as with chmod u+x");
    }
}

}  // namespace
}  // namespace pqgen_test
