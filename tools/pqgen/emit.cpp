#include "tools/pqgen/emit.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "tools/pqgen/output_names.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// Copying this many unchanged bytes along costs less than starting another copy.
constexpr std::size_t kMaxGap = 512;

constexpr std::size_t kCacheLine = 64;

/// The stretches of the record to copy for `variant`: each large table whole, so that equal ones can share
/// their bytes, and between them the changed bytes in runs.
std::vector<Range> stretches_to_copy(const Variant& variant, const Range& envelope, const Bytes& base_image) {
    std::set<std::size_t> cuts = {envelope.begin, envelope.end};
    for (const Range& table : variant.tables) cuts.insert({table.begin, table.end});

    std::vector<Range> copies;
    for (auto cut = cuts.begin(); std::next(cut) != cuts.end(); ++cut) {
        const Range piece = {*cut, *std::next(cut)};
        if (std::any_of(variant.tables.begin(), variant.tables.end(),
                        [&](const Range& table) { return table.contains(piece); })) {
            copies.push_back(piece);
            continue;
        }
        for (std::size_t at = piece.begin; at < piece.end; ++at) {
            if (variant.content[at - envelope.begin] == base_image[at]) continue;
            const bool is_near =
                !copies.empty() && piece.contains(copies.back()) && at - copies.back().end <= kMaxGap;
            if (!is_near) copies.push_back({at, at});
            copies.back().end = at + 1;
        }
    }
    return copies;
}

/// A place in one of the two resources.
struct Address {
    std::string_view resource;
    std::size_t offset;
};

/// The bytes of `range` of `bytes`, which outlive the view.
std::string_view view_of(const Bytes& bytes, const Range& range) {
    return {reinterpret_cast<const char*>(bytes.data()) + range.begin, range.size()};
}

/// The bytes that the variants copy. Each distinct run is kept once, and not at all if it is one of the base
/// image's tables. Runs are told apart by views of the variants and the base image, which outlive the pool.
class TablePool {
public:
    /// Holds at most `most` bytes.
    TablePool(const Blocks& blocks, std::size_t most) {
        bytes_.reserve(most);
        for (const Range& table : blocks.base_tables) {
            addresses_.emplace(view_of(blocks.base_image, table), Address{"pq_base_image", table.begin});
        }
    }

    /// A new table is aligned like `destination`, its place in the record, which makes the copy faster.
    Address address_of(std::string_view table, std::size_t destination) {
        const std::size_t offset = bytes_.size() + (destination - bytes_.size()) % kCacheLine;
        const auto [entry, is_new] = addresses_.emplace(table, Address{"pq_value_tables", offset});
        if (is_new) {
            bytes_.resize(offset);
            bytes_.append(table);
        }
        return entry->second;
    }

    std::string take_bytes() { return std::move(bytes_); }

private:
    std::map<std::string_view, Address> addresses_;
    std::string bytes_;
};

struct Copy {
    Range to;
    Address from;

    bool continues(const Copy& last) const {
        return to.begin == last.to.end && from.resource == last.from.resource &&
               from.offset == last.from.offset + last.to.size();
    }
};

/// The copies that write `variant` its `stretches`. Tables that are neighbours both in the record and in the
/// pool go in one.
std::vector<Copy> plan_copies(const Variant& variant, const Range& envelope,
                              const std::vector<Range>& stretches, TablePool& pool) {
    std::vector<Copy> copies;
    for (const Range& to : stretches) {
        const std::string_view table =
            view_of(variant.content, {to.begin - envelope.begin, to.end - envelope.begin});
        const Copy copy = {to, pool.address_of(table, to.begin)};
        if (!copies.empty() && copy.continues(copies.back())) {
            copies.back().to.end = to.end;
        } else {
            copies.push_back(copy);
        }
    }
    return copies;
}

std::string writer_name(const std::string& block, const std::string& variant) {
    return block + "_" + variant;
}

