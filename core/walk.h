#pragma once

#include "pq_setting.h"

namespace pq {

/// One pass of a request: copies the base image into `params`, unless `skipBase`, and walks the scene graph
/// from its root. Does nothing if `params` is null.
void update_entry(lumetra_params* params, KeyPath& path, std::string& pqsetting, DoneFlags& flags,
                  bool skipBase);

}  // namespace pq
