#include "core/walk.h"

#include <cstring>
#include <string_view>

#include "core/node.h"
#include "core/resources.h"

namespace pq::morvane::tolp::k402fen {
Update update;  // the root node
}

namespace pq {
namespace {

/// Most of what the nodes write lies at the front of the record, up to the end of blk54. Copying that part
/// last leaves it in the cache for them.
void copy_base_image(lumetra_params* params) {
    constexpr std::size_t kFront = 0x101000;
    std::memcpy(params->bytes + kFront, pq_base_image + kFront, kRecordSize - kFront);
    std::memcpy(params->bytes, pq_base_image, kFront);
}

}  // namespace

ChildMap make_child_map(std::initializer_list<Child> children) {
    ChildMap map;
    for (const Child& child : children) map.emplace_hint(map.end(), child.key, child.update);
    return map;
}

void update_entry(lumetra_params* params, KeyPath& path, std::string& pqsetting, DoneFlags& flags,
                  bool skipBase) {
    if (params == nullptr) return;
    if (!skipBase) copy_base_image(params);
    morvane::tolp::k402fen::update(params, path, pqsetting, flags);
}

}  // namespace pq

void CutSettingString(const char* uc, pq::KeyPath& path) {
    if (uc == nullptr) return;
    std::string_view rest = uc;
    do {
        const std::size_t separator = rest.find('_');
        path.emplace_back(rest.substr(0, separator));
        if (separator == std::string_view::npos) return;
        rest.remove_prefix(separator + 1);
    } while (!rest.empty());
}

void inner_update(lumetra_params* params, pq::KeyPath& path, std::string& pqsetting, pq::DoneFlags& flags,
                  const pq::ChildMap& children,
                  // NOLINTNEXTLINE(performance-unnecessary-value-param): the exported name encodes this type
                  std::function<pq::ImplDiff> impl_diff) {
    if (path.empty()) return;
    pqsetting.append("_").append(path.front());
    path.erase(path.begin());

    // The child goes first: whatever it claims is no longer free for this node.
    const auto child = path.empty() ? children.end() : children.find(path.front());
    if (child != children.end() && child->second) child->second(params, path, pqsetting, flags);
    if (impl_diff) impl_diff(params, flags);
}
