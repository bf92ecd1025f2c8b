// A walk along links, depth first, with a stack of its own: a chain of links can be as long as the data, and
// the call stack as deep would overflow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/pqgen/error.h"

namespace pqgen {

/// A node on the way down, the links that it has, and how many of them have been followed.
template <typename Node, typename Link>
struct Step {
    Node node;
    std::vector<Link> links;
    std::size_t next = 0;

    /// The link followed last, to the node below this one on the way.
    const Link& followed() const { return links[next - 1]; }
};

/// Walks from `root` along the links that `links_of(node)` gives, in order. For each link, `follow(node,
/// link, way)` says which node to go down to, if any: one that the walk has not entered, as it knows; `way`
/// holds the steps from `root` down to `node`, as for a message about a cycle. `leave(node)` is called once
/// all that a node leads to has been left, so that each node is left after those below it.
template <typename Node, typename LinksOf, typename Follow, typename Leave>
void walk_depth_first(Node root, LinksOf links_of, Follow follow, Leave leave) {
    using Link = typename decltype(links_of(root))::value_type;
    std::vector<Step<Node, Link>> way;
    way.push_back({root, links_of(root)});
    while (!way.empty()) {
        Step<Node, Link>& step = way.back();
        if (step.next == step.links.size()) {
            const Node node = step.node;
            way.pop_back();
            leave(node);
            continue;
        }
        const Link& link = step.links[step.next++];
        const std::optional<Node> below = follow(step.node, link, way);
        if (below) way.push_back({*below, links_of(*below)});
    }
}

/// A link of a cycle: what it leads from, how it leads to the next, as in "extends", and the line where it
/// names the next.
struct CycleLink {
    std::string from;
    std::string how;
    Location where;
};

/// "cycle: a extends b at FILE:LINE, b extends a at FILE:LINE": each link of `chain` and where it stands, the
/// last leading back to the first.
inline std::string cycle_text(const std::vector<CycleLink>& chain) {
    std::string text = "cycle:";
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const CycleLink& link = chain[i];
        text += " " + link.from + " " + link.how + " " + chain[(i + 1) % chain.size()].from + " at " +
                link.where.text() + (i + 1 < chain.size() ? "," : "");
    }
    return text;
}

/// The cycle that the link followed last on `way` closes, as it leads back to the node of the step that
/// `is_start` picks: a link of each step from there on, as `link_of(step)` makes it.
template <typename Node, typename Link, typename IsStart, typename LinkOf>
std::vector<CycleLink> closed_cycle(const std::vector<Step<Node, Link>>& way, IsStart is_start,
                                    LinkOf link_of) {
    std::vector<CycleLink> chain;
    bool on_cycle = false;
    for (const Step<Node, Link>& step : way) {
        on_cycle = on_cycle || is_start(step.node);
        if (on_cycle) chain.push_back(link_of(step));
    }
    return chain;
}

}  // namespace pqgen