/// A claimed variant, with the stretches that its writer copies.
struct Writer {
    std::string name;
    const Variant* variant;
    const Range* envelope;
    std::vector<Range> stretches;
};

void emit_variants(const Tuning& tuning, Files& files) {
    std::ostringstream header;
    std::ostringstream source;
    header << kBanner << "#pragma once\n\n#include \"core/node.h\"\n\nnamespace pq::variants {\n\n";
    source << kBanner << "#include \"" << kVariantsHeader << "\"\n\n#include \"core/resources.h\"\n\n"
           << "namespace pq::variants {\n";
    // The stretches come first, so that the pool takes the memory for their bytes at once, and not twice over
    // as a string that grows by doubling does.
    std::vector<Writer> writers;
    std::size_t most = 0;
    for (const auto& [block_name, block] : tuning.blocks.named) {
        for (const std::string& name : claimed_variants(tuning.value_sets, block_name)) {
            const Variant& variant = block.variants.at(name);
            writers.push_back({writer_name(block_name, name), &variant, &block.envelope,
                               stretches_to_copy(variant, block.envelope, tuning.blocks.base_image)});
            for (const Range& stretch : writers.back().stretches) most += stretch.size() + kCacheLine - 1;
        }
    }
    TablePool pool(tuning.blocks, most);
    for (const Writer& writer : writers) {
        const std::string signature = "void " + writer.name + "(lumetra_params* params)";
        header << signature << ";\n";
        source << "\n" << signature << " {\n";
        for (const auto& [to, from] :
             plan_copies(*writer.variant, *writer.envelope, writer.stretches, pool)) {
            source << "    copy_table(params, " << hex(to.begin) << ", " << from.resource << " + "
                   << hex(from.offset) << ", " << to.size() << ");\n";
        }
        source << "}\n";
    }
    files[kVariantsHeader] = header.str() + "\n}\n";
    files[kVariantsSource] = source.str() + "\n}\n";
    files[kValueTablesFile] = pool.take_bytes();
}

std::string join_keys(const std::string& path, const std::string& separator) {
    std::string joined;
    joined.reserve(path.size() * 2);
    for (const char c : path) {
        if (c == '/') {
            joined += separator;
        } else {
            joined += c;
        }
    }
    return joined;
}

std::string namespace_of(const std::string& path) {
    return "pq::morvane::tolp::k402fen" + (path.empty() ? "" : "::" + join_keys(path, "::"));
}

/// The offset basis and the prime of FNV-1a for a digest as wide as `Digest`.
template <typename Digest>
struct Fnv1a;
template <>
struct Fnv1a<std::uint32_t> {
    static constexpr std::uint32_t kOffsetBasis = 0x811c9dc5;
    static constexpr std::uint32_t kPrime = 0x01000193;
};
template <>
struct Fnv1a<std::uint64_t> {
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325;
    static constexpr std::uint64_t kPrime = 0x100000001b3;
};

/// The FNV-1a digest of `text`, as wide as `Digest`.
template <typename Digest>
Digest digest_of(const std::string& text) {
    Digest digest = Fnv1a<Digest>::kOffsetBasis;
    for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * Fnv1a<Digest>::kPrime;
    return digest;
}

/// The name of a node's source. A home path can be longer than a file name may be: such a name keeps its
/// front and ends in "_0x" and a digest of the whole path. No name written out holds "_0x", as a key begins
/// with a letter.
std::string file_of(const std::string& path) {
    const std::string name =
        std::string(kSourceStart) + (path.empty() ? "" : "_base_" + join_keys(path, "_"));
    if (name.size() + kSourceEnd.size() <= kLongestFileName) return name + std::string(kSourceEnd);
    const std::string digest = hex(digest_of<std::uint64_t>(path));
    return name.substr(0, kLongestFileName - kSourceEnd.size() - 1 - digest.size()) + "_" + digest +
           std::string(kSourceEnd);
}

