#include "tools/pqgen/variants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>

#include "tools/pqgen/depth_first.h"
#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

/// The variants that `variant` names in `extends`, in order; none without the field.
std::vector<Yaml> parents_of(const Yaml& variant) {
    const auto parents = variant.find("extends");
    if (!parents) return {};
    // Yaml::allow_fields has refused a map, a list that names none and an item that is no name.
    std::vector<Yaml> names = parents->items();
    std::map<std::string_view, const Yaml*> firsts;
    for (const Yaml& name : names) {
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

/// Fails at `parent`, which no variant of `folder` is, of the variant `heir` of `family`. `folders` are all
/// the blocks' folders, which may hold a variant of its name.
[[noreturn]] void refuse_unknown_parent(const Yaml& parent, const Family& family, std::size_t heir,
                                        const std::string& folder, const std::vector<BlockFolder>& folders) {
    // "[video_common video_fields]": two names that a lost ',' joined.
    if (parent.text().find(' ') != std::string::npos) {
        std::string names;
        for (std::istringstream words(parent.text()); words >> std::ws && !words.eof();) {
            std::string word;
            words >> word;
            names += (names.empty() ? "" : ", ") + word;
        }
        parent.fail("unknown variant '" + parent.text() + "' of " + folder +
                    ": a name holds no space; is a ',' missing between two parents, as in [" + names + "]?");
    }
    // Not the variant itself, which it cannot extend.
    std::vector<std::string_view> known;
    for (std::size_t other = 0; other < family.names.size(); ++other) {
        if (other != heir) known.push_back(family.names[other]);
    }
    const std::string& name = parent.text();
    const std::string unknown = "unknown variant '" + name + "' of " + folder;
    const std::string spelling = variant_spelling_hint(name, folder, [&](const std::string& variant) {
        return std::find(known.begin(), known.end(), variant) != known.end();
    });
    if (!spelling.empty()) parent.fail(unknown + spelling);
    if (name == "base") {
        parent.fail(unknown +
                    ": every variant starts from the values of base.yaml, which is no variant: leave "
                    "'base' out of 'extends'");
    }
    const std::string elsewhere = "; what another block's variant writes belongs in that block's folder";
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos && is_block_name(name.substr(0, slash)) &&
        name.substr(0, slash) != folder) {
        parent.fail(unknown + ": a variant extends only variants of its own block, " + folder + elsewhere);
    }
    const std::string near = did_you_mean(name, known);
    if (!near.empty()) parent.fail(unknown + near);
    std::vector<std::string> holders;
    for (const BlockFolder& other : folders) {
        if (other.variants.count(name) != 0) holders.push_back(other.name);
    }
    const std::string held =
        variant_of_other_blocks(holders, folder, "the 'extends' of a variant of " + folder);
    parent.fail(unknown + held + (held.empty() ? "" : elsewhere));
}

/// Fails at `parent`, the variant `number` of `family`, which is on the `way` down already.
[[noreturn]] void refuse_cycle(const Yaml& parent, const Family& family, const Way& way, std::size_t number) {
    parent.fail(cycle_text(closed_cycle(
        way, [&](std::size_t variant) { return variant == number; },
        [&](const auto& step) {
            return CycleLink{family.names[step.node], "extends", step.followed().where()};
        })));
}

/// Reads the `extends` of each variant of `folder`. Fails at an unknown parent, or at the link that closes a
/// cycle.
Family trace_family(const BlockFolder& folder, const std::vector<BlockFolder>& folders) {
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
        if (found == numbers.end()) refuse_unknown_parent(parent, family, heir, folder.name, folders);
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

/// The first place where two variants of a lineage, neither an heir of the other, leave different bytes, and
/// the words that tell the tuner.
struct Disagreement {
    std::size_t at;
    std::string text;
};

/// That `first` and `other` leave the byte `at` of `variant` different, in `store` and `other_store`.
Disagreement disagreement(const Family& family, std::size_t variant, std::size_t first, const Store& store,
                          std::size_t other, const Store& other_store, std::size_t at) {
    const std::size_t field = store.at + (at - store.at) / store.width * store.width;
    return {at, family.names[first] + " and " + family.names[other] + " write " + hex(field) +
                    " differently, at " + store.where.text() + " and " + other_store.where.text() +
                    ": write it in " + family.names[variant] + " to choose"};
}

/// The first place where two variants of `lineage` that `variant` extends, neither an heir of the other,
/// leave different bytes: which of them wins would hang on the order of the parents. The variant may settle
/// it by writing the place itself. `lineage` ends in `variant`, and holds with each of its variants those
/// between it and the others: a lineage whole, or what later parents add to the first one's lineage.
std::optional<Disagreement> first_disagreement(const Family& family, std::size_t variant,
                                               const std::vector<std::size_t>& lineage,
                                               const std::vector<std::vector<Store>>& stores) {
    // The variant descends from all its lineage, so where it writes itself, it decides. Which others descend
    // from which is made out only where a stretch needs it.
    std::optional<Descent> descent;
    std::optional<Disagreement> found;
    const std::size_t own = lineage.size() - 1;
    for_each_shared_stretch(lineage, stores, [&](std::size_t begin, std::size_t end, const auto& lying) {
        if (found || lying.rbegin()->first == own) return;
        if (!descent) descent.emplace(family, lineage);
        const auto exposed = descent->uppermost(lying);
        if (exposed.size() < 2) return;
        // Where any two differ, the first of them differs from another: the pair named is the first in order.
        const auto& first = exposed.front();
        for (std::size_t at = begin; at < end && !found; ++at) {
            const auto byte = [at](const auto& write) { return write.second->bytes[at - write.second->at]; };
            const auto other = std::find_if(exposed.begin() + 1, exposed.end(),
                                            [&](const auto& write) { return byte(write) != byte(first); });
            if (other == exposed.end()) continue;
            found = disagreement(family, variant, lineage[first.first], *first.second, lineage[other->first],
                                 *other->second, at);
        }
    });
    return found;
}

/// For each byte of a block's envelope, the variant of a lineage that writes it last, which gives its value,
/// and whether others of the lineage that none overwrites may lie beside it. The envelope is held in chunks,
/// each either one entry for all its bytes or an entry for each; a variant shares with its first parent the
/// chunks that it leaves as they are, so that a chain holds each change once, and a large write takes little.
class Writers {
public:
    /// The entry of a byte that no variant of the lineage writes.
    static constexpr std::uint32_t kNone = 0;

    Writers() = default;
    explicit Writers(std::size_t size) : chunks_((size + kChunk - 1) / kChunk) {}

    /// The entry of byte `i` of the envelope.
    std::uint32_t at(std::size_t i) const {
        const Chunk& chunk = chunks_[i / kChunk];
        return chunk.each ? chunk.each->of[i % kChunk] : chunk.all;
    }

    /// Gives `entry` to the bytes from `begin` to `end` of the envelope.
    void set(std::size_t begin, std::size_t end, std::uint32_t entry) {
        for (std::size_t i = begin; i < end;) {
            Chunk& chunk = chunks_[i / kChunk];
            const std::size_t first = i / kChunk * kChunk;
            if (i == first && end - i >= kChunk) {
                chunk = {entry, nullptr};
                i += kChunk;
                continue;
            }
            if (!chunk.each && chunk.all == entry) {
                i = std::min(end, first + kChunk);
                continue;
            }
            if (!chunk.each || chunk.each.use_count() > 1) {
                auto each = std::make_shared<Entries>();
                if (chunk.each) {
                    each->of = chunk.each->of;
                } else {
                    each->of.fill(chunk.all);
                }
                chunk.each = std::move(each);
            }
            for (; i < std::min(end, first + kChunk); ++i) chunk.each->of[i - first] = entry;
        }
    }

    /// The entry of `variant`, alone uppermost or maybe with `others` beside it.
    static std::uint32_t entry(std::size_t variant, bool others) {
        return static_cast<std::uint32_t>(variant + 1) | (others ? kOthers : 0);
    }
    static std::size_t variant(std::uint32_t entry) { return (entry & ~kOthers) - 1; }
    static bool others(std::uint32_t entry) { return (entry & kOthers) != 0; }

private:
    static constexpr std::size_t kChunk = 256;
    static constexpr std::uint32_t kOthers = std::uint32_t{1} << 31;
    struct Entries {
        std::array<std::uint32_t, kChunk> of{};
        Meter::Share share = Meter::Share::take_beside(sizeof(Entries));
    };
    struct Chunk {
        std::uint32_t all = kNone;      ///< the entry of each byte, where `each` is null
        std::shared_ptr<Entries> each;  ///< an entry for each byte
    };

    std::vector<Chunk> chunks_;
};

/// What the variants that later parents add write at one byte, in the order of the lineage.
struct Meeting {
    bool met = false;      ///< whether one of them writes it
    std::size_t last = 0;  ///< the one that writes it last
    std::uint8_t value = 0;
    bool ordered = false;  ///< each of them is `last` or makes it
    bool covered = false;  ///< one of them is or descends from the first parent's writer of the byte
    bool differs = false;  ///< one of them gives another value than the first parent's lineage
};

/// The store of `stores` that writes byte `at` of the record.
const Store& store_at(const std::vector<Store>& stores, std::size_t at) {
    return *std::find_if(stores.begin(), stores.end(), [at](const Store& store) {
        return store.range().contains({at, at + 1});
    });
}

/// Where the lines of a variant of several parents meet: checks that they agree, and gives the writers of its
/// lineage.
class Confluence {
public:
    Confluence(const Family& family, const Lines& lines, const std::vector<std::vector<Store>>& stores,
               std::size_t origin, std::size_t size)
        : family_(family), lines_(lines), stores_(stores), origin_(origin), meetings_(size) {}

    /// Fails if two variants that `variant` extends, neither an heir of the other, leave one place with
    /// different bytes (see first_disagreement), and gives the writers of what `added` writes, which the
    /// later parents add to its first parent's lineage, whose bytes are `first` and writers `below`.
    ///
    /// Every variant that it extends has passed this check already, so that a variant is told to choose only
    /// between the lines that meet in it: where one of its parents extends both, that parent's check has
    /// reported them. Its first parent's lineage agrees with itself, so only the places that `added` writes
    /// need a look: among themselves, in stretches where the same stores of them lie, and against the writer
    /// that the first parent's lineage has uppermost, where they give another value, which one of them must
    /// be or descend from. The cost grows with the bytes that they write. Only where several writers of the
    /// first parent's lineage may lie uppermost at such a place is the lineage looked at whole.
    Writers meet(std::size_t variant, const std::vector<std::size_t>& added, const Bytes& first,
                 const Writers& below, std::vector<std::size_t>& seen) {
        const std::vector<std::size_t> met = take_all(variant, added, first, below);
        bool whole = false;
        std::optional<Disagreement> found = against_first(variant, added, met, first, below, whole);
        if (whole) {
            found = first_disagreement(family_, variant, lineage_of(family_, variant, seen, 2 * variant + 2),
                                       stores_);
        } else {
            std::vector<std::size_t> part = added;
            part.push_back(variant);
            const auto among = first_disagreement(family_, variant, part, stores_);
            if (among && (!found || among->at < found->at)) found = among;
        }
        if (found) (*family_.files[variant])["extends"].fail(found->text);
        return writers_of(met, first, below, whole);
    }

private:
    /// The bytes of the envelope that `added` writes and `variant` does not, each once, with their meetings.
    std::vector<std::size_t> take_all(std::size_t variant, const std::vector<std::size_t>& added,
                                      const Bytes& first, const Writers& below) {
        std::vector<bool> own(first.size());
        for (const Store& store : stores_[variant]) {
            std::fill(own.begin() + static_cast<std::ptrdiff_t>(store.at - origin_),
                      own.begin() + static_cast<std::ptrdiff_t>(store.range().end - origin_), true);
        }
        std::vector<std::size_t> met;
        for (const std::size_t writer : added) {
            for (const Store& store : stores_[writer]) {
                for (std::size_t i = store.at - origin_; i < store.range().end - origin_; ++i) {
                    if (!own[i]) take(writer, store.bytes[i + origin_ - store.at], i, first[i], below, met);
                }
            }
        }
        return met;
    }

    /// The first place of `met` where the first parent's writer and one of `added` that none of the others
    /// descend from give different bytes. Sets `whole` where the first parent's writers may be several, which
    /// takes the whole lineage to tell: which of them lie uppermost, and which comes first.
    std::optional<Disagreement> against_first(std::size_t variant, const std::vector<std::size_t>& added,
                                              const std::vector<std::size_t>& met, const Bytes& first,
                                              const Writers& below, bool& whole) {
        std::optional<Disagreement> found;
        for (const std::size_t i : met) {
            const Meeting& meeting = meetings_[i];
            const std::uint32_t entry = below.at(i);
            if (entry == Writers::kNone || !meeting.differs || (meeting.covered && !Writers::others(entry)))
                continue;
            if (Writers::others(entry)) {
                // Then the whole lineage tells, and sets aside what this would have found.
                if (meeting.covered || exposed_other(added, i, first[i])) {
                    whole = true;
                    return std::nullopt;
                }
                continue;
            }
            const auto other = exposed_other(added, i, first[i]);
            if (other && (!found || i + origin_ < found->at)) {
                const std::size_t at = i + origin_;
                const std::size_t writer = Writers::variant(entry);
                found = disagreement(family_, variant, writer, store_at(stores_[writer], at), other->first,
                                     *other->second, at);
            }
        }
        return found;
    }

    /// `below` with the writers of `met`, once the lines have been found to agree, `whole` where the lineage
    /// was looked at whole. Clears the meetings.
    Writers writers_of(const std::vector<std::size_t>& met, const Bytes& first, const Writers& below,
                       bool whole) {
        const auto entry_of = [&](std::size_t i) {
            const Meeting& meeting = meetings_[i];
            const std::uint32_t entry = below.at(i);
            // The first parent's writers lie beside the last unless it is or descends from them all. Where
            // they may be several, it does where the lineage passed whole and the last differs from them.
            const bool overwritten =
                entry == Writers::kNone ||
                (Writers::others(entry) ? whole && meeting.value != first[i] : meeting.covered);
            return Writers::entry(meeting.last, !meeting.ordered || !overwritten);
        };
        Writers writers = below;
        // In runs of one entry, as each store gives them.
        for (std::size_t run = 0, end = 0; run < met.size(); run = end) {
            const std::uint32_t entry = entry_of(met[run]);
            end = run + 1;
            while (end < met.size() && met[end] == met[end - 1] + 1 && entry_of(met[end]) == entry) ++end;
            writers.set(met[run], met[end - 1] + 1, entry);
        }
        for (const std::size_t i : met) meetings_[i] = {};
        return writers;
    }

    /// Takes the `value` that `writer`, of what the later parents add, gives byte `i` of the envelope, where
    /// the first parent gives `first` and the entry of `below`.
    void take(std::size_t writer, std::uint8_t value, std::size_t i, std::uint8_t first, const Writers& below,
              std::vector<std::size_t>& met) {
        Meeting& meeting = meetings_[i];
        const std::uint32_t entry = below.at(i);
        const bool has_first = entry != Writers::kNone;
        const bool covers = has_first && makes(covers_, Writers::variant(entry), writer);
        const bool differs = has_first && value != first;
        if (!meeting.met) {
            meeting = {true, writer, value, true, covers, differs};
            met.push_back(i);
            return;
        }
        meeting.ordered = meeting.ordered && makes(orders_, meeting.last, writer);
        meeting.last = writer;
        meeting.value = value;
        meeting.covered = meeting.covered || covers;
        meeting.differs = meeting.differs || differs;
    }

    /// The last question of one kind that makes() answered: a store asks it for each of its bytes.
    struct Asked {
        std::size_t elder = SIZE_MAX;
        std::size_t heir = SIZE_MAX;
        bool answer = false;
    };

    /// Whether `elder` is `heir` or in its lineage.
    bool makes(Asked& asked, std::size_t elder, std::size_t heir) const {
        if (elder != asked.elder || heir != asked.heir)
            asked = {elder, heir, elder == heir || lines_.makes(elder, heir)};
        return asked.answer;
    }

    /// The first of `added` in order that writes byte `i` of the envelope otherwise than `value` and that
    /// none of the others that write it descend from, with its store.
    std::optional<std::pair<std::size_t, const Store*>> exposed_other(const std::vector<std::size_t>& added,
                                                                      std::size_t i, std::uint8_t value) {
        const std::size_t at = i + origin_;
        std::vector<std::pair<std::size_t, const Store*>> writes;
        for (const std::size_t writer : added) {
            for (const Store& store : stores_[writer]) {
                if (store.range().contains({at, at + 1})) writes.emplace_back(writer, &store);
            }
        }
        for (auto write = writes.begin(); write != writes.end(); ++write) {
            if (write->second->bytes[at - write->second->at] == value) continue;
            Asked asked;
            if (std::none_of(write + 1, writes.end(),
                             [&](const auto& later) { return makes(asked, write->first, later.first); }))
                return *write;
        }
        return std::nullopt;
    }

    const Family& family_;
    const Lines& lines_;
    const std::vector<std::vector<Store>>& stores_;
    std::size_t origin_;
    std::vector<Meeting> meetings_;  ///< for each byte of the envelope; cleared after each variant
    Asked covers_;
    Asked orders_;
};

/// Lays `stores` over the content of `variant`, which begins at `origin` of the record.
void lay_all(const std::vector<Store>& stores, std::size_t origin, Variant& variant) {
    for (const Store& store : stores) {
        lay(store, origin, variant.content);
        if (store.bytes.size() >= kLargeTable) variant.tables.add(store.range());
    }
}

/// Makes the variants of a block, each after those that it extends, and holds the writers of each lineage
/// while a variant that extends it first is still to come.
class VariantMaker {
public:
    VariantMaker(const Family& family, const std::vector<std::vector<Store>>& stores, const Range& envelope,
                 const Bytes& base_image)
        : family_(family),
          lines_(family),
          stores_(stores),
          envelope_(envelope),
          base_image_(base_image),
          confluence_(family, lines_, stores, envelope.begin, envelope.size()),
          variants_(family.names.size()),
          writers_(family.names.size()),
          heirs_to_come_(family.names.size()),
          seen_(family.names.size()) {
        for (const auto& parents : family.parents) {
            if (!parents.empty()) ++heirs_to_come_[parents[0]];
        }
    }

    /// Makes `number`, whose parents have been made, in `share`, the memory that `too_many` tells of.
    void make(std::size_t number, Meter::Share share, const std::string& too_many) {
        const std::vector<std::size_t>& parents = family_.parents[number];
        Variant& variant = variants_[number];
        variant.where = family_.files[number]->where();
        for (const std::size_t parent : parents) variant.parents.push_back(family_.names[parent]);
        variant.share = std::move(share);
        blaming_memory_on(variant.where, too_many,
                          [&] { Meter::at(variant.where, [&] { make_content(number, variant); }); });
        if (!parents.empty() && --heirs_to_come_[parents[0]] == 0) writers_[parents[0]] = Writers();
        if (heirs_to_come_[number] == 0) writers_[number] = Writers();
    }

    std::vector<Variant>& variants() { return variants_; }

private:
    /// Lays over the first parent's bytes of `variant`, numbered `number`, the writes of what its later
    /// parents add, and its own.
    void make_content(std::size_t number, Variant& variant) {
        const std::vector<std::size_t>& parents = family_.parents[number];
        const std::size_t origin = envelope_.begin;
        const std::vector<std::size_t> added = lines_.added(number, seen_, 2 * number + 1);
        Writers& own = writers_[number];
        if (parents.empty()) {
            variant.content = slice(base_image_, envelope_);
            own = Writers(envelope_.size());
        } else {
            const Variant& first = variants_[parents[0]];
            own = added.empty() ? writers_[parents[0]]
                                : confluence_.meet(number, added, first.content, writers_[parents[0]], seen_);
            variant.content = first.content;
            variant.tables = LargeTables::over(first.tables);
        }
        for (const std::size_t writer : added) lay_all(stores_[writer], origin, variant);
        lay_all(stores_[number], origin, variant);
        for (const Store& store : stores_[number])
            own.set(store.at - origin, store.range().end - origin, Writers::entry(number, false));
    }

    const Family& family_;
    Lines lines_;
    const std::vector<std::vector<Store>>& stores_;
    Range envelope_;
    const Bytes& base_image_;
    Confluence confluence_;
    std::vector<Variant> variants_;
    std::vector<Writers> writers_;
    std::vector<std::size_t> heirs_to_come_;  ///< for each variant, those to be made that extend it first
    std::vector<std::size_t> seen_;
};

/// What to say where the variants of `folder` pass the bound of the memory that the variants take.
std::string too_many_variants(const BlockFolder& folder) {
    return "with this variant, the variants of all blocks would hold more than " +
           std::to_string(Meter::most_variant_bytes() >> 20) +
           " MiB, pqgen's bound: each holds the whole of its block, and " + folder.name + " is " +
           std::to_string(folder.envelope->size()) + " bytes, from its envelope at " +
           folder.base["envelope"].where().text() +
           ". Far more variants than data can need: make the envelope smaller, or write fewer variants";
}

}  // namespace

std::vector<Meter::Share> take_variant_memory(const BlockFolder& folder) {
    const std::string too_many = too_many_variants(folder);
    std::vector<Meter::Share> shares;
    for (const auto& [name, yaml] : folder.variants)
        shares.push_back(Meter::Share::take(folder.envelope->size(), yaml.where(), too_many));
    return shares;
}

std::map<std::string, Variant> make_variants(const BlockFolder& folder,
                                             const std::vector<BlockFolder>& folders,
                                             const std::vector<std::vector<Store>>& stores,
                                             const Bytes& base_image, std::vector<Meter::Share> shares) {
    const Family family = trace_family(folder, folders);
    VariantMaker maker(family, stores, *folder.envelope, base_image);
    const std::string too_many = too_many_variants(folder);
    for (const std::size_t number : family.elders_first)
        maker.make(number, std::move(shares[number]), too_many);
    std::map<std::string, Variant> variants;
    for (std::size_t number = 0; number < family.names.size(); ++number) {
        variants.emplace(family.names[number], std::move(maker.variants()[number]));
    }
    return variants;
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
