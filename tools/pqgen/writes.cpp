#include "tools/pqgen/writes.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>

#include "core/lumetra_params.h"
#include "tools/pqgen/names.h"

namespace pqgen {
namespace {

/// How deep arrays may lie one in another. The data's lie at most 3 deep; each level is a map that a write
/// gives, and far deeper ones would only cost memory and time.
constexpr std::size_t kDeepestArrays = 8;

/// The array named `name` among `arrays`. Where none is and no name is near, `hint` ends the message.
const std::vector<Dimension>& enclosing_array(const Yaml& name, const Arrays& arrays,
                                              const UnknownArrayHint& hint = nullptr) {
    const auto found = arrays.find(name.text());
    if (found != arrays.end()) return found->second;
    std::vector<std::string_view> known;
    for (const auto& [array, dimensions] : arrays) known.push_back(array);
    const std::string near = did_you_mean(name.text(), known);
    name.fail("unknown array '" + name.text() + "'" + (near.empty() && hint ? hint(name.text()) : near));
}

/// The dimensions of the array that the `in` field of `write` names; none without the field.
const std::vector<Dimension>& dimensions_of(const Yaml& write, const Arrays& arrays,
                                            const UnknownArrayHint& hint) {
    static const std::vector<Dimension> kNone;
    const auto name = field_value(write, Entry::kWrite, "in");
    if (!name) return kNone;
    return enclosing_array(*name, arrays, hint);
}

/// The type of `write`: the one of its choices that it has.
const Type& type_of(const Yaml& write) {
    write.allow_fields(Entry::kWrite);
    const std::string_view chosen = chosen_field(write, Entry::kWrite).name;
    return *std::find_if(std::begin(kTypes), std::end(kTypes),
                         [&](const Type& type) { return type.name == chosen; });
}

/// A write whose fields run past the end of an element of its innermost array.
struct Overrun {
    const std::vector<Dimension>* dimensions;  ///< the array's, outermost first
    Location where;                            ///< of the value, or of `at` where it lies past the end
    std::size_t at;
    std::size_t length;  ///< the fields of each value
    const Type* type;

    std::size_t end() const { return at + length * type->width; }
};

/// One entry of `writes`: the same field or run of fields, in some elements of an array.
class Write {
public:
    Write(const Yaml& yaml, const std::string& folder, const Arrays& arrays, Tables& tables,
          const UnknownArrayHint& hint)
        : yaml_(yaml),
          folder_(folder),
          arrays_(arrays),
          tables_(tables),
          type_(type_of(yaml)),
          dimensions_(dimensions_of(yaml, arrays, hint)),
          at_(read_whole_field(yaml, Entry::kWrite, "at")) {}

    /// Adds the write's stores, or, if its fields run past the end of an element, the write to `overruns`:
    /// which of the write and the array is at fault can be told only once the other writes are read.
    void append_to(std::vector<Store>& stores, std::vector<Overrun>& overruns) {
        select(yaml_[type_.name], 0, {0}, nullptr);
        // Before the counts: a table of the wrong size is blamed at its shape, and one that is the others'
        // shape transposed has the same count.
        check_shapes();
        const Placement& usual = usual_placement();
        length_ = usual.numbers.size();
        for (const Placement& placement : placements_) {
            check_count(placement.numbers, length_, placement.value.where(),
                        ", as in the value at " + usual.value.where().text());
            if (const auto overrun = overrun_of(placement.value)) {
                overruns.push_back(*overrun);
                return;
            }
            place(placement, stores);
        }
    }

private:
    /// A value and the elements that it goes to.
    struct Placement {
        Yaml value;
        std::vector<std::size_t> origins;
        Numbers numbers;
        std::optional<ValueShape> shape;
    };

    /// The values of one write share one shape. Fails at the first value whose shape most others do not
    /// have: at the table's `shape` where the value names a table, as that is the line to mend.
    void check_shapes() const {
        std::map<std::pair<std::size_t, std::size_t>, std::size_t> counts;
        const auto key = [](const Placement& placement) {
            return std::pair(placement.shape->shape.rows, placement.shape->shape.columns);
        };
        std::size_t most = 0;
        for (const Placement& placement : placements_) {
            if (placement.shape) most = std::max(most, ++counts[key(placement)]);
        }
        // The first value of the shape that most share.
        const auto usual = std::find_if(
            placements_.begin(), placements_.end(),
            [&](const Placement& placement) { return placement.shape && counts[key(placement)] == most; });
        for (const Placement& placement : placements_) {
            if (placement.shape && key(placement) != key(*usual)) refuse_shape(placement, *usual, most);
        }
    }

