#include "tools/pqgen/graph.h"

#include <algorithm>
#include <optional>
#include <set>

#include "pq_setting.h"
#include "tools/pqgen/characters.h"
#include "tools/pqgen/data_names.h"
#include "tools/pqgen/depth_first.h"
#include "tools/pqgen/layout.h"
#include "tools/pqgen/names.h"
#include "tools/pqgen/yaml.h"

namespace pqgen {
namespace {

namespace fs = std::filesystem;

/// The most nodes and children that the graph may hold over all its modules. The data holds some 2,000. Each
/// node is a source that the build compiles into one unit, some 11 to 14 ms and 100 KB of the compiler's
/// memory, so that the 25,000 nodes of a graph at the bound took 350 s and 2.8 GB there; and each is a file
/// or two that pqgen writes, and removes where another graph's output held it. Far more is a list of children
/// too wide or of modules too long.
constexpr std::size_t kLargestGraph = 50'000;

/// A key becomes the name of a namespace, so it cannot be a word that means something else there.
constexpr std::string_view kReservedWords =
    " alignas alignof and asm auto bitand bitor bool break case catch char class compl const constexpr"
    " continue decltype default delete double else enum errno explicit export extern false float for friend"
    " goto inline int long mutable namespace new noexcept not nullptr operator private protected public"
    " register return short signed sizeof static std stderr stdin stdout struct switch template this throw"
    " true try typedef typeid typename union unsigned update using virtual void volatile while xor ";

/// `name` without its spaces, where each stands beside a '/', as in "capture/standard/ *" or "capture
/// /flash": spaces that part no two names but the keys of one path. Nothing where a space parts two words.
std::optional<std::string> path_without_spaces(const std::string& name) {
    std::string path;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t end = std::min(name.find(' ', at), name.size());
        const std::size_t next = std::min(name.find_first_not_of(' ', end), name.size());
        const bool is_inside = end > 0 && end < name.size() && next < name.size();
        if (is_inside && name[end - 1] != '/' && name[next] != '/') return std::nullopt;
        path += name.substr(at, end - at);
        at = next;
    }
    return path;
}

/// What to say of a name that holds what no name holds: a list, such as "a, b" or "a; b", or two names, such
/// as "a b".
std::string joined_names_hint(const std::string& name) {
    if (name.find(';') != std::string::npos)
        return ": a ';' where a ',' belongs? The items of a list are parted by ','";
    if (name.find(',') != std::string::npos) return ": write a list in [ and ]";
    const std::size_t space = name.find(' ');
    if (space == std::string::npos) return "";
    if (const auto path = path_without_spaces(name)) return ": a name holds no space: write '" + *path + "'";
    // "capture/standard *": a '*' apart from its key, where a '/' may be missing or a space too many.
    if (name.find_first_not_of(' ', space) + 1 == name.size() && name.back() == '*') {
        const std::string path = name.substr(0, space);
        return ": a name holds no space: write '" + path + "/*' for the children of " + path + ", or '" +
               path + "*' for the nodes whose last key begins with '" + path.substr(path.rfind('/') + 1) +
               "'";
    }
    return ": a name holds no space; is a ',' missing?";
}

void check_key(const std::string& key, const Yaml& source) {
    if (!is_name(key) || key.find('_') != std::string::npos || key.size() < 3 || key.size() > 22) {
        source.fail("ill-formed key '" + key + "': 3 to 22 lower-case letters and digits, a letter first" +
                    joined_names_hint(key));
    }
    if (kReservedWords.find(" " + key + " ") != std::string_view::npos) {
        source.fail("ill-formed key '" + key + "': the word is reserved in the generated C++");
    }
}

std::string key_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

/// A node's path as graph/ writes it, without its module.
std::string without_module(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(slash + 1);
}

/// Whether a path has an empty key: at the front, at the end or between "//".
bool has_empty_key(const std::string& path) {
    return path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos;
}

using Kind = Scan::Token::Kind;
using Piece = Scan::Piece;

/// Where line `number` ends: at its line break, or a carriage return before it.
std::size_t line_end(const Scan& text, int number) {
    return text.line_start(number) + text.line(number).size();
}

/// The word that begins `pieces`, those of a line, up to a space, as a message shows it: a ':' right after a
/// name, as in "-video/a:", is shown with it, though the lexer reads it apart, but no tab before a comment.
std::string word_of(const Scan& text, const std::vector<Piece>& pieces) {
    const std::size_t end = pieces.back().offset + pieces.back().text.size();
    const std::string_view code =
        std::string_view(text.text()).substr(pieces.front().offset, end - pieces.front().offset);
    return std::string(code.substr(0, code.find(' ')));
}

/// Whether a line that begins with `first` is an item of a list written one a line, "- name", or was meant
/// as one: a '-' that the lexer reads as an item's, or a name that begins with one, as "-video/a" does, or
/// as the "- video/b" does that YAML carries on to the name of the line above.
bool is_item(const Piece& first) {
    return first.kind == Kind::kDash || (first.kind == Kind::kPlain && first.text[0] == '-');
}

/// Whether line `number`, whose first piece is `first`, is indented: the piece does not begin the line. One
/// indented with a tab is the layout check's to tell.
bool is_indented(const Scan& text, int number, const Piece& first) {
    const auto& tab = text.tab_in_indentation();
    return first.offset > text.line_start(number) && !(tab && tab->line == number);
}

/// YAML reads an indented line as part of the line above it.
constexpr const char* kIndented =
    "an indented line: the lines of graph/ are not indented, and each begins with its node's home path";
constexpr const char* kBraces =
    "a list of children in '{' and '}': write the list in '[' and ']', as in [capture/standard/*]";

/// What is wrong with an indented line `number`, if it is one: a line at the indentation of the items of a
/// list above it has lost its "- ", and any other begins no node.
std::optional<std::string> indentation_slip(const Scan& text, int number) {
    const std::vector<Piece> pieces = text.pieces(number);
    if (pieces.empty() || !is_indented(text, number, pieces.front()) || is_item(pieces.front()))
        return std::nullopt;
    return missing_dash(text, number).value_or(kIndented);
}

/// What is wrong with line `number` if it begins with a '-' and no space, such as "  -video/a": no item of
/// a list, as the lexer reads no '-' before a space there, but a name that YAML joins with the items below
/// it, or a line that fits nothing above.
std::optional<std::string> unspaced_item(const Scan& text, int number) {
    const std::vector<Piece> pieces = text.pieces(number);
    if (pieces.empty() || pieces.front().kind != Kind::kPlain) return std::nullopt;
    const std::string word = word_of(text, pieces);
    // A "---" alone that does not begin its line is no mark of a document to YAML, but it may have been meant
    // as one.
    const bool is_mark = pieces.size() == 1 && is_document_mark(pieces.front().text);
    if (word.size() < 2 || word[0] != '-' || is_mark) return std::nullopt;
    return "'" + word + "' is no item of the list: an item begins with a '-' and a space, as in '- " +
           word.substr(1) + "'";
}

/// What is wrong with line `number` if it begins a node, such as "capture/flash: capture/standard/*".
std::optional<std::string> node_line_slip(const Scan& text, int number) {
    // An indented line is indentation_slip()'s to tell.
    const std::vector<Piece> pieces = text.pieces(number);
    if (pieces.empty() || pieces.front().offset != text.line_start(number)) return std::nullopt;
    const Piece& first = pieces.front();
    // An item, a list or map in brackets, a value in quotes, a key after '?' and a mark of a document begin
    // no node. Nor does a name that begins with a '-' or a '?' with no space after it, which was meant as an
    // item or a key and which unspaced_item() or the parser tells, nor a line of "~" or "null" alone, which
    // is nothing, and which Yaml::load() names as such.
    switch (first.kind) {
        case Kind::kDash:
        case Kind::kOpen:
        case Kind::kQuoted:
        case Kind::kQuestion:
        case Kind::kDocumentStart:
        case Kind::kDocumentEnd:
            return std::nullopt;
        case Kind::kPlain:
            if (first.text[0] == '-' || first.text[0] == '?') return std::nullopt;
            if (pieces.size() == 1 && is_null_word(first.text)) return std::nullopt;
            break;
        default:
            break;
    }
    // The first ':' that the line holds outside quotes: the one that ends a key, or one that YAML reads as
    // part of a name, an alias or an anchor, for want of a space after it.
    const auto colon = std::find_if(pieces.begin(), pieces.end(), [](const Piece& piece) {
        return piece.kind != Kind::kQuoted && piece.text.find(':') != std::string_view::npos;
    });
    if (colon == pieces.end()) {
        return "no ':' after the home path: a line is a node's home path, a ':' and the children that it "
               "shares";
    }
    if (colon == pieces.begin() && first.text[0] == ':') return "a ':' with no home path before it";
    // A ':' that the lexer reads within a value has no space after it.
    if (colon->kind == Kind::kPlain) return "write a space after the ':'";
    return std::nullopt;
}

/// Whether line `number` holds a character that the layout and character checks name themselves, outside
/// its comment: a tab, a carriage return or one outside ASCII, such as a byte order mark after the first.
bool holds_unusual_character(const Scan& text, int number) {
    // A check of characters, not of the line's shape: code() ends the line where the lexer's comment begins.
    const std::string_view code = text.code(number);
    return !std::all_of(code.begin(), code.end(),
                        [](char c) { return is_plain_character(c) && c != '\t' && c != '\r'; });
}

/// The line and the slip that the lines of a file show at or above the line of `error`, if they show one.
/// They are read token by token; lines that begin within brackets, which YAML joins, are passed over.
std::optional<std::pair<int, std::string>> slip_in_lines(const Scan& text, const Error& error) {
    for (int number = 1; number <= error.where.line; ++number) {
        if (text.depth_at(text.line_start(number)) != 0 || holds_unusual_character(text, number)) continue;
        if (const auto slip = unspaced_item(text, number)) return std::pair(number, *slip);
        if (const auto slip = node_line_slip(text, number)) return std::pair(number, *slip);
    }
    if (const auto slip = indentation_slip(text, error.where.line)) return std::pair(error.where.line, *slip);
    return std::nullopt;
}

/// Whether the value that begins at `begins` holds no more of its line than `word`, and no value follows it
/// there: the rest of the value comes from the lines below.
bool holds_alone_on_its_line(const Scan& text, std::size_t begins, const std::string& word) {
    const auto& tokens = text.tokens();
    const auto after =
        std::upper_bound(tokens.begin(), tokens.end(), begins,
                         [](std::size_t at, const Scan::Token& token) { return at < token.offset; });
    if (after == tokens.begin()) return false;
    const Scan::Token& value = after[-1];
    const int line = text.line_at(begins);
    const std::size_t end = std::min(value.offset + value.length, line_end(text, line));
    if (begins > end) return false;
    const bool is_last = after == tokens.end() || after->line != line || after->kind == Kind::kComment;
    return is_last && trimmed(std::string_view(text.text()).substr(begins, end - begins)) == word;
}

/// A name with a space in it may be two that YAML joined, the second from a line below: that line is at
/// fault. `second` is the word after the first space.
[[noreturn]] void fail_joined(const Yaml& name, const Scan& text) {
    const std::string& joined = name.text();
    const std::size_t space = joined.find(' ');
    const std::string first = joined.substr(0, space);
    std::string second = joined.substr(space + 1);
    second = second.substr(0, second.find(' '));
    // What the line on which the parser says the name begins holds of it: the first word alone where the
    // rest comes from the lines below.
    const std::size_t begins = name.offset() + (name.is_quoted() ? 1 : 0);
    if (!holds_alone_on_its_line(text, begins, first)) {
        name.fail("unknown node '" + joined + "'" + joined_names_hint(joined));
    }
    const Location where = {name.where().file, text.line_at(begins) + 1};
    if (second == "-") {
        throw Error(where,
                    "YAML reads this line as the rest of the name '" + first +
                        "' above it, as its '- ' is indented deeper: indent the items of a list alike");
    }
    throw Error(where, "YAML reads this line as the rest of the name '" + first +
                           "' above it: is a '- ' missing in front of it, or a ',' after '" + first + "'?");
}

/// Fails unless `name` can name nodes: a home path, or one with a final "*".
void check_pattern(const Yaml& name, const Scan& text) {
    const std::string& pattern = name.text();
    if (pattern.empty()) name.fail("an empty name in the children: write a home path");
    if (pattern[0] == '-') {
        // "-video/a" is no item but a name, which YAML joins with the items below it.
        if (const auto slip = unspaced_item(text, name.where().line)) name.fail(*slip);
        name.fail("'" + pattern + "': a home path begins with a key, not with '-'");
    }
    if (pattern.find(' ') != std::string::npos && pattern.find(',') == std::string::npos) {
        fail_joined(name, text);
    }
    if (pattern.find_first_of("[]{}") != std::string::npos) {
        name.fail("unknown node '" + pattern +
                  "': a name holds no bracket; is a '[' missing, or one too many?");
    }
    const std::size_t star = pattern.find('*');
    if (star != std::string::npos && star + 1 != pattern.size()) {
        name.fail("'" + pattern + "': a '*' stands only at the end, for any rest of the last key");
    }
    if (pattern.front() == '/') name.fail("'" + pattern + "': a home path begins with a key, not with '/'");
    if (pattern.back() == '/') {
        name.fail("'" + pattern + "' ends in '/': for the children of a node, write '" + pattern + "*'");
    }
    if (pattern.find("//") != std::string::npos) name.fail("'" + pattern + "' has an empty key between '//'");
}

/// The children that a line shares: a home path, a list of them, or nothing.
void check_shared(const Yaml& shared, const Scan& text) {
    if (shared.is_in_braces()) shared.fail(kBraces);
    if (shared.is_map()) {
        const int line = shared.where().line;
        shared.fail(indentation_slip(text, line).value_or(node_line_slip(text, line).value_or(kIndented)));
    }
    if (!shared.is_list() && !shared.is_text()) return;
    for (const Yaml& item : shared.items()) {
        if (item.is_in_braces()) item.fail(kBraces);
        if (item.is_map()) item.fail("a child is named by its home path alone, with no ':' after it");
        if (item.is_list()) {
            item.fail("a list within the list of children: write each child's home path once, in one list");
        }
        check_pattern(item, text);
    }
}

/// The lines of a file of nodes: each a home path, and the children that it shares.
std::vector<std::pair<Yaml, Yaml>> read_lines(const fs::path& root, const fs::path& file) {
    std::vector<std::pair<Yaml, Yaml>> lines;
    const auto text = Yaml::read(root, file);
    try {
        const Yaml document = Yaml::load(file, text);
        if (document.is_list()) {
            document.fail(
                "a list: the lines of graph/ are not items, but each a home path, a ':' and the "
                "children that the node shares");
        }
        lines = document.entries();
    } catch (const UnusedForm&) {
        throw;  // told at its own line, whatever the lines around it look like
    } catch (const Error& error) {
        if (const auto slip = slip_in_lines(*text, error)) {
            throw Error({error.where.file, slip->first}, slip->second);
        }
        throw;
    }
    for (const auto& [name, shared] : lines) check_shared(shared, *text);
    return lines;
}

/// The file of modules: a list of the modules' keys.
Yaml read_modules(const fs::path& root, const fs::path& file) {
    Yaml modules = Yaml::load(root, file);
    const std::string example = ", as in [m030, m060]";
    if (modules.is_in_braces()) {
        modules.fail("modules in '{' and '}': write the list in '[' and ']'" + example);
    }
    if (modules.is_map()) modules.fail("a map: this file lists the modules" + example);
    const std::vector<Yaml> items = modules.items();
    for (const Yaml& item : items) {
        if (item.is_map()) item.fail("a module is one name, with no ':' or '{' after it" + example);
        if (item.is_list()) item.fail("a list within the list of modules: write them all in one" + example);
    }
    return modules;
}

/// Adds the node of a line, once its home path is sound. link_parent() files it under its parent once every
/// line is in, as the parent may stand in a file read later.
void add_node(Graph& graph, const std::string& path, const Yaml& source) {
    if (source.text().empty()) source.fail("a ':' with no home path before it");
    if (source.text().find(' ') != std::string::npos) {
        const auto joined = path_without_spaces(source.text());
        source.fail("'" + source.text() + "': a home path holds no space" +
                    (joined ? ": write '" + *joined + "'" : std::string()));
    }
    if (has_empty_key(source.text())) {
        source.fail("'" + source.text() + "' has an empty key: a home path is keys joined by single '/'");
    }
    check_key(key_of(path), source);
    const auto [first, is_new] = graph.nodes.emplace(path, Node{source.where(), {}});
    if (!is_new) source.fail("repeated key '" + source.text() + "', first at " + first->second.where.text());
}

/// The home paths of the nodes filed under each node, sorted: what a pattern with a final "*" chooses from.
/// A node's children in the graph take in those that lines share too, which no pattern may reach.
using ChildrenFiledUnder = std::map<std::string, std::set<std::string>>;

/// A line whose node's parent has no line of its own: the node's home path, and its line.
using Orphan = std::pair<std::string, Yaml>;

/// Makes a node the child of its parent, which may stand in any file, but in its own file above it. A node
/// whose parent has no line is added to `orphans`, to be refused once the lines' shared children are in, as
/// its parent may be a child that a line shares.
void link_parent(Graph& graph, ChildrenFiledUnder& filed_under, const std::string& path, const Yaml& source,
                 std::vector<Orphan>& orphans) {
    const auto parent = graph.nodes.find(parent_of(path));
    if (parent == graph.nodes.end()) {
        if (orphans.empty()) orphans.emplace_back(path, source);
        return;
    }
    const Location& above = parent->second.where;
    if (*above.file == *source.where().file && above.line > source.where().line) {
        source.fail("the parent '" + parent_of(source.text()) + "' stands below this line, at " +
                    above.text() + ": in a file, a parent stands above its children");
    }
    parent->second.children.emplace(key_of(path), path);
    filed_under[parent->first].insert(path);
}

/// Fails at the line of `orphan`, whose parent has no line of its own. Where the parent's path leads through
/// a child that a node shares, as capture/flash/xothers does through capture/flash, which shares
/// capture/standard/*, the parent is that shared node, and a new child goes below it.
[[noreturn]] void refuse_orphan(const Graph& graph, const std::string& module, const Orphan& orphan) {
    const auto& [path, source] = orphan;
    const std::string parent = parent_of(path);
    std::string node = module;
    std::string sharer;
    std::string shared;
    for (std::size_t from = module.size() + 1; from <= parent.size();) {
        const std::size_t slash = std::min(parent.find('/', from), parent.size());
        const std::string key = parent.substr(from, slash - from);
        const auto& children = graph.nodes.at(node).children;
        const auto child = children.find(key);
        if (child == children.end()) {
            sharer.clear();
            break;
        }
        if (sharer.empty() && child->second != node + "/" + key) {
            sharer = node;
            shared = child->second;
        }
        node = child->second;
        from = slash + 1;
    }
    if (!sharer.empty()) {
        const std::string meant = without_module(node) + "/" + key_of(path);
        source.fail("unknown node '" + parent_of(source.text()) + "': " + without_module(sharer) +
                    " shares " + without_module(shared) + " (" + graph.nodes.at(sharer).where.text() +
                    "), so '" + parent_of(source.text()) + "' is " + without_module(node) +
                    ": a new child goes below it, as '" + meant +
                    "', and every node that shares it has the child");
    }
    source.fail("unknown node '" + parent_of(source.text()) + "': a node's parent needs a line of its own" +
                did_you_mean(parent_of(source.text()), home_paths(graph, module)));
}

/// The hint for a pattern of children that names no node: the home paths near it, or for one such as
/// "capture/standrd/*" those near the parent, with the rest of the pattern after each.
std::string near_pattern(const Graph& graph, const std::string& module, const std::string& pattern) {
    const std::size_t star = pattern.find('*');
    const std::size_t slash = pattern.rfind('/', star);
    if (star == std::string::npos) return did_you_mean(pattern, home_paths(graph, module));
    if (slash == std::string::npos) return "";
    const std::string rest = pattern.substr(slash);
    // Only a node that has children can be meant.
    std::vector<std::string> patterns;
    const std::string prefix = module + "/";
    for (auto node = graph.nodes.lower_bound(prefix); node != graph.nodes.end(); ++node) {
        if (node->first.compare(0, prefix.size(), prefix) != 0) break;
        if (!node->second.children.empty()) patterns.push_back(node->first.substr(prefix.size()) + rest);
    }
    return did_you_mean(pattern, {patterns.begin(), patterns.end()});
}

/// The nodes of `module` that `pattern` names: a home path, or with a final "*" the nodes filed under one
/// parent whose keys begin alike. The cost grows with the nodes named, not with the graph.
std::vector<std::string> match(const Graph& graph, const ChildrenFiledUnder& filed_under,
                               const std::string& module, const Yaml& pattern) {
    const std::string wanted = module + "/" + pattern.text();
    std::vector<std::string> paths;
    if (wanted.back() != '*' && graph.nodes.count(wanted) != 0) paths.push_back(wanted);
    const std::string stem = wanted.substr(0, wanted.size() - 1);
    const auto siblings = filed_under.find(parent_of(stem));
    if (wanted.back() == '*' && siblings != filed_under.end()) {
        for (auto path = siblings->second.lower_bound(stem);
             path != siblings->second.end() && path->compare(0, stem.size(), stem) == 0; ++path) {
            paths.push_back(*path);
        }
    }
    if (!paths.empty()) return paths;
    const std::string& text = pattern.text();
    const std::string first_key = text.substr(0, text.find('/'));
    const bool begins_with_module =
        std::find(graph.modules.begin(), graph.modules.end(), first_key) != graph.modules.end();
    if (begins_with_module && text.find('/') != std::string::npos) {
        pattern.fail("unknown node '" + text + "': a home path begins below the module, as in '" +
                     without_module(text) + "'");
    }
    const std::string hint = joined_names_hint(text);
    // "capture/standard/xothers/night/*", where that node is one, but has no child filed under it.
    const std::string parent = parent_of(stem);
    if (hint.empty() && wanted.back() == '*' && graph.nodes.count(parent) != 0) {
        const std::string named = without_module(parent);
        pattern.fail("unknown node '" + text + "': " +
                     (siblings == filed_under.end()
                          ? "'" + named + "' has no child of its own, so the '*' names none"
                          : "no child of '" + named + "' has a key that begins with '" +
                                stem.substr(parent.size() + 1) + "'") +
                     near_pattern(graph, module, text));
    }
    pattern.fail("unknown node '" + text + "'" + (hint.empty() ? near_pattern(graph, module, text) : hint));
}

/// Fails if `child`, which `pattern` names, is `node` itself or filed under the same parent: such a child
/// would repeat its siblings' key paths below `node`, where `pattern/*` was most likely meant.
void check_not_sibling(const std::string& node, const std::string& child, const Yaml& pattern) {
    const std::string names = pattern.text() == without_module(child)
                                  ? without_module(child) + " is"
                                  : "'" + pattern.text() + "' names " + without_module(child) + ", which is";
    if (child == node) pattern.fail(names + " this node itself: a node cannot be its own child");
    if (parent_of(child) != parent_of(node)) return;
    std::string key_path = without_module(node) + "_" + key_of(child);
    std::replace(key_path.begin(), key_path.end(), '/', '_');
    const std::string parent = parent_of(without_module(node));
    pattern.fail(names + " a sibling of " + without_module(node) + ", filed under " +
                 (parent.empty() ? "the module" : parent) +
                 " too: as its child it would add key paths such as " + key_path +
                 "_...; for the children of " + without_module(child) + ", write " + without_module(child) +
                 "/*");
}

/// Fails at the line of `own`, a child filed under `node` that takes the key of `shared`, a child that the
/// node shares: a new node for what `shared` holds was most likely meant to go below it.
[[noreturn]] void refuse_shadowed(const Graph& graph, const std::string& node, const std::string& own,
                                  const std::string& shared) {
    const Location& sharer = graph.nodes.at(node).where;
    throw Error(graph.nodes.at(own).where,
                "repeated key '" + key_of(own) + "': " + without_module(node) + " shares " +
                    without_module(shared) + " (" + sharer.text() + "), so " + without_module(own) + " is " +
                    without_module(shared) + " already: a new child of it goes below " +
                    without_module(shared) + ", and every node that shares it has the child; for a '" +
                    key_of(own) + "' of " + without_module(node) +
                    "'s own, share its other children by name at " + sharer.text());
}

/// Adds the children that the line of `name` shares to its node. `size` counts the nodes and children of the
/// graph so far, which may not pass kLargestGraph.
void share_children(Graph& graph, const ChildrenFiledUnder& filed_under, const std::string& module,
                    const Yaml& name, const Yaml& patterns, std::size_t& size) {
    const std::string path = module + "/" + name.text();
    Node& node = graph.nodes.at(path);
    std::vector<std::pair<Yaml, std::string>> shared;
    for (const Yaml& pattern : patterns.items()) {
        const std::vector<std::string> children = match(graph, filed_under, module, pattern);
        size += children.size();
        if (size > kLargestGraph) {
            pattern.fail("with the " +
                         (children.size() == 1 ? "child" : std::to_string(children.size()) + " children") +
                         " that '" + pattern.text() + "' names, the graph holds more than " +
                         std::to_string(kLargestGraph) +
                         " nodes and children, far more than data can need: a line counts each child that "
                         "it shares, in each module; share fewer children, or on fewer lines");
        }
        for (const std::string& child : children) {
            shared.emplace_back(pattern, child);
            const auto [first, is_new] = node.children.emplace(key_of(child), child);
            if (is_new) continue;
            if (parent_of(first->second) == path) refuse_shadowed(graph, path, first->second, child);
            pattern.fail("repeated key '" + key_of(child) + "': " + name.text() + " has the child '" +
                         key_of(child) + "' already: " + without_module(first->second) + ", of " +
                         graph.nodes.at(first->second).where.text());
        }
    }
    for (const auto& [pattern, child] : shared) check_not_sibling(path, child, pattern);
}

/// Follows every key path: each must end, and its pqsetting string must fit the caller's buffer. Key paths
/// can be many more than nodes, so the nodes below a node are followed once, and the length of the longest
/// rest of a pqsetting string below it is kept: a later path to it is too long if that rest makes it so. The
/// walk keeps its own stack, as a chain of nodes may be as long as the data.
class Walks {
public:
    explicit Walks(const Graph& graph) : graph_(graph) {}

