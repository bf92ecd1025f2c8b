// The names of what pqgen writes into its output folder. The writer reads them too, to tell pqgen's own files
// from others when it removes what a run before left.
#pragma once

#include <cstddef>
#include <string_view>

namespace pqgen {

/// The line with which each source that pqgen writes begins, and by which a source is known as pqgen's.
constexpr std::string_view kBanner = "// Written by pqgen from graph/, values/ and blocks/. Do not edit.\n";

/// The folders below the output folder: graph/ holds each node's source, and each group of values/ the
/// sources of the nodes whose values that group holds.
constexpr std::string_view kCoreFolder = "core";
constexpr std::string_view kGraphFolder = "graph";
constexpr std::string_view kValuesFolder = "values";

/// The files that every run writes, by their paths below the output folder. The two units include the nodes'
/// sources.
constexpr std::string_view kBaseImageFile = "core/base_image.bin";
constexpr std::string_view kGraphUnit = "graph.cpp";
constexpr std::string_view kValuesUnit = "values.cpp";
constexpr std::string_view kVariantsHeader = "values/variants.h";
constexpr std::string_view kVariantsSource = "values/variants.cpp";
constexpr std::string_view kValueTablesFile = "values/value_tables.bin";
constexpr std::string_view kEveryRunsFiles[] = {kBaseImageFile,  kGraphUnit,      kValuesUnit,
                                                kVariantsHeader, kVariantsSource, kValueTablesFile};

/// How the name of each node's source begins and ends.
constexpr std::string_view kSourceStart = "pq_setting_k402fen";
constexpr std::string_view kSourceEnd = ".cpp";

/// What the name of a file's draft adds to the file's.
constexpr std::string_view kDraftEnd = ".new";

/// The longest name of a file that pqgen writes: a file system's 255 bytes, less what its draft adds.
constexpr std::size_t kLongestFileName = 255 - kDraftEnd.size();

}  // namespace pqgen