    /// Fails at `odd`, whose shape differs from that of `usual` and the `others` that share it.
    [[noreturn]] static void refuse_shape(const Placement& odd, const Placement& usual, std::size_t others) {
        const Shape& shape = odd.shape->shape;
        const Shape& wanted = usual.shape->shape;
        const auto named = [](const Placement& placement) {
            return placement.shape->table.empty()
                       ? "the value at " + placement.value.where().text()
                       : "'" + placement.shape->table + "' (" + placement.shape->shape.where.text() + ")";
        };
        const std::string what = odd.shape->table.empty()
                                     ? "the rows of this value give the shape " + shape.text()
                                     : "the table '" + odd.shape->table + "', which the write takes at " +
                                           odd.value.where().text() + ", has the shape " + shape.text();
        const bool is_swapped = shape.rows == wanted.columns && shape.columns == wanted.rows;
        throw Error(shape.where,
                    what + ", but " +
                        (others == 1 ? "the other value of the write has "
                                     : "the " + std::to_string(others) + " other values of the write have ") +
                        wanted.text() + ", as " + named(usual) + ": the values of one write share one shape" +
                        (is_swapped ? "; are its rows and columns swapped?" : ""));
    }

    /// Fails at `in` where the elements of the innermost array hold arrays of their own, one of which the map
    /// `value` would choose in: most often the write names the array that holds the one meant, and following
    /// the map's advice to give a list would write every element of the array meant. Fails at `value`
    /// where they hold none.
    [[noreturn]] void refuse_map_too_many(const Yaml& value) const {
        const std::string& outer = dimensions_.back().name;
        std::vector<std::string> inner;
        for (const auto& [name, dimensions] : arrays_) {
            if (dimensions.size() == dimensions_.size() + 1 &&
                dimensions[dimensions_.size() - 1].name == outer)
                inner.push_back("'" + name + "'");
        }
        if (inner.empty()) {
            value.fail("a map too many: the elements of '" + outer +
                       "' hold no array to choose in, so give their values as a list");
        }
        yaml_["in"].fail("the write's value chooses in one level of arrays more than 'in: " + outer +
                         "' has: did you mean " + listed_in_full(inner, " or ") +
                         (inner.size() == 1 ? ", the array" : ", the arrays") + " that the elements of '" +
                         outer + "' hold?");
    }

    /// The first value of the length that all must have.
    const Placement& usual_placement() const {
        std::vector<std::size_t> lengths;
        std::vector<Location> places;
        for (const Placement& placement : placements_) {
            lengths.push_back(placement.numbers.size());
            places.push_back(placement.value.where());
        }
        return placements_[first_usual(lengths, places, "value")];
    }

    /// `origins` are the elements chosen in the first `depth` dimensions. A map chooses in the next one,
    /// and a plain value goes to all of its elements; but once a map has chosen, every level below needs one
    /// too, or a value meant for one element would reach all of them. `chooser` is the key of that map.
    void select(const Yaml& value, std::size_t depth, const std::vector<std::size_t>& origins,
                const Yaml* chooser) {
        if (value.is_map() && dimensions_.empty()) {
            value.fail(
                "a map chooses elements of an array, but this write names none: give its value as a "
                "list, or name the array with 'in'");
        }
        // An empty map chooses no element, and would drop its values without a word.
        if (value.is_map() && value.entries().empty()) {
            value.fail(
                "'{}' chooses no element: give the indices of the elements to write, such as {0-3: "
                "...}, or remove " +
                std::string(chooser != nullptr ? "the entry" : "the write"));
        }
        if (depth == dimensions_.size()) {
            if (value.is_map()) refuse_map_too_many(value);
            if (type_.kind != Type::Kind::kFloat) check_whole_numbers(value);
            Numbers numbers = tables_.evaluate(folder_, value, type_.kind != Type::Kind::kFloat);
            auto shape = tables_.shape_of(folder_, value, numbers);
            placements_.push_back({value, origins, std::move(numbers), std::move(shape)});
            return;
        }

        const Dimension& array = dimensions_[depth];
        if (value.is_map()) {
            select_by_map(value, depth, origins);
            return;
        }
        if (chooser != nullptr) {
            chooser->fail("'" + chooser->text() + "' chooses elements of '" + dimensions_[depth - 1].name +
                          "', but not which '" + array.name +
                          "' in them: give a map for each level, such as {" + chooser->text() + ": {0-" +
                          std::to_string(array.count - 1) + ": ...}}");
        }
        std::vector<std::size_t> all(array.count);
        std::iota(all.begin(), all.end(), 0);
        descend(value, depth, origins, all, nullptr);
    }

