#include "tools/pqgen/blocks.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "core/lumetra_params.h"
#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The folder of the base values that belong to no block.
constexpr std::string_view kOutside = "outside";

/// A store of this size is worth a copy of its own, which can share its bytes with equal ones.
constexpr std::size_t kLargeTable = 512;

struct Folder {
    std::string name;
    Yaml base;
    Arrays arrays;
    std::optional<Range> envelope;
    std::map<std::string, Yaml> variants;
};

std::set<std::string> folder_names(const fs::path& root) {
    for (const fs::path& file : yaml_files(root, "blocks", Subfolders::kAllowed)) {
        throw Error(top_of(file), "this file belongs in the folder of a block");
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "blocks")) {
        if (entry.is_directory()) names.insert(entry.path().filename().string());
    }
    return names;
}

/// Fails if `file` has `writes` that hold none, as when all of them are commented out: the variant would
/// lose its own values without a word.
void check_writes_hold_some(const Yaml& file) {
    for (const auto& [key, value] : file.entries()) {
        if (key.text() != "writes" || !value.items().empty()) continue;
        key.fail("'writes' holds no write: write one, or remove the line if the variant only extends others");
    }
}

Folder read_folder(const fs::path& root, const std::string& name, Tables& tables) {
    const fs::path path = fs::path("blocks") / name;
    if (!fs::exists(root / path / "base.yaml")) {
        throw Error(top_of(path / "base.yaml"),
                    "missing: each folder of blocks/ has a base.yaml" +
                        std::string(name == kOutside ? "" : " with its envelope"));
    }
    Folder folder = {name, Yaml::load(root, path / "base.yaml"), {}, {}, {}};
    const Yaml& base = folder.base;
    if (name == kOutside) {
        base.allow_fields({"arrays", "writes", "tables", "copies"});
    } else {
        block_number(name, base.where());
        base.allow_fields({"arrays", "writes", "tables", "envelope"});
        folder.envelope = Range::parse(base["envelope"]);
    }
    if (const auto arrays = base.find("arrays")) folder.arrays = read_arrays(*arrays);
    if (const auto own = base.find("tables")) tables.define(name, *own);

    for (const fs::path& file : yaml_files(root, path)) {
        if (file.stem() == "base") continue;
        const Yaml yaml = Yaml::load(root, file);
        yaml.allow_fields({"extends", "writes", "tables"});
        const auto own = yaml.find("tables");
        if (own) tables.define(name, *own);
        if (!yaml.find("writes") && !yaml.find("extends")) {
            if (own && !own->entries().empty()) continue;
            yaml.fail(
                "this file holds nothing: a variant has 'writes' or 'extends', and a file of tables "
                "has 'tables'; fill it, or remove the file");
        }
        if (!folder.envelope) yaml.fail("only a block has variants");
        if (file.stem() == "empty") {
            yaml.fail(
                "a variant cannot be named 'empty': a claim of 'empty' holds the block at its base "
                "values; rename the file");
        }
        check_writes_hold_some(yaml);
        folder.variants.emplace(file.stem().string(), yaml);
    }
    return folder;
}

/// Fails if `range`, which `folder` lays hands on, reaches into the envelope of another.
void check_clear_of_others(const Range& range, const Location& where, const Folder& folder,
                           const std::vector<Folder>& folders) {
    for (const Folder& other : folders) {
        if (&other == &folder || !other.envelope || !other.envelope->overlaps(range)) continue;
        throw Error(where, range.text() + " overlaps " + other.name + " (" + other.envelope->text() +
                               ") of " + other.base["envelope"].where().text());
    }
}

