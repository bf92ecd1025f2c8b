// From the `arrays` and `writes` of a file to bytes at offsets of the record.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/pqgen/numbers.h"
#include "tools/pqgen/tables.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {

/// A stretch of the record. The end is not part of it.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;

    /// Reads "0x14..0xe644", the value of the field `field`.
    static Range parse(const Yaml& yaml, std::string_view field);

    std::size_t size() const { return end - begin; }
    bool contains(const Range& other) const { return begin <= other.begin && other.end <= end; }
    bool overlaps(const Range& other) const { return begin < other.end && other.begin < end; }
    std::string text() const { return hex(begin) + ".." + hex(end); }
};

inline Bytes slice(const Bytes& bytes, const Range& range) {
    return {bytes.data() + range.begin, bytes.data() + range.end};
}

/// Equal elements at a fixed distance, from `at` in the record or in each element of the enclosing array.
struct Dimension {
    std::string name;
    Location where;
    std::size_t at;
    std::size_t stride;
    std::size_t count;
    Location count_where;   ///< of the line that sets `count`
    Location at_where;      ///< of the line that sets `at`
    Location stride_where;  ///< of the line that sets `stride`

    /// The bytes that its elements span, from the start of what holds it.
    std::size_t end() const { return at + count * stride; }
};

/// Bytes that one line of the data puts at one place: fields of `width` bytes.
struct Store {
    std::size_t at;
    Bytes bytes;
    Location where;
    std::size_t width = 1;
    const Dimension* array = nullptr;  ///< with `in`: the outermost array, to blame for a stray element
    const Type* type = nullptr;        ///< the type that the write gives; none for a copy
    Meter::Unit unit = {};             ///< of what the data makes pqgen hold

    Range range() const { return {at, at + bytes.size()}; }
};

/// A write whose map chooses an element at or past the count of its array: the largest that it chooses.
struct StrayIndex {
    const Dimension* array;
    Location where;  ///< of the map's key
    std::size_t index;
};

/// The writes of a file that choose elements past the counts of their arrays. The message is that of the
/// first, which names the line of the count: the caller, who sees the other files, may blame the count.
struct StrayIndices : Error {
    explicit StrayIndices(std::vector<StrayIndex> found);

    std::vector<StrayIndex> strays;
};

/// Fails for `strays`, which choose past the counts of their arrays. Where several writes choose past the
/// count of one array, the count is the likelier slip, and is blamed at its line, with the writes; a write
/// alone is blamed at its key, with the count's line.
[[noreturn]] void refuse_stray_indices(const std::vector<StrayIndex>& strays);

/// "the write at A", "the writes at A and B", or "the writes at A, B, C and 2 more".
std::string writes_at(const std::vector<Location>& writes);

/// Lays `store` over `content`, which begins at `origin` of the record.
void lay(const Store& store, std::size_t origin, Bytes& content);

/// Each array with those that enclose it, outermost first.
using Arrays = std::map<std::string, std::vector<Dimension>>;

/// What to say of an array that a write names and its folder lacks, such as where else the file may belong:
/// ": does it belong in blocks/blk19/?", or nothing.
using UnknownArrayHint = std::function<std::string(const std::string& array)>;

/// An offset such as `at`: 0 or hexadecimal, as every offset of the data is written. A decimal one is
/// refused, as "20" is most often 0x20 with its "0x" forgotten.
std::size_t read_offset(const Yaml& at);

/// The value of the field `name` of `entry`, an entry of `kind`: fails without it where the field's table
/// says that it is needed, and is none without it where it may be left out.
std::optional<Yaml> field_value(const Yaml& entry, Entry kind, std::string_view name);

/// The one of the choices of an entry of `kind` that `entry` has, as a write has one type: fails unless it
/// has exactly one.
const Field& chosen_field(const Yaml& entry, Entry kind);

/// The whole number of the field `name` of `entry`, an entry of `kind`, read as the field's table says: an
/// offset in hexadecimal, or a whole number from the least that the field takes. Fails without the field.
std::size_t read_whole_field(const Yaml& entry, Entry kind, std::string_view name);

/// The range of the field `name` of `entry`, an entry of `kind`, as 0x10..0x20. Fails without the field.
Range read_range_field(const Yaml& entry, Entry kind, std::string_view name);

/// The arrays of a block whose envelope is `envelope`, or of the folder outside blocks. Arrays side by side
/// share no bytes, unless they interleave.
Arrays read_arrays(const Yaml& arrays, const std::optional<Range>& envelope);

/// The stores of the `writes` of a file in `folder`. `room` is where the elements of its outermost arrays
/// may lie: the block's envelope, or the record. `hint` ends the message about an array that `arrays` lacks
/// and has no name near.
std::vector<Store> read_writes(const Yaml& writes, const std::string& folder, const Arrays& arrays,
                               const Range& room, Tables& tables, const UnknownArrayHint& hint);

/// The first two stores, in the order of their offsets, that share a byte: the later one, then the earlier.
std::optional<std::pair<const Store*, const Store*>> first_overlap(const std::vector<Store>& stores);

/// "in element 2 of the array 'curves' (FILE:LINE)", of the outermost array that `store` writes in, whose
/// offset, stride or count may have moved it; nothing for a store of no array.
std::string element_of(const Store& store);

/// Fails if two stores share a byte. Where they lie in different arrays, or one in an array, each array's
/// line is named beside its write, as the array's bounds may be what moved one onto the other.
void check_written_once(const std::vector<Store>& stores);

}  // namespace pqgen