    /// Chooses the elements of dimension `depth` that the keys of the map `value` name.
    void select_by_map(const Yaml& value, std::size_t depth, const std::vector<std::size_t>& origins) {
        const Dimension& array = dimensions_[depth];
        // An element chosen by two keys would be written twice; refused here, before its copies of the
        // elements below pile up.
        std::vector<const Yaml*> chosen_by(array.count, nullptr);
        for (const auto& [key, inner] : value.entries()) {
            std::optional<std::size_t> beyond;
            const auto indices = parse_indices(key.text(), key.where(), array.count,
                                               "an index of '" + array.name + "'", &beyond);
            // Told once the other writes are read, as they show whether the count is the slip.
            if (beyond) throw StrayIndices({{&array, key.where(), *beyond}});
            for (const std::size_t index : indices) {
                if (const Yaml* other = chosen_by[index]) {
                    key.fail("element " + std::to_string(index) + " of '" + array.name +
                             "' is chosen twice, here and by '" + other->text() + "' at " +
                             other->where().text() + ": choose each element once");
                }
                chosen_by[index] = &key;
            }
            descend(inner, depth, origins, indices, &key);
        }
    }

    /// Selects in `inner` below the elements `indices` of dimension `depth`, in each of `origins`.
    void descend(const Yaml& inner, std::size_t depth, const std::vector<std::size_t>& origins,
                 const std::vector<std::size_t>& indices, const Yaml* key) {
        const Dimension& array = dimensions_[depth];
        std::vector<std::size_t> elements;
        for (const std::size_t origin : origins) {
            for (const std::size_t index : indices)
                elements.push_back(origin + array.at + index * array.stride);
        }
        select(inner, depth + 1, elements, key);
    }

    /// Fails at a number of `value`, an item or a list of rows, that is written with a thousands separator,
    /// as "1,536" in [1,536, 2048]: the write's type takes whole numbers, so no decimal comma is meant.
    static void check_whole_numbers(const Yaml& value) {
        for (const Yaml& item : value.items()) {
            if (!item.is_list()) item.check_no_thousands_split();
            if (!item.is_list()) continue;
            for (const Yaml& inner : item.items()) inner.check_no_thousands_split();
        }
    }

    void place(const Placement& placement, std::vector<Store>& stores) const {
        for (const std::size_t origin : placement.origins) check_aligned(origin + at_);
        const Dimension* array = dimensions_.empty() ? nullptr : &dimensions_.front();
        for (const Store& run : encode_runs(placement.numbers, placement.value.where())) {
            for (const std::size_t origin : placement.origins)
                stores.push_back({origin + run.at, run.bytes, run.where, type_.width, array, &type_});
        }
    }

    /// With `in`, the fields lie in each element, and `at` counts from its start: a write whose fields run
    /// past the end, with `value` at fault or else its `at`.
    std::optional<Overrun> overrun_of(const Yaml& value) const {
        if (dimensions_.empty() || at_ + length_ * type_.width <= dimensions_.back().stride)
            return std::nullopt;
        const bool is_past = at_ >= dimensions_.back().stride;
        return Overrun{&dimensions_, is_past ? yaml_["at"].where() : value.where(), at_, length_, &type_};
    }

    /// A field lies at a multiple of its width, as the record is read in whole fields. Where `at` counts
    /// from a multiple, an element begins between them, and the array's offset or stride may be the slip
    /// instead: the message names it.
    void check_aligned(std::size_t at) const {
        if (at % type_.width == 0) return;
        const std::string width = std::to_string(type_.width);
        const auto misplaced =
            std::find_if(dimensions_.begin(), dimensions_.end(), [&](const Dimension& array) {
                return array.at % type_.width != 0 || array.stride % type_.width != 0;
            });
        const std::string other_reading =
            at_ % type_.width != 0 || misplaced == dimensions_.end()
                ? ""
                : "; or, if the elements of '" + misplaced->name + "' are meant to hold " +
                      std::string(type_.name) + " fields, its " +
                      (misplaced->at % type_.width == 0 ? "stride " + hex(misplaced->stride)
                                                        : "offset " + hex(misplaced->at)) +
                      " at " + misplaced->where.text() + " is not a multiple of " + width;
        yaml_["at"].fail("the " + std::string(type_.name) + " at " + hex(at) +
                         " is not aligned: a field of " + width + " bytes lies at a multiple of " + width +
                         other_reading);
    }

