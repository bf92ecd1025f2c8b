// A small sound data tree, and the means to change it a little and see how pqgen takes it.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/pqgen/emit.h"

namespace pqgen_test {

namespace fs = std::filesystem;
using pqgen::Files;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* kGraph = "graph/nodes.yaml";
constexpr const char* kValues = "values/sets.yaml";
constexpr const char* kBase = "blocks/blk01/base.yaml";
constexpr const char* kVariant = "blocks/blk01/tuned.yaml";
constexpr const char* kOther = "blocks/blk01/other.yaml";

/// The line of a slip whose message tells of a file or a folder as a whole, and so names no line of it.
constexpr int kNoLine = -1;

/// A file that replaces one of the sound tree, or without `content` is missing from it, and how the check
/// refuses it: at `file_at_fault` (or else `file`), at `line` (or else the last line of `content`, or none of
/// a missing file).
struct Slip {
    std::string file;
    std::optional<std::string> content;
    const char* reason;
    int line = 0;
    const char* file_at_fault = nullptr;
    Files also = {};  ///< more files that the slip needs
};

/// A small sound tree, which each test changes a little.
const Files kSoundData = {
    {"graph/modules.yaml", "[m030, m060]"},
    {kGraph, "top:\ntop/leaf:"},
    {kValues, "- {nodes: [top], claims: {blk01: tuned}}"},
    {kBase,
     "envelope: 0x10..0x20\n"
     "arrays: {rows: {at: 0x10, stride: 8, count: 2}, halves: {in: rows, at: 0x2, stride: 3, count: 2}}"},
    {kVariant, "writes: [{at: 0x10, u8: 1}]"},
};

class Pqgen : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::TempDir() + "pqgen.XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }

    pqgen::Tuning read(Files files, const fs::path& missing = {}) {
        files.insert(kSoundData.begin(), kSoundData.end());
        files.erase(missing);
        fs::remove_all(folder_ / "data");
        pqgen::write_files(folder_ / "data", files);
        return pqgen::read_tuning(folder_ / "data");
    }

    std::string error_of(const Files& files, const fs::path& missing = {}) {
        try {
            read(files, missing);
        } catch (const pqgen::Error& error) {
            return error.what();
        }
        return "no error";
    }

    template <typename Slips>
    void expect_refused(const Slips& slips) {
        ASSERT_EQ(error_of({}), "no error");
        for (const Slip& slip : slips) {
            const std::string content = slip.content.value_or("");
            const auto line = slip.line != 0  ? slip.line
                              : !slip.content ? kNoLine
                                              : std::count(content.begin(), content.end(), '\n') + 1;
            const std::string file = slip.file_at_fault ? slip.file_at_fault : slip.file;
            const std::string place = line == kNoLine ? file : file + ":" + std::to_string(line);
            Files files = slip.also;
            if (slip.content) files[slip.file] = content;
            const std::string error = error_of(files, slip.content ? fs::path() : fs::path(slip.file));
            EXPECT_THAT(error, testing::AllOf(testing::StartsWith(place + ": "), HasSubstr(slip.reason)));
        }
    }

    pqgen::Bytes content_of(const Files& files) {
        return read(files).blocks.named.at("blk01").variants.at("tuned").content;
    }

    fs::path folder_;
};

}  // namespace pqgen_test
