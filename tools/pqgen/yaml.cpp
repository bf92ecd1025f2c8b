#include "tools/pqgen/yaml.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/lumetra_params.h"
#include "tools/pqgen/numbers.h"

namespace pqgen {

namespace fs = std::filesystem;

Yaml Yaml::load(const fs::path& root, const fs::path& file) {
    const Location top = top_of(file);
    if (!fs::exists(root / file)) throw Error(top, "missing: there is no such file");
    std::vector<YAML::Node> documents;
    try {
        documents = YAML::LoadAllFromFile((root / file).string());
    } catch (const YAML::BadFile&) {
        throw Error(top, "cannot read this file");
    } catch (const YAML::Exception& error) {
        throw Error({top.file, error.mark.line + 1}, "malformed YAML: " + error.msg);
    }
    if (documents.empty() || (documents.size() == 1 && documents[0].IsNull())) {
        throw Error(top, "the file holds no data: fill it or remove it");
    }
    if (documents.size() != 1) {
        throw Error({top.file, std::max(documents[1].Mark().line, 0) + 1},
                    "a second YAML document: a data file holds one, without '---' in it");
    }
    return Yaml(documents[0], top).child(documents[0]);
}

Yaml Yaml::child(const YAML::Node& node) const {
    // The mark of an omitted value points at whatever follows it.
    return {node, node.IsNull() ? where_ : Location{where_.file, node.Mark().line + 1}};
}

const std::string& Yaml::text() const {
    if (!node_.IsScalar()) fail("expected a single value");
    return node_.Scalar();
}

std::size_t Yaml::size() const {
    return parse_size(text(), *this);
}

std::vector<Yaml> Yaml::items() const {
    if (node_.IsMap()) fail("expected a list");
    if (node_.IsScalar()) return {*this};
    std::vector<Yaml> items;
    items.reserve(node_.size());
    for (const YAML::Node& item : node_) items.push_back(child(item));
    return items;
}

std::vector<std::pair<Yaml, Yaml>> Yaml::entries() const {
    if (!node_.IsMap()) fail("expected a map");
    std::vector<std::pair<Yaml, Yaml>> entries;
    std::map<std::string, Location> seen;
    for (const auto& entry : node_) {
        const Yaml key = child(entry.first);
        const auto [first, is_new] = seen.emplace(key.text(), key.where());
        if (!is_new) key.fail("repeated key '" + key.text() + "', first at " + first->second.text());
        entries.emplace_back(key, key.child(entry.second));
    }
    return entries;
}

void Yaml::allow_fields(const std::vector<std::string_view>& names) const {
    for (const auto& [key, value] : entries()) {
        if (std::find(names.begin(), names.end(), key.text()) == names.end()) {
            key.fail("unknown field '" + key.text() + "'");
        }
    }
}

std::optional<Yaml> Yaml::find(std::string_view name) const {
    for (const auto& [key, value] : entries()) {
        if (key.text() == name) return value;
    }
    return std::nullopt;
}

Yaml Yaml::operator[](std::string_view name) const {
    const auto value = find(name);
    if (!value) fail("missing field '" + std::string(name) + "'");
    return *value;
}

std::size_t parse_size(std::string_view text, const Yaml& source) {
    const bool is_hex = text.substr(0, 2) == "0x";
    const std::string_view digits = text.substr(is_hex ? 2 : 0);
    const char* end = digits.data() + digits.size();
    std::size_t size = 0;
    const auto result = std::from_chars(digits.data(), end, size, is_hex ? 16 : 10);
    if (result.ec != std::errc() || result.ptr != end || size > pq::kRecordSize) {
        source.fail("'" + std::string(text) + "' is not a whole number from 0 to the size of the record");
    }
    if (!is_hex) check_no_leading_zero(text, source.where());
    return size;
}

std::vector<std::size_t> parse_indices(const Yaml& key, std::size_t count) {
    const std::string_view text = key.text();
    std::vector<std::size_t> indices;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        std::string_view span = text.substr(begin, end - begin);
        if (span.substr(0, 1) == " ") span.remove_prefix(1);
        const std::size_t dash = span.find('-');
        const std::size_t first = parse_size(span.substr(0, dash), key);
        const std::size_t last =
            dash == std::string_view::npos ? first : parse_size(span.substr(dash + 1), key);
        if (first > last || last >= count) {
            key.fail("'" + std::string(span) + "' is not within 0-" + std::to_string(count - 1));
        }
        for (std::size_t i = first; i <= last; ++i) indices.push_back(i);
        begin = end + 1;
    }
    return indices;
}

bool is_name(std::string_view text) {
    return text.find_first_of("abcdefghijklmnopqrstuvwxyz") == 0 &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

std::vector<fs::path> yaml_files(const fs::path& root, const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
        const fs::path file = folder / entry.path().filename();
        if (file.extension() == ".yaml" || file.extension() == ".yml") files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (file.extension() != ".yaml" || !is_name(file.stem().string())) {
            throw Error(top_of(file), "a data file is named in lower case, digits and '_' and ends in .yaml");
        }
    }
    return files;
}

Location top_of(const fs::path& file) {
    return {std::make_shared<const std::string>(file.generic_string()), 1};
}

}  // namespace pqgen