    /// One store for each stretch between "_", at its offset in the element. The copies of a number that a
    /// repeat makes share its text, and so its bytes: it is encoded once.
    std::vector<Store> encode_runs(const Numbers& numbers, const Location& where) const {
        std::vector<Store> runs;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i].kind == Number::Kind::kKeep) continue;
            const std::size_t at = at_ + i * type_.width;
            if (runs.empty() || runs.back().range().end != at) {
                const auto first = numbers.begin() + static_cast<std::ptrdiff_t>(i);
                const auto end = std::find_if(first, numbers.end(), [](const Number& number) {
                    return number.kind == Number::Kind::kKeep;
                });
                runs.push_back({at, {}, where, type_.width});
                runs.back().bytes.reserve(static_cast<std::size_t>(end - first) * type_.width);
            }
            Bytes& bytes = runs.back().bytes;
            if (i > 0 && numbers[i].written && numbers[i].written == numbers[i - 1].written) {
                for (std::size_t k = 0; k < type_.width; ++k)
                    bytes.push_back(bytes[bytes.size() - type_.width]);
            } else {
                encode(numbers[i], type_, where, bytes);
            }
        }
        return runs;
    }

    const Yaml& yaml_;
    const std::string& folder_;
    const Arrays& arrays_;
    Tables& tables_;
    const Type& type_;
    const std::vector<Dimension>& dimensions_;
    std::size_t at_;
    std::vector<Placement> placements_;
    std::size_t length_ = 0;  ///< of every value
};

/// What holds the elements of the innermost of `dimensions` if a stride that holds the fields up to `end`
/// would still leave them, the last one as long as now, within it and before the next array; nothing if it
/// would not, as then the stride cannot be the slip.
std::optional<std::string> room_for_stride(const std::vector<Dimension>& dimensions, std::size_t end,
                                           const Arrays& arrays, const Range& room,
                                           const std::string& folder) {
    const Dimension& array = dimensions.back();
    const bool is_inner = dimensions.size() > 1;
    std::size_t limit = is_inner ? dimensions[dimensions.size() - 2].stride : room.end;
    for (const auto& [name, other] : arrays) {
        const bool is_sibling =
            other.size() == dimensions.size() &&
            (!is_inner || other[other.size() - 2].name == dimensions[dimensions.size() - 2].name);
        if (is_sibling && other.back().at > array.at) limit = std::min(limit, other.back().at);
    }
    if (array.at + (array.count - 1) * end + array.stride > limit) return std::nullopt;
    if (is_inner) return "an element of '" + dimensions[dimensions.size() - 2].name + "'";
    return room.size() == pq::kRecordSize ? std::string("the record") : folder;
}

/// "32 elements", or "1 element".
std::string elements(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " element" : " elements");
}

/// The message of a write alone that chooses past the count of its array, with the count's line.
std::string stray_text(const StrayIndex& stray) {
    const Dimension& array = *stray.array;
    return "'" + std::to_string(stray.index) + "' is too large: an index of '" + array.name +
           "' is a whole number from 0 to " + std::to_string(array.count - 1) + ", as the count at " +
           array.count_where.text() + " gives the array " + elements(array.count);
}

/// Where the fields of `overrun` would fill the `room` left in the element exactly in a narrower type of its
/// kind, as 3264 u8 in an element of 0xcc0 bytes where u16 was written: that type is the likelier slip, as
/// the count fits, unless a field too many would be as likely. Nothing otherwise.
std::string narrower_reading(const Overrun& overrun, std::size_t room) {
    if (overrun.length <= room / overrun.type->width + 1) return "";
    for (const Type& type : kTypes) {
        if (type.kind == overrun.type->kind && type.width < overrun.type->width &&
            overrun.length * type.width == room)
            return "; " + std::to_string(overrun.length) + " " + std::string(type.name) +
                   " would fill it exactly: is the type meant to be " + std::string(type.name) + "?";
    }
    return "";
}

