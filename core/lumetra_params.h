#pragma once

#include <cstddef>

#include "pq_setting.h"

namespace pq {
constexpr std::size_t kRecordSize = 3744760;
}

/// Fields are packed and known only by offset and width (see blocks/), so the record is plain bytes.
struct lumetra_params {
    unsigned char bytes[pq::kRecordSize];
};