/// Fails if `store` reaches outside `range`, which is where `name` may be written. A store in an element
/// that lies wholly outside is blamed on the array, whose count or stride is the likelier slip.
void check_inside(const Store& store, const Range& range, const std::string& name) {
    if (range.contains(store.range())) return;
    const std::size_t stray = store.at < range.begin ? store.at : std::max(store.at, range.end);
    const std::string outside = name + " (" + range.text() + ")";
    if (const Dimension* array = store.array) {
        const std::size_t index = (store.at - array->at) / array->stride;
        const Range element = {array->at + index * array->stride, array->at + (index + 1) * array->stride};
        if (!element.overlaps(range)) {
            throw Error(array->where, "the array '" + array->name + "' of " + std::to_string(array->count) +
                                          " elements reaches outside " + outside + ": its element " +
                                          std::to_string(index) + " lies at " + element.text() + ", where " +
                                          store.where.text() + " writes");
        }
        throw Error(store.where, hex(stray) + " is outside " + outside + ", in element " +
                                     std::to_string(index) + " of the array '" + array->name + "' (" +
                                     array->where.text() + ")");
    }
    throw Error(store.where, hex(stray) + " is outside " + outside);
}

std::vector<Store> stores_of(const Yaml& file, const Folder& folder, Tables& tables) {
    const auto writes = file.find("writes");
    if (!writes) return {};
    const Range room = folder.envelope.value_or(Range{0, pq::kRecordSize});
    return read_writes(*writes, folder.name, folder.arrays, room, tables);
}

/// Lays `store` over `content`, which begins at `origin` of the record.
void apply(const Store& store, std::size_t origin, Bytes& content, std::vector<Range>& large_tables) {
    std::copy(store.bytes.begin(), store.bytes.end(), &content[store.at - origin]);
    if (store.bytes.size() >= kLargeTable) large_tables.push_back(store.range());
}

/// The width of each field of the base image, at its first byte, so that a copy can be held to moving its
/// fields whole and to offsets that are multiples of their widths.
class FieldWidths {
public:
    void add(const Store& store) {
        for (std::size_t at = store.at; at < store.range().end; at += store.width)
            widths_[at] = static_cast<std::uint8_t>(store.width);
    }

    /// Fails at `copy` unless moving `from` to `to` keeps each field in it whole and aligned.
    void check_copy(const Range& from, std::size_t to, const Yaml& copy,
                    const std::vector<Store>& stores) const {
        constexpr std::size_t kWidest = 8;
        for (std::size_t at = from.begin < kWidest ? 0 : from.begin - kWidest; at < from.end; ++at) {
            const std::size_t width = widths_[at];
            if (width < 2 || !from.overlaps({at, at + width})) continue;
            const auto field = [&] {
                return "the " + std::to_string(width) + "-byte field at " + hex(at) + author(at, stores);
            };
            if (!from.contains({at, at + width})) {
                copy.fail("the copy takes only part of " + field() + ": begin and end 'from' between fields");
            }
            const std::size_t moved = to + (at - from.begin);
            if (moved % width != 0) {
                copy.fail("the copy moves " + field() + " to " + hex(moved) +
                          ", which is not a multiple of " + std::to_string(width) +
                          ": a copy moves every byte by one distance, so choose 'at' "
                          "to keep its fields aligned");
            }
        }
    }

    void copy(const Range& from, std::size_t to) {
        const auto at = [this](std::size_t offset) {
            return widths_.begin() + static_cast<std::ptrdiff_t>(offset);
        };
        const std::vector<std::uint8_t> moved(at(from.begin), at(from.end));
        std::copy(moved.begin(), moved.end(), at(to));
    }

private:
    /// " (FILE:LINE)" of the last store that writes `at`, or nothing if none does.
    static std::string author(std::size_t at, const std::vector<Store>& stores) {
        const auto found = std::find_if(stores.rbegin(), stores.rend(), [at](const Store& store) {
            return store.range().contains({at, at + 1});
        });
        return found == stores.rend() ? "" : " (" + found->where.text() + ")";
    }

    std::vector<std::uint8_t> widths_ = std::vector<std::uint8_t>(pq::kRecordSize);
};

/// The base writes, and which of them gives each byte of the record, so that a variant can be held to the
/// type of each field.
struct BaseWrites {
    std::vector<Store> stores;
    std::vector<std::uint32_t> authors = std::vector<std::uint32_t>(pq::kRecordSize);  ///< 1 + an index of
                                                                                       ///< `stores`, or 0
};

