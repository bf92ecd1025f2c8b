// libsec_shared.z.so for machines without one.
#include "platform/bounded_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

int memcpy_s(void* destination, std::size_t limit, const void* source, std::size_t count) {
    if (destination == nullptr) return EINVAL;
    if (source == nullptr || count > limit) {
        std::memset(destination, 0, limit);
        return source == nullptr ? EINVAL : ERANGE;
    }
    std::memmove(destination, source, count);
    return 0;
}

int strcpy_s(char* destination, std::size_t limit, const char* source) {
    return strncpy_s(destination, limit, source, limit);
}

int strncpy_s(char* destination, std::size_t limit, const char* source, std::size_t count) {
    if (destination == nullptr || limit == 0) return EINVAL;
    const std::size_t length = source == nullptr ? limit : strnlen(source, std::min(count, limit));
    if (length == limit) {
        destination[0] = '\0';
        return source == nullptr ? EINVAL : ERANGE;
    }
    std::memmove(destination, source, length);
    destination[length] = '\0';
    return 0;
}
