#include "tools/pqgen/blocks.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/lumetra_params.h"
#include "tools/pqgen/block_folders.h"
#include "tools/pqgen/depth_first.h"
#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// A store of this size is worth a copy of its own, which can share its bytes with equal ones.
constexpr std::size_t kLargeTable = 512;

/// Where `store`, of `folder`, lies from the folder's envelope if it lies wholly outside it, as in "0x8 lies
/// outside blk19 (0x17457c..0x175980), far below it"; nothing for a store in it or partly in it.
std::string place_from_envelope(const Store& store, const Folder& folder) {
    if (!folder.envelope || folder.envelope->overlaps(store.range())) return "";
    const Range& envelope = *folder.envelope;
    const bool is_below = store.at < envelope.begin;
    const std::size_t distance = is_below ? envelope.begin - store.range().end : store.at - envelope.end;
    const std::string side = is_below ? " below it" : " above it";
    return hex(store.at) + " lies outside " + folder.name + " (" + envelope.text() + "), " +
           (distance >= envelope.size() ? "far" + side : hex(distance) + " bytes" + side);
}

/// For `store`, of a write without `in` whose offset would lie within an element of an array of `folder`:
/// the question whether its `in` is missing; nothing for another.
std::string missing_in(const Store& store, const Folder& folder) {
    if (store.array != nullptr || store.type == nullptr) return "";
    std::vector<std::string> names;
    for (const auto& [name, dimensions] : folder.arrays) {
        if (dimensions.size() == 1 && store.at < dimensions.front().stride) names.push_back("'" + name + "'");
    }
    if (names.empty()) return "";
    constexpr std::size_t kMostNamed = 3;
    std::string arrays = names.front();
    for (std::size_t i = 1; i < std::min(names.size(), kMostNamed); ++i) {
        arrays += (i + 1 == std::min(names.size(), kMostNamed) ? " or " : ", ") + names[i];
    }
    return ": is its 'in' missing? With 'in', 'at' counts from the start of each element of an array such "
           "as " +
           arrays;
}

/// The folder of another block whose envelope `range`, which `folder` lays hands on, reaches into; none if
/// there is none.
const Folder* other_envelope(const Range& range, const Folder& folder, const std::vector<Folder>& folders) {
    for (const Folder& other : folders) {
        if (&other != &folder && other.envelope && other.envelope->overlaps(range)) return &other;
    }
    return nullptr;
}

/// "0x10..0x20 overlaps blk13 (0x14..0xe644) of FILE:LINE".
std::string overlap_text(const Range& range, const Folder& other) {
    return range.text() + " overlaps " + other.name + " (" + other.envelope->text() + ") of " +
           other.base["envelope"].where().text();
}

/// Fails if `store`, a base store of `folder`, reaches into the envelope of another block.
void check_clear_of_others(const Store& store, const Folder& folder, const std::vector<Folder>& folders) {
    const Folder* other = other_envelope(store.range(), folder, folders);
    if (other == nullptr) return;
    const std::string place = place_from_envelope(store, folder);
    throw Error(store.where, overlap_text(store.range(), *other) +
                                 (place.empty() ? "" : "; " + place + missing_in(store, folder)));
}

/// Fails if two base stores share a byte. Where one of them lies outside the envelope of its folder, it is
/// the likelier slip, and is blamed. `folders_of` gives the folder of each store.
void check_base_written_once(const std::vector<Store>& stores, const std::vector<const Folder*>& folders_of) {
    const auto overlap = first_overlap(stores);
    if (!overlap) return;
    const auto folder_of = [&](const Store* store) {
        return folders_of[static_cast<std::size_t>(store - stores.data())];
    };
    auto [blamed, other] = *overlap;
    if (place_from_envelope(*blamed, *folder_of(blamed)).empty() &&
        !place_from_envelope(*other, *folder_of(other)).empty()) {
        std::swap(blamed, other);
    }
    const std::string place = place_from_envelope(*blamed, *folder_of(blamed));
    if (place.empty()) check_written_once(stores);
    throw Error(blamed->where, place + ", where " + other->where.text() + " writes too" +
                                   missing_in(*blamed, *folder_of(blamed)));
}