/// Fails if `store`, of a variant, writes a field in another type or width than the base values give it: an
/// i32 written as i16 would put its number in the wrong bytes. Zeros may pass, as they are zero in any type.
void check_base_type(const Store& store, const BaseWrites& base) {
    if (store.type == nullptr) return;
    for (std::size_t field = 0; field < store.bytes.size(); field += store.width) {
        const auto first = store.bytes.begin() + static_cast<std::ptrdiff_t>(field);
        if (std::all_of(first, first + static_cast<std::ptrdiff_t>(store.width),
                        [](std::uint8_t byte) { return byte == 0; }))
            continue;
        for (std::size_t at = store.at + field; at < store.at + field + store.width; ++at) {
            const std::uint32_t author = base.authors[at];
            if (author == 0) continue;
            const Store& given = base.stores[author - 1];
            if (given.type == nullptr || given.type == store.type) continue;
            const std::size_t start = given.at + (at - given.at) / given.width * given.width;
            throw Error(store.where, "this " + std::string(store.type->name) + " at " +
                                         hex(store.at + field) + " lies over the " +
                                         std::string(given.type->name) + " at " + hex(start) +
                                         " of the base values (" + given.where.text() +
                                         "): a variant writes a field in the type and width that base.yaml "
                                         "gives it, so write " +
                                         std::string(given.type->name));
        }
    }
}

BaseWrites build_base_image(const std::vector<Folder>& folders, Tables& tables, Blocks& blocks) {
    Bytes& image = blocks.base_image;
    image.resize(pq::kRecordSize);
    BaseWrites base;
    std::vector<Store>& stores = base.stores;
    FieldWidths fields;
    const auto add = [&](Store store, const Folder& folder) {
        check_inside(store, {0, pq::kRecordSize}, "the record");
        check_clear_of_others(store.range(), store.where, folder, folders);
        apply(store, 0, image, blocks.base_tables);
        const auto author = static_cast<std::uint32_t>(stores.size() + 1);
        std::fill(base.authors.begin() + static_cast<std::ptrdiff_t>(store.at),
                  base.authors.begin() + static_cast<std::ptrdiff_t>(store.range().end), author);
        stores.push_back(std::move(store));
    };

    for (const Folder& folder : folders) {
        for (Store& store : stores_of(folder.base, folder, tables)) {
            add(std::move(store), folder);
            fields.add(stores.back());
        }
    }
    // Copies come last, when all that they can copy is in place.
    for (const Folder& folder : folders) {
        const auto copies = folder.base.find("copies");
        if (!copies) continue;
        for (const Yaml& copy : copies->items()) {
            copy.allow_fields({"at", "from"});
            const Range from = Range::parse(copy["from"]);
            const std::size_t to = read_offset(copy["at"]);
            fields.check_copy(from, to, copy, stores);
            add({to, slice(image, from), copy.where(), 1}, folder);
            fields.copy(from, to);
        }
    }
    check_written_once(stores);
    return base;
}

/// A variant that is being traced, and the line where it names the parent that is traced next.
struct Link {
    std::string variant;
    Location where;
};

/// "cycle: a extends b at FILE:LINE, b extends a at FILE:LINE", for a `chain` whose last link names its
/// first variant again.
std::string cycle_text(const std::vector<Link>& chain) {
    std::string text = "cycle:";
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string& next = chain[(i + 1) % chain.size()].variant;
        text += " " + chain[i].variant + " extends " + next + " at " + chain[i].where.text() + ",";
    }
    text.pop_back();
    return text;
}

/// The variants that `variant` names in `extends`, in order; none without the field.
std::vector<Yaml> parents_of(const Yaml& variant) {
    const auto parents = variant.find("extends");
    if (!parents) return {};
    if (parents->is_map())
        parents->fail("'extends' names a variant, or a list of variants, such as [common]");
    std::vector<Yaml> names = parents->items();
    if (names.empty()) {
        parents->fail("'extends' names no variant: name the one to start from, or remove the line");
    }
    for (auto name = names.begin(); name != names.end(); ++name) {
        if (!name->is_text())
            name->fail("'extends' names a variant, or a list of variants, such as [common]");
        if (name->text().empty()) {
            name->fail("'extends' holds an empty name: write the name of a variant, or remove it");
        }
        const auto first = std::find_if(names.begin(), name,
                                        [&](const Yaml& earlier) { return earlier.text() == name->text(); });
        if (first != name) {
            const bool same_line = first->where().line == name->where().line;
            name->fail("'extends' names '" + name->text() + "' twice" +
                       (same_line ? "" : ", first at line " + std::to_string(first->where().line)) +
                       ": name each parent once");
        }
    }
    return names;
}