/// Fails at the first of `overruns`, the writes of one file that run past the end of an element. A write
/// alone that does is most likely too long, by a number or a field too many, and is blamed, with the stride
/// as the other reading. Where several writes in the elements of one array do and a larger stride would fit,
/// the stride is the likelier slip, and blaming the writes would send the tuner to lines that are right.
[[noreturn]] void refuse_overrun(const std::vector<Overrun>& overruns, const Arrays& arrays,
                                 const Range& room, const std::string& folder) {
    const Overrun& first = overruns.front();
    const std::vector<Dimension>& dimensions = *first.dimensions;
    const Dimension& array = dimensions.back();
    std::vector<Location> alike;
    std::size_t end = 0;
    for (const Overrun& overrun : overruns) {
        if (overrun.dimensions != first.dimensions) continue;
        alike.push_back(overrun.where);
        end = std::max(end, overrun.end());
    }
    const auto holder = room_for_stride(dimensions, end, arrays, room, folder);
    if (alike.size() > 1 && holder) {
        throw Error(array.where, "the stride " + hex(array.stride) + " of the array '" + array.name +
                                     "' is too small for " + writes_at(alike) + ", which put fields up to " +
                                     hex(end) + " in each element; " + std::to_string(array.count) +
                                     " elements of " + hex(end) + " bytes would still fit in " + *holder +
                                     ": is the stride meant to be " + hex(end) + " or more?");
    }
    const std::string element =
        "an element of '" + array.name + "', which is " + hex(array.stride) + " bytes long";
    const auto room_for_first = room_for_stride(dimensions, first.end(), arrays, room, folder);
    const std::string other_reading =
        !room_for_first ? ""
                        : "; or, if the elements are meant to be longer, the stride " + hex(array.stride) +
                              " at " + array.where.text() + " is too small: " + std::to_string(array.count) +
                              " elements of " + hex(first.end()) + " bytes would fit in " + *room_for_first;
    if (first.at >= array.stride) {
        throw Error(first.where, hex(first.at) + " lies past the end of " + element +
                                     ": with 'in', 'at' counts from the start of each element" +
                                     other_reading);
    }
    const std::size_t past = first.end() - array.stride;
    const std::size_t room_left = (array.stride - first.at) / first.type->width;
    throw Error(first.where,
                "wrong shape: " + std::to_string(first.length) + " " + std::string(first.type->name) +
                    " from " + hex(first.at) + " reach " + hex(first.end()) + ", " + std::to_string(past) +
                    (past == 1 ? " byte" : " bytes") + " past the end of " + element + " (" +
                    array.where.text() + ") and has room for " + std::to_string(room_left) + " from " +
                    hex(first.at) + narrower_reading(first, array.stride - first.at) + other_reading);
}

/// Fails at `yaml` unless `offset`, as `text` writes it, is 0 or hexadecimal.
void check_hexadecimal(std::string_view text, std::size_t offset, const Yaml& yaml) {
    if (offset == 0 || is_hexadecimal(text)) return;
    const std::string written(text);
    const std::string reason =
        "the offset '" + written + "' is decimal, but offsets are written in hexadecimal";
    // Below 10 both read alike; above, the "0x" was most often forgotten, unless that lies past the record.
    if (offset < 10) yaml.fail(reason + ": write " + hex(offset));
    if (value_of_digits(written, 16).value_or(pq::kRecordSize) >= pq::kRecordSize) {
        yaml.fail(reason + ": write " + hex(offset) + " for the decimal " + written);
    }
    yaml.fail(reason + ": write 0x" + written + ", or " + hex(offset) + " if you meant the decimal " +
              written);
}

/// Whether `array`, as changed, lies within `room` and clear of the other arrays of `level`.
bool is_clear(const Dimension& array, const std::vector<const Dimension*>& level, const Range& room) {
    return array.count >= 1 && array.stride >= 1 && room.contains({array.at, array.end()}) &&
           std::none_of(level.begin(), level.end(), [&](const Dimension* other) {
               return other->name != array.name && array.at < other->end() && other->at < array.end();
           });
}

