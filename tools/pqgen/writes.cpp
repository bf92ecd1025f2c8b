#include "tools/pqgen/writes.h"

#include <algorithm>
#include <numeric>

#include "core/lumetra_params.h"

namespace pqgen {
namespace {

/// The dimensions of the array that the `in` field of `yaml` names; none without the field.
std::vector<Dimension> enclosing_array(const Yaml& yaml, const Arrays& arrays) {
    const auto name = yaml.find("in");
    if (!name) return {};
    const auto found = arrays.find(name->text());
    if (found == arrays.end()) name->fail("unknown array '" + name->text() + "'");
    return found->second;
}

const Type& type_of(const Yaml& write) {
    std::vector<std::string_view> fields = {"in", "at"};
    std::vector<const Type*> given;
    for (const Type& type : kTypes) {
        fields.push_back(type.name);
        if (write.find(type.name)) given.push_back(&type);
    }
    write.allow_fields(fields);
    if (given.size() != 1) write.fail("a write has exactly one type, such as i32");
    return *given[0];
}

/// One entry of `writes`: the same field or run of fields, in some elements of an array.
class Write {
public:
    Write(const Yaml& yaml, const std::string& folder, const Arrays& arrays, Tables& tables)
        : yaml_(yaml),
          folder_(folder),
          tables_(tables),
          type_(type_of(yaml)),
          dimensions_(enclosing_array(yaml, arrays)),
          at_(yaml["at"].size()) {}

    void append_to(std::vector<Store>& stores) { select(yaml_[type_.name], 0, {0}, stores); }

private:
    /// `origins` are the elements chosen in the first `depth` dimensions. A map chooses in the next one,
    /// and a plain value goes to all of its elements.
    void select(const Yaml& value, std::size_t depth, const std::vector<std::size_t>& origins,
                std::vector<Store>& stores) {
        if (depth == dimensions_.size()) return place(value, origins, stores);

        const Dimension& array = dimensions_[depth];
        const auto descend = [&](const Yaml& inner, const std::vector<std::size_t>& indices) {
            std::vector<std::size_t> elements;
            for (const std::size_t origin : origins) {
                for (const std::size_t index : indices) {
                    elements.push_back(origin + array.at + index * array.stride);
                }
            }
            select(inner, depth + 1, elements, stores);
        };
        if (value.is_map()) {
            for (const auto& [key, inner] : value.entries()) descend(inner, parse_indices(key, array.count));
            return;
        }
        std::vector<std::size_t> all(array.count);
        std::iota(all.begin(), all.end(), 0);
        descend(value, all);
    }

    void place(const Yaml& value, const std::vector<std::size_t>& origins, std::vector<Store>& stores) {
        const Numbers numbers = tables_.evaluate(folder_, value);
        if (length_ == 0) length_ = numbers.size();
        check_count(numbers, length_, value.where());

        const Range field = {at_, at_ + length_ * type_.width};
        if (!dimensions_.empty() && field.end > dimensions_.back().stride) {
            value.fail("wrong shape: " + field.text() + " overruns an element of " +
                       hex(dimensions_.back().stride) + " bytes");
        }
        for (const std::size_t origin : origins) check_aligned(origin + at_);
        for (const Store& run : encode_runs(numbers, value.where())) {
            for (const std::size_t origin : origins)
                stores.push_back({origin + run.at, run.bytes, run.where, type_.width});
        }
    }

    /// A field lies at a multiple of its width, as the record is read in whole fields.
    void check_aligned(std::size_t at) const {
        if (at % type_.width == 0) return;
        yaml_["at"].fail("the " + std::string(type_.name) + " at " + hex(at) +
                         " is not aligned: a field of " + std::to_string(type_.width) +
                         " bytes lies at a multiple of " + std::to_string(type_.width));
    }

    /// One store for each stretch between "_", at its offset in the element.
    std::vector<Store> encode_runs(const Numbers& numbers, const Location& where) const {
        std::vector<Store> runs;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i].kind == Number::Kind::kKeep) continue;
            const std::size_t at = at_ + i * type_.width;
            if (runs.empty() || runs.back().range().end != at) runs.push_back({at, {}, where, type_.width});
            encode(numbers[i], type_, runs.back().bytes);
        }
        return runs;
    }

    const Yaml& yaml_;
    const std::string& folder_;
    Tables& tables_;
    const Type& type_;
    std::vector<Dimension> dimensions_;
    std::size_t at_;
    std::size_t length_ = 0;  // of the first value: all others must match it, which exposes a lost number
};

}  // namespace

Range Range::parse(const Yaml& yaml) {
    const std::string_view text = yaml.text();
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) yaml.fail("expected a range such as 0x10..0x20");
    const Range range = {parse_size(text.substr(0, dots), yaml), parse_size(text.substr(dots + 2), yaml)};
    if (range.begin >= range.end) yaml.fail("the range " + range.text() + " is empty");
    return range;
}

Arrays read_arrays(const Yaml& arrays) {
    Arrays result;
    for (const auto& [name, yaml] : arrays.entries()) {
        yaml.allow_fields({"in", "at", "stride", "count"});
        std::vector<Dimension> dimensions = enclosing_array(yaml, result);
        const Dimension array = {yaml["at"].size(), yaml["stride"].size(), yaml["count"].size()};
        const std::size_t room = dimensions.empty() ? pq::kRecordSize : dimensions.back().stride;
        if (array.stride == 0 || array.count == 0 || array.at + (array.count - 1) * array.stride >= room) {
            yaml.fail("the array '" + name.text() + "' is empty or overruns what holds it");
        }
        dimensions.push_back(array);
        result.emplace(name.text(), dimensions);
    }
    return result;
}

std::vector<Store> read_writes(const Yaml& writes, const std::string& folder, const Arrays& arrays,
                               Tables& tables) {
    std::vector<Store> stores;
    for (const Yaml& write : writes.items()) Write(write, folder, arrays, tables).append_to(stores);
    return stores;
}

void check_written_once(const std::vector<Store>& stores) {
    std::vector<const Store*> sorted;
    sorted.reserve(stores.size());
    for (const Store& store : stores) sorted.push_back(&store);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Store* a, const Store* b) { return a->at < b->at; });

    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (!sorted[i]->range().overlaps(sorted[i - 1]->range())) continue;
        throw Error(sorted[i]->where,
                    hex(sorted[i]->at) + " is written twice, here and at " + sorted[i - 1]->where.text());
    }
}

}  // namespace pqgen