/// Appends the ancestors of the variant `name`, each once and before its heirs, and then `name` itself.
/// `heirs` are the variants that led here.
void trace_lineage(const Folder& folder, const std::string& name, const std::vector<Link>& heirs,
                   std::vector<std::string>& lineage) {
    if (std::find(lineage.begin(), lineage.end(), name) != lineage.end()) return;
    for (const Yaml& parent : parents_of(folder.variants.at(name))) {
        if (folder.variants.count(parent.text()) == 0) {
            // Not the variant itself, which it cannot extend.
            std::vector<std::string_view> known;
            for (const auto& [variant, yaml] : folder.variants) {
                if (variant != name) known.push_back(variant);
            }
            parent.fail("unknown variant '" + parent.text() + "' of " + folder.name +
                        did_you_mean(parent.text(), known));
        }
        std::vector<Link> chain = heirs;
        chain.push_back({name, parent.where()});
        const auto loop = std::find_if(chain.begin(), chain.end(),
                                       [&](const Link& link) { return link.variant == parent.text(); });
        if (loop != chain.end()) parent.fail(cycle_text({loop, chain.end()}));
        trace_lineage(folder, parent.text(), chain, lineage);
    }
    lineage.push_back(name);
}

using Lineages = std::map<std::string, std::vector<std::string>>;

bool descends_from(const Lineages& lineages, const std::string& heir, const std::string& ancestor) {
    const std::vector<std::string>& lineage = lineages.at(heir);
    return std::find(lineage.begin(), lineage.end(), ancestor) != lineage.end();
}

/// A write that no later variant of the lineage overrides as an heir of its author.
struct Exposed {
    const std::string* variant;
    const Store* store;
};

/// Fails if two variants that `name` extends, neither an heir of the other, leave one place with different
/// bytes: which of them wins would hang on the order of the parents. The variant may settle it by writing
/// the place itself. Where one of its parents already extends both, the fault is that parent's, and its own
/// check reports it: a variant is told to choose only between the lines that meet in it.
void check_parents_agree(const Folder& folder, const std::string& name, const Lineages& lineages,
                         const std::map<std::string, std::vector<Store>>& stores, const Range& envelope) {
    const std::vector<std::string>& lineage = lineages.at(name);
    const bool is_chain = std::all_of(lineage.begin(), lineage.end(), [&](const std::string& variant) {
        return parents_of(folder.variants.at(variant)).size() <= 1;
    });
    if (is_chain) return;

    std::vector<std::vector<Exposed>> exposed(envelope.size());
    for (const std::string& variant : lineage) {
        for (const Store& store : stores.at(variant)) {
            for (std::size_t at = store.at; at < store.range().end; ++at) {
                std::vector<Exposed>& here = exposed[at - envelope.begin];
                here.erase(std::remove_if(here.begin(), here.end(),
                                          [&](const Exposed& earlier) {
                                              return descends_from(lineages, variant, *earlier.variant);
                                          }),
                           here.end());
                here.push_back({&variant, &store});
            }
        }
    }
    const std::vector<Yaml> parents = parents_of(folder.variants.at(name));
    const auto meet_above = [&](const Exposed& a, const Exposed& b) {
        return std::any_of(parents.begin(), parents.end(), [&](const Yaml& parent) {
            return descends_from(lineages, parent.text(), *a.variant) &&
                   descends_from(lineages, parent.text(), *b.variant);
        });
    };
    for (std::size_t offset = 0; offset < exposed.size(); ++offset) {
        const std::size_t at = envelope.begin + offset;
        const auto byte = [at](const Exposed& write) { return write.store->bytes[at - write.store->at]; };
        const std::vector<Exposed>& here = exposed[offset];
        for (std::size_t i = 0; i < here.size(); ++i) {
            for (std::size_t j = i + 1; j < here.size(); ++j) {
                if (byte(here[i]) == byte(here[j]) || meet_above(here[i], here[j])) continue;
                const Store& first = *here[i].store;
                const std::size_t field = first.at + (at - first.at) / first.width * first.width;
                folder.variants.at(name)["extends"].fail(
                    *here[i].variant + " and " + *here[j].variant + " write " + hex(field) +
                    " differently, at " + first.where.text() + " and " + here[j].store->where.text() +
                    ": write it in " + name + " to choose");
            }
        }
    }
}