std::string node_source(const std::string& path, const Node& node, bool has_values) {
    std::ostringstream out;
    out << kBanner << "#include \"core/node.h\"\n\n";
    for (const auto& [key, child] : node.children) {
        out << "namespace " << namespace_of(child) << " { Update update; }\n";
    }
    out << "\nnamespace " << namespace_of(path) << " {\n\n"
        << (has_values ? "ImplDiff impl_diff;\n" : "void impl_diff(lumetra_params*, DoneFlags&) {}\n")
        << "\nstatic const ChildMap child_map = make_child_map({\n";
    for (const auto& [key, child] : node.children) {
        out << "    {\"" << key << "\", &::" << namespace_of(child) << "::update},\n";
    }
    out << "});\n\n"
        << "void update(lumetra_params* params, KeyPath& path, std::string& pqsetting, DoneFlags& flags) {\n"
        << "    inner_update(params, path, pqsetting, flags, child_map, &impl_diff);\n"
        << "}\n\n}\n";
    return out.str();
}

std::string values_source(const std::string& path, const ValueSet& set) {
    std::ostringstream out;
    out << kBanner << "#include \"" << kVariantsHeader << "\"\n\nnamespace " << namespace_of(path) << " {\n\n"
        << "void impl_diff([[maybe_unused]] lumetra_params* params, DoneFlags& flags) {\n";
    for (const Claim& claim : set.claims) {
        if (claim.variant.empty()) {
            out << "    ::pq::claim(flags, " << claim.number << ");\n";
        } else {
            out << "    if (::pq::claim(flags, " << claim.number
                << ")) ::pq::variants::" << writer_name(claim.block, claim.variant) << "(params);\n";
        }
    }
    out << "}\n\n}\n";
    return out.str();
}

/// A translation unit that includes sources. The build knows only the units as our output, so a digest
/// makes the unit change whenever one of its sources does.
class Unit {
public:
    explicit Unit(std::string_view name) : name_(name), text_(kBanner) {}

    /// Adds `source` to `files` as `name`, and to the end of the unit.
    void add(Files& files, std::string name, std::string source) {
        text_ += "/* " + hex(digest_of<std::uint32_t>(source)) + " */ #include \"" + name + "\"\n";
        // The nodes come mostly in the order of their names, which a hint at the end makes cheap to add.
        files.emplace_hint(files.end(), fs::path(std::move(name)), std::move(source));
    }

    /// Adds the unit itself to `files`.
    void end(Files& files) { files[std::string(name_)] = std::move(text_); }

private:
    std::string_view name_;
    std::string text_;
};

}  // namespace

Files emit(const Tuning& tuning) {
    const Bytes& base_image = tuning.blocks.base_image;
    Files files = {{kBaseImageFile, std::string(base_image.begin(), base_image.end())}};

    // Load order: the scene nodes in the order of their file names, then the root.
    Unit graph_unit(kGraphUnit);
    const auto add_node = [&](const std::string& path) {
        graph_unit.add(files, std::string(kGraphFolder) + "/" + file_of(path),
                       node_source(path, tuning.graph.nodes.at(path), tuning.value_sets.count(path) != 0));
    };
    std::map<std::string, std::string> scene_nodes;
    for (const auto& [path, node] : tuning.graph.nodes) {
        if (!path.empty()) scene_nodes.emplace(file_of(path), path);
    }
    for (const auto& [file, path] : scene_nodes) add_node(path);
    add_node("");
    graph_unit.end(files);

    Unit values_unit(kValuesUnit);
    for (const auto& [path, set] : tuning.value_sets) {
        values_unit.add(files, std::string(kValuesFolder) + "/" + set.group + "/" + file_of(path),
                        values_source(path, set));
    }
    values_unit.end(files);
    emit_variants(tuning, files);
    return files;
}

}  // namespace pqgen
