// The call of the YAML parser, with its reasons in plain words at the line at fault.
#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

#include "tools/pqgen/error.h"
#include "tools/pqgen/scanner.h"

namespace pqgen {

/// The one document of `text`, the text of `scan` as the layout check gives it to the parser. Fails where
/// the parser does, at the line of the slip where the scan shows it, such as a bracket that is not closed;
/// and fails for a file that holds no data, or more than one document.
YAML::Node parse_document(const Scan& scan, const std::string& text, const Location& top);

}  // namespace pqgen