/// Fails where `array` runs over `next`, which begins at or after it, both of `level`, the arrays that lie
/// side by side in `room`: the bytes of one would be written as elements of the other. Told at the bound that
/// would part them and keep both within `room` and clear of the others, the likeliest first: the count of
/// `array` where its elements would then fill the room before `next`; its stride where a narrower one would;
/// one element fewer, or the offset of `next` or of `array`; a count fewer still. The others are asked too.
[[noreturn]] void refuse_overlap(const Dimension& array, const Dimension& next,
                                 const std::vector<const Dimension*>& level, const Range& room,
                                 const std::string& holder) {
    struct Reading {
        Location where;
        std::string bound;
        std::string meant;
        int rank;  ///< the likelier first
    };
    std::vector<Reading> readings;
    const std::size_t gap = next.at - array.at;
    const auto quoted = [](const Dimension& dimension) { return "'" + dimension.name + "'"; };
    // A bound as changed keeps the alignment, up to 8, of the bound as written: its fields stay aligned.
    const auto aligned = [](std::size_t changed, std::size_t written) {
        return changed % (written == 0 ? 8 : std::min<std::size_t>(8, written & (~written + 1))) == 0;
    };
    const auto consider = [&](const Dimension& changed, const Location& where, const std::string& bound,
                              const std::string& meant, int rank) {
        const Dimension& written = changed.name == array.name ? array : next;
        if (!aligned(changed.stride, written.stride) || !aligned(changed.at, written.at)) return;
        if (is_clear(changed, level, room)) readings.push_back({where, bound, meant, rank});
    };
    Dimension fewer = array;
    fewer.count = gap / array.stride;
    consider(fewer, array.count_where, "the count of " + quoted(array), std::to_string(fewer.count),
             gap % array.stride == 0          ? 0
             : fewer.count + 1 == array.count ? 2
                                              : 3);
    if (gap % array.count == 0) {
        Dimension narrower = array;
        narrower.stride = gap / array.count;
        consider(narrower, array.stride_where, "the stride of " + quoted(array), hex(narrower.stride), 1);
    }
    Dimension later = next;
    later.at = array.end();
    consider(later, next.at_where, "the offset of " + quoted(next), hex(later.at), 2);
    if (next.at >= array.count * array.stride) {
        Dimension earlier = array;
        earlier.at = next.at - array.count * array.stride;
        consider(earlier, array.at_where, "the offset of " + quoted(array), hex(earlier.at), 2);
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.rank < b.rank; });
    std::string question;
    if (!readings.empty()) {
        std::vector<std::string> others;
        for (std::size_t i = 1; i < readings.size(); ++i)
            others.push_back(readings[i].bound + " " + readings[i].meant);
        question = ": is " + readings.front().bound + " meant to be " + readings.front().meant +
                   (others.empty() ? "" : ", or " + listed_in_full(others, ", or ")) + "?";
    }
    throw Error(readings.empty() ? array.where : readings.front().where,
                "the arrays " + quoted(array) + " (" + array.where.text() + ") and " + quoted(next) + " (" +
                    next.where.text() + ") overlap" + holder + ": " + elements(array.count) + " of " +
                    hex(array.stride) + " bytes from " + hex(array.at) + " end at " + hex(array.end()) +
                    ", past " + hex(next.at) + ", where " + quoted(next) + " begins" + question);
}

/// Whether `inner` is a view of some fields of `outer`: it lies within one element of `outer`, or has its
/// stride and begins at the start of one of its elements, and ends within it.
bool is_view(const Dimension& inner, const Dimension& outer) {
    if (inner.at < outer.at || inner.end() > outer.end()) return false;
    const bool in_one = (inner.at - outer.at) / outer.stride == (inner.end() - 1 - outer.at) / outer.stride;
    return in_one || (inner.stride == outer.stride && (inner.at - outer.at) % outer.stride == 0);
}

/// Whether `a` and `b` may share bytes: where they interleave, with one stride and first elements that
/// overlap, each a part of every element, or where one is a view of the other.
bool may_overlap(const Dimension& a, const Dimension& b) {
    const std::size_t apart = a.at < b.at ? b.at - a.at : a.at - b.at;
    return (a.stride == b.stride && apart < a.stride) || is_view(a, b) || is_view(b, a);
}

/// Fails where two arrays that lie side by side, in `envelope` or in an element of one array, share bytes
/// that they may not. Each is held to the one before it and to the one of those before that ends last.
void check_arrays_apart(const Arrays& arrays, const std::optional<Range>& envelope) {
    std::map<std::string, std::vector<const Dimension*>> levels;  // by the array that holds them, if any
    for (const auto& [name, dimensions] : arrays) {
        levels[dimensions.size() == 1 ? "" : dimensions[dimensions.size() - 2].name].push_back(
            &dimensions.back());
    }
    for (auto& held : levels) {
        const std::string& holder = held.first;
        std::vector<const Dimension*>& level = held.second;
        std::stable_sort(level.begin(), level.end(),
                         [](const Dimension* a, const Dimension* b) { return a->at < b->at; });
        const auto check = [&](const Dimension& array, const Dimension& next) {
            if (next.at >= array.end() || may_overlap(array, next)) return;
            Range room = {0, holder.empty() ? pq::kRecordSize : arrays.at(holder).back().stride};
            // An array in the envelope is meant to stay in it.
            if (holder.empty() && envelope && envelope->contains({array.at, next.end()})) room = *envelope;
            refuse_overlap(array, next, level, room,
                           holder.empty() ? "" : " in an element of '" + holder + "'");
        };
        const Dimension* reaching = nullptr;  // of those before, the one that ends last
        for (std::size_t i = 1; i < level.size(); ++i) {
            if (reaching == nullptr || level[i - 1]->end() > reaching->end()) reaching = level[i - 1];
            check(*level[i - 1], *level[i]);
            check(*reaching, *level[i]);
        }
    }
}

}  // namespace

std::string writes_at(const std::vector<Location>& writes) {
    std::vector<std::string> places;
    places.reserve(writes.size());
    for (const Location& write : writes) places.push_back(write.text());
    return (writes.size() == 1 ? "the write at " : "the writes at ") + listed(places, 3, 3);
}