    /// Follows the key paths from `root`, whose pqsetting string is `pqsetting`.
    void follow(const std::string& root, const std::string& pqsetting) {
        if (pqsetting.size() >= PQ_SETTING_STRING_SIZE) fail_too_long(graph_.nodes.at(root), pqsetting);
        if (longest_.count(root) != 0) return;
        // A child by its key and its home path.
        using Link = std::pair<const std::string*, const std::string*>;
        const auto links_of = [&](const std::string* path) {
            std::vector<Link> links;
            for (const auto& [key, child] : graph_.nodes.at(*path).children) links.emplace_back(&key, &child);
            return links;
        };
        // For each node on the way: its pqsetting string, the key that leads to it, and the longest rest
        // below it found so far.
        struct OnTheWay {
            std::string pqsetting;
            std::size_t key_size;
            std::size_t rest;
        };
        std::vector<OnTheWay> way = {{pqsetting, 0, 0}};
        const auto follow_link = [&](const std::string* path, const Link& link,
                                     const auto& steps) -> std::optional<const std::string*> {
            const std::string& key = *link.first;
            const std::string& child = *link.second;
            if (entered_.count(child) != 0) {
                // A child filed under its parent stands at its own line, and one that a node shares at the
                // line of the node.
                const auto link_of = [&](const auto& step) {
                    const std::string& from = *step.node;
                    const std::string& to = *step.followed().second;
                    const bool is_filed = to == from + "/" + *step.followed().first;
                    return CycleLink{without_module(from), is_filed ? "has the child" : "shares",
                                     graph_.nodes.at(is_filed ? to : from).where};
                };
                const auto is_start = [&](const std::string* node) { return *node == child; };
                throw Error(graph_.nodes.at(*path).where, cycle_text(closed_cycle(steps, is_start, link_of)));
            }
            std::string next = way.back().pqsetting + "_" + key;
            if (next.size() >= PQ_SETTING_STRING_SIZE) fail_too_long(graph_.nodes.at(child), next);
            if (const auto found = longest_.find(child); found != longest_.end()) {
                if (next.size() + found->second >= PQ_SETTING_STRING_SIZE) fail_longest(child, next);
                way.back().rest = std::max(way.back().rest, 1 + key.size() + found->second);
                return std::nullopt;
            }
            entered_.insert(child);
            way.push_back({std::move(next), key.size(), 0});
            return &child;
        };
        const auto leave = [&](const std::string* path) {
            const OnTheWay left = std::move(way.back());
            way.pop_back();
            entered_.erase(*path);
            longest_.emplace(*path, left.rest);
            if (!way.empty()) way.back().rest = std::max(way.back().rest, 1 + left.key_size + left.rest);
        };
        entered_.insert(root);
        walk_depth_first(&root, links_of, follow_link, leave);
    }

private:
    /// Fails at `node` for `pqsetting`, "_pq_", a module, "_" and a key path, which the caller's buffer
    /// cannot hold with its terminator.
    [[noreturn]] static void fail_too_long(const Node& node, const std::string& pqsetting) {
        const std::size_t most = PQ_SETTING_STRING_SIZE - 1;
        const std::string module = pqsetting.substr(4, pqsetting.find('_', 4) - 4);
        throw Error(node.where, pqsetting + " has " + std::to_string(pqsetting.size()) +
                                    " characters, beyond the " + std::to_string(most) +
                                    " that the caller's buffer holds: they count '_pq_', the module and '_' "
                                    "with the key path, so a key path of " +
                                    module + " has at most " + std::to_string(most - 5 - module.size()) +
                                    " characters; shorten a key on the way");
    }

