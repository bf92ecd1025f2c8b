#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace pqgen {

/// A line of a data file.
struct Location {
    std::shared_ptr<const std::string> file;
    int line = 1;

    std::string text() const { return *file + ":" + std::to_string(line); }
};

/// Bad data. The message reads like a compiler's: "file:line: reason".
struct Error : std::runtime_error {
    Error(const Location& place, const std::string& reason)
        : std::runtime_error(place.text() + ": " + reason), where(place) {}

    Location where;
};

}  // namespace pqgen