/// Fails if `store` reaches outside `range`, which is where `name` may be written. A store in an element
/// that lies wholly outside is blamed on the array, whose count or stride is the likelier slip. `why` ends
/// the message about a store of no array.
void check_inside(const Store& store, const Range& range, const std::string& name,
                  const std::string& why = "") {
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
    throw Error(store.where, hex(stray) + " is outside " + outside + why);
}

/// Lays `store` over `content`, which begins at `origin` of the record.
void lay(const Store& store, std::size_t origin, Bytes& content) {
    std::copy(store.bytes.begin(), store.bytes.end(), &content[store.at - origin]);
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

/// "a and b" for `names`, or "a, b, c and 2 more" for more than four.
std::string listed(const std::vector<std::string>& names) {
    constexpr std::size_t kMostNamed = 3;
    const std::size_t named = names.size() > kMostNamed + 1 ? kMostNamed : names.size();
    std::string text;
    for (std::size_t i = 0; i < named; ++i) {
        const bool is_last = i + 1 == named && named == names.size();
        text += (i == 0 ? "" : is_last ? " and " : ", ") + names[i];
    }
    if (named < names.size()) text += " and " + std::to_string(names.size() - named) + " more";
    return text;
}

/// Whether `store` writes only fields that the base values give, each in its type.
bool lies_over_base_fields(const Store& store, const BaseWrites& base) {
    for (std::size_t at = store.at; at < store.range().end; ++at) {
        const std::uint32_t author = base.authors[at];
        if (author == 0 || base.stores[author - 1].type != store.type) return false;
    }
    return true;
}

/// How well the writes of `file` would fit in `folder`: not at all where they would be refused there, well
/// where they would be read and lie within its envelope, and best where each lies over fields that the base
/// values give in its type, as a variant's writes most often do.
enum class Fit { kNone, kWell, kBest };

Fit fit_of(const Yaml& file, const Folder& folder, Tables& tables, const BaseWrites* base) {
    try {
        const std::vector<Store> stores =
            read_writes(file["writes"], folder.name, folder.arrays, *folder.envelope, tables, nullptr);
        const auto inside = [&](const Store& store) { return folder.envelope->contains(store.range()); };
        const auto over_base = [&](const Store& store) {
            return base != nullptr && lies_over_base_fields(store, *base);
        };
        if (!std::all_of(stores.begin(), stores.end(), inside)) return Fit::kNone;
        return std::all_of(stores.begin(), stores.end(), over_base) ? Fit::kBest : Fit::kWell;
    } catch (const Error&) {
        return Fit::kNone;
    }
}

/// The variants that `file` names in `extends`, as far as they are names.
std::vector<std::string> parents_named(const Yaml& file) {
    std::vector<std::string> parents;
    const auto extends = file.find("extends");
    if (!extends || extends->is_map()) return parents;
    for (const Yaml& parent : extends->items()) {
        if (parent.is_text()) parents.push_back(parent.text());
    }
    return parents;
}

/// The folders of other blocks than `folder` that have `array` and the variants `parents`; where several
/// do, those that `claimed` names, and of them those in which the writes of `file` fit best.
std::vector<const Folder*> likely_folders(const std::string& array, const std::vector<std::string>& parents,
                                          const std::vector<std::pair<std::string, Location>>& claimed,
                                          const Yaml& file, const Folder& folder,
                                          const std::vector<Folder>& folders, Tables& tables,
                                          const BaseWrites* base) {
    std::vector<const Folder*> owners;
    for (const Folder& other : folders) {
        const bool has_parents = std::all_of(parents.begin(), parents.end(), [&](const std::string& parent) {
            return other.variants.count(parent) != 0;
        });
        if (&other != &folder && other.envelope && other.arrays.count(array) != 0 && has_parents)
            owners.push_back(&other);
    }
    std::vector<const Folder*> claimers;
    for (const Folder* owner : owners) {
        if (std::any_of(claimed.begin(), claimed.end(),
                        [&](const auto& claim) { return claim.first == owner->name; }))
            claimers.push_back(owner);
    }
    if (!claimers.empty()) owners = claimers;
    if (owners.size() < 2) return owners;
    std::map<Fit, std::vector<const Folder*>> fits;
    for (const Folder* owner : owners) fits[fit_of(file, *owner, tables, base)].push_back(owner);
    return fits.rbegin()->first == Fit::kNone ? owners : fits.rbegin()->second;
}

/// "'a'" for a name, as messages quote it.
std::vector<std::string> quoted(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const std::string& name : names) quoted.push_back("'" + name + "'");
    return quoted;
}