    /// Fails at the first key path below `path`, a node followed before, that is too long: the one that
    /// following every key path in order would meet first.
    [[noreturn]] void fail_longest(const std::string& path, const std::string& pqsetting) const {
        const std::string* at = &path;
        std::string string = pqsetting;
        for (;;) {
            const Node& node = graph_.nodes.at(*at);
            if (string.size() >= PQ_SETTING_STRING_SIZE) fail_too_long(node, string);
            const auto too_long =
                std::find_if(node.children.begin(), node.children.end(), [&](const auto& child) {
                    return string.size() + 1 + child.first.size() + longest_.at(child.second) >=
                           PQ_SETTING_STRING_SIZE;
                });
            // Not reached: the rest kept for a node is that of one of its children.
            if (too_long == node.children.end()) fail_too_long(node, string);
            string += "_" + too_long->first;
            at = &too_long->second;
        }
    }

    const Graph& graph_;
    std::map<std::string, std::size_t> longest_;  ///< by node followed: the longest rest below it
    std::set<std::string> entered_;               ///< the nodes on the way to the one followed now
};

/// `count` modules, as "one module" or "2 modules".
std::string modules_counted(std::size_t count) {
    return count == 1 ? "one module" : std::to_string(count) + " modules";
}

}  // namespace

std::vector<std::string_view> home_paths(const Graph& graph, const std::string& module) {
    std::vector<std::string_view> paths;
    const std::string prefix = module + "/";
    for (auto node = graph.nodes.lower_bound(prefix); node != graph.nodes.end(); ++node) {
        const std::string_view path = node->first;
        if (path.compare(0, prefix.size(), prefix) != 0) break;
        paths.push_back(path.substr(prefix.size()));
    }
    return paths;
}

