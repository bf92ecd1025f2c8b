// What the library needs of the platform's log, libhilog.so.
#pragma once

#include <cstdint>

/// Logs one line. `library_id` and `format_offset` let a dictionary find the printf-style `format`. A null
/// `tag` or `format` is written as "(null)", as printf writes a null string.
extern "C" [[gnu::visibility("default")]] int HiLogPrintDictNew(int type, int level, unsigned int domain,
                                                                const char* tag, std::uint32_t library_id,
                                                                std::uint32_t format_offset,
                                                                const char* format, ...);
