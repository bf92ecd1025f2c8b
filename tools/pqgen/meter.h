// A bound on the memory that the data makes pqgen hold, where the data can ask for far more than it needs.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "tools/pqgen/error.h"

namespace pqgen {

/// What the data makes pqgen hold, in two measures: numbers and fields, of which each Number and each Store
/// holds one Unit, and the bytes of the variants' contents, of which each variant holds a Share; what is kept
/// beside the variants is held to the same number of bytes apart. The data holds some 760,000 numbers and
/// fields and some 14 MB of variants at most; a repeat count, an array's count, a table's shape or a chain of
/// variants far too large would need gigabytes before a check could refuse it. Where the data grows,
/// Meter::at() runs the step and names its line where the step passes a bound.
class Meter {
public:
    static constexpr std::size_t kMostUnits = 2'000'000;
    static constexpr std::size_t kMostVariantBytes = std::size_t{256} << 20;

    /// Thrown where a unit would pass the bound: the step that makes the data turns it into an Error at its
    /// line.
    struct Over : std::exception {
        const char* what() const noexcept override { return "more numbers and fields than the bound allows"; }
    };

    /// One number or field. Making or copying one past the bound throws Over.
    class Unit {
    public:
        Unit() { take(); }
        Unit(const Unit& /*other*/) { take(); }
        /// A move makes nothing new, as the unit moved from still ends.
        Unit(Unit&& /*other*/) noexcept { ++held(); }
        Unit& operator=(const Unit& /*other*/) = default;
        Unit& operator=(Unit&& /*other*/) noexcept = default;
        ~Unit() { --held(); }

    private:
        static void take() {
            if (held() >= most_units()) throw Over();
            ++held();
        }
    };

    /// The bytes of one variant's content, or of what is kept beside the variants, given back when it ends.
    class Share {
    public:
        Share() = default;
        Share(const Share&) = delete;
        Share(Share&& other) noexcept
            : bytes_(std::exchange(other.bytes_, 0)), pool_(std::exchange(other.pool_, nullptr)) {}
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&& other) noexcept {
            std::swap(bytes_, other.bytes_);
            std::swap(pool_, other.pool_);
            return *this;
        }
        ~Share() {
            if (pool_ != nullptr) *pool_ -= bytes_;
        }

        /// Takes `bytes` for a variant, or fails at `where`, the variant's file, with `reason`.
        static Share take(std::size_t bytes, const Location& where, const std::string& reason) {
            if (bytes > most_variant_bytes() - variant_bytes()) throw Error(where, reason);
            return {bytes, variant_bytes()};
        }

        /// Takes `bytes` of what is kept beside the variants to tell how their lineages meet, held to the
        /// bound of the variants apart from them. Past it, throws std::bad_alloc, which the step that makes a
        /// variant tells as the memory that it would take.
        static Share take_beside(std::size_t bytes) {
            if (bytes > most_variant_bytes() - bytes_beside()) throw std::bad_alloc();
            return {bytes, bytes_beside()};
        }

    private:
        Share(std::size_t bytes, std::size_t& pool) : bytes_(bytes), pool_(&pool) { pool += bytes; }

        std::size_t bytes_ = 0;
        std::size_t* pool_ = nullptr;
    };

    /// Fails at `where` unless `count` more units may be made: for what is made in one go, such as a table of
    /// its shape.
    static void check_room(std::size_t count, const Location& where) {
        if (count > most_units() - held()) throw Error(where, too_many());
    }

    /// Runs `step`, which makes data for `where`, and fails there if it passes the bound.
    template <typename Step>
    static auto at(const Location& where, Step&& step) -> decltype(step()) {
        try {
            return step();
        } catch (const Over&) {
            throw Error(where, too_many());
        }
    }

    /// The most units at once: kMostUnits, or fewer where a harness holds a small tree.
    static std::size_t& most_units() {
        static std::size_t most = kMostUnits;
        return most;
    }
    /// The most bytes of variants at once: kMostVariantBytes, or fewer where a harness holds a small tree.
    static std::size_t& most_variant_bytes() {
        static std::size_t most = kMostVariantBytes;
        return most;
    }

private:
    static std::string too_many() {
        return "more than " + std::to_string(most_units()) +
               " numbers and fields at once, these among them: far more than data can need, and more memory "
               "than a build should take. Is a repeat count, an array's count or a table's shape too large?";
    }

    static std::size_t& held() {
        static std::size_t count = 0;
        return count;
    }
    static std::size_t& variant_bytes() {
        static std::size_t bytes = 0;
        return bytes;
    }
    static std::size_t& bytes_beside() {
        static std::size_t bytes = 0;
        return bytes;
    }
};

}  // namespace pqgen