/// For `file`, of `folder`, which names `array` that the folder lacks: the blocks that have the array and
/// every variant that the file extends, as the file may have been saved in the folder of another block.
std::string owners_elsewhere(const std::string& array, const Yaml& file, const Folder& folder,
                             const std::vector<Folder>& folders, Tables& tables, const BaseWrites* base,
                             const ClaimsNaming& claims) {
    const std::string variant = fs::path(*file.where().file).stem().string();
    const auto claimed = claims ? claims(variant) : std::vector<std::pair<std::string, Location>>{};
    const std::vector<std::string> parents = parents_named(file);
    const std::vector<const Folder*> owners =
        likely_folders(array, parents, claimed, file, folder, folders, tables, base);
    if (owners.empty()) return "";
    std::vector<std::string> names;
    names.reserve(owners.size());
    for (const Folder* owner : owners) names.push_back(owner->name);
    std::vector<std::string> own;
    own.reserve(folder.arrays.size());
    for (const auto& [name, dimensions] : folder.arrays) own.push_back(name);
    const std::string place =
        owners.size() == 1 ? " (" + owners[0]->arrays.at(array).back().where.text() + ")" : "";
    const std::string extended =
        parents.empty() ? ""
                        : " and the " + std::string(parents.size() == 1 ? "variant " : "variants ") +
                              listed(quoted(parents)) + " that this file extends";
    const auto claim = std::find_if(claimed.begin(), claimed.end(),
                                    [&](const auto& named) { return named.first == names[0]; });
    const std::string claimed_at =
        owners.size() == 1 && claim != claimed.end()
            ? ", and " + claim->second.text() + " claims '" + variant + "' of " + names[0]
            : "";
    const std::string lies_in = ", but this file lies in the folder of " + folder.name + ", which has " +
                                (own.empty() ? "none" : listed(quoted(own))) + ": ";
    if (owners.size() == 1) {
        return ": " + names[0] + " has '" + array + "'" + place + extended + claimed_at + lies_in +
               "does it belong in blocks/" + names[0] + "/?";
    }
    return ": " + listed(names) + " have '" + array + "'" + extended + lies_in +
           "does it belong in the folder of one of them?";
}

/// The stores of the writes of `file`, of `folder`. `base` holds the base writes, once they are read.
std::vector<Store> stores_of(const Yaml& file, const Folder& folder, const std::vector<Folder>& folders,
                             Tables& tables, const BaseWrites* base = nullptr,
                             const ClaimsNaming& claims = nullptr) {
    const auto writes = file.find("writes");
    if (!writes) return {};
    const Range room = folder.envelope.value_or(Range{0, pq::kRecordSize});
    const auto hint = [&](const std::string& array) {
        return owners_elsewhere(array, file, folder, folders, tables, base, claims);
    };
    return read_writes(*writes, folder.name, folder.arrays, room, tables, hint);
}

/// Fails if `store`, of a variant of `folder`, reaches outside the block's envelope. A store of no array that
/// lies in another block may be in the file of a variant of that block, saved in the wrong folder.
void check_in_envelope(const Store& store, const Folder& folder, const std::vector<Folder>& folders) {
    const Range& envelope = *folder.envelope;
    if (envelope.contains(store.range())) return;
    const auto owner = std::find_if(folders.begin(), folders.end(), [&](const Folder& other) {
        return other.envelope && other.envelope->contains(store.range());
    });
    const std::string why = owner == folders.end() ? missing_in(store, folder)
                                                   : ", in " + owner->name + " (" + owner->envelope->text() +
                                                         "): this file lies in the folder of " + folder.name +
                                                         "; does it belong in blocks/" + owner->name + "/?";
    check_inside(store, envelope, folder.name, why);
}

