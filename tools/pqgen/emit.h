#pragma once

#include "tools/pqgen/output.h"
#include "tools/pqgen/tuning.h"

namespace pqgen {

/// The generated half of the library:
///
///     core/base_image.bin       the base image
///     graph/NODE.cpp            each node's child map and update
///     values/GROUP/NODE.cpp     the impl_diff of each node with values
///     values/variants.{h,cpp}   the copies that write each variant
///     values/value_tables.bin   the bytes that they copy
///     graph.cpp, values.cpp     include the nodes' sources, in load order
Files emit(const Tuning& tuning);

}  // namespace pqgen
