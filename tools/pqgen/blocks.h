// blocks/: the base image, and what each block can hold in its place.
#pragma once

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/pqgen/writes.h"

namespace pqgen {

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

struct Block {
    Range envelope;
    std::map<std::string, Variant> variants;

    /// `heirs` and every variant that they extend, through any chain.
    std::set<std::string> lineage(const std::vector<std::string>& heirs) const;
};

struct Blocks {
    Bytes base_image;
    std::vector<Range> base_tables;      ///< where the base image holds a large table
    std::map<std::string, Block> named;  ///< the blocks that can be written, such as "blk19"
};

/// The claims that name a variant, each as its block and where it names the variant.
using ClaimsNaming = std::function<std::vector<std::pair<std::string, Location>>(const std::string& variant)>;

/// `claims`, if given, tells a message about a variant's file that lies in the folder of another block which
/// block claims it.
Blocks read_blocks(const std::filesystem::path& root, const ClaimsNaming& claims = nullptr);

}  // namespace pqgen
