// What the library needs of the platform's bounded copies, libsec_shared.z.so.
// Each writes at most `limit` bytes and returns 0 on success and non-zero on failure.
#pragma once

#include <cstddef>

#pragma GCC visibility push(default)
extern "C" {

/// Copies `count` bytes. On failure the destination is zeroed up to `limit`.
int memcpy_s(void* destination, std::size_t limit, const void* source, std::size_t count);

/// Copies a string and its terminator. On failure the destination holds the empty string.
int strcpy_s(char* destination, std::size_t limit, const char* source);

/// Copies at most `count` characters and a terminator. On failure the destination holds the empty string.
int strncpy_s(char* destination, std::size_t limit, const char* source, std::size_t count);
}
#pragma GCC visibility pop