Block build_block(const Folder& folder, Tables& tables, const Bytes& base_image, const BaseWrites& base) {
    Block block = {*folder.envelope, {}};
    std::map<std::string, std::vector<Store>> stores;
    for (const auto& [name, yaml] : folder.variants) {
        stores[name] = stores_of(yaml, folder, tables);
        for (const Store& store : stores[name]) {
            check_inside(store, block.envelope, folder.name);
            check_base_type(store, base);
        }
        check_written_once(stores[name]);
    }
    Lineages lineages;
    for (const auto& [name, yaml] : folder.variants) trace_lineage(folder, name, {}, lineages[name]);
    for (const auto& [name, yaml] : folder.variants) {
        check_parents_agree(folder, name, lineages, stores, block.envelope);
        Variant variant = {yaml.where(), lineages.at(name), slice(base_image, block.envelope), {}};
        for (const std::string& ancestor : variant.lineage) {
            for (const Store& store : stores[ancestor]) {
                apply(store, block.envelope.begin, variant.content, variant.tables);
            }
        }
        block.variants.emplace(name, std::move(variant));
    }
    return block;
}

std::string block_name(int number) {
    return (number < 10 ? "blk0" : "blk") + std::to_string(number);
}

/// Fails at `where` for `name`, which is no block's.
[[noreturn]] void refuse_block(const std::string& name, const Location& where) {
    // "blk1", "Blk1" or "blk001": a block's number with another count of digits, which many names are as
    // near to.
    std::string prefix = name.substr(0, 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool is_number = name.size() > 3 && name.size() <= 7 && prefix == "blk" &&
                           name.find_first_not_of("0123456789", 3) == std::string::npos;
    if (is_number && std::stoi(name.substr(3)) < pq::kBlockCount) {
        throw Error(where, "unknown block '" + name + "', did you mean '" +
                               block_name(std::stoi(name.substr(3))) + "'?");
    }
    std::vector<std::string> names;
    names.reserve(pq::kBlockCount);
    for (int number = 0; number < pq::kBlockCount; ++number) names.push_back(block_name(number));
    const std::string hint = did_you_mean(name, {names.begin(), names.end()});
    throw Error(where,
                "unknown block '" + name + "'" +
                    (hint.empty() ? ": the blocks are " + names.front() + " to " + names.back() : hint));
}

}  // namespace

Blocks read_blocks(const fs::path& root) {
    Tables tables;
    std::vector<Folder> folders;
    for (const std::string& name : folder_names(root)) folders.push_back(read_folder(root, name, tables));
    for (const Folder& folder : folders) {
        if (!folder.envelope) continue;
        check_clear_of_others(*folder.envelope, folder.base["envelope"].where(), folder, folders);
    }

    Blocks blocks;
    const BaseWrites base = build_base_image(folders, tables, blocks);
    for (const Folder& folder : folders) {
        if (folder.envelope)
            blocks.named.emplace(folder.name, build_block(folder, tables, blocks.base_image, base));
    }
    tables.check_all_used();
    return blocks;
}

int block_number(const std::string& name, const Location& where) {
    for (int number = 0; number < pq::kBlockCount; ++number) {
        if (name == block_name(number)) return number;
    }
    refuse_block(name, where);
}

}  // namespace pqgen
