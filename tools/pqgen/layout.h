// The layout and punctuation of a data file, as an editor shows it and YAML reads it otherwise: a tab in the
// indentation, a carriage return alone, a ',' that no value holds, a '#' that cuts a list.
#pragma once

#include <optional>
#include <string>

#include "tools/pqgen/error.h"
#include "tools/pqgen/scanner.h"

namespace pqgen {

/// Fails at the first mark that a merge left where two changes conflict, such as "<<<<<<< HEAD", at the
/// first line of the conflict: the lines between the marks hold both changes.
void check_no_merge_marks(const Scan& scan, const Location& top);

/// Fails at the first line that ends in a carriage return alone, or whose indentation holds a tab: the
/// parser reads neither as an editor shows it. A line of spaces and tabs alone is blank, as YAML reads it,
/// and the text for the parser, which this returns, holds spaces there in place of its tabs. Positions do
/// not move.
std::string check_layout(const Scan& scan, const Location& top);

/// The text of `scan` for the parser, as check_layout() gives it, without its checks: for a reading that
/// comes before them.
std::string text_for_parser(const Scan& scan);

/// Where line `number` of `scan` stands below the items of a list of lines, at the column of their '- ', and
/// begins with none, as an item that lost its '- ' does: what to say. YAML reads no such line, as the list
/// ends there and what holds it stands further left. A line that begins with a key may belong to the item
/// above, unless the item has that key already.
std::optional<std::string> missing_dash(const Scan& scan, int number);

/// Fails at a ',' that no value holds, as in "[1]," or "&a," or at the start of a line: YAML has no reading
/// for it, and the parser would run on without end at the top of a file.
void check_no_stray_comma(const Scan& scan, const Location& top);

/// Fails at a '#' inside '[ ]' or '{ }' that begins a comment where the rest of the line reads as more of
/// their items: YAML drops them, and the items below move up into their places.
void check_no_cut_list(const Scan& scan, const Location& top);

/// Fails at a ':' that ends a key with no space after it before a bracket, as in "0-16:[22, 22]",
/// which YAML reads as no key.
void check_colons(const Scan& scan, const Location& top);

/// Fails at words that follow a list or map in brackets on its line, as in "[36, 14]  nominal": a comment
/// that lost its '#', or a repeat of a list, which YAML reads as no value. Where the brackets do not balance,
/// the parser's message names the bracket at fault instead.
void check_nothing_after_values(const Scan& scan, const Location& top);

/// Fails at a quote that is not closed on its line: a value in quotes that runs on takes the lines below.
void check_quotes(const Scan& scan, const Location& top);

/// Fails at a line outside brackets that no map or list can hold as it is written: "-{" for "- {", two
/// dashes, two fields on one line, or a value below the key that it belongs after. Where the brackets do not
/// balance, the parser's message names the bracket at fault instead, but for a "-{", which leaves its '}'
/// none to close.
void check_block_lines(const Scan& scan, const Location& top);

}  // namespace pqgen
