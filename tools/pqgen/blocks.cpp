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

/// Where `store`, of `folder`, lies from the folder's envelope if it lies wholly outside it, as in "0x8 lies
/// outside blk19 (0x17457c..0x175980), far below it"; nothing for a store in it or partly in it.
std::string place_from_envelope(const Store& store, const BlockFolder& folder) {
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
std::string missing_in(const Store& store, const BlockFolder& folder) {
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
const BlockFolder* other_envelope(const Range& range, const BlockFolder& folder,
                                  const std::vector<BlockFolder>& folders) {
    for (const BlockFolder& other : folders) {
        if (&other != &folder && other.envelope && other.envelope->overlaps(range)) return &other;
    }
    return nullptr;
}

/// "0x10..0x20 overlaps blk13 (0x14..0xe644) of FILE:LINE".
std::string overlap_text(const Range& range, const BlockFolder& other) {
    return range.text() + " overlaps " + other.name + " (" + other.envelope->text() + ") of " +
           other.base["envelope"].where().text();
}

/// Fails if `store`, a base store of `folder`, reaches into the envelope of another block.
void check_clear_of_others(const Store& store, const BlockFolder& folder,
                           const std::vector<BlockFolder>& folders) {
    const BlockFolder* other = other_envelope(store.range(), folder, folders);
    if (other == nullptr) return;
    const std::string place = place_from_envelope(store, folder);
    throw Error(store.where, overlap_text(store.range(), *other) +
                                 (place.empty() ? "" : "; " + place + missing_in(store, folder)));
}

/// Fails if two base stores share a byte. Where one of them lies outside the envelope of its folder, it is
/// the likelier slip, and is blamed. `folders_of` gives the folder of each store.
void check_base_written_once(const std::vector<Store>& stores,
                             const std::vector<const BlockFolder*>& folders_of) {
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
                  const std::string& why = "", const Location* bound = nullptr) {
    if (range.contains(store.range())) return;
    const std::size_t stray = store.at < range.begin ? store.at : std::max(store.at, range.end);
    const std::string outside =
        name + " (" + range.text() + (bound != nullptr ? ", the envelope at " + bound->text() : "") + ")";
    if (const Dimension* array = store.array) {
        const std::size_t index = (store.at - array->at) / array->stride;
        const Range element = {array->at + index * array->stride, array->at + (index + 1) * array->stride};
        if (!element.overlaps(range)) {
            throw Error(array->where, "the array '" + array->name + "' of " + std::to_string(array->count) +
                                          " elements reaches outside " + outside + ": its element " +
                                          std::to_string(index) + " lies at " + element.text() + ", where " +
                                          store.where.text() + " writes: is its count, its stride " +
                                          hex(array->stride) + " or its offset " + hex(array->at) +
                                          " amiss?");
        }
        throw Error(store.where, hex(stray) + " is outside " + outside + ", " + element_of(store));
    }
    throw Error(store.where, hex(stray) + " is outside " + outside + why);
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

/// The stores of each variant of `folder` whose writes can be read, read again where one of them passes a
/// bound that the folder sets, for the others that pass it too to be counted: where many writes pass one
/// bound, the bound is the likelier slip. What keeps a variant from being read is told where it is read in
/// earnest.
std::vector<Store> stores_of_variants(const BlockFolder& folder, Tables& tables) {
    std::vector<Store> all;
    for (const auto& [name, variant] : folder.variants) {
        const auto writes = variant.find("writes");
        if (!writes) continue;
        try {
            std::vector<Store> stores =
                read_writes(*writes, folder.name, folder.arrays, *folder.envelope, tables, nullptr);
            std::move(stores.begin(), stores.end(), std::back_inserter(all));
        } catch (const Error&) {
            continue;
        }
    }
    return all;
}

/// Adds `where` to `writes` unless it is there: one place for each write, however many stores it makes.
void add_write(std::vector<Location>& writes, const Location& where) {
    const bool is_known = std::any_of(writes.begin(), writes.end(),
                                      [&](const Location& write) { return write.text() == where.text(); });
    if (!is_known) writes.push_back(where);
}

/// The base writes, and which of them gives each byte of the record, so that a variant can be held to the
/// type of each field.
struct BaseWrites {
    std::vector<Store> stores;
    std::vector<std::uint32_t> authors = std::vector<std::uint32_t>(pq::kRecordSize);  ///< 1 + an index of
                                                                                       ///< `stores`, or 0
};

/// Fails at the first copy that reads bytes that a copy writes, itself or another: what it takes would hang
/// on the order in which the copies, or the bytes of one, are made. The stores of `base` from `first` on are
/// the copies, and `froms` holds what each of them reads.
void check_copies_read_no_copy(const BaseWrites& base, std::size_t first, const std::vector<Range>& froms) {
    // The copy, by its index among the copies, that writes the first byte of `range` that one writes.
    const auto writer = [&](const Range& range) -> std::optional<std::size_t> {
        const auto begin = base.authors.begin();
        const auto end = begin + static_cast<std::ptrdiff_t>(range.end);
        const auto found = std::find_if(begin + static_cast<std::ptrdiff_t>(range.begin), end,
                                        [first](std::uint32_t author) { return author > first; });
        if (found == end) return std::nullopt;
        return *found - 1 - first;
    };
    for (std::size_t i = 0; i < froms.size(); ++i) {
        const auto other = writer(froms[i]);
        if (!other) continue;
        const Location& where = base.stores[first + i].where;
        const Range written = base.stores[first + *other].range();
        const Range read = {std::max(froms[i].begin, written.begin), std::min(froms[i].end, written.end)};
        if (*other == i) {
            throw Error(where,
                        "the copy reads " + read.text() +
                            ", where it writes itself, so what it takes there would hang on the order "
                            "in which its bytes are copied: choose 'at' so that it lies clear of 'from'");
        }
        // Where those bytes come from: the copies that hand them on, followed back to the one that takes them
        // from bytes that no copy writes. More steps than copies go round a ring.
        Range origin = read;
        std::size_t steps = 0;
        for (auto by = other;
             by && base.stores[first + *by].range().contains(origin) && steps <= froms.size();
             by = writer(origin), ++steps) {
            const std::size_t begin = froms[*by].begin + (origin.begin - base.stores[first + *by].at);
            origin = {begin, begin + read.size()};
        }
        const bool is_whole = read.size() == froms[i].size();
        const std::string mend =
            steps > froms.size()
                ? "; and the copies hand those bytes on in a ring, which no write gives: copy from the bytes "
                  "that you mean"
                : ": copy " + std::string(is_whole ? "from " : "those bytes in a copy of their own, from ") +
                      origin.text() + ", where they come from";
        throw Error(where, "the copy reads " + (is_whole ? "" : froms[i].text() + ", of which ") +
                               read.text() + ", which the copy at " +
                               base.stores[first + *other].where.text() +
                               " writes, so what it takes would hang on the order of the copies" + mend);
    }
}

/// Fails at `given`, a base write, where the writes of several variants of `folder` lie over it in `type`,
/// and none in its own: its type is then the likelier slip, and following the message at each of them would
/// change every variant's bytes.
void check_base_type_passed(const Store& given, const Type& type, const BlockFolder& folder, Tables& tables) {
    std::vector<Location> writes;
    for (const Store& store : stores_of_variants(folder, tables)) {
        if (store.type == nullptr || !store.range().overlaps(given.range())) continue;
        if (store.type != &type) return;
        add_write(writes, store.where);
    }
    if (writes.size() < 2) return;
    const std::string name(type.name);
    throw Error(given.where, "this writes the base values in " + std::string(given.type->name) + ", but " +
                                 writes_at(writes) + " lay " + name + " over them: is the type meant to be " +
                                 name +
                                 "? A variant writes a field in the type and width that base.yaml gives it");
}

/// Fails if `store`, of a variant, writes a field in another type or width than the base values give it: an
/// i32 written as i16 would put its number in the wrong bytes. Zeros may pass where they cover whole fields,
/// as those are zero in any type; over part of a wider field they would clear only some of its bytes.
void check_base_type(const Store& store, const BaseWrites& base, const BlockFolder& folder, Tables& tables) {
    if (store.type == nullptr) return;
    for (std::size_t field = 0; field < store.bytes.size(); field += store.width) {
        const auto first = store.bytes.begin() + static_cast<std::ptrdiff_t>(field);
        const bool is_zero = std::all_of(first, first + static_cast<std::ptrdiff_t>(store.width),
                                         [](std::uint8_t byte) { return byte == 0; });
        const std::size_t begin = store.at + field;
        const std::size_t end = begin + store.width;
        for (std::size_t at = begin; at < end; ++at) {
            const std::uint32_t author = base.authors[at];
            if (author == 0) continue;
            const Store& given = base.stores[author - 1];
            if (given.type == nullptr || given.type == store.type) continue;
            const std::size_t start = given.at + (at - given.at) / given.width * given.width;
            // The store's other fields over it are zeros too, or are refused in turn.
            if (is_zero && start >= store.at && start + given.width <= store.range().end) continue;
            if (is_zero) {
                throw Error(store.where, "this " + std::string(store.type->name) + " 0 at " + hex(begin) +
                                             " covers only part of the " + std::string(given.type->name) +
                                             " at " + hex(start) + " of the base values (" +
                                             given.where.text() +
                                             "), and would clear only some of its bytes: zeros in another "
                                             "type than the field's must cover whole fields, so write 0 as " +
                                             std::string(given.type->name) +
                                             (begin == start ? "" : " at the field's start"));
            }
            check_base_type_passed(given, *store.type, folder, tables);
            throw Error(store.where,
                        "this " + std::string(store.type->name) + " at " + hex(store.at + field) +
                            " lies over the " + std::string(given.type->name) + " at " + hex(start) +
                            " of the base values (" + given.where.text() +
                            "): a variant writes a field in the type and width that base.yaml "
                            "gives it, so write " +
                            std::string(given.type->name) + "; or, if the field is meant to be " +
                            std::string(store.type->name) + ", write " + std::string(store.type->name) +
                            " at " + given.where.text());
        }
    }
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

Fit fit_of(const Yaml& file, const BlockFolder& folder, Tables& tables, const BaseWrites* base) {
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
std::vector<const BlockFolder*> likely_folders(const std::string& array,
                                               const std::vector<std::string>& parents,
                                               const std::vector<std::pair<std::string, Location>>& claimed,
                                               const Yaml& file, const BlockFolder& folder,
                                               const std::vector<BlockFolder>& folders, Tables& tables,
                                               const BaseWrites* base) {
    std::vector<const BlockFolder*> owners;
    for (const BlockFolder& other : folders) {
        const bool has_parents = std::all_of(parents.begin(), parents.end(), [&](const std::string& parent) {
            return other.variants.count(parent) != 0;
        });
        if (&other != &folder && other.envelope && other.arrays.count(array) != 0 && has_parents)
            owners.push_back(&other);
    }
    std::vector<const BlockFolder*> claimers;
    for (const BlockFolder* owner : owners) {
        if (std::any_of(claimed.begin(), claimed.end(),
                        [&](const auto& claim) { return claim.first == owner->name; }))
            claimers.push_back(owner);
    }
    if (!claimers.empty()) owners = claimers;
    if (owners.size() < 2) return owners;
    std::map<Fit, std::vector<const BlockFolder*>> fits;
    for (const BlockFolder* owner : owners) fits[fit_of(file, *owner, tables, base)].push_back(owner);
    return fits.rbegin()->first == Fit::kNone ? owners : fits.rbegin()->second;
}

/// "'a'" for a name, as messages quote it.
std::vector<std::string> quoted(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const std::string& name : names) quoted.push_back("'" + name + "'");
    return quoted;
}

/// Where `file` is the base.yaml of `folder`, which defines the arrays that it names, and `array` is none of
/// them: the arrays that it defines in which its writes fit, those that none of its writes names first. So it
/// is where an array is renamed in its definition alone.
std::optional<std::string> base_array_meant(const std::string& array, const Yaml& file,
                                            const BlockFolder& folder, Tables& tables) {
    if (fs::path(*file.where().file).filename() != "base.yaml" || !folder.envelope) return std::nullopt;
    std::set<std::string> named;
    for (const Yaml& write : file["writes"].items()) {
        const auto in = write.is_map() ? write.find("in") : std::nullopt;
        if (in && in->is_text()) named.insert(in->text());
    }
    std::vector<std::string> fitting;
    std::vector<std::string> unnamed;
    for (const auto& [name, dimensions] : folder.arrays) {
        BlockFolder aliased{folder.name, folder.base, folder.arrays, folder.envelope, {}};
        aliased.arrays[array] = dimensions;
        if (fit_of(file, aliased, tables, nullptr) == Fit::kNone) continue;
        fitting.push_back(name);
        if (named.count(name) == 0) unnamed.push_back(name);
    }
    if (!unnamed.empty()) fitting = unnamed;
    if (fitting.empty()) return std::nullopt;
    const std::string place =
        fitting.size() == 1 ? " (" + folder.arrays.at(fitting[0]).back().where.text() + ")" : "";
    return ": this file, which defines the arrays of " + folder.name + ", defines " +
           listed(quoted(fitting)) + place + " but no '" + array + "'" +
           (fitting.size() == 1 ? ": is '" + fitting[0] + "' meant?" : ": is one of them meant?") +
           " Give an array one name where it is defined and wherever it is written";
}

/// For `file`, of `folder`, which names `array` that the folder lacks: where the file's writes fit the
/// folder's fields with one of its arrays in place of `array`, that the folder's array is meant. A file that
/// names none of the folder's arrays is most likely the variant of an array renamed in base.yaml alone.
std::optional<std::string> own_array_meant(const std::string& array, const Yaml& file,
                                           const BlockFolder& folder, Tables& tables,
                                           const BaseWrites* base) {
    if (base == nullptr) return base_array_meant(array, file, folder, tables);
    if (!folder.envelope) return std::nullopt;
    std::vector<std::string> fitting;
    for (const auto& [name, dimensions] : folder.arrays) {
        BlockFolder aliased{folder.name, folder.base, folder.arrays, folder.envelope, {}};
        aliased.arrays[array] = dimensions;
        if (fit_of(file, aliased, tables, base) == Fit::kBest) fitting.push_back(name);
    }
    if (fitting.empty()) return std::nullopt;
    bool names_own = false;
    for (const Yaml& write : file["writes"].items()) {
        const auto in = write.is_map() ? write.find("in") : std::nullopt;
        if (in && in->is_text() && folder.arrays.count(in->text()) != 0) names_own = true;
    }
    const std::string own = listed(quoted(fitting));
    const std::string place =
        fitting.size() == 1 ? " (" + folder.arrays.at(fitting[0]).back().where.text() + ")" : "";
    if (names_own) {
        return ": with " + own + place + " in its place, the writes of this file fit the fields of " +
               folder.name + ", in whose folder it lies: " +
               (fitting.size() == 1 ? "is '" + fitting[0] + "' meant?" : "is one of them meant?");
    }
    return ": " + folder.name + ", in whose folder this file lies, has no array of this name, but with " +
           own + place +
           " in its place the writes of this file fit its fields: was the array renamed in base.yaml "
           "alone? give it one name in base.yaml and in its variants";
}

/// For `file`, of `folder`, which names `array` that the folder lacks: the blocks that have the array and
/// every variant that the file extends, as the file may have been saved in the folder of another block.
std::string owners_elsewhere(const std::string& array, const Yaml& file, const BlockFolder& folder,
                             const std::vector<BlockFolder>& folders, Tables& tables, const BaseWrites* base,
                             const ClaimsNaming& claims) {
    if (auto meant = own_array_meant(array, file, folder, tables, base)) return *std::move(meant);
    const std::string variant = fs::path(*file.where().file).stem().string();
    const auto claimed = claims ? claims(variant) : std::vector<std::pair<std::string, Location>>{};
    const std::vector<std::string> parents = parents_named(file);
    const std::vector<const BlockFolder*> owners =
        likely_folders(array, parents, claimed, file, folder, folders, tables, base);
    if (owners.empty()) return "";
    std::vector<std::string> names;
    names.reserve(owners.size());
    for (const BlockFolder* owner : owners) names.push_back(owner->name);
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

/// The writes of all the files of `folder` that choose elements past the counts of its arrays, for a count
/// that many pass to be blamed rather than each of them, one run at a time.
std::vector<StrayIndex> strays_in(const BlockFolder& folder, Tables& tables) {
    std::vector<StrayIndex> strays;
    const Range room = folder.envelope.value_or(Range{0, pq::kRecordSize});
    const auto read = [&](const Yaml& file) {
        const auto writes = file.find("writes");
        if (!writes) return;
        try {
            read_writes(*writes, folder.name, folder.arrays, room, tables, nullptr);
        } catch (const StrayIndices& found) {
            strays.insert(strays.end(), found.strays.begin(), found.strays.end());
        } catch (const Error&) {
            // What else is amiss in the file is told where it is read in earnest.
        }
    };
    read(folder.base);
    for (const auto& [name, variant] : folder.variants) read(variant);
    return strays;
}

/// The stores of the writes of `file`, of `folder`. `base` holds the base writes, once they are read.
std::vector<Store> stores_of(const Yaml& file, const BlockFolder& folder,
                             const std::vector<BlockFolder>& folders, Tables& tables,
                             const BaseWrites* base = nullptr, const ClaimsNaming& claims = nullptr) {
    const auto writes = file.find("writes");
    if (!writes) return {};
    const Range room = folder.envelope.value_or(Range{0, pq::kRecordSize});
    const auto hint = [&](const std::string& array) {
        return owners_elsewhere(array, file, folder, folders, tables, base, claims);
    };
    try {
        return read_writes(*writes, folder.name, folder.arrays, room, tables, hint);
    } catch (const StrayIndices&) {
        refuse_stray_indices(strays_in(folder, tables));
    }
}

/// The block of `folders` whose envelope holds `store`, if one does.
const BlockFolder* owner_of(const Store& store, const std::vector<BlockFolder>& folders) {
    const auto owner = std::find_if(folders.begin(), folders.end(), [&](const BlockFolder& other) {
        return other.envelope && other.envelope->contains(store.range());
    });
    return owner == folders.end() ? nullptr : &*owner;
}

/// Whether `store`, of `folder`, lies in an element that the end of the envelope cuts, of an array that
/// begins within it: the element is the block's, and a write that fits in it, as every write fits in its
/// element, shows the envelope short. Where the array begins outside, its offset may as well be the slip.
bool in_element_within(const Store& store, const BlockFolder& folder) {
    const Dimension* array = store.array;
    if (array == nullptr || !folder.envelope->contains({array->at, array->at + 1})) return false;
    const std::size_t element = array->at + (store.at - array->at) / array->stride * array->stride;
    return folder.envelope->overlaps({element, element + array->stride});
}

/// Fails at the envelope of `folder` where the writes of its variants that reach past the same end of it, as
/// `first` does, show the envelope short: one of them lies in an element of an array that the envelope cuts,
/// which every write fits, or writes of no array in two variants or more do. Returns otherwise, or where the
/// envelope that they need would reach into another block, for the write or the array to be blamed.
void check_envelope_passed(const Store& first, const BlockFolder& folder,
                           const std::vector<BlockFolder>& folders, Tables& tables) {
    const Range& envelope = *folder.envelope;
    const bool is_below = first.at < envelope.begin;
    std::vector<Location> writes;
    std::set<std::string> files;  // of the writes of no array
    const Store* cut = nullptr;   // one in an element that the envelope cuts
    Range needed = envelope;
    const std::vector<Store> stores = stores_of_variants(folder, tables);
    for (const Store& store : stores) {
        if (envelope.contains(store.range()) || (store.at < envelope.begin) != is_below ||
            owner_of(store, folders) != nullptr)
            continue;
        // An element wholly outside, as a stride or a count too large leaves one, is the array's slip.
        if (store.array != nullptr && !in_element_within(store, folder) &&
            envelope.contains({store.array->at, store.array->at + 1})) {
            const Location bound = folder.base["envelope"].where();
            check_inside(store, envelope, folder.name, "", &bound);
        }
        add_write(writes, store.where);
        needed = {std::min(needed.begin, store.at), std::max(needed.end, store.range().end)};
        if (store.array == nullptr) files.insert(*store.where.file);
        if (cut == nullptr && in_element_within(store, folder)) cut = &store;
    }
    if ((cut == nullptr && files.size() < 2) || other_envelope(needed, folder, folders) != nullptr) return;
    std::string where;
    std::string array_reading;
    if (cut != nullptr) {
        const Dimension& array = *cut->array;
        where = " within element " + std::to_string((cut->at - array.at) / array.stride) + " of the array '" +
                array.name + "' (" + array.where.text() + "),";
        array_reading = "; or are the offset " + hex(array.at) + " and the stride " + hex(array.stride) +
                        " of the array meant to keep that element within it";
    }
    throw Error(folder.base["envelope"].where(),
                "the envelope " + envelope.text() + " of " + folder.name + (is_below ? " begins" : " ends") +
                    where + " short of what " + writes_at(writes) +
                    (writes.size() == 1 ? " writes" : " write") + ": is it meant to be " + needed.text() +
                    "? A variant writes within the envelope" + array_reading +
                    (writes.size() == 1      ? ", or that write to lie within it?"
                     : array_reading.empty() ? ""
                                             : "?"));
}

/// Fails if `store`, of a variant of `folder`, reaches outside the block's envelope. A store of no array that
/// lies in another block may be in the file of a variant of that block, saved in the wrong folder.
void check_in_envelope(const Store& store, const BlockFolder& folder, const std::vector<BlockFolder>& folders,
                       Tables& tables) {
    const Range& envelope = *folder.envelope;
    if (envelope.contains(store.range())) return;
    const BlockFolder* owner = owner_of(store, folders);
    if (owner == nullptr) check_envelope_passed(store, folder, folders, tables);
    const std::string why = owner == nullptr ? missing_in(store, folder)
                                             : ", in " + owner->name + " (" + owner->envelope->text() +
                                                   "): this file lies in the folder of " + folder.name +
                                                   "; does it belong in blocks/" + owner->name + "/?";
    const Location bound = folder.base["envelope"].where();
    check_inside(store, envelope, folder.name, why, &bound);
}

BaseWrites build_base_image(const std::vector<BlockFolder>& folders, Tables& tables, Blocks& blocks) {
    Bytes& image = blocks.base_image;
    image.resize(pq::kRecordSize);
    BaseWrites base;
    std::vector<Store>& stores = base.stores;
    FieldWidths fields;
    std::vector<const BlockFolder*> folders_of;  // of each store
    const auto add = [&](Store store, const BlockFolder& folder) {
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

    for (const BlockFolder& folder : folders) {
        for (Store& store : stores_of(folder.base, folder, folders, tables)) {
            add(std::move(store), folder);
            fields.add(stores.back());
        }
    }
    // Copies come last, when all that they can copy is in place.
    const std::size_t first_copy = stores.size();
    std::vector<Range> froms;  // of each copy
    for (const BlockFolder& folder : folders) {
        const auto copies = folder.base.find("copies");
        if (!copies) continue;
        for (const Yaml& copy : copies->items()) {
            copy.allow_fields(Entry::kCopy);
            const Range from = read_range_field(copy, Entry::kCopy, "from");
            const std::size_t to = read_whole_field(copy, Entry::kCopy, "at");
            fields.check_copy(from, to, copy, stores);
            add({to, slice(image, from), copy.where(), 1}, folder);
            froms.push_back(from);
        }
    }
    check_base_written_once(stores, folders_of);
    check_copies_read_no_copy(base, first_copy, froms);
    return base;
}

Block build_block(const BlockFolder& folder, const std::vector<BlockFolder>& folders, Tables& tables,
                  const Bytes& base_image, const BaseWrites& base, const ClaimsNaming& claims) {
    Block block = {*folder.envelope, {}};
    std::vector<Meter::Share> shares = take_variant_memory(folder);
    std::vector<std::vector<Store>> stores;
    for (const auto& [name, yaml] : folder.variants) {
        stores.push_back(stores_of(yaml, folder, folders, tables, &base, claims));
        for (const Store& store : stores.back()) {
            check_in_envelope(store, folder, folders, tables);
            check_base_type(store, base, folder, tables);
        }
        check_written_once(stores.back());
    }
    block.variants = make_variants(folder, folders, stores, base_image, std::move(shares));
    return block;
}

}  // namespace

Blocks read_blocks(const fs::path& root, const Listing& listing, const ClaimsNaming& claims) {
    Tables tables;
    const std::vector<BlockFolder> folders = read_folders(root, listing, tables);
    for (const BlockFolder& folder : folders) {
        if (!folder.envelope) continue;
        if (const BlockFolder* other = other_envelope(*folder.envelope, folder, folders))
            throw Error(folder.base["envelope"].where(), overlap_text(*folder.envelope, *other));
    }

    Blocks blocks;
    const BaseWrites base = build_base_image(folders, tables, blocks);
    for (const BlockFolder& folder : folders) {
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

}  // namespace pqgen