Graph read_graph(const fs::path& root) {
    const fs::path modules_file = fs::path(kGraphData) / kModulesFile;
    std::vector<std::pair<Yaml, Yaml>> lines;
    for (const fs::path& file : yaml_files(root, kGraphData)) {
        if (file == modules_file) continue;
        for (const auto& line : read_lines(root, file)) {
            lines.push_back(line);
            // The first module alone holds its node, and a node and a link to its parent for each line.
            if (1 + 2 * lines.size() > kLargestGraph) {
                line.first.fail("with this line, each module holds more than " +
                                std::to_string(kLargestGraph) +
                                " nodes and children, far more than data can need: a line makes a node and "
                                "links it to its parent, in each module; write fewer lines");
            }
        }
    }

    Graph graph;
    ChildrenFiledUnder filed_under;
    std::vector<Orphan> orphans;
    const Yaml modules = read_modules(root, modules_file);
    graph.nodes.emplace("", Node{modules.where(), {}});
    // Each module holds as many nodes and children as the first: its node, a node and a link to its parent
    // for each line, and what the lines share.
    std::size_t size = 0;
    std::size_t module_size = 0;
    for (const Yaml& yaml : modules.items()) {
        if (module_size != 0 && size + module_size > kLargestGraph) {
            yaml.fail("with this module, the graph holds more than " + std::to_string(kLargestGraph) +
                      " nodes and children, far more than data can need: each module has the " +
                      std::to_string(module_size) + " that the lines of graph/ make, which leaves room for " +
                      modules_counted(kLargestGraph / module_size) + "; list fewer");
        }
        size += 1 + 2 * lines.size();
        const std::string& module = graph.modules.emplace_back(yaml.text());
        check_key(module, yaml);
        const auto [first, is_new] = graph.nodes.emplace(module, Node{yaml.where(), {}});
        if (!is_new)
            yaml.fail("the module '" + module + "' is listed twice, first at " + first->second.where.text());
        graph.nodes.at("").children.emplace(module, module);
        for (const auto& [name, shared] : lines) add_node(graph, module + "/" + name.text(), name);
        for (const auto& [name, shared] : lines)
            link_parent(graph, filed_under, module + "/" + name.text(), name, orphans);
        for (const auto& [name, shared] : lines)
            share_children(graph, filed_under, module, name, shared, size);
        if (!orphans.empty()) refuse_orphan(graph, module, orphans.front());
        if (module_size == 0) module_size = size;
    }

    Walks(graph).follow("", "_pq");
    return graph;
}

void refuse_joined_name(const Yaml& name, const Scan& text) {
    fail_joined(name, text);
}

}  // namespace pqgen