std::size_t read_offset(const Yaml& at) {
    const std::size_t offset = at.whole_number("an offset", 0, pq::kRecordSize, Base::kHexadecimal);
    check_hexadecimal(at.text(), offset, at);
    return offset;
}

std::optional<Yaml> field_value(const Yaml& entry, Entry kind, std::string_view name) {
    const Field& field = field_of(kind, name);
    auto value = entry.find(field.name);
    if (!value && field.is_needed) entry.fail(missing_field(field.name));
    return value;
}

const Field& chosen_field(const Yaml& entry, Entry kind) {
    const Field* chosen = nullptr;
    std::size_t count = 0;
    for (const Field& field : fields_of_entry(kind)) {
        if (!field.is_choice || !entry.find(field.name)) continue;
        chosen = &field;
        ++count;
    }
    if (count != 1) entry.fail(std::string(choice_rule(kind)));
    return *chosen;
}

std::size_t read_whole_field(const Yaml& entry, Entry kind, std::string_view name) {
    const Field& field = field_of(kind, name);
    const auto value = field_value(entry, kind, field.name);
    if (!value) entry.fail(missing_field(field.name));
    if (field.holds == Holds::kOffset) return read_offset(*value);
    return value->whole_number(field.what, field.lowest);
}

Range read_range_field(const Yaml& entry, Entry kind, std::string_view name) {
    const auto value = field_value(entry, kind, name);
    if (!value) entry.fail(missing_field(name));
    return Range::parse(*value, name);
}

Range Range::parse(const Yaml& yaml, std::string_view field) {
    const std::string form = "'" + std::string(field) +
                             "' is a range, one value: its first offset, '..' and the offset past its end";
    // A list, a map or nothing Yaml::allow_fields has refused, by the one rule of a value's shape.
    const std::string_view text = yaml.text();
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) {
        // "0x10, 0x20", "0x10-0x20", "0x10 to 0x20": two offsets with another mark between them.
        const std::size_t end = text.find_first_of(" ,-:", 2);
        const std::size_t next = text.find_first_not_of(" ,-:to", end);
        if (end == std::string_view::npos || next == std::string_view::npos) {
            yaml.fail(form + ", such as 0x10..0x20: a range has two ends");
        }
        yaml.fail(form + ": write " + std::string(text.substr(0, end)) + ".." +
                  std::string(text.substr(next)));
    }
    if (text.compare(dots, 3, "...") == 0) yaml.fail(form + ": write two dots, not three");
    const std::string_view from = trimmed(text.substr(0, dots));
    const std::string_view to = trimmed(text.substr(dots + 2));
    if (from.empty() || to.empty()) {
        yaml.fail(form + ", such as 0x10..0x20: this one has no " + (from.empty() ? "first offset" : "end"));
    }
    if (to.find("..") != std::string_view::npos) yaml.fail(form + ": a range has two ends, and one '..'");
    const std::string quoted = "'" + std::string(field) + "'";
    const Range range = {parse_size(from, yaml.where(), "the first offset of " + quoted, Base::kHexadecimal),
                         parse_size(to, yaml.where(), "the end of " + quoted, Base::kHexadecimal)};
    check_hexadecimal(from, range.begin, yaml);
    check_hexadecimal(to, range.end, yaml);
    if (range.begin > range.end) {
        yaml.fail("the range " + range.text() + " is reversed: write " +
                  Range{range.end, range.begin}.text());
    }
    if (range.begin == range.end) yaml.fail("the range " + range.text() + " is empty");
    return range;
}

Arrays read_arrays(const Yaml& arrays, const std::optional<Range>& envelope) {
    const auto entries = arrays.entries();
    std::map<std::string, int> lines;
    for (const auto& [name, yaml] : entries) lines.emplace(name.text(), name.where().line);
    Arrays result;
    for (const auto& [name, yaml] : entries) {
        yaml.allow_fields(Entry::kArray);
        std::vector<Dimension> dimensions;
        if (const auto outer = field_value(yaml, Entry::kArray, "in")) {
            if (outer->text() == name.text())
                outer->fail("the array '" + name.text() + "' cannot lie in itself");
            const auto below = lines.find(outer->text());
            if (result.count(outer->text()) == 0 && below != lines.end()) {
                outer->fail("the array '" + outer->text() + "' is defined at line " +
                            std::to_string(below->second) +
                            ": define an array above the arrays that lie in it");
            }
            dimensions = enclosing_array(*outer, result);
            if (dimensions.size() >= kDeepestArrays) {
                outer->fail("the array '" + name.text() + "' would lie " +
                            std::to_string(kDeepestArrays + 1) + " deep, in '" + outer->text() +
                            "': arrays lie at most " + std::to_string(kDeepestArrays) +
                            " deep, one in an element of another");
            }
        }
        const Dimension array = {name.text(),
                                 name.where(),
                                 read_whole_field(yaml, Entry::kArray, "at"),
                                 read_whole_field(yaml, Entry::kArray, "stride"),
                                 read_whole_field(yaml, Entry::kArray, "count"),
                                 yaml["count"].where(),
                                 yaml["at"].where(),
                                 yaml["stride"].where()};
        const bool is_inner = !dimensions.empty();
        const std::size_t room = is_inner ? dimensions.back().stride : pq::kRecordSize;
        const std::size_t end = array.end();
        if (end > room) {
            yaml.fail(
                "the array '" + name.text() + "' overruns what holds it: " + std::to_string(array.count) +
                " elements of " + hex(array.stride) + " bytes from " + hex(array.at) + " end at " + hex(end) +
                ", past the " + hex(room) + " bytes of " +
                (is_inner ? "an element of '" + dimensions.back().name + "'" : std::string("the record")));
        }
        dimensions.push_back(array);
        result.emplace(name.text(), dimensions);
    }
    check_arrays_apart(result, envelope);
    return result;
}

