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
        base.allow_fields(Entry::kOutsideBase);
    } else {
        block_number(name, base.where());
        base.allow_fields(Entry::kBlockBase);
        folder.envelope = Range::parse(base["envelope"]);
    }
    if (const auto arrays = base.find("arrays")) folder.arrays = read_arrays(*arrays);
    if (const auto own = base.find("tables")) tables.define(name, *own);

    for (const fs::path& file : yaml_files(root, path)) {
        if (file.stem() == "base") continue;
        const Yaml yaml = Yaml::load(root, file);
        yaml.allow_fields(Entry::kVariant);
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
            copy.allow_fields(Entry::kCopy);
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

/// The variants of a folder, numbered in the order of their names, each with the parents that it extends.
struct Family {
    std::vector<std::string> names;
    std::vector<const Yaml*> files;
    std::vector<std::vector<std::size_t>> parents;
    std::vector<std::size_t> elders_first;  ///< each variant after all that it extends
};

/// A variant on the way down the parents, and how many of its parents have been followed.
struct Step {
    std::size_t variant;
    std::vector<Yaml> parents;
    std::size_t next = 0;
};

/// Fails at `parent`, which no variant of `folder` is, of the variant `heir` of `family`.
[[noreturn]] void refuse_unknown_parent(const Yaml& parent, const Family& family, std::size_t heir,
                                        const std::string& folder) {
    // "[video_common video_fields]": two names that a lost ',' joined.
    if (parent.text().find(' ') != std::string::npos) {
        parent.fail("unknown variant '" + parent.text() + "' of " + folder +
                    ": a name holds no space; is a ',' missing between two parents?");
    }
    // Not the variant itself, which it cannot extend.
    std::vector<std::string_view> known;
    for (std::size_t other = 0; other < family.names.size(); ++other) {
        if (other != heir) known.push_back(family.names[other]);
    }
    parent.fail("unknown variant '" + parent.text() + "' of " + folder + did_you_mean(parent.text(), known));
}

/// Fails at `parent`, the variant `number` of `family`, which is on the `way` down already.
[[noreturn]] void refuse_cycle(const Yaml& parent, const Family& family, const std::vector<Step>& way,
                               std::size_t number) {
    const auto loop =
        std::find_if(way.begin(), way.end(), [&](const Step& earlier) { return earlier.variant == number; });
    std::vector<Link> chain;
    for (auto link = loop; link != way.end(); ++link) {
        chain.push_back({family.names[link->variant], link->parents[link->next - 1].where()});
    }
    parent.fail(cycle_text(chain));
}

/// Reads the `extends` of each variant of `folder`. Fails at an unknown parent, or at the link that closes a
/// cycle. A stack of its own, not the call stack, holds the way down, as a chain can be as long as the data.
Family trace_family(const Folder& folder) {
    Family family;
    std::map<std::string, std::size_t> numbers;
    for (const auto& [name, yaml] : folder.variants) {
        numbers.emplace(name, family.names.size());
        family.names.push_back(name);
        family.files.push_back(&yaml);
    }
    const std::size_t count = family.names.size();
    family.parents.resize(count);
    enum class Mark { kUnseen, kOnTheWay, kDone };
    std::vector<Mark> marks(count, Mark::kUnseen);
    std::vector<Step> way;
    const auto enter = [&](std::size_t variant) {
        marks[variant] = Mark::kOnTheWay;
        way.push_back({variant, parents_of(*family.files[variant])});
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (marks[root] != Mark::kUnseen) continue;
        enter(root);
        while (!way.empty()) {
            Step& step = way.back();
            if (step.next == step.parents.size()) {
                marks[step.variant] = Mark::kDone;
                family.elders_first.push_back(step.variant);
                way.pop_back();
                continue;
            }
            const Yaml& parent = step.parents[step.next++];
            const auto found = numbers.find(parent.text());
            if (found == numbers.end()) refuse_unknown_parent(parent, family, step.variant, folder.name);
            const std::size_t number = found->second;
            family.parents[step.variant].push_back(number);
            if (marks[number] == Mark::kOnTheWay) refuse_cycle(parent, family, way, number);
            if (marks[number] == Mark::kUnseen) enter(number);
        }
    }
    return family;
}

/// The variants whose writes make `variant`, each once and before its heirs, then `variant` itself: its first
/// parent's lineage, then what each later parent's adds. `seen` has a mark for each variant, and `stamp` is
/// one that none has yet.
std::vector<std::size_t> lineage_of(const Family& family, std::size_t variant, std::vector<std::size_t>& seen,
                                    std::size_t stamp) {
    std::vector<std::size_t> lineage;
    std::vector<std::pair<std::size_t, std::size_t>> way = {{variant, 0}};  // a variant, and its next parent
    seen[variant] = stamp;
    while (!way.empty()) {
        auto& [heir, next] = way.back();
        const std::vector<std::size_t>& parents = family.parents[heir];
        if (next == parents.size()) {
            lineage.push_back(heir);
            way.pop_back();
            continue;
        }
        const std::size_t parent = parents[next++];
        if (seen[parent] == stamp) continue;
        seen[parent] = stamp;
        way.emplace_back(parent, 0);
    }
    return lineage;
}

/// Which variants of a lineage descend from which, by their places in it.
class Descent {
public:
    Descent(const Family& family, const std::vector<std::size_t>& lineage)
        : words_((lineage.size() + 63) / 64), elders_(lineage.size() * words_) {
        std::map<std::size_t, std::size_t> place;
        for (std::size_t i = 0; i < lineage.size(); ++i) place.emplace(lineage[i], i);
        for (std::size_t i = 0; i < lineage.size(); ++i) {
            mark(&elders_[i * words_], i);
            for (const std::size_t parent : family.parents[lineage[i]]) {
                const std::uint64_t* theirs = &elders_[place.at(parent) * words_];
                for (std::size_t w = 0; w < words_; ++w) elders_[i * words_ + w] |= theirs[w];
            }
        }
    }

    /// Those of `writes`, pairs of a place and a store in the order of the places, whose variant no other of
    /// them descends from.
    std::vector<std::pair<std::size_t, const Store*>> uppermost(
        const std::set<std::pair<std::size_t, const Store*>>& writes) const {
        std::vector<std::uint64_t> below(words_);
        for (const auto& [writer, store] : writes) {
            for (std::size_t w = 0; w < words_; ++w) {
                const std::uint64_t own = w == writer / 64 ? std::uint64_t{1} << (writer % 64) : 0;
                below[w] |= elders_[writer * words_ + w] & ~own;
            }
        }
        std::vector<std::pair<std::size_t, const Store*>> upper;
        for (const auto& write : writes) {
            if (((below[write.first / 64] >> (write.first % 64)) & 1) == 0) upper.push_back(write);
        }
        return upper;
    }

private:
    static void mark(std::uint64_t* bits, std::size_t place) {
        bits[place / 64] |= std::uint64_t{1} << (place % 64);
    }

    std::size_t words_;
    /// For each place, a bit for the place of each variant that it descends from, and one for its own.
    std::vector<std::uint64_t> elders_;
};

/// Calls `visit(begin, end, lying)` for each stretch of the envelope that two stores of `lineage` or more lie
/// over, the same ones all along it: `lying` pairs the place of each one's variant in `lineage` with it, in
/// the order of the places.
template <typename Visit>
void for_each_shared_stretch(const std::vector<std::size_t>& lineage,
                             const std::vector<std::vector<Store>>& stores, Visit visit) {
    struct Edge {
        std::size_t at;
        std::pair<std::size_t, const Store*> write;
        bool is_begin;
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < lineage.size(); ++i) {
        for (const Store& store : stores[lineage[i]]) {
            edges.push_back({store.at, {i, &store}, true});
            edges.push_back({store.range().end, {i, &store}, false});
        }
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
    std::set<std::pair<std::size_t, const Store*>> lying;
    for (std::size_t e = 0; e < edges.size();) {
        const std::size_t begin = edges[e].at;
        for (; e < edges.size() && edges[e].at == begin; ++e) {
            if (edges[e].is_begin) {
                lying.insert(edges[e].write);
            } else {
                lying.erase(edges[e].write);
            }
        }
        if (lying.size() >= 2 && e < edges.size()) visit(begin, edges[e].at, lying);
    }
}

/// Fails if two variants of `lineage` that `variant` extends, neither an heir of the other, leave one place
/// with different bytes: which of them wins would hang on the order of the parents. The variant may settle it
/// by writing the place itself. Every variant that it extends has passed this check already, so that a
/// variant is told to choose only between the lines that meet in it: where one of its parents extends both,
/// that parent's check has reported them.
///
/// The envelope is taken in stretches where the same stores lie, so that the cost grows with the bytes that
/// the lineage writes, however many parents write the same ones.
void check_parents_agree(const Family& family, std::size_t variant, const std::vector<std::size_t>& lineage,
                         const std::vector<std::vector<Store>>& stores) {
    // The variant descends from all its lineage, so where it writes itself, it decides. Which others descend
    // from which is made out only where a stretch needs it.
    std::optional<Descent> descent;
    const std::size_t own = lineage.size() - 1;
    for_each_shared_stretch(lineage, stores, [&](std::size_t begin, std::size_t end, const auto& lying) {
        if (lying.rbegin()->first == own) return;
        if (!descent) descent.emplace(family, lineage);
        const auto exposed = descent->uppermost(lying);
        if (exposed.size() < 2) return;
        // Where any two differ, the first of them differs from another: the pair named is the first in order.
        const auto& first = exposed.front();
        for (std::size_t at = begin; at < end; ++at) {
            const auto byte = [at](const auto& write) { return write.second->bytes[at - write.second->at]; };
            const auto other = std::find_if(exposed.begin() + 1, exposed.end(),
                                            [&](const auto& write) { return byte(write) != byte(first); });
            if (other == exposed.end()) continue;
            const Store& store = *first.second;
            const std::size_t field = store.at + (at - store.at) / store.width * store.width;
            (*family.files[variant])["extends"].fail(
                family.names[lineage[first.first]] + " and " + family.names[lineage[other->first]] +
                " write " + hex(field) + " differently, at " + store.where.text() + " and " +
                other->second->where.text() + ": write it in " + family.names[variant] + " to choose");
        }
    });
}

Block build_block(const Folder& folder, Tables& tables, const Bytes& base_image, const BaseWrites& base) {
    Block block = {*folder.envelope, {}};
    std::vector<std::vector<Store>> stores;
    for (const auto& [name, yaml] : folder.variants) {
        stores.push_back(stores_of(yaml, folder, tables));
        for (const Store& store : stores.back()) {
            check_inside(store, block.envelope, folder.name);
            check_base_type(store, base);
        }
        check_written_once(stores.back());
    }
    const Family family = trace_family(folder);
    std::vector<Variant> variants(family.names.size());
    std::vector<std::size_t> lineage_sizes(family.names.size(), 1);
    std::vector<std::size_t> seen(family.names.size(), 0);
    const std::string too_many = "the variants of " + folder.name +
                                 " would take more than 900 MiB of memory " +
                                 "with this one, as each holds the " + std::to_string(block.envelope.size()) +
                                 " bytes of the block: far more variants than data can need";
    for (const std::size_t number : family.elders_first) {
        const std::vector<std::size_t>& parents = family.parents[number];
        Variant& variant = variants[number];
        variant.where = family.files[number]->where();
        for (const std::size_t parent : parents) variant.parents.push_back(family.names[parent]);
        // A lineage begins with its first parent's, so a variant lies the writes of the rest of it over that
        // parent's bytes, in turn.
        std::vector<std::size_t> lineage = {number};
        std::size_t laid = 0;  // the first of `lineage` whose writes the first parent's bytes do not hold
        if (parents.size() > 1) {
            lineage = lineage_of(family, number, seen, number + 1);
            check_parents_agree(family, number, lineage, stores);
            laid = lineage_sizes[parents[0]];
        }
        lineage_sizes[number] = parents.size() > 1 ? lineage.size()
                                : parents.empty()  ? 1
                                                   : lineage_sizes[parents[0]] + 1;
        blaming_memory_on(variant.where, too_many, [&] {
            variant.content =
                parents.empty() ? slice(base_image, block.envelope) : variants[parents[0]].content;
            if (!parents.empty()) variant.tables = variants[parents[0]].tables;
        });
        for (auto writer = lineage.begin() + static_cast<std::ptrdiff_t>(laid); writer != lineage.end();
             ++writer) {
            for (const Store& store : stores[*writer]) {
                apply(store, block.envelope.begin, variant.content, variant.tables);
            }
        }
    }
    for (std::size_t number = 0; number < variants.size(); ++number) {
        block.variants.emplace(family.names[number], std::move(variants[number]));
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

std::set<std::string> Block::lineage(std::vector<std::string> heirs) const {
    std::set<std::string> lineage;
    while (!heirs.empty()) {
        const std::string heir = std::move(heirs.back());
        heirs.pop_back();
        if (!lineage.insert(heir).second) continue;
        const std::vector<std::string>& parents = variants.at(heir).parents;
        heirs.insert(heirs.end(), parents.begin(), parents.end());
    }
    return lineage;
}

int block_number(const std::string& name, const Location& where) {
    for (int number = 0; number < pq::kBlockCount; ++number) {
        if (name == block_name(number)) return number;
    }
    refuse_block(name, where);
}

}  // namespace pqgen
