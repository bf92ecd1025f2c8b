// The call of the YAML parser: its events made into a tree of values, each with its place and how it is
// written, and its reasons in plain words at the line at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pqgen/error.h"
#include "tools/pqgen/scanner.h"

namespace pqgen {

/// What to say of a "..." that stands anywhere but alone at the start of a line, where it would end the
/// document: YAML reads it as a value, or as a line that fits nothing.
inline constexpr std::string_view kDocumentEndAlone =
    "'...' ends a YAML document only alone at the start of a line, and stands for no value or items "
    "elsewhere: a data file holds one document, and its values are written in full, so delete the '...'";

/// A value of a data file as the parser read it.
struct YamlNode {
    enum class Kind : std::uint8_t { kText, kList, kMap };
    /// How a text is written: plain, in quotes, or after a '|' or '>', which make it a text of lines.
    enum class Style : std::uint8_t { kPlain, kQuoted, kLines };

    Kind kind = Kind::kText;
    Style style = Style::kPlain;
    /// A list or map written in brackets, or a map that a ':' makes of an item between '[' and ']'.
    bool is_flow = false;
    /// A map of one entry that a ':' makes of an item between '[' and ']', as the 2: 3 of [1, 2: 3].
    bool is_pair = false;
    /// Nothing at all is written, as after a ':' or a '-' with no value after it.
    bool is_omitted = false;
    int line = 1;            ///< from 1
    std::size_t offset = 0;  ///< where it begins in the text; for an omitted value, what stands next
    std::size_t end = 0;     ///< just past where it ends; for an omitted value, its offset
    /// An item of a list or a key of a map between brackets, after the item or value before it: a ',' stands
    /// right before it, and a digit before the ',', as the 5 of [0,5]; it begins with a digit itself.
    bool follows_digit_comma = false;
    /// As above: a ',' and then spaces or tabs stand before it, as the 5 of [0, 5].
    bool has_spaced_comma_before = false;
    std::string text;  ///< a text's
    std::uint32_t first =
        0;  ///< a list's or map's first item in YamlTree::items; a map's keys and values alternate
    std::uint32_t count = 0;  ///< the number of those items
};

/// The values of a data file's one document.
struct YamlTree {
    std::vector<YamlNode> nodes;
    std::vector<std::uint32_t> items;
    std::uint32_t root = 0;

    const YamlNode& item(const YamlNode& node, std::uint32_t i) const { return nodes[items[node.first + i]]; }
};

/// A form of YAML that the data does not use, refused at its own line: an anchor, an alias, a tag, a merge
/// key, a key after '? ' or a directive. No reading of the lines around it tells it better.
struct UnusedForm : Error {
    using Error::Error;
};

/// The deepest that lists and maps may nest: far deeper than data can need, and shallow enough that every
/// walk of a value is cheap.
inline constexpr std::size_t kDeepestNesting = 500;

/// The parser's one reading of `text`, the text of `scan` as the layout check gives it to the parser, or as
/// it is where a character slip comes first, which holds no byte that is not UTF-8 and no control but the tab
/// and the line break. It keeps what the parser gave: the tree, or the parser's refusal with the kind of the
/// list or map that it was reading, or the Error that the tree refused a value with, such as an UnusedForm at
/// the first form of YAML that the data does not use. What the checks of the text around it ask of the parser
/// is told from this one reading: the text is read no more.
class ParsedText {
public:
    ParsedText(const Scan& scan, const std::string& text, const Location& top);
    ParsedText(const ParsedText&) = delete;
    ParsedText& operator=(const ParsedText&) = delete;
    ~ParsedText();

    /// Fails as document() does where the parser refuses the text before `offset`.
    void check_no_refusal_before(std::size_t offset) const;

    /// Fails with the UnusedForm that document() would fail with, where it stands at or above `line`: for a
    /// check that reads the text as it looks, and may be misled by such a form, to call where it fails.
    void check_no_form_above(int line) const;

    /// The one document. Fails where the parser does, at the line of the slip, such as a bracket that is not
    /// closed; fails as the tree did, as with an UnusedForm; and fails for a file that holds no data, or more
    /// than one document.
    std::shared_ptr<const YamlTree> document() const;

private:
    struct Kept;
    std::unique_ptr<const Kept> kept_;
};

}  // namespace pqgen
