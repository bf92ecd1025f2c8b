// The variants of a block: which extend which, that the lines meeting in a variant agree, and the bytes that
// each holds.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/pqgen/block_folders.h"
#include "tools/pqgen/meter.h"
#include "tools/pqgen/writes.h"

namespace pqgen {

/// A store of this size is worth a copy of its own, which can share its bytes with equal ones.
constexpr std::size_t kLargeTable = 512;

/// Where the writes of a variant and of those that it extends put a large table. The ranges of the variant
/// that it starts from are shared, not copied, so that a chain of variants holds each range once; a range may
/// repeat, as where a variant writes a table again.
class LargeTables {
    struct Entry {
        Range range;
        Meter::Unit unit;  ///< of what the data makes pqgen hold
    };
    struct Layer {
        std::vector<Entry> own;
        std::shared_ptr<Layer> below;

        Layer() = default;
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer&) = delete;
        /// Frees the layers below that nothing else holds one at a time, as a chain can be as long as the
        /// data.
        ~Layer();
    };

public:
    LargeTables() : layer_(std::make_shared<Layer>()) {}
    /// Those of `below`, and those that add() adds.
    static LargeTables over(const LargeTables& below);

    void add(const Range& range) { layer_->own.push_back({range, {}}); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Range;
        using difference_type = std::ptrdiff_t;
        using pointer = const Range*;
        using reference = const Range&;

        Iterator() = default;
        reference operator*() const { return layer_->own[index_].range; }
        pointer operator->() const { return &layer_->own[index_].range; }
        Iterator& operator++() {
            ++index_;
            settle();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return layer_ == other.layer_ && index_ == other.index_;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        friend class LargeTables;
        explicit Iterator(const Layer* layer) : layer_(layer) { settle(); }
        /// Goes on to the next layer that holds a range, past the end of this one.
        void settle() {
            while (layer_ != nullptr && index_ == layer_->own.size()) {
                layer_ = layer_->below.get();
                index_ = 0;
            }
        }

        const Layer* layer_ = nullptr;
        std::size_t index_ = 0;
    };

    Iterator begin() const { return Iterator(layer_.get()); }
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): a range's end is a member, as begin()
    Iterator end() const { return {}; }

private:
    std::shared_ptr<Layer> layer_;
};

/// One distinct content of a block.
struct Variant {
    Location where;
    std::vector<std::string> parents;  ///< the variants that it extends, in order
    Bytes content;                     ///< the whole envelope, base values included
    LargeTables tables;                ///< where its writes put a large table
    Meter::Share share;                ///< of the memory that the variants' contents take
};

/// The memory of the contents of the variants of `folder`, which has an envelope, in the order of their
/// names: each holds the block whole. Taken before their writes are read, so that it fails at once at the
/// variant with which the variants of all blocks would pass their bound.
std::vector<Meter::Share> take_variant_memory(const BlockFolder& folder);

/// The variants of `folder`, which has an envelope, in `shares`, each laid over the base image's bytes of it
/// with the writes of its lineage: `stores` holds those of each variant, in the order of folder.variants.
/// Fails at the variant where two lines that meet in it write one place differently, or where a parent is
/// unknown, as it may be a variant of another of `folders`, or a cycle.
std::map<std::string, Variant> make_variants(const BlockFolder& folder,
                                             const std::vector<BlockFolder>& folders,
                                             const std::vector<std::vector<Store>>& stores,
                                             const Bytes& base_image, std::vector<Meter::Share> shares);

}  // namespace pqgen
