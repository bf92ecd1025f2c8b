// The tuning data, as pqgen compiled it.
#pragma once

#include "core/lumetra_params.h"

extern "C" {
/// The default record, which every request starts from.
[[gnu::visibility("hidden")]] extern const unsigned char pq_base_image[pq::kRecordSize];
/// The bytes that the nodes copy over it, each distinct table once.
[[gnu::visibility("hidden")]] extern const unsigned char pq_value_tables[];
}