std::vector<Store> read_writes(const Yaml& writes, const std::string& folder, const Arrays& arrays,
                               const Range& room, Tables& tables, const UnknownArrayHint& hint) {
    std::vector<Store> stores;
    std::vector<Overrun> overruns;
    std::vector<StrayIndex> strays;
    for (const Yaml& write : writes.items()) {
        try {
            blaming_memory_on(write.where(), kTooMuchMemory, [&] {
                Meter::at(write.where(),
                          [&] { Write(write, folder, arrays, tables, hint).append_to(stores, overruns); });
            });
        } catch (const StrayIndices& found) {
            strays.push_back(found.strays.front());
        }
    }
    if (!strays.empty()) throw StrayIndices(std::move(strays));
    if (!overruns.empty()) refuse_overrun(overruns, arrays, room, folder);
    return stores;
}

StrayIndices::StrayIndices(std::vector<StrayIndex> found)
    : Error(found.front().where, stray_text(found.front())), strays(std::move(found)) {}

void refuse_stray_indices(const std::vector<StrayIndex>& strays) {
    const Dimension& array = *strays.front().array;
    std::vector<Location> writes;
    std::size_t highest = 0;
    for (const StrayIndex& stray : strays) {
        if (stray.array->name != array.name || stray.array->where.text() != array.where.text()) continue;
        writes.push_back(stray.where);
        highest = std::max(highest, stray.index);
    }
    if (writes.size() == 1) throw Error(strays.front().where, stray_text(strays.front()));
    throw Error(array.count_where,
                "the array '" + array.name + "' has " + elements(array.count) + ", but " + writes_at(writes) +
                    " choose elements up to " + std::to_string(highest) + ": is its count meant to be " +
                    std::to_string(highest + 1) + "? If the array is meant to have " + elements(array.count) +
                    ", choose from 0 to " + std::to_string(array.count - 1) + " in those writes");
}

std::optional<std::pair<const Store*, const Store*>> first_overlap(const std::vector<Store>& stores) {
    std::vector<const Store*> sorted;
    sorted.reserve(stores.size());
    for (const Store& store : stores) sorted.push_back(&store);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Store* a, const Store* b) { return a->at < b->at; });

    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->range().overlaps(sorted[i - 1]->range())) return std::pair(sorted[i], sorted[i - 1]);
    }
    return std::nullopt;
}

std::string element_of(const Store& store) {
    const Dimension* array = store.array;
    if (array == nullptr) return "";
    return "in element " + std::to_string((store.at - array->at) / array->stride) + " of the array '" +
           array->name + "' (" + array->where.text() + ")";
}

void check_written_once(const std::vector<Store>& stores) {
    const auto overlap = first_overlap(stores);
    if (!overlap) return;
    const auto& [later, earlier] = *overlap;
    // Two writes in one array lie in one element, as each lies within an element: its bounds are not the
    // slip.
    const bool by_arrays = later->array != earlier->array;
    const std::string here = by_arrays ? element_of(*later) : "";
    const std::string there = by_arrays ? element_of(*earlier) : "";
    throw Error(later->where, hex(later->at) + " is written twice, here" +
                                  (here.empty() ? "" : ", " + here + ",") + " and at " +
                                  earlier->where.text() + (there.empty() ? "" : ", " + there));
}

void lay(const Store& store, std::size_t origin, Bytes& content) {
    std::copy(store.bytes.begin(), store.bytes.end(), &content[store.at - origin]);
}

}  // namespace pqgen
