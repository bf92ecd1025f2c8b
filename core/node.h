// What the sources that pqgen writes for the nodes are made of.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "core/lumetra_params.h"
#include "platform/bounded_copy.h"

namespace pq {

struct Child {
    const char* key;
    Update* update;
};

/// `children` come in ascending order of their keys.
ChildMap make_child_map(std::initializer_list<Child> children);

/// Sets the done flag of `block`. Returns whether it was clear, so that the block is the caller's to write.
inline bool claim(DoneFlags& flags, int block) {
    const bool was_free = !flags[block];
    flags[block] = true;
    return was_free;
}

/// Cannot fail: pqgen has checked that the bytes lie inside the record.
inline void copy_table(lumetra_params* params, std::size_t offset, const unsigned char* table,
                       std::size_t size) {
    memcpy_s(params->bytes + offset, size, table, size);
}

}  // namespace pq
