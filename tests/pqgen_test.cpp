#include <gmock/gmock.h>

#include <sstream>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

TEST_F(Pqgen, BadDataIsRefusedWithFileLineAndReason) {
    // Each case replaces one file, and the fault is on its last line unless `line` says otherwise.
    const Slip cases[] = {
        {kVariant, "writes:\n  - {at: 0x10, u8: [1}", "malformed YAML"},
        {kVariant, "writes:\n  - {at: 0x10, i24: 1}", "unknown field 'i24'"},
        {kVariant, "writes: []\nwrites: []", "repeated key 'writes', first at blocks/blk01/tuned.yaml:1"},
        {kVariant, "writes:\n  - at: 0x10\n    u8: [255,\n         256]", "256 does not fit u8"},
        {kVariant, "writes: [{at: 0x10, i16: -32769}]", "-32769 does not fit i16"},
        {kVariant, "writes: [{at: 0x10, u32: -1}]", "-1 does not fit u32"},
        {kVariant, "writes: [{at: 0x10, i32: 1.5}]", "'1.5' is a float, but i32 holds integers"},
        {kVariant, "writes: [{at: 0x10, i32: 128.0}]", "write an integer without a point or exponent"},
        {kVariant, "writes: [{at: 0x10, u16: 1e3}]", "'1e3' is a float, but u16 holds integers"},
        {kVariant, "writes: [{at: 0x10, f32: [0,05, 0.0485]}]", "'05' begins with a 0"},
        {kVariant, "writes: [{at: 0x10, i16: -050}]", "'-050' begins with a 0"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {01: 1}}]", "'01' begins with a 0"},
        {kVariant, "writes: [{at: 0x11, i16: 1}]", "the i16 at 0x11 is not aligned"},
        // What a write's table of fields needs of it: an offset, and one type.
        {kVariant, "writes: [{u8: 1}]", "missing field 'at'"},
        {kVariant, "writes: [{at: 0x10}]", "a write has exactly one type, such as i32"},
        {kVariant, "writes: [{at: 0x10, u8: 1, f64: 1}]", "a write has exactly one type, such as i32"},
        {kVariant, "writes: [{in: ghost, u8: 1}]", "unknown array 'ghost'"},
        {kVariant, "writes: [{at: 0x14, f64: 1}]", "a field of 8 bytes lies at a multiple of 8"},
        {kVariant, "writes: [{in: halves, at: 0, u16: 1}]", "the u16 at 0x15 is not aligned"},
        {kVariant, "writes: [{at: 0x10, f32: 1e39}]", "does not fit f32"},
        {kVariant, "writes: [{at: 0x10, u8: [1 2]}]", "'1 2' is not a number"},
        {kVariant, "writes:\n- at: 0x10\n  u8:\n  - [1, 2]\n  - [3]",
         "as many rows have 2 numbers as have 1, so neither can be told the slip", 4},
        {kVariant, "writes:\n- at: 0x10\n  u8:\n  - [1]\n  - [2, 3]\n  - [4, 5]", "1 numbers where 2 belong",
         4},
        {kVariant,
         "writes: [{at: 0x10, u8: t}]\ntables:\n  t:\n    shape: [2, 3]\n    values:\n    - [1, 2, 3, 4]\n"
         "    - [5, 6, 7]",
         "4 numbers where 3 belong", 6},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0: [1, 2]\n    1: 3",
         "as many values have 2 numbers as have 1", 5},
        {kVariant, "writes: [{in: rows, at: 0x4, i32: [1, 2]}]",
         "wrong shape: 2 i32 from 0x4 reach 0xc, 4 bytes past the end of an element of 'rows', which is 0x8 "
         "bytes long and has room for 1 from 0x4"},
        {kVariant, "writes:\n- in: rows\n  at: 0x10\n  u8: 1",
         "0x10 lies past the end of an element of 'rows', which is 0x8 bytes long: with 'in', 'at' counts "
         "from the "
         "start of each element",
         3},
        // A map chooses at each level below the first that it chooses at.
        {kVariant, "writes: [{in: halves, at: 0, u8: {1: 5}}]",
         "'1' chooses elements of 'rows', but not which 'halves' in them: give a map for each level, such as "
         "{1: "
         "{0-1: ...}}"},
        {kVariant, "writes:\n- in: halves\n  at: 0\n  u8:\n    0: {1: 5}\n    1: [5, 6]",
         "'1' chooses elements of 'rows'"},
        // A map too many, where the elements of the array hold the one meant, and where they hold none.
        {kVariant, "writes: [{in: rows, at: 0, u8: {1: {0: 5}}}]",
         "the write's value chooses in one level of arrays more than 'in: rows' has: did you mean 'halves', "
         "the array that the elements of 'rows' hold?"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    1: {0: 5}", "did you mean 'halves'", 2},
        {kVariant, "writes: [{in: halves, at: 0, u8: {1: {0: {0: 5}}}}]",
         "a map too many: the elements of 'halves' hold no array to choose in"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {1-2: 1}}]",
         "'2' is too large: an index of 'rows' is a whole number from 0 to 1"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [3], values: [1, 2]}}", "wrong shape"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2, 1], values: {0: 1}}}",
         "1 rows where 2"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [1], values: t}}", "cycle"},
        {kVariant,
         "writes: [{at: 0x10, u8: t}]\ntables:\n  t: {shape: [1], extends: u}\n  u: {shape: [1], values: t}",
         "cycle: blk01/t is made from blk01/u at blocks/blk01/tuned.yaml:3, blk01/u is made from blk01/t at "
         "blocks/blk01/tuned.yaml:4"},
        {kVariant, "writes: [{at: 0x1c, i32: [1, 2]}]", "0x20 is outside blk01 (0x10..0x20)"},
        {kVariant, "writes:\n- {at: 0x10, i32: 1}\n- {at: 0x13, u8: 1}",
         "0x13 is written twice, here and at blocks/blk01/tuned.yaml:2"},
        {kVariant, "writes: [{at: 0x10, u8: ghost}]", "unknown table 'ghost'"},
        {kVariant,
         "writes: [{at: 0x10, u8: far}]",
         "unknown table 'far': blk02 has a table of this name, and a table of another folder is named with "
         "its "
         "folder, as in 'blk02/far'",
         1,
         nullptr,
         {{"blocks/blk02/base.yaml", "envelope: 0x20..0x30\ntables: {far: {shape: [1], values: 1}}"}}},
        // An array whose stride puts some of its elements between the fields of a write's type.
        {kVariant,
         "writes: [{in: rows, at: 0, i32: 1}]",
         "the i32 at 0x16 is not aligned: a field of 4 bytes lies at a multiple of 4; or, if the elements of "
         "'rows' are meant to hold i32 fields, its stride 0x6 at blocks/blk01/base.yaml:2 is not a multiple "
         "of 4",
         1,
         nullptr,
         {{kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 6, count: 2}}"}}},
        {kVariant, "writes: [{in: ghost, at: 0, u8: 1}]", "unknown array 'ghost'"},
        {kVariant, "writes: [{in: [rows], at: 0, u8: 1}]",
         "'in' names one array, written alone: write in: rows"},
        {kVariant, "writes: [{in: {rows: 1}, at: 0, u8: 1}]", "'in' names one array, written alone, such as"},
        {kVariant, "writes: [{at: [0x10, 0x11], u8: 1}]",
         "an offset is one number, such as 0x10, not a list"},
        {kVariant, "extends: ghost", "unknown variant 'ghost'"},
        {kVariant, "extends:", "'extends' names no variant: name the one to start from, or remove the line"},
        {kVariant, "extends: []", "'extends' names no variant"},
        {kVariant, "extends: ~", "'extends' names no variant"},
        {kVariant, "extends: \"\"", "'extends' holds an empty name"},
        {kVariant, "extends:\n  - other\n  -", "a '-' alone, with no item after it"},
        {kVariant, "extends: [other, [first]]", "'extends' names a variant, or a list of variants"},
        {kVariant, "extends: {other: 1}", "'extends' names a variant, or a list of variants"},
        {kVariant, "extends: tuned", "cycle"},
        {kVariant, "writes: [{at: 0x10, u8: 0}]", "changes no byte"},
        {kVariant, "writes: []\n---\nwrites: []", "a second YAML document", 2},
        {kVariant, "# to do", "the file holds no data"},
        {"blocks/blk02/tuned.yaml", "writes: [{at: 0x0, u8: 1}]",
         "missing: each folder of blocks/ has a base.yaml", 1, "blocks/blk02/base.yaml"},
        {kOther, "extends: tuned", "nothing uses the variant 'other'"},
        {kOther, "tables: {t: {shape: [1], values: 1}}", "nothing uses the table blk01/t"},
        {"blocks/blk00/base.yaml", "envelope: 0x0..0x11",
         "overlaps blk01 (0x10..0x20) of blocks/blk01/base.yaml:1"},
        {"blocks/blk71/base.yaml", "envelope: 0x0..0x1", "unknown block 'blk71'"},
        // A range in another form than FROM..TO.
        {kBase, "envelope: [0x10, 0x20]",
         "a range is one value, its first offset, '..' and the offset past its end, not a list: write "
         "0x10..0x20"},
        {kBase, "envelope: [0x10..0x20]", "not a list: write 0x10..0x20"},
        {kBase, "envelope: {from: 0x10, to: 0x20}", "the offset past its end, such as 0x10..0x20, not a map"},
        {kBase, "envelope:", "such as 0x10..0x20: this one holds nothing"},
        {kBase, "arrays: {rows: {at: 0x10, stride: 6, count: 2}}", "missing field 'envelope'"},
        {kBase, "envelope: 0x10, 0x20", "the offset past its end: write 0x10..0x20"},
        {kBase, "envelope: 0x10 - 0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10-0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10 to 0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10...0x20", "write two dots, not three"},
        {kBase, "envelope: 0x10..", "this one has no end"},
        {kBase, "envelope: ..0x20", "this one has no first offset"},
        {kBase, "envelope: 0x10", "such as 0x10..0x20: a range has two ends"},
        {kBase, "envelope: 0x10..0x18..0x20", "a range has two ends, and one '..'"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 0x24, from: [0x0, 0x4]}]",
         "not a list: write 0x0..0x4"},
        {"blocks/outside/base.yaml", "writes: [{at: 0xc, i32: [1, 2]}]", "overlaps blk01"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x3923f4, i32: [1, 2]}]", "outside the record"},
        // A copy moves whole fields, each to a multiple of its width.
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 0x22, from: 0x0..0x4}]",
         "the copy moves the 4-byte field at 0x0 (blocks/outside/base.yaml:1) to 0x22, which is not a "
         "multiple of 4"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, f64: 1}]\ncopies: [{at: 0x24, from: 0x0..0x8}]",
         "the copy moves the 8-byte field at 0x0"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 0x24, from: 0x0..0x2}]",
         "the copy takes only part of the 4-byte field at 0x0"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u16: [1, 2]}]\ncopies: [{at: 0x24, from: 0x3..0x8}]",
         "the copy takes only part of the 2-byte field at 0x2"},
        {"blocks/outside/base.yaml",
         "writes: [{at: 0x0, u16: 1}]\ncopies:\n  - {at: 0x24, from: 0x0..0x2}\n  - {at: 0x31, from: "
         "0x24..0x26}",
         "the copy moves the 2-byte field at 0x24 (blocks/outside/base.yaml:3) to 0x31"},
        // The fields that the tables of fields say a copy and an array need.
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies:\n  - {at: 0x24}",
         "missing field 'from'", 3},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies:\n  - {from: 0x0..0x4}",
         "missing field 'at'", 3},
        {kBase, "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, count: 2}", "missing field 'stride'", 3},
        {kBase, "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8}", "missing field 'count'", 3},
        // Arrays: their order, and their elements against what holds them.
        {kBase, "envelope: 0x10..0x20\narrays: {rows: {in: rows, at: 0x10, stride: 8, count: 2}}",
         "the array 'rows' cannot lie in itself"},
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  a0: {at: 0x10, stride: 1, count: 1}\n" +
             [] {
                 std::string nested;
                 for (int level = 1; level <= 9; ++level) {
                     nested += "  a" + std::to_string(level) + ": {in: a" + std::to_string(level - 1) +
                               ", at: 0, stride: 1, count: 1}\n";
                 }
                 return nested;
             }(),
         "the array 'a8' would lie 9 deep, in 'a7': arrays lie at most 8 deep", 11},
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  halves: {in: rows, at: 0x2, stride: 3, count: 2}\n  rows: {at: "
         "0x10, "
         "stride: 8, count: 2}",
         "the array 'rows' is defined at line 4: define an array above the arrays that lie in it", 3},
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 2}\n  halves: {in: rows, at: "
         "0x2, stride: 3, count: 3}",
         "the array 'halves' overruns what holds it: 3 elements of 0x3 bytes from 0x2 end at 0xb, past the "
         "0x8 bytes "
         "of an element of 'rows'"},
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 3}",
         "the array 'rows' of 3 elements reaches outside blk01 (0x10..0x20): its element 2 lies at "
         "0x20..0x28, "
         "where blocks/blk01/other.yaml:1 writes",
         3,
         nullptr,
         {{kOther, "writes: [{in: rows, at: 0x4, u8: 1}]"}}},
        {kOther,
         "writes: [{in: rows, at: 0, u8: 1}]",
         "0xc is outside blk01 (0x10..0x20), in element 0 of the array 'rows' (blocks/blk01/base.yaml:2)",
         1,
         nullptr,
         {{kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 0xc, stride: 8, count: 2}}"}}},
        {kValues, "- {nodes: [top], claims: {blk71: empty}}", "unknown block 'blk71'"},
        {kValues, "- {nodes: [top], claims: {01: tuned}}",
         "unknown block '01': a block is named with 'blk' and two digits, as in 'blk01'"},
        {kValues, "- {nodes: [top], claims: {1: tuned}}", "as in 'blk01'"},
        {kValues, "- {nodes: [top], claims: {blk01: ghost}}", "unknown variant 'ghost' of blk01"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned.yaml}}",
         "unknown variant 'tuned.yaml' of blk01: a claim names the variant without '.yaml', as in 'tuned'"},
        {kValues, "- {nodes: [top, top/leaf, top], claims: {blk01: tuned}}",
         "'top' is named twice in the nodes of this value set: name each node once"},
        {kValues, "- nodes: [top]\n  claims:\n    blk01:", "names no variant"},
        {kValues, "- {nodes: [top], claims: {blk01: [tuned]}}",
         "the claim of blk01 names one variant, not a list"},
        {kValues, "- {nodes: [top], module: [m030], claims: {blk01: tuned}}", "'module' names one module"},
        // Left out, 'module' would give the set to every module: only where the list names them all.
        {kValues, "- {nodes: [top], module: [m060], claims: {blk01: tuned}}",
         "'module' names one module, written alone: write module: m060"},
        {kValues, "- {nodes: [top], module: [m030, m060], claims: {blk01: tuned}}",
         "leave it out for a set that is for every module"},
        {kValues, "- {nodes: [top], module: [m030, m090], claims: {blk01: tuned}}",
         "write a set for each module, or leave 'module' out for a set that is for every module"},
        {kValues, "- {nodes: [top], module: [m060, m060], claims: {blk01: tuned}}", "write module: m060"},
        {kValues, "- {nodes: [top], module: {m060: 1}, claims: {blk01: tuned}}", "write module: m060"},
        {kValues, "- nodes: [top]\n  module: m030, m060\n  claims: {blk01: tuned}",
         "'module' names one module, written alone: leave it out for a set that is for every module", 2},
        {kValues, "- nodes: [top]\n  module:\n  claims: {blk01: tuned}",
         "'module' names no module: write the one that the set is for; a set without 'module' is for every "
         "module",
         2},
        // A module in front of a node, or for the module's own node, which a set names with 'module'.
        {kValues, "- {nodes: [m030/top], claims: {blk01: tuned}}",
         "unknown node 'm030/top': a home path begins below the module, as in 'top', and a set for m030 "
         "alone "
         "says so with module: m030"},
        {kValues, "- {nodes: [m060], claims: {blk01: tuned}}",
         "unknown node 'm060': the module's own node is written '.', and a set for m060 alone says so"},
        // A set without its "- " runs on into the set above, whose first field it names again.
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\n  nodes: [top/leaf]\n  claims: {blk01: tuned}",
         "repeated key 'nodes', first at values/sets.yaml:1: does a new item of the list begin here, without "
         "its '- '?",
         3},
        {kValues, "- nodes: [top]\n  module: m030\n  module: m060\n  claims: {blk01: tuned}",
         "repeated key 'module', first at values/sets.yaml:2", 3},
        {kValues, "- {nodes: [top], claims: [blk01: tuned]}",
         "entries of a map in '[' and ']': a map on one line is written in '{' and '}'"},
        // A '*' names children in graph/ alone: the node without it would take its children's claims.
        {kValues, "- {nodes: [top/*], claims: {blk01: tuned}}",
         "unknown node 'top/*': a value set names each of its nodes by its home path, and a '*' names none"},
        {kValues, "- {nodes: [ghost], claims: {blk01: tuned}}", "unknown node 'ghost'"},
        {kValues, "- {nodes: [top], module: m090, claims: {blk01: tuned}}", "unknown module 'm090'"},
        {kValues, "- {nodes: [top], same_as: top/leaf}", "no claims of its own"},
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\n  same_as: top/leaf",
         "has claims of its own or shares those of another with same_as, not both"},
        {kValues, "", "the file holds no data"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top/leaf], same_as: null}",
         "'same_as' names one node by its home path, such as capture/standard, and these nodes share its "
         "claims"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- nodes: [top/leaf]\n  same_as: _",
         "'same_as' names one node by its home path"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- nodes: [top/leaf]\n  same_as:",
         "'same_as' names one node by its home path"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top/leaf], same_as: [top]}",
         "'same_as' names one node by its home path"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top], module: m060, same_as: top}",
         "m060/top is in two value sets, here and at values/sets.yaml:1"},
        {kGraph, "top:\ntop/Night:", "ill-formed key 'Night'"},
        {kGraph, "top:\ntop/a_key:", "ill-formed key 'a_key'"},
        {kGraph, "top:\ntop/auto:", "reserved"},
        {kGraph, "top:\nghost/leaf:", "unknown node 'ghost'"},
        {kGraph, "top: ghost/*", "unknown node 'ghost/*'"},
        {"graph/other.yaml", "top:", "repeated key 'top', first at graph/nodes.yaml:1"},
        {"graph/other.yaml", "leaf:\nside: [leaf, top/*]", "repeated key 'leaf'"},
        {kGraph, "top:\ntop/leaf: top", "cycle"},
        {"graph/modules.yaml", std::nullopt, "missing: there is no such file"},
        {kValues, std::nullopt, "missing: there is no such folder", 1, "values"},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, AnUnknownNameIsToldTheKnownNamesOfItsKindThatItIsNear) {
    const std::string other = "blocks/blk01/other.yaml";
    const std::string table = "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2], formula: {";
    const std::string empty = ", did you mean 'empty'? A claim of 'empty' holds the block at its base values";
    // Each case replaces one file, or two, and the message is the whole of what is expected: a name that no
    // known name is near gets no hint.
    const std::pair<Files, std::string> cases[] = {
        // Variants, in a claim and in `extends`: a letter off, two swapped, or another case.
        {{{kValues, "- {nodes: [top], claims: {blk01: tunde}}"}},
         "values/sets.yaml:1: unknown variant 'tunde' of blk01, did you mean 'tuned'?"},
        {{{kValues, "- {nodes: [top], claims: {blk01: TUNED}}"}},
         "values/sets.yaml:1: unknown variant 'TUNED' of blk01, did you mean 'tuned'?"},
        {{{kValues, "- {nodes: [top], claims: {blk01: emtpy}}"}},
         "values/sets.yaml:1: unknown variant 'emtpy' of blk01, did you mean 'empty'?"},
        {{{kValues, "- {nodes: [top], claims: {blk01: ghost}}"}},
         "values/sets.yaml:1: unknown variant 'ghost' of blk01"},
        {{{kValues, "- {nodes: [top], claims: {blk01: tnude}}"}},
         "values/sets.yaml:1: unknown variant 'tnude' of blk01"},
        {{{kVariant, "extends: othre"}, {other, "writes: [{at: 0x11, u8: 2}]"}},
         "blocks/blk01/tuned.yaml:1: unknown variant 'othre' of blk01, did you mean 'other'?"},
        // Not the variant itself, which it cannot extend.
        {{{kVariant, "extends: tunde"}}, "blocks/blk01/tuned.yaml:1: unknown variant 'tunde' of blk01"},
        {{{kVariant, "extends: [other tuned]"}, {other, "writes: [{at: 0x11, u8: 4}]"}},
         "blocks/blk01/tuned.yaml:1: unknown variant 'other tuned' of blk01: a name holds no space; is a ',' "
         "missing between two parents, as in [other, tuned]?"},

        // A word that claims nothing is told the name that does.
        {{{kValues, "- {nodes: [top], claims: {blk01: none}}"}},
         "values/sets.yaml:1: unknown variant 'none' of blk01" + empty},
        {{{kValues, "- {nodes: [top], claims: {blk01: Off}}"}},
         "values/sets.yaml:1: unknown variant 'Off' of blk01" + empty},
        {{{kValues, "- {nodes: [top], claims: {blk01: no}}"}},
         "values/sets.yaml:1: unknown variant 'no' of blk01" + empty},
        {{{kValues, "- {nodes: [top], claims: {blk01: 'null'}}"}},
         "values/sets.yaml:1: unknown variant 'null' of blk01" + empty},
        // Blocks: a number with another count of digits, a case, two letters swapped; a number past the last.
        {{{kValues, "- {nodes: [top], claims: {blk1: tuned}}"}},
         "values/sets.yaml:1: unknown block 'blk1', did you mean 'blk01'?"},
        {{{kValues, "- {nodes: [top], claims: {Blk001: tuned}}"}},
         "values/sets.yaml:1: unknown block 'Blk001', did you mean 'blk01'?"},
        {{{kValues, "- {nodes: [top], claims: {BLK01: tuned}}"}},
         "values/sets.yaml:1: unknown block 'BLK01', did you mean 'blk01'?"},
        {{{kValues, "- {nodes: [top], claims: {bkl01: tuned}}"}},
         "values/sets.yaml:1: unknown block 'bkl01', did you mean 'blk01'?"},
        {{{kValues, "- {nodes: [top], claims: {blk71: tuned}}"}},
         "values/sets.yaml:1: unknown block 'blk71': the blocks are blk00 to blk70"},
        {{{"blocks/blk1/base.yaml", "envelope: 0x0..0x1"}},
         "blocks/blk1/base.yaml:1: unknown block 'blk1', did you mean 'blk01'?"},
        // A block without a folder has no variants: the blocks near it that have the one named may be meant.
        {{{kValues, "- {nodes: [top], claims: {blk02: tuned}}"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk02: blk02 has no folder in blocks/, and so no "
         "variants but 'empty', did you mean 'blk01'?"},
        // A block whose digits are swapped, where the block meant has the variant.
        {{{kValues, "- {nodes: [top], claims: {blk10: tuned}}"},
          {"blocks/blk10/base.yaml", "envelope: 0x40..0x41"},
          {"blocks/blk10/other.yaml", "writes: [{at: 0x40, u8: 1}]"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk10: a near block has it, did you mean 'blk01'?"},
        {{{kValues, "- {nodes: [top], claims: {blk62: tuned}}"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk62: blk62 has no folder in blocks/, and so no "
         "variants but 'empty'"},
        // Modules: as near as each other, both are named.
        {{{kValues, "- {nodes: [top], module: M060, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'M060', did you mean 'm060'?"},
        {{{kValues, "- {nodes: [top], module: m090, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'm090', did you mean 'm030' or 'm060'?"},
        {{{kValues, "- {nodes: [top], module: m999, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'm999'"},
        // One set alone names a module near one that the list holds and no set names: either may be the slip.
        {{{kValues,
           "- {nodes: [top], module: m060, claims: {blk01: tuned}}\n- {nodes: [top/leaf], module: m030, "
           "claims: "
           "{blk01: tuned}}"},
          {"graph/modules.yaml", "[m030, m06]"}},
         "values/sets.yaml:1: unknown module 'm060', did you mean 'm030' or 'm06'? Or, if the module is "
         "'m060', write it so at graph/modules.yaml:1, in place of 'm06'"},
        // Nodes, by their home paths: in a value set, in `same_as`, as a child and as a parent.
        {{{kValues, "- {nodes: [top/laef], claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown node 'top/laef', did you mean 'top/leaf'?"},
        {{{kValues, "- {nodes: [TOP], claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown node 'TOP', did you mean 'top'?"},
        {{{kValues, "- {nodes: [ghost], claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown node 'ghost'"},
        {{{kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top/leaf], same_as: tpo}"}},
         "values/sets.yaml:2: unknown node 'tpo', did you mean 'top'?"},
        {{{kGraph, "top:\ntop/leaf:\nside: [top/laef]"}},
         "graph/nodes.yaml:3: unknown node 'top/laef', did you mean 'top/leaf'?"},
        {{{kGraph, "top:\ntop/leaf:\nside: tpo/*"}},
         "graph/nodes.yaml:3: unknown node 'tpo/*', did you mean 'top/*'?"},
        {{{kGraph, "top:\ntop/leaf:\nside: ghost/*"}}, "graph/nodes.yaml:3: unknown node 'ghost/*'"},
        {{{kGraph, "top:\ntpo/leaf:"}},
         "graph/nodes.yaml:2: unknown node 'tpo': a node's parent needs a line of its own, did you mean "
         "'top'?"},
        // Tables, by their names in the folder and with the folder in front.
        {{{kVariant, "writes: [{at: 0x10, u8: skyy}]\ntables: {sky: {shape: [1], values: 1}}"}},
         "blocks/blk01/tuned.yaml:1: unknown table 'skyy', did you mean 'sky'?"},
        // A letter l where a 1 belongs.
        {{{kVariant, "writes: [{at: 0x10, u8: [1, l5]}]"}},
         "blocks/blk01/tuned.yaml:1: unknown table 'l5': the letter l where a 1 belongs?"},
        {{{kVariant, "writes: [{at: 0x10, u8: blk01/skyy}]\ntables: {sky: {shape: [1], values: 1}}"}},
         "blocks/blk01/tuned.yaml:1: unknown table 'blk01/skyy', did you mean 'blk01/sky'?"},
        {{{kVariant, "writes: [{at: 0x10, u8: ghost}]\ntables: {sky: {shape: [1], values: 1}}"}},
         "blocks/blk01/tuned.yaml:1: unknown table 'ghost'"},
        // Arrays, of a write and of another array.
        {{{kVariant, "writes: [{in: rwos, at: 0, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown array 'rwos', did you mean 'rows'?"},
        {{{kBase,
           "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 8, count: 2}, halves: {in: row, at: 0x2, "
           "stride: 3, count: 2}}"}},
         "blocks/blk01/base.yaml:2: unknown array 'row', did you mean 'rows'?"},
        {{{kVariant, "writes: [{in: ghost, at: 0, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown array 'ghost'"},
        // Formulas, and the fields of a formula.
        {{{kVariant, table + "name: polyine, points: {0: 1, 1: 2}}}}"}},
         "blocks/blk01/tuned.yaml:2: unknown formula 'polyine', did you mean 'polyline'?"},
        {{{kVariant, table + "name: LUT}}}"}},
         "blocks/blk01/tuned.yaml:2: unknown formula 'LUT', did you mean 'lut'?"},
        {{{kVariant, table + "name: spline}}}"}}, "blocks/blk01/tuned.yaml:2: unknown formula 'spline'"},
        {{{kVariant, table + "nmae: polyline, points: {0: 1, 1: 2}}}}"}},
         "blocks/blk01/tuned.yaml:2: unknown field 'nmae', did you mean 'name'?"},
        // Fields of every map: a variant, a write, a table, a base, a value set. A longer name may hold two
        // slips, one of 3 to 5 letters one, and a shorter one only a change of case.
        {{{kVariant, "wirtse: [{at: 0x10, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'wirtse', did you mean 'writes'?"},
        {{{kVariant, "writse: [{at: 0x10, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'writse', did you mean 'writes'?"},
        {{{kVariant, "Writes: [{at: 0x10, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'Writes', did you mean 'writes'?"},
        {{{kVariant, "extend: other\nwrites: [{at: 0x10, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'extend', did you mean 'extends'?"},
        {{{kVariant, "writes: [{at: 0x10, i61: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'i61', did you mean 'i16'?"},
        {{{kVariant, "writes: [{AT: 0x10, u8: 1}]"}},
         "blocks/blk01/tuned.yaml:1: unknown field 'AT', did you mean 'at'?"},
        {{{kVariant, "writes: [{ta: 0x10, u8: 1}]"}}, "blocks/blk01/tuned.yaml:1: unknown field 'ta'"},
        {{{kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shpae: [1], values: 1}}"}},
         "blocks/blk01/tuned.yaml:2: unknown field 'shpae', did you mean 'shape'?"},
        {{{kBase, "envelop: 0x10..0x20"}},
         "blocks/blk01/base.yaml:1: unknown field 'envelop', did you mean 'envelope'?"},
        {{{kValues, "- {ndoes: [top], claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown field 'ndoes', did you mean 'nodes'?"},
        {{{kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top/leaf], sameas: top}"}},
         "values/sets.yaml:2: unknown field 'sameas', did you mean 'same_as'?"},
        {{{kValues, "- {nodes: [top], claims: {blk01: tuned}, colour: red}"}},
         "values/sets.yaml:1: unknown field 'colour'"},
    };
    ASSERT_EQ(error_of({}), "no error");
    for (const auto& [files, message] : cases) EXPECT_EQ(error_of(files), message);
}

TEST_F(Pqgen, SlipsInNumbersAndSyntaxAreRefusedAtTheirOwnLineWithTheirCause) {
    const std::string table = "writes: [{at: 0x10, u8: t}]\ntables:\n  t: ";
    const std::string floats = "writes: [{at: 0x10, f32: t}]\ntables:\n  t: ";
    const Slip cases[] = {
        // Hexadecimal in a float type, as written, from a table or from a formula's level.
        {kVariant, "writes: [{at: 0x10, f32: 0x3f800000}]",
         "'0x3f800000' is hexadecimal, but f32 holds floats: write the float"},
        {kVariant, "writes: [{at: 0x10, f64: -0X10}]", "'-0X10' is hexadecimal, but f64 holds floats"},
        {kVariant, floats + "{shape: [2], values: [1.5, 0x10]}",
         "'0x10' is hexadecimal, but f32 holds floats: write the float, such as 1.5, and not its bits; "
         "the f32 write at blocks/blk01/tuned.yaml:1 uses the table 't'"},
        {kVariant, floats + "{shape: [4], formula: {name: polyline, points: {0: 1, 3: 0x10}}}",
         "'0x10' is hexadecimal, but f32 holds floats"},
        // The rows of a table have its columns, even where none has.
        {kVariant, table + "\n    shape: [2, 3]\n    values:\n    - [1, 2]\n    - [3, 4]\n    - [5, 6]",
         "2 numbers where 3 belong, as the shape at blocks/blk01/tuned.yaml:4 gives 3 columns", 6},
        // A plus sign, wherever a number stands.
        {kVariant, "writes: [{at: 0x10, u8: +5}]", "'+5' has a plus sign: write the number without it"},
        {kVariant, "writes: [{at: 0x10, f32: +05}]", "'+05' has a plus sign"},
        {kVariant, "writes: [{at: +0x10, u8: 5}]", "'+0x10' has a plus sign"},
        {kVariant, "writes: [{at: 0x10, u8: 1 x +2}]", "'+2' has a plus sign"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {+1: 1}}]", "'+1' has a plus sign"},
        // Ranges, indices, counts and sizes, each named with its range.
        {kVariant, "writes: [{in: rows, at: 0, u8: {1-0: 1}}]", "'1-0' is reversed: write 0-1"},
        {kBase, "envelope: 0x20..0x10", "the range 0x20..0x10 is reversed: write 0x10..0x20"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {-1: 1}}]",
         "'-1' is negative: an index of 'rows' is a whole number from 0 to 1"},
        {kVariant, "writes: [{at: 0x10, u8: 1 x 1.5}]",
         "'1.5' is not a whole number: a repeat count is a whole number from 1 to 3744760"},
        {kVariant, "writes: [{at: 0x10, u8: 1 x 0}]", "'0' is too small: a repeat count"},
        {kVariant, table + "{shape: [-2], values: [1, 2]}", "'-2' is negative: a table's length"},
        {kVariant, table + "{shape: [2, 1], values: {0: 1, 2: 1}}",
         "'2' is too large: a row's index is a whole number from 0 to 1"},
        {kVariant, table + "{shape: [4], formula: {name: polyline, points: {0: 1, 1.5: 2, 3: 3}}}",
         "'1.5' is not a whole number: an index of the polyline"},
        {kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: -8, count: 2}}",
         "'-8' is negative: a stride"},
        // Floats beyond their type.
        {kVariant, "writes: [{at: 0x10, f64: 1e400}]",
         "1e400 does not fit f64, whose largest magnitude is about"},
        {kVariant, "writes: [{at: 0x10, f64: -1e-400}]", "-1e-400 does not fit f64: it is nearer to 0 than"},
        {kVariant, "writes: [{at: 0x10, f32: 1e-50}]", "1e-50 does not fit f32: it is nearer to 0 than"},
        // A number that a table or formula gives and the write's type cannot hold.
        {kVariant, table + "{shape: [3, 3], formula: {name: bowl, centre: 300, corners: [16, 32, 32, 16]}}",
         "the bowl's centre 300 does not fit u8 (0 to 255); "
         "the u8 write at blocks/blk01/tuned.yaml:1 uses the table 't'"},
        {kVariant, table + "{shape: [1], values: 300}", "300 does not fit u8 (0 to 255); the u8 write at"},
        {kVariant, "writes: [{at: 0x10, u16: t}]\ntables: {t: {shape: [4913, 2], formula: {name: lut}}}",
         "the table 't' is written as u16, but a lut's words are u32: write it as u32", 1},
        {kVariant, "writes: [{at: 0x10, u32: 18446744073709551616}]",
         "18446744073709551616 does not fit u32 (0 to 4294967295)"},
        // The parser gives up below the slip, or reads the text otherwise than it looks.
        {kVariant, "writes:\n  - {at: 0x10, u8: [1, 2]\n  - {at: 0x12, u8: 1}",
         "the '{' of this line is not closed", 2},
        {kVariant, "writes:\n  - {at: 0x10, u8: '1}\n  - {at: 0x12, u8: 1}",
         "the quote ' of this line is not closed", 2},
        {kVariant, "writes:\n  - {at: 0x10 # x, u8: [1, _, 2]}\n  - {at: 0x12, u8: 1}",
         "the '{' of this line is not closed: the '#' at column 15 begins a comment, which YAML drops with "
         "the "
         "rest of the line, its '}' too",
         2},
        {kVariant, "writes:\n  - at: 0x10, u8: 1}", "this '}' closes no bracket: is its '{' missing"},
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n  {at: 0x12, u8: 1}",
         "malformed YAML at or above line 3"},
        {kVariant, "writes:\n  - at 0x10\n    u8: 1", "malformed YAML at or above line 3"},
        {kVariant, "# one\rwrites: [{at: 0x10, u8: 1}]\r", "a carriage return alone"},
        {kVariant, "writes:\n\t- {at: 0x10, u8: 1}", "a tab in the indentation"},
        {kVariant, "writes: [{at: 0x10, u8: [10, 32,, 96]}]", "an empty item in this list"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {0, 1: 1}}]",
         "'0' has no value: between '{' and '}' a ','"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0: [1, 2, 3]\n    1: [4, 5]",
         "the value at blocks/blk01/tuned.yaml:5 has 3 and the value at blocks/blk01/tuned.yaml:6 has 2", 5},
        // A table that extends another has its shape, and gives what differs.
        {kVariant,
         table + "{shape: [3, 2], extends: u, values: {0: [1, 1]}}\n  u: {shape: [2, 3], values: [[1, 2, 3], "
                 "[4, 5, 6]]}",
         "the table 'u' has the shape [2, 3] (blocks/blk01/tuned.yaml:4), and a table that extends it has "
         "the same",
         3},
        {kVariant, table + "{shape: [1], extends: u}\n  u: {shape: [1], values: 1}",
         "a table that extends 'u' gives the values that differ: for the same numbers, name 'u' itself", 3},
        // The odd value out is the slip, even the first.
        {kVariant,
         "writes:\n- in: halves\n  at: 0\n  u8:\n    0:\n      0: [1]\n      1: [2, 3]\n    1: {0-1: [4, 5]}",
         "1 numbers where 2 belong, as in the value at blocks/blk01/tuned.yaml:7", 6},
        {kGraph, "top:\n  top/leaf:", "an indented line: the lines of graph/ are not indented"},
        {kGraph, "top:\ntop/leaf:\nside: top/leaf\n  side/inner:", "an indented line"},
        // A whole number with a thousands separator, which a list reads as two items where its other commas
        // have a space after them, or where a repeat stands beside it, wherever a whole number stands.
        {kVariant, "writes: [{at: 0x10, i32: [1,536, 2048]}]",
         "'1,536' reads as two items, 1 and 536, as a ',' separates items: for 1536, leave out the thousands "
         "separator; for two items, write 1, 536 with a space after the comma"},
        {kVariant, "writes:\n- at: 0x10\n  i16: [ 1166,  1556,\n         -1,317, 5]",
         "'-1,317' reads as two items, -1 and 317"},
        {kVariant, "writes: [{at: 0x10, i32: [1,234,567, 8]}]",
         "'1,234,567' reads as three items, 1, 234 and 567, as a ',' separates items: for 1234567, leave out "
         "the thousands separators; for three items, write 1, 234, 567 with a space after each comma"},
        {kVariant, "writes: [{at: 0x10, f32: [2000, 2,500]}]",
         "for 2500, leave out the thousands separator; for two items, write 2, 500 with a space after the "
         "comma; in a float, a decimal is written with a point, as in 2.500"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  i16: {0: [1,024, 2], 1: [3, 4]}",
         "'1,024' reads as two items, 1 and 024, as a ',' separates items: for 1024, leave out the thousands "
         "separator"},
        {kVariant, table + "{shape: [2, 2], values: {0: [1,100, 5], 1: [1, 2]}}",
         "'1,100' reads as two items"},
        {kVariant, "writes: [{at: 0x10, i32: [20,480 x 3]}]",
         "'20,480 x 3' reads as two items, 20 and 480 x 3"},
        {kVariant, "writes: [{at: 0x10, u8: [20 x 1,0]}]",
         "'20 x 1,0' reads as two items, 20 x 1 and 0, as a ',' separates items: a repeat count holds no "
         "',', so "
         "for 20 x 10 leave it out; for two items, write 20 x 1, 0 with a space after the comma"},
        {kVariant, "writes: [{at: 0x10, f32: [1.5 x 2,5]}]", "'1.5 x 2,5' reads as two items, 1.5 x 2 and 5"},
        {kVariant, "writes: [{at: 0x10, u16: [1 x 3,264]}]",
         "'1 x 3,264' reads as two items, 1 x 3 and 264, as a ',' separates items: for 1 x 3264, leave out "
         "the thousands separator; for two items, write 1 x 3, 264 with a space after the comma"},
        {kVariant, "writes: [{at: 0x10, u8: [1, -, 3]}]",
         "'-' is not a number: a hole, which leaves the field as it is, is written _"},
        {kVariant, "writes: [{at: 0x10, u8: 20 x 1,0}]",
         "'20 x 1,0': between '{' and '}' a ',' ends an entry, so this one ends before '0', which is left no "
         "value; "
         "a repeat count takes a whole number, so write 20 x 10, or [20 x 1, 0] for two items"},
        {kVariant, "writes: [{at: 0x10, i32: 7,5}]",
         "'7,5': between '{' and '}' a ',' ends an entry, so this one ends before '5', which is left no "
         "value; 'i32' "
         "takes a whole number, so write 75, or [7, 5] for two items"},
        {"blocks/blk01/base.yaml",
         "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 0x4, count: 1,0}}",
         "'1,0': between '{' and '}' a ',' ends an entry, so this one ends before '0', which is left no "
         "value; "
         "'count' takes a whole number, so write 10"},
        {kVariant, "writes: [{at: 0x10, u8: 128 x 3,264}]",
         "'128 x 3,264': between '{' and '}' a ',' ends an entry, so this one ends before '264', which is "
         "left no value: for 128 x 3264, leave out the thousands separator; for two items, write [128 x 3, "
         "264]"},
        {kVariant, "writes: [{in: rows, at: 0, f64: {0: 7,500, 1: 2.0}}]",
         "'7,500': between '{' and '}' a ',' ends an entry, so this one ends before '500', which is left no "
         "value: for 7500, leave out the thousands separator; for two items, write [7, 500]; for a decimal, "
         "write 7.500"},
        {kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 8, count: 1,024}}",
         "'1,024': between '{' and '}' a ',' ends an entry, so this one ends before '024', which is left no "
         "value: for 1024, leave out the thousands separator"},
        {kBase, "envelope: 0x10..0x20\narrays:\n  rows:\n    at: 0x10\n    stride: 8\n    count: 2,000",
         "'2,000' has a thousands separator, which an array's count is written without: for 2000, leave out "
         "the thousands separator"},
        // Nothing before the 'x': that is the slip, whatever the separator after it.
        {kVariant, "writes:\n- at: 0x10\n  u8: [x 4,536, 2]", "nothing stands before the 'x'"},
        {kVariant, "writes:\n- at: 0x10\n  u8: 1 x 3,264",
         "'1 x 3,264' is not a repeat as written: for 1 x 3264, leave out the thousands separator; for two "
         "items, write [1 x 3, 264]"},
        {kVariant, "writes:\n- at: 0x10\n  u8: 20,480 x 3",
         "'20,480 x 3' is not a repeat as written: for 20480 x 3, leave out the thousands separator; for two "
         "items, write [20, 480 x 3]"},
        {kVariant, "writes:\n- at: 0x10\n  f32: 20,480 x 3",
         "'20,480 x 3' is not a repeat as written: for 20480 x 3, leave out the thousands separator; for two "
         "items, write [20, 480 x 3]; a decimal is written with a point, as in 20.480 x 3"},
        {kVariant, "writes:\n- at: 0x10\n  i32: -1,536",
         "'-1,536' is not a number: for -1536, leave out the thousands separator; for two items, write [-1, "
         "536]"},
        {kVariant, table + "{shape: [3, 3], formula: {name: bowl, centre: 10, corners: [6,050, 62, 64, 61]}}",
         "'6,050' reads as two items, 6 and 050, as a ',' separates items: for 6050, leave out the thousands "
         "separator"},
        {kVariant, table + "{shape: [3, 3], formula: {name: bowl, centre: 10, corners: [16, 32, 32, 1,116]}}",
         "'1,116' reads as two items"},
        {kVariant, table + "{shape: [4913, 2], formula: {name: lut, points: [[16, 0, 0, 16, 1,022, 0, 36]]}}",
         "'1,022' reads as two items, 1 and 022"},
        {kVariant, table + "{shape: [4], formula: {name: polyline, points: {0: 1,023, 3: 0}}}",
         "'1,023': between '{' and '}' a ',' ends an entry"},
        {kVariant, table + "{shape: [1300], formula: {name: polyline, points: {0: 1, 1,200: 2, 1299: 3}}}",
         "'1,200': between '{' and '}' a ',' ends an entry, so '1' is left no value and '200' is a key of "
         "its own: for 1200, leave out the thousands separator"},
        {kVariant, table + "{shape: [2, 1,024], values: 1}", "'1,024' reads as two items, 1 and 024"},
        {kVariant, table + "{shape: [1,024], values: 1}", "'1,024' reads as two items, 1 and 024"},
        // A '#' typed in the middle of a line inside brackets, which would drop the items after it.
        {kVariant, "writes:\n- at: 0x10\n  i16: [ -612,   641,  # nominal 1157,   285,\n         5, 6]",
         "the '#' at column 24 makes the rest of the line a comment, but '1157,   285,' after it reads as "
         "more items of the list in '[ ]', which YAML would drop, moving the items below into their places: "
         "put the comment at the end of the line, after its last item",
         3},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2,  # nominal 3,\n    4 x 2, 5,  # 16\n    _, 9]  # 32",
         "'3,' after it reads as more items", 3},
        {kVariant,
         "writes:\n- at: 0x10\n  u8: [1, 2,\n    3, 4,  # nominal 5, 6, 7, 8, 9, 10, 11, 12,\n    13]",
         "'5, 6, 7, 8, 9, 10, 11, ...' after it", 4},
        {kVariant, "writes:\n- at: 0x10\n  f32: [1, 2,  # .5, .5,\n    5]",
         "'.5, .5,' after it reads as more items", 3},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2,  #, 3, 4,\n    5]",
         "'3, 4,' after it reads as more items", 3},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2,  # nominal 3]", "'3]' after it reads as more items"},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2,\n    # 3, 4,\n    5]",
         "the '#' at column 5 makes the line a comment, but '3, 4,' after it reads as more items of the list "
         "in '[ ]', which YAML would drop, moving the items below into their places: delete the line if they "
         "are meant to go, or else the '#'",
         4},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2,#nominal 3, 4,\n    5]", "the '#' at column 13", 3},
        {kVariant, "writes:\r\n- at: 0x10\r\n  u8: [1, 2,\t# nominal 3, 4,\r\n    5]", "the '#' at column 14",
         3},
        {kVariant, "writes:\n- {at: 0x10,  # nominal u8: 1}\n",
         "'u8: 1}' after it reads as more entries of the map", 2},
        {kVariant, "writes: [{in: rows, at: 0, u8: {0: 1,  # 1: 2}}]",
         "'1: 2}}]' after it reads as more entries of the map in '{ }'"},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, NumbersAndFilesBuildAsTheTunerMeant) {
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        // Subnormals, in both float types.
        {"writes: [{at: 0x10, f64: 1e-320}]", {0xe8, 0x07, 0, 0, 0, 0, 0, 0}},
        {"writes: [{at: 0x10, f32: 1e-40}]", {0xc2, 0x16, 0x01, 0}},
        {"writes: [{at: 0x10, f32: 1e+0}]", {0, 0, 0x80, 0x3f}},
        {"writes: [{at: 0x10, u8: 0X1f}]", {0x1f}},
        // Every element that a map names, by one key or by several; rows has two elements, 8 bytes apart.
        {"writes:\n- in: rows\n  at: 0\n  u8: {'0 ,  1 - 1': 7}", {7, 0, 0, 0, 0, 0, 0, 0, 7}},
        {"writes:\n- in: rows\n  at: 0\n  u8: {' 1 - 1 ': 8, '0 ': 7}", {7, 0, 0, 0, 0, 0, 0, 0, 8}},
        {"writes:\r\n  - {at: 0x10, u8: [5,\r\n          6]}\r\n", {5, 6}},
        // A list written without spaces reads as it is written, on one line or more.
        {"writes: [{at: 0x10, i16: [1,536]}]", {1, 0, 0x18, 0x02}},
        {"writes: [{at: 0x10, u16: [1,2,\n    3,536]}]", {1, 0, 2, 0, 3, 0, 0x18, 0x02}},
        // Comments of words inside brackets, or of a number alone, drop no item.
        {"writes:\n- at: 0x10\n  u8: [1, 2,  # nominal\n    # rows of the bowl\n    3, 4,  # 16\n"
         "    5, 6,  # nominal in columns 1, 6\n    7,  # nominal: 1st, 3rd,\n    8]  # 32",
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"writes: [{at: 0x10,  # the first field\n  u8: 9}]", {9}},
    };
    for (const auto& [content, bytes] : cases) {
        const pqgen::Bytes start = content_of({{kVariant, content}});
        EXPECT_THAT(pqgen::Bytes(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(bytes.size())),
                    testing::ElementsAreArray(bytes))
            << content;
    }
}

TEST_F(Pqgen, ParentsMayNotDisagreeUnlessAnHeirOfBothDecides) {
    const char* first = "blocks/blk01/first.yaml";
    const char* second = "blocks/blk01/second.yaml";
    const std::string both = "extends: [first, second]";
    const struct {
        Files files;
        const char* outcome;  ///< the error, or the first byte of the content
    } cases[] = {
        {{{first, "writes: [{at: 0x10, u16: 1}]"},
          {second, "writes: [{at: 0x10, u16: 0x101}]"},
          {kVariant, both}},
         "blocks/blk01/tuned.yaml:1: first and second write 0x10 differently, at blocks/blk01/first.yaml:1 "
         "and blocks/blk01/second.yaml:1: write it in tuned to choose"},
        // Alike, or only one of them writes the place.
        {{{first, "writes: [{at: 0x10, u16: 1}]"}, {second, "writes: [{at: 0x10, u8: 1}]"}, {kVariant, both}},
         "\x01"},
        // second extends first, so its write is meant to go over first's.
        {{{first, "writes: [{at: 0x10, u8: 1}]"},
          {second, "extends: first\nwrites: [{at: 0x10, u8: 2}]"},
          {kVariant, both}},
         "\x02"},
        // Both extend other, and only second changes what other wrote.
        {{{kOther, "writes: [{at: 0x10, u8: 1}, {at: 0x11, u8: 1}]"},
          {first, "extends: other\nwrites: [{at: 0x11, u8: 3}]"},
          {second, "extends: other\nwrites: [{at: 0x10, u8: 2}]"},
          {kVariant, both}},
         "\x02"},
        // The variant decides, or an heir of both does.
        {{{first, "writes: [{at: 0x10, u8: 1}]"},
          {second, "writes: [{at: 0x10, u8: 2}]"},
          {kVariant, both + "\nwrites: [{at: 0x10, u8: 3}]"}},
         "\x03"},
        {{{first, "writes: [{at: 0x10, u8: 1}]"},
          {second, "writes: [{at: 0x10, u8: 2}]"},
          {kOther, both + "\nwrites: [{at: 0x10, u8: 3}]"},
          {kVariant, "extends: [other, second]"}},
         "\x03"},
        // second descends from other by way of first, so it goes over other's write.
        {{{kOther, "writes: [{at: 0x10, u8: 1}]"},
          {first, "extends: other"},
          {second, "extends: first\nwrites: [{at: 0x10, u8: 2}]"},
          {kVariant, "extends: [other, second]"}},
         "\x02"},
        // first's writers of the place are several, so the whole lineage tells: second disagrees with third,
        // or descends from both and goes over them.
        {{{kOther, "writes: [{at: 0x10, u8: 1}]"},
          {"blocks/blk01/third.yaml", "writes: [{at: 0x10, u8: 1}]"},
          {first, "extends: [other, third]"},
          {second, "extends: other\nwrites: [{at: 0x10, u8: 2}]"},
          {kVariant, both}},
         "blocks/blk01/tuned.yaml:1: third and second write 0x10 differently, at blocks/blk01/third.yaml:1 "
         "and "
         "blocks/blk01/second.yaml:2: write it in tuned to choose"},
        {{{kOther, "writes: [{at: 0x10, u8: 1}]"},
          {"blocks/blk01/third.yaml", "writes: [{at: 0x10, u8: 1}]"},
          {first, "extends: [other, third]"},
          {second, "extends: [other, third]\nwrites: [{at: 0x10, u8: 2}]"},
          {kVariant, both}},
         "\x02"},
        // A grandparent disagrees with a parent.
        {{{kOther, "writes: [{at: 0x10, u8: 1}]"},
          {first, "extends: other"},
          {second, "writes: [{at: 0x10, u8: 2}]"},
          {kVariant, both}},
         "blocks/blk01/tuned.yaml:1: other and second write 0x10 differently, at blocks/blk01/other.yaml:1 "
         "and "
         "blocks/blk01/second.yaml:1: write it in tuned to choose"},
        // The conflict lies in tuned, which extends both; other only inherits it.
        {{{first, "writes: [{at: 0x10, u8: 1}]"},
          {second, "writes: [{at: 0x10, u8: 2}]"},
          {kOther, "extends: tuned"},
          {kVariant, both}},
         "blocks/blk01/tuned.yaml:1: first and second write 0x10 differently, at blocks/blk01/first.yaml:1 "
         "and "
         "blocks/blk01/second.yaml:1: write it in tuned to choose"},
        {{{first, "extends: second"},
          {second, "extends: other"},
          {kOther, "extends: first"},
          {kVariant, "extends: first"}},
         "blocks/blk01/other.yaml:1: cycle: first extends second at blocks/blk01/first.yaml:1, second "
         "extends "
         "other at blocks/blk01/second.yaml:1, other extends first at blocks/blk01/other.yaml:1"},
    };
    // Each variant also writes a byte of its own, past those above, so that no two give the same bytes.
    const auto own_bytes = [](Files files) {
        std::size_t at = 0x18;
        for (auto& [file, content] : files) {
            const std::string own = "{at: " + pqgen::hex(at++) + ", u8: 1}";
            const std::size_t list = content.find("writes: [");
            content = list == std::string::npos ? content + "\nwrites: [" + own + "]"
                                                : content.insert(list + 9, own + ", ");
        }
        return files;
    };
    for (const auto& c : cases) {
        const Files files = own_bytes(c.files);
        const std::string outcome = error_of(files);
        if (outcome != "no error") {
            EXPECT_EQ(outcome, c.outcome);
            continue;
        }
        EXPECT_EQ(content_of(files).at(0), static_cast<std::uint8_t>(*c.outcome)) << files.at(kVariant);
    }
}

TEST_F(Pqgen, NumbersArePackedLittleEndian) {
    EXPECT_THAT(content_of({{kVariant,
                             "writes: [{at: 0x10, i8: -1}, {at: 0x12, u16: 0x1234}, {at: 0x14, f32: -0.0},"
                             "         {at: 0x18, f64: 1}]"}}),
                ElementsAre(0xff, 0, 0x34, 0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f));
}

TEST_F(Pqgen, WritesChooseElementsOfNestedArraysAndLieOverWhatTheyExtend) {
    EXPECT_THAT(content_of({{kOther, "writes: [{in: halves, at: 0, u8: 1 x 3}]"},
                            {kVariant,
                             "extends: other\n"
                             "writes: [{in: halves, at: 0, u8: {0: {1: [_, 2, 2]}, 1: {0-1: [3, _, 3]}}}]"}}),
                ElementsAre(0, 0, 1, 1, 1, 1, 2, 2, 0, 0, 3, 1, 3, 3, 1, 3));
}

TEST_F(Pqgen, TablesRepeatAndExtendOneAnother) {
    EXPECT_THAT(content_of({{kVariant,
                             "writes: [{at: 0x10, u8: [first x 2, second]}, {at: 0x1c, i16: pair}]\n"
                             "tables:\n"
                             "  pair: {shape: [2], values: [1, 2]}\n"
                             "  first: {shape: [2, 2], values: {0-1: pair}}\n"
                             "  second: {shape: [2, 2], extends: first, values: {1: [_, 9]}}"}}),
                ElementsAre(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 9, 1, 0, 2, 0));
}

TEST_F(Pqgen, FormulasFillTheirTablesAndRefuseBadParameters) {
    const auto table = [](const std::string& shape, const std::string& formula) {
        return Files{{kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: " + shape +
                                    ", formula: {name: " + formula + "}}}"}};
    };
    EXPECT_THAT(content_of(table("[16]", "polyline, points: {0: 9, 2: 4, 3: 0, 15: 24}")),
                ElementsAre(9, 7, 4, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24));
    EXPECT_THAT(content_of(table("[3, 5]", "bowl, centre: 0, corners: [100, 200, 0, 100], bend: 0.5")),
                ElementsAre(100, 35, 18, 49, 200, 36, 9, 0, 15, 108, 0, 7, 6, 21, 100, 0));

    const std::pair<const char*, const char*> faults[] = {
        {"spline", "unknown formula 'spline'"},
        {"polyline, points: {0: 1, 3: 1, 2: 1}", "the indices must rise from 0"},
        {"polyline, points: {0: 1, 4: 1}", "the last index must be 3"},
        {"bowl, centre: 1, corners: [1, 2, 3]", "expected four corners"},
        {"lut, points: [[0, 0, 17, 1, 0, 0, 0]]", "expected a number from 0 to 16"},
        {"lut, points: [[0, 0, 0, 1, 0, 1024, 0]]", "expected a number from 0 to 1023"},
        {"lut, points: [[0, 0, 0, 1, 0, 0]]", "expected i, j, k, a reach and one or two triples"},
        {"lut, points: []", "'points' holds no point: write one, or remove the line for the identity"},
        {"polyline, points: {0: 1, 3: 2.5}",
         "'2.5' makes the formula give floats, but u8 holds integers: write its levels without a point or "
         "exponent; the u8 write at blocks/blk01/tuned.yaml:1 uses the table 't'"},
    };
    for (const auto& [formula, reason] : faults) {
        EXPECT_EQ(error_of(table("[2, 2]", formula)), std::string(kVariant) + ":2: " + reason);
    }
}

TEST_F(Pqgen, EqualTablesAreStoredOnce) {
    const Files files = pqgen::emit(read({
        {kBase, "envelope: 0x0..0x1000\nwrites: [{at: 0x0, u8: 7 x 1024}]"},
        {kVariant,
         "writes: [{at: 0x400, u8: 7 x 1024}, {at: 0x800, u8: 8 x 1024}, {at: 0xc00, u8: 8 x 1024}]"},
    }));
    EXPECT_EQ(files.at("values/value_tables.bin"), std::string(1024, 8));
}

TEST_F(Pqgen, NodesGetTheirOwnSourcesAndTheRootLoadsLast) {
    const Files files = pqgen::emit(read({}));
    EXPECT_THAT(files.at("values/sets/pq_setting_k402fen_base_m060_top.cpp"),
                HasSubstr("namespace pq::morvane::tolp::k402fen::m060::top {"));
    EXPECT_THAT(files.at("graph.cpp"),
                testing::ContainsRegex("m030_top_leaf.cpp.*m060_top_leaf.cpp.*/pq_setting_k402fen.cpp"));
}

// A home path may be longer than a file system lets a name be, and so would be the name of its sources. The
// write itself, through a draft whose name is 4 characters longer, shows what a file system takes.
TEST_F(Pqgen, TheSourcesOfTheLongestHomePathsHaveNamesThatCanBeWritten) {
    std::string graph = "top:\ntop/leaf:\n";
    std::string path = "top";
    for (char last = 'a'; last <= 'j'; ++last) graph += (path += "/" + std::string(21, 'k') + last) + ":\n";
    graph += path.substr(0, path.size() - 1) + "z:\n";  // as long, and alike up to its last letter
    // Below the 9th level, sources whose names would be 251 and 252 characters long: with the draft's ".new",
    // the longest name that a file system takes, and one more.
    const std::string ninth = path.substr(0, path.rfind('/'));
    graph += ninth + "/fitsall:\n" + ninth + "/overflow:\n";
    const fs::path out = folder_ / "out";
    const Files files =
        pqgen::emit(read({{kGraph, graph}, {kValues, "- {nodes: [" + path + "], claims: {blk01: tuned}}"}}));
    ASSERT_NO_THROW(pqgen::write_files(out, files));

    int sources = 0;
    int whole = 0;  // named after the whole home path, to its last key
    for (const auto& entry : fs::directory_iterator(out / "graph")) {
        ++sources;
        const std::string name = entry.path().filename().string();
        if (name.size() > 11 && name.compare(name.size() - 11, 11, "fitsall.cpp") == 0) ++whole;
    }
    EXPECT_EQ(sources, 1 + 2 * 16);  // the root's, and each module's with its 15 nodes: no two names alike
    EXPECT_EQ(whole, 2);
    std::istringstream units(files.at("graph.cpp") + files.at("values.cpp"));
    for (std::string line; std::getline(units, line);) {
        if (line.find("#include") == std::string::npos) continue;
        const std::string name = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
}

// Or the build, which watches only the units, would keep the old claims and children.
TEST_F(Pqgen, ATranslationUnitChangesWithTheSourcesThatItIncludes) {
    const Files before = pqgen::emit(read({{kGraph, "top:\ntop/leaf:\nside:"}}));
    const Files after =
        pqgen::emit(read({{kGraph, "top:\ntop/leaf:\nside: top/leaf"},
                          {kValues, "- {nodes: [top], claims: {blk01: tuned, blk02: empty}}"}}));
    EXPECT_NE(before.at("graph.cpp"), after.at("graph.cpp"));
    EXPECT_NE(before.at("values.cpp"), after.at("values.cpp"));
}

TEST_F(Pqgen, ARerunLeavesUnchangedFilesAlone) {
    const fs::path out = folder_ / "out";
    pqgen::write_files(out, pqgen::emit(read({})));
    const auto long_ago = fs::last_write_time(out / "values.cpp") - std::chrono::hours(1);
    fs::last_write_time(out / "values.cpp", long_ago);

    pqgen::write_files(out, pqgen::emit(read({{kGraph, "top:"}})));
    EXPECT_EQ(fs::last_write_time(out / "values.cpp"), long_ago);
}

}  // namespace
}  // namespace pqgen_test