BaseWrites build_base_image(const std::vector<Folder>& folders, Tables& tables, Blocks& blocks) {
    Bytes& image = blocks.base_image;
    image.resize(pq::kRecordSize);
    BaseWrites base;
    std::vector<Store>& stores = base.stores;
    FieldWidths fields;
    std::vector<const Folder*> folders_of;  // of each store
    const auto add = [&](Store store, const Folder& folder) {
        check_inside(store, {0, pq::kRecordSize}, "the record");
        check_clear_of_others(store, folder, folders);
        lay(store, 0, image);
        if (store.bytes.size() >= kLargeTable) blocks.base_tables.push_back(store.range());
        folders_of.push_back(&folder);
        const auto author = static_cast<std::uint32_t>(stores.size() + 1);
        std::fill(base.authors.begin() + static_cast<std::ptrdiff_t>(store.at),
                  base.authors.begin() + static_cast<std::ptrdiff_t>(store.range().end), author);
        stores.push_back(std::move(store));
    };

    for (const Folder& folder : folders) {
        for (Store& store : stores_of(folder.base, folder, folders, tables)) {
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
    check_base_written_once(stores, folders_of);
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
    std::map<std::string_view, const Yaml*> firsts;
    for (const Yaml& name : names) {
        if (!name.is_text()) name.fail("'extends' names a variant, or a list of variants, such as [common]");
        if (name.text().empty()) {
            name.fail("'extends' holds an empty name: write the name of a variant, or remove it");
        }
        const auto [first, is_new] = firsts.emplace(name.text(), &name);
        if (!is_new) {
            const int line = first->second->where().line;
            name.fail("'extends' names '" + name.text() + "' twice" +
                      (line == name.where().line ? "" : ", first at line " + std::to_string(line)) +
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

/// The way down the parents: each variant on it, with the parents that it names.
using Way = std::vector<Step<std::size_t, Yaml>>;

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
[[noreturn]] void refuse_cycle(const Yaml& parent, const Family& family, const Way& way, std::size_t number) {
    const auto loop =
        std::find_if(way.begin(), way.end(), [&](const auto& earlier) { return earlier.node == number; });
    std::vector<Link> chain;
    for (auto link = loop; link != way.end(); ++link) {
        chain.push_back({family.names[link->node], link->followed().where()});
    }
    parent.fail(cycle_text(chain));
}

/// Reads the `extends` of each variant of `folder`. Fails at an unknown parent, or at the link that closes a
/// cycle.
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
    const auto parents = [&](std::size_t variant) { return parents_of(*family.files[variant]); };
    const auto follow = [&](std::size_t heir, const Yaml& parent,
                            const Way& way) -> std::optional<std::size_t> {
        const auto found = numbers.find(parent.text());
        if (found == numbers.end()) refuse_unknown_parent(parent, family, heir, folder.name);
        const std::size_t number = found->second;
        family.parents[heir].push_back(number);
        if (marks[number] == Mark::kOnTheWay) refuse_cycle(parent, family, way, number);
        if (marks[number] != Mark::kUnseen) return std::nullopt;
        marks[number] = Mark::kOnTheWay;
        return number;
    };
    const auto leave = [&](std::size_t variant) {
        marks[variant] = Mark::kDone;
        family.elders_first.push_back(variant);
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (marks[root] != Mark::kUnseen) continue;
        marks[root] = Mark::kOnTheWay;
        walk_depth_first(root, parents, follow, leave);
    }
    return family;
}

/// Calls `visit(variant)` for each variant that the walk from `starts` reaches along parents and `is_new`
/// lets through, each once and before its heirs: a lineage in order.
template <typename IsNew, typename Visit>
void for_each_elder(const Family& family, const std::vector<std::size_t>& starts, IsNew is_new, Visit visit) {
    const auto parents = [&](std::size_t variant) { return family.parents[variant]; };
    const auto follow = [&](std::size_t /*heir*/, std::size_t parent,
                            const auto& /*way*/) -> std::optional<std::size_t> {
        if (!is_new(parent)) return std::nullopt;
        return parent;
    };
    for (const std::size_t start : starts) {
        if (is_new(start)) walk_depth_first(start, parents, follow, visit);
    }
}

/// The variants whose writes make `variant`, each once and before its heirs, then `variant` itself: its first
/// parent's lineage, then what each later parent's adds. `seen` has a mark for each variant, and `stamp` is
/// one that none has yet.
std::vector<std::size_t> lineage_of(const Family& family, std::size_t variant, std::vector<std::size_t>& seen,
                                    std::size_t stamp) {
    std::vector<std::size_t> lineage;
    const auto is_new = [&](std::size_t other) {
        if (seen[other] == stamp) return false;
        seen[other] = stamp;
        return true;
    };
    for_each_elder(family, family.parents[variant], is_new,
                   [&](std::size_t elder) { lineage.push_back(elder); });
    lineage.push_back(variant);
    return lineage;
}

/// Which variants of a folder make which, told without walking a lineage whole. A variant's lineage is its
/// first parent's, then the variants that its later parents add, then itself; so a variant is in the lineage
/// of an heir where it joins the lineage of one of the heir's first parents, or of their first parents, and
/// so on: the places where it joins are itself and the heirs that it was added to, and the first parents form
/// a tree, whose walk numbers each variant's descendants in one stretch.
class Lines {
public:
    explicit Lines(const Family& family)
        : family_(family),
          joins_(family.names.size()),
          first_(family.names.size()),
          last_(family.names.size()) {
        const std::size_t count = family.names.size();
        std::vector<std::vector<std::size_t>> children(count);
        for (std::size_t variant = 0; variant < count; ++variant) {
            joins_[variant].push_back(variant);
            if (!family.parents[variant].empty()) children[family.parents[variant][0]].push_back(variant);
        }
        std::size_t order = 0;
        const auto follow = [&](std::size_t /*parent*/, std::size_t child,
                                const auto& /*way*/) -> std::optional<std::size_t> {
            first_[child] = order++;
            return child;
        };
        const auto leave = [&](std::size_t variant) { last_[variant] = order; };
        for (std::size_t root = 0; root < count; ++root) {
            if (!family.parents[root].empty()) continue;
            first_[root] = order++;
            walk_depth_first(
                root, [&](std::size_t variant) { return children[variant]; }, follow, leave);
        }
    }

    /// Whether `elder` is in the lineage of `heir`, which lies after it in elders_first, or is `heir`.
    bool makes(std::size_t elder, std::size_t heir) const {
        return std::any_of(joins_[elder].begin(), joins_[elder].end(), [&](std::size_t join) {
            return first_[join] <= first_[heir] && first_[heir] < last_[join];
        });
    }

    /// The variants that the later parents of `heir` add to its first parent's lineage, each once and before
    /// its heirs, as in its lineage. `seen` has a mark for each variant, and `stamp` is one that none has
    /// yet. Called for each variant after those that it extends.
    std::vector<std::size_t> added(std::size_t heir, std::vector<std::size_t>& seen, std::size_t stamp) {
        const std::vector<std::size_t>& parents = family_.parents[heir];
        std::vector<std::size_t> added;
        if (parents.size() < 2) return added;
        const auto is_new = [&](std::size_t other) {
            if (seen[other] == stamp || makes(other, parents[0])) return false;
            seen[other] = stamp;
            return true;
        };
        for_each_elder(family_, {parents.begin() + 1, parents.end()}, is_new,
                       [&](std::size_t elder) { added.push_back(elder); });
        for (const std::size_t elder : added) joins_[elder].push_back(heir);
        return added;
    }

private:
    const Family& family_;
    std::vector<std::vector<std::size_t>>
        joins_;                       ///< for each variant, itself and the heirs that it was added to
    std::vector<std::size_t> first_;  ///< for each variant, its place in the walk of the tree
    std::vector<std::size_t> last_;   ///< the end of the stretch of places of its descendants
};

/// Which variants of a part of a lineage descend from which, by their places in it. The part holds, with each
/// of its variants, every variant between it and another of the part: a lineage whole, or what later parents
/// add to a first parent's.
class Descent {
public:
    Descent(const Family& family, const std::vector<std::size_t>& lineage)
        : words_((lineage.size() + 63) / 64), elders_(lineage.size() * words_) {
        std::map<std::size_t, std::size_t> place;
        for (std::size_t i = 0; i < lineage.size(); ++i) place.emplace(lineage[i], i);
        for (std::size_t i = 0; i < lineage.size(); ++i) {
            mark(&elders_[i * words_], i);
            for (const std::size_t parent : family.parents[lineage[i]]) {
                const auto found = place.find(parent);
                if (found == place.end()) continue;
                const std::uint64_t* theirs = &elders_[found->second * words_];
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
/// by writing the place itself. `lineage` ends in `variant`, and holds with each of its variants those
/// between it and the others; where it holds only what later parents add to the first one's lineage, no
/// variant of that lineage may write where they do.
void check_lines_agree(const Family& family, std::size_t variant, const std::vector<std::size_t>& lineage,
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

/// Fails if two variants that `variant` extends, neither an heir of the other, leave one place with different
/// bytes (see check_lines_agree). Every variant that it extends has passed this check already, so that a
/// variant is told to choose only between the lines that meet in it: where one of its parents extends both,
/// that parent's check has reported them.
///
/// Its first parent's lineage agrees with itself, so only the places that `added`, what the later parents
/// add to it, write need a look: the envelope is taken in stretches where the same stores of them lie, so
/// that the cost grows with the bytes that they write, however many write the same ones. Where one of them
/// gives a byte that the first parent's lineage writes otherwise, which of the two lies uppermost takes the
/// whole lineage to tell, and the cost grows with the bytes that it writes.
void check_parents_agree(const Family& family, std::size_t variant, const std::vector<std::size_t>& added,
                         const Bytes& first_parent, const std::vector<bool>& written, std::size_t origin,
                         const std::vector<std::vector<Store>>& stores, std::vector<std::size_t>& seen) {
    std::vector<bool> own(first_parent.size());
    for (const Store& store : stores[variant]) {
        std::fill(own.begin() + static_cast<std::ptrdiff_t>(store.at - origin),
                  own.begin() + static_cast<std::ptrdiff_t>(store.range().end - origin), true);
    }
    bool meets_first = false;
    for (const std::size_t writer : added) {
        for (const Store& store : stores[writer]) {
            for (std::size_t at = store.at; at < store.range().end && !meets_first; ++at) {
                const std::size_t i = at - origin;
                meets_first = !own[i] && written[i] && store.bytes[at - store.at] != first_parent[i];
            }
        }
    }
    if (meets_first) {
        check_lines_agree(family, variant, lineage_of(family, variant, seen, 2 * variant + 2), stores);
        return;
    }
    std::vector<std::size_t> part = added;
    part.push_back(variant);
    check_lines_agree(family, variant, part, stores);
}

/// Lays `stores` over the content of `variant`, which begins at `origin` of the record, and marks their bytes
/// in `written`.
void lay_all(const std::vector<Store>& stores, std::size_t origin, Variant& variant,
             std::vector<bool>& written) {
    for (const Store& store : stores) {
        lay(store, origin, variant.content);
        std::fill(written.begin() + static_cast<std::ptrdiff_t>(store.at - origin),
                  written.begin() + static_cast<std::ptrdiff_t>(store.range().end - origin), true);
        if (store.bytes.size() >= kLargeTable) variant.tables.add(store.range());
    }
}

Block build_block(const Folder& folder, const std::vector<Folder>& folders, Tables& tables,
                  const Bytes& base_image, const BaseWrites& base, const ClaimsNaming& claims) {
    Block block = {*folder.envelope, {}};
    std::vector<std::vector<Store>> stores;
    for (const auto& [name, yaml] : folder.variants) {
        stores.push_back(stores_of(yaml, folder, folders, tables, &base, claims));
        for (const Store& store : stores.back()) {
            check_in_envelope(store, folder, folders);
            check_base_type(store, base);
        }
        check_written_once(stores.back());
    }
    const Family family = trace_family(folder);
    Lines lines(family);
    std::vector<Variant> variants(family.names.size());
    // For each variant, the bytes of the envelope that a variant of its lineage writes.
    std::vector<std::vector<bool>> written(family.names.size());
    std::vector<std::size_t> seen(family.names.size(), 0);
    const std::size_t origin = block.envelope.begin;
    const std::string too_many = "the variants of " + folder.name + " would take more than " +
                                 std::to_string(Meter::most_variant_bytes() >> 20) + " MiB of memory " +
                                 "with this one, as each holds the " + std::to_string(block.envelope.size()) +
                                 " bytes of the block: far more variants than data can need";
    for (const std::size_t number : family.elders_first) {
        const std::vector<std::size_t>& parents = family.parents[number];
        Variant& variant = variants[number];
        variant.where = family.files[number]->where();
        for (const std::size_t parent : parents) variant.parents.push_back(family.names[parent]);
        blaming_memory_on(variant.where, too_many, [&] {
            variant.share = Meter::Share::take(block.envelope.size(), variant.where, too_many);
            Meter::at(variant.where, [&] {
                // A variant lays over its first parent's bytes the writes of what its later parents add, and
                // its own.
                std::vector<std::size_t> writers = lines.added(number, seen, 2 * number + 1);
                if (!writers.empty()) {
                    check_parents_agree(family, number, writers, variants[parents[0]].content,
                                        written[parents[0]], origin, stores, seen);
                }
                writers.push_back(number);
                std::vector<bool>& own = written[number];
                if (parents.empty()) {
                    variant.content = slice(base_image, block.envelope);
                    own.resize(block.envelope.size());
                } else {
                    variant.content = variants[parents[0]].content;
                    own = written[parents[0]];
                    variant.tables = LargeTables::over(variants[parents[0]].tables);
                }
                for (const std::size_t writer : writers) lay_all(stores[writer], origin, variant, own);
            });
        });
    }
    for (std::size_t number = 0; number < variants.size(); ++number) {
        block.variants.emplace(family.names[number], std::move(variants[number]));
    }
    return block;
}

}  // namespace

Blocks read_blocks(const fs::path& root, const ClaimsNaming& claims) {
    Tables tables;
    const std::vector<Folder> folders = read_folders(root, tables);
    for (const Folder& folder : folders) {
        if (!folder.envelope) continue;
        if (const Folder* other = other_envelope(*folder.envelope, folder, folders))
            throw Error(folder.base["envelope"].where(), overlap_text(*folder.envelope, *other));
    }

    Blocks blocks;
    const BaseWrites base = build_base_image(folders, tables, blocks);
    for (const Folder& folder : folders) {
        if (folder.envelope)
            blocks.named.emplace(folder.name,
                                 build_block(folder, folders, tables, blocks.base_image, base, claims));
    }
    tables.check_all_used();
    return blocks;
}

std::set<std::string> Block::lineage(const std::vector<std::string>& heirs) const {
    std::set<std::string> lineage;
    const auto parents = [&](const std::string* heir) {
        std::vector<const std::string*> names;
        for (const std::string& parent : variants.at(*heir).parents) names.push_back(&parent);
        return names;
    };
    const auto follow = [&](const std::string* /*heir*/, const std::string* parent,
                            const auto& /*way*/) -> std::optional<const std::string*> {
        if (!lineage.insert(*parent).second) return std::nullopt;
        return parent;
    };
    for (const std::string& heir : heirs) {
        if (lineage.insert(heir).second) walk_depth_first(&heir, parents, follow, [](const std::string*) {});
    }
    return lineage;
}

LargeTables LargeTables::over(const LargeTables& below) {
    LargeTables tables;
    tables.layer_->below = below.layer_;
    return tables;
}

LargeTables::Layer::~Layer() {
    std::shared_ptr<Layer> next = std::move(below);
    while (next && next.use_count() == 1) next = std::move(next->below);
}

}  // namespace pqgen
