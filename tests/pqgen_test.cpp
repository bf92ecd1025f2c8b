/*
 * Gives pqgen small sets of YAML data and checks what comes of them: the message that refuses
 * them, the bytes of a variant, or the C++ sources and binary file made from them. A test starts
 * from the fixture's own files and passes only those that it replaces or adds, so a case shows
 * just what it is about. Refusals go through expect_refused, or through error_of where the whole
 * message counts, and "no error" stands for data that builds. Bytes come from content_of, whose
 * first byte lies at 0x10, the start of blk01's envelope, unless a case moves it. The last tests
 * run the full path, from read to emit to write_files, and look at the text or at the files on
 * disk.
 */
#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
         "bytes long (blocks/blk01/base.yaml:2) and has room for 1 from 0x4"},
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
        // A write alone that chooses past a count is told with the count's line; where several do, the count
        // is the slip, as one short that every write then passes.
        {kVariant, "writes: [{in: rows, at: 0, u8: {1-2: 1}}]",
         "'2' is too large: an index of 'rows' is a whole number from 0 to 1, as the count at "
         "blocks/blk01/base.yaml:2 gives the array 2 elements"},
        // Indices that no count within the record could hold ask for none.
        {kVariant,
         "writes: [{in: rows, at: 0, u8: {18446744073709551615: 1}}, {in: rows, at: 1, u8: {5000000000: 1}}]",
         "'18446744073709551615' is too large: an index of 'rows' is a whole number from 0 to 1"},
        {kBase,
         "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 8, count: 1}}\n"
         "writes: [{in: rows, at: 0, u8: {0-1: 1}}]",
         "the array 'rows' has 1 element, but the writes at blocks/blk01/base.yaml:3 and "
         "blocks/blk01/tuned.yaml:1 choose elements up to 1: is its count meant to be 2? If the array is "
         "meant "
         "to have 1 element, choose from 0 to 0 in those writes",
         2,
         nullptr,
         {{kVariant, "writes: [{in: rows, at: 0x1, u8: {1: 2}}]"}}},
        // An envelope that ends within an element of an array that begins in it is the slip, not the write
        // that fits the element.
        {kVariant,
         "writes: [{in: rows, at: 0x6, u8: 1}]",
         "the envelope 0x10..0x1e of blk01 ends within element 1 of the array 'rows' "
         "(blocks/blk01/base.yaml:2), "
         "short of what the write at blocks/blk01/tuned.yaml:1 writes: is it meant to be 0x10..0x1f?",
         1,
         kBase,
         {{kBase, "envelope: 0x10..0x1e\narrays: {rows: {at: 0x10, stride: 8, count: 2}}"}}},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [3], values: [1, 2]}}", "wrong shape"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2, 1], values: {0: 1}}}",
         "1 rows where 2"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [1], values: t}}", "cycle"},
        {kVariant,
         "writes: [{at: 0x10, u8: t}]\ntables:\n  t: {shape: [1], extends: u}\n  u: {shape: [1], values: t}",
         "cycle: blk01/t is made from blk01/u at blocks/blk01/tuned.yaml:3, blk01/u is made from blk01/t at "
         "blocks/blk01/tuned.yaml:4"},
        {kVariant, "writes: [{at: 0x1c, i32: [1, 2]}]",
         "0x20 is outside blk01 (0x10..0x20, the envelope at blocks/blk01/base.yaml:1)"},
        {kVariant, "writes:\n- {at: 0x10, i32: 1}\n- {at: 0x13, u8: 1}",
         "0x13 is written twice, here and at blocks/blk01/tuned.yaml:2"},
        // A write that an array's element reaches is told with the array's line, whose bounds may have moved;
        // two writes in one element are not the array's slip.
        {kVariant, "writes:\n- {at: 0x18, u8: 1}\n- {in: rows, at: 0, u8: [1, 2]}",
         "0x18 is written twice, here, in element 1 of the array 'rows' (blocks/blk01/base.yaml:2), and at "
         "blocks/blk01/tuned.yaml:2"},
        {kVariant, "writes:\n- {in: rows, at: 0, u16: [1, 2]}\n- {at: 0x19, u8: 1}",
         "0x19 is written twice, here and at blocks/blk01/tuned.yaml:2, in element 1 of the array 'rows' "
         "(blocks/blk01/base.yaml:2)"},
        {kVariant, "writes:\n- {in: rows, at: 0, u8: [1, 2]}\n- {in: rows, at: 0, u8: {1: 3}}",
         "0x18 is written twice, here and at blocks/blk01/tuned.yaml:2"},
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
         "'in' names one array, and this is a list: write in: rows"},
        {kVariant, "writes: [{in: {rows: 1}, at: 0, u8: 1}]",
         "'in' names one array, and this is a map: write in: rows"},
        {kVariant, "writes: [{at: [0x10, 0x11], u8: 1}]",
         "'at' is one offset, such as 0x10, and this is a list: write one alone, as in 'at: 0x10'"},
        {kVariant, "extends: ghost", "unknown variant 'ghost'"},
        {kVariant, "extends:", "'extends' names no variant: name the one to start from, or remove the line"},
        {kVariant, "extends: []", "'extends' names no variant"},
        {kVariant, "extends: ~", "'extends' names no variant"},
        {kVariant, "extends: \"\"", "'extends' holds an empty name"},
        {kVariant, "extends:\n  - other\n  -", "a '-' alone, with no item after it"},
        {kVariant, "extends: [other, [first]]", "'extends' names variants, and this item is a list"},
        {kVariant, "extends: {other: 1}",
         "'extends' names variants, and this is a map: write extends: [common]"},
        {kVariant, "extends: tuned", "cycle"},
        {kVariant, "writes: [{at: 0x10, u8: 0}]", "changes no byte"},
        {kVariant, "writes: []\n---\nwrites: []", "a second YAML document", 2},
        {kVariant, "# to do", "the file holds no data"},
        {"blocks/blk02/tuned.yaml", "writes: [{at: 0x0, u8: 1}]",
         "missing: each folder of blocks/ has a base.yaml", kNoLine, "blocks/blk02/base.yaml"},
        {kOther, "extends: tuned", "nothing uses the variant 'other'"},
        {kOther, "tables: {t: {shape: [1], values: 1}}", "nothing uses the table blk01/t"},
        {"blocks/blk00/base.yaml", "envelope: 0x0..0x11",
         "overlaps blk01 (0x10..0x20) of blocks/blk01/base.yaml:1"},
        {"blocks/blk71/base.yaml", "envelope: 0x0..0x1", "unknown block 'blk71'"},
        // A range in another form than FROM..TO.
        {kBase, "envelope: [0x10, 0x20]",
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a list: write envelope: 0x10..0x20"},
        {kBase, "envelope: [0x10..0x20]", "and this is a list: write envelope: 0x10..0x20"},
        {kBase, "envelope: {from: 0x10, to: 0x20}",
         "the offset past its end, such as 0x10..0x20, and this is a map"},
        {kBase, "envelope:", "such as 0x10..0x20, and nothing is written after it"},
        {kBase, "arrays: {rows: {at: 0x10, stride: 6, count: 2}}", "missing field 'envelope'"},
        {kBase, "envelope: 0x10, 0x20", "the offset past its end: write 0x10..0x20"},
        {kBase, "envelope: 0x10 - 0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10-0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10 to 0x20", "write 0x10..0x20"},
        {kBase, "envelope: 0x10...0x20",
         "'envelope' is a range, one value: its first offset, '..' and the offset "
         "past its end: write two dots, not three"},
        {kBase, "envelope: 0x10..0x2g",
         "'0x2g' is not a whole number: the end of 'envelope' is a whole number"},
        {kBase, "envelope: 0x10..", "this one has no end"},
        {kBase, "envelope: ..0x20", "this one has no first offset"},
        {kBase, "envelope: 0x10", "such as 0x10..0x20: a range has two ends"},
        {kBase, "envelope: 0x10..0x18..0x20", "a range has two ends, and one '..'"},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 0x24, from: [0x0, 0x4]}]",
         "and this is a list: write from: 0x0..0x4"},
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
        // A copy takes no bytes that a copy writes, in whichever order they stand: it is told where they come
        // from, through as many copies as hand them on.
        {"blocks/outside/base.yaml",
         "writes: [{at: 0x0, u16: 1}]\ncopies:\n  - {at: 0x24, from: 0x0..0x2}\n  - {at: 0x31, from: "
         "0x24..0x26}",
         "the copy reads 0x24..0x26, which the copy at blocks/outside/base.yaml:3 writes, so what it takes "
         "would hang on the order of the copies: copy from 0x0..0x2, where they come from",
         4},
        {"blocks/outside/base.yaml",
         "writes: [{at: 0x0, u16: [1, 2]}]\ncopies:\n  - {at: 0x50, from: 0x40..0x44}\n"
         "  - {at: 0x40, from: 0x24..0x28}\n  - {at: 0x24, from: 0x0..0x4}",
         "which the copy at blocks/outside/base.yaml:4 writes, so what it takes would hang on the order of "
         "the "
         "copies: copy from 0x0..0x4, where",
         3},
        {"blocks/outside/base.yaml",
         "writes: [{at: 0x0, u16: [1, 2]}]\ncopies:\n  - {at: 0x24, from: 0x0..0x4}\n"
         "  - {at: 0x40, from: 0x20..0x26}",
         "the copy reads 0x20..0x26, of which 0x24..0x26, which the copy at blocks/outside/base.yaml:3 "
         "writes, so what it takes would hang on the order of the copies: copy those bytes in a copy of "
         "their own, from 0x0..0x2",
         4},
        {"blocks/outside/base.yaml",
         "writes: [{at: 0x0, u8: 1}]\ncopies:\n  - {at: 0x40, from: 0x50..0x52}\n"
         "  - {at: 0x50, from: 0x40..0x42}",
         "the copies hand those bytes on in a ring, which no write gives", 3},
        {"blocks/outside/base.yaml", "writes: [{at: 0x20, u32: 1}]\ncopies: [{at: 0x24, from: 0x20..0x28}]",
         "the copy reads 0x24..0x28, where it writes itself"},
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
                 // Builds the lines of a1 to a9 under a0, each array lying in the one before. They
                 // are all one element of one byte at offset 0, so none overruns what holds it and
                 // the depth alone can be refused. The lambda is called on the spot, as the text
                 // is needed inside the initializer of one case.
                 std::string nested;
                 // One level more than is needed to break the rule: a0 to a7 are the 8 levels
                 // allowed, a8 is the ninth and a9 lies below it. The message must therefore stop
                 // at the first array that is too deep, and not at the last one in the file.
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
         "the array 'rows' of 3 elements reaches outside blk01 (0x10..0x20, the envelope at "
         "blocks/blk01/base.yaml:1): its element 2 lies at "
         "0x20..0x28, "
         "where blocks/blk01/other.yaml:1 writes",
         3,
         nullptr,
         {{kOther, "writes: [{in: rows, at: 0x4, u8: 1}]"}}},
        {kOther,
         "writes: [{in: rows, at: 0, u8: 1}]",
         "0xc is outside blk01 (0x10..0x20, the envelope at blocks/blk01/base.yaml:1), in element 0 of the "
         "array 'rows' (blocks/blk01/base.yaml:2)",
         1,
         nullptr,
         {{kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 0xc, stride: 8, count: 2}}"}}},
        {kValues, "- {nodes: [top], claims: {blk71: empty}}", "unknown block 'blk71'"},
        {kValues, "- {nodes: [top], claims: {01: tuned}}",
         "unknown block '01': a block is named with 'blk' and two digits, as in 'blk01'"},
        {kValues, "- {nodes: [top], claims: {1: tuned}}", "as in 'blk01'"},
        // A claim whose ':' is lost, or written as '='.
        {kValues, "- {nodes: [top], claims: {blk01 tuned}}",
         "unknown block 'blk01 tuned': is the ':' after 'blk01' missing, as in 'blk01: tuned'?"},
        {kValues, "- {nodes: [top], claims: {blk01=tuned}}", "as in 'blk01: tuned'?"},
        {kValues, "- {nodes: [top], claims: {blk01: ghost}}", "unknown variant 'ghost' of blk01"},
        // A variant named in another spelling, in a claim or in 'extends'.
        {kValues, "- {nodes: [top], claims: {blk01: tuned.yaml}}",
         "unknown variant 'tuned.yaml' of blk01: a variant is named without '.yaml', as in 'tuned'"},
        {kValues, "- {nodes: [top], claims: {blk01: blk01/tuned}}",
         "unknown variant 'blk01/tuned' of blk01: a variant of blk01 is named without its block, as in "
         "'tuned'"},
        {kValues, "- {nodes: [top], claims: {blk01: base}}", "did you mean 'empty'?"},
        {kOther, "extends: tuned.yaml", "a variant is named without '.yaml', as in 'tuned'"},
        {kOther, "extends: [blk01/tuned]", "a variant of blk01 is named without its block, as in 'tuned'"},
        {kOther, "extends: base", "every variant starts from the values of base.yaml, which is no variant"},
        {kOther, "extends: blk02/tuned", "a variant extends only variants of its own block, blk01"},
        {kOther,
         "extends: smooth",
         "unknown variant 'smooth' of blk01: blk02 has a variant of that name, but the 'extends' of a "
         "variant "
         "of blk01 names only variants of blk01; what another block's variant writes belongs in that block's "
         "folder",
         1,
         nullptr,
         {{"blocks/blk02/base.yaml", "envelope: 0x40..0x41"},
          {"blocks/blk02/smooth.yaml", "writes: [{at: 0x40, u8: 1}]"}}},
        // A claim written the other way round.
        {kValues, "- {nodes: [top], claims: {tuned: blk01}}",
         "a claim names its block first and its variant after the ':': write 'blk01: tuned'"},
        {kValues, "- {nodes: [top, top/leaf, top], claims: {blk01: tuned}}",
         "'top' is named twice in the nodes of this value set: name each node once"},
        {kValues, "- nodes: [top]\n  claims:\n    blk01:",
         "the claim of blk01 names no variant: remove the line to leave blk01 to what the nodes above these "
         "claim, or write 'empty' to hold it at its base values here"},
        {kValues, "- nodes: [top]\n  claims:\n    blk01:  # tuned",
         "or, to claim 'tuned', which the comment names, remove the '#' before it"},
        // An item of a list of nodes that lost its '- ' is YAML's rest of the name above it.
        {kValues, "- nodes:\n    - top\n      top/leaf\n  claims: {blk01: tuned}",
         "YAML reads this line as the rest of the name 'top' above it: is a '- ' missing in front of it", 3},
        {kValues, "- {nodes: [top], claims: {blk01: [tuned]}}",
         "the claim of blk01 names one variant, not a list"},
        {kValues, "- {nodes: [top], module: [m030], claims: {blk01: tuned}}", "'module' names one module"},
        // Left out, 'module' would give the set to every module: only where the list names them all.
        {kValues, "- {nodes: [top], module: [m060], claims: {blk01: tuned}}",
         "'module' names one module, and this is a list: write module: m060"},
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
        // ... or stays at the indentation of its '- ', as an item of its nodes may.
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\nnodes: [top/leaf]\n  claims: {blk01: tuned}",
         "this line stands at the indentation of the '- ' of the items of the list above it, and begins with "
         "none: is its '- ' missing?",
         3},
        {kValues, "- nodes:\n    - top\n    top/leaf\n  claims: {blk01: tuned}",
         "at the indentation of the '- ' of the items of the list above it, and begins with none: is its '- "
         "' "
         "missing?",
         3},
        // A field at the indentation of the '- ' of its set may have lost the set's indentation instead.
        {kValues, "- nodes: [top]\nclaims: {blk01: tuned}",
         "is its '- ' missing, or does it belong to the item above, indented as that item's other lines are?",
         2},
        // A block claimed twice in one set, though its first claim is the set's first key, is no set without
        // its '- '.
        {kValues, "- nodes: [top]\n  claims:\n    blk01: tuned\n    blk01: empty",
         "blk01 is claimed twice in this set, here and at values/sets.yaml:3: which block was meant in one "
         "of "
         "the two claims?",
         4},
        {kValues, "- {nodes: [top], claims: {blk01: tuned, blk01: tuned}}",
         "blk01 is claimed twice in this set, on this line"},
        {kValues, "- {nodes: [top], claims: [blk01: tuned]}",
         "entries of a map in '[' and ']': a map on one line is written in '{' and '}'"},
        // So is a write, or a copy, whose fields stand in '[' and ']'.
        {kVariant, "writes:\n  - [at: 0x10, u8: 1]", "a map on one line is written in '{' and '}'", 2},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u8: 1}]\ncopies: [[at: 0x30, from: 0x0..0x1]]",
         "a map on one line is written in '{' and '}'", 2},
        // A '*' names children in graph/ alone: the node without it would take its children's claims.
        {kValues, "- {nodes: [top/*], claims: {blk01: tuned}}",
         "unknown node 'top/*': a value set names each of its nodes by its home path, and a '*' names none"},
        {kValues, "- {nodes: [top *], claims: {blk01: tuned}}",
         "unknown node 'top *': a value set names each of its nodes by its home path, and a '*' names none"},
        {kValues, "- {nodes: [ghost], claims: {blk01: tuned}}", "unknown node 'ghost'"},
        {kValues, "- {nodes: [top], module: m090, claims: {blk01: tuned}}", "unknown module 'm090'"},
        {kValues, "- {nodes: [top], same_as: top/leaf}",
         "top/leaf has no claims of its own under m030, and shares none with same_as"},
        // A same_as that names a node that shares claims itself is told where they are, or where the same_as
        // that lead on from it end.
        {kValues,
         "- {nodes: [.], same_as: top/leaf}\n- {nodes: [top/leaf], same_as: top}\n"
         "- {nodes: [top], claims: {blk01: tuned}}",
         "top/leaf has no claims of its own under m030: it shares those of top with same_as at "
         "values/sets.yaml:2, and a set shares only the claims of a set that holds them: write same_as: top, "
         "whose claims are at values/sets.yaml:3",
         1},
        {kValues, "- {nodes: [.], same_as: top/leaf}\n- {nodes: [top/leaf], same_as: top}",
         "the same_as that lead on from it end at top, which no value set gives claims under m030", 1},
        {kValues, "- {nodes: [top], same_as: top/leaf}\n- {nodes: [top/leaf], same_as: top}",
         "the same_as that lead on from it go round a ring back to top/leaf", 1},
        {kValues,
         "- {nodes: [top], module: m060, claims: {blk01: tuned}}\n- {nodes: [top/leaf], same_as: top}",
         "top has no claims of its own under m030: the claims at values/sets.yaml:1 are for m060 alone: is "
         "this "
         "set too, with module: m060?"},
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\n  same_as: top/leaf",
         "has claims of its own or shares those of another with same_as, not both"},
        {kValues, "", "the file holds no data"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- {nodes: [top/leaf], same_as: null}",
         "'~' and 'null' read as nothing in YAML, but 'same_as' names a node by its home path here: write "
         "the "
         "home path, or give their claims in place of same_as"},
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
        {kValues, std::nullopt, "missing: there is no such folder", kNoLine, "values"},
    };
    // The addresses in the reasons follow from the arrays of the fixture. Element 1 of 'halves' in
    // element 0 of 'rows' lies at 0x10 + 0x2 + 0x3 = 0x15, an odd offset, so a u16 there is
    // refused. Element 1 of 'rows' lies at 0x10 + 0x8 = 0x18, which is where the cases of a place
    // written twice make a plain write and an array's write meet. Changing a stride or a start in
    // the fixture changes these numbers.
    expect_refused(cases);
    // Of a block claimed twice, the block that the claim's variant belongs to and the set claims nowhere is
    // offered as the one meant.
    const Files blk02 = {{"blocks/blk02/base.yaml", "envelope: 0x20..0x30"},
                         {"blocks/blk02/tuned.yaml", "writes: [{at: 0x20, u8: 1}]"}};
    // blk02 begins at 0x20, the offset at which the envelope of blk01 ends. The end of a range is
    // not part of it, so the two blocks do not overlap and the repeated claim is left as the only
    // slip.
    Files claimed_twice = blk02;
    // The claims stand on lines of their own, 3 and 4, so the message has two places to name. On
    // one line it would say 'on this line' instead, as a case above has it. Both claims give
    // 'tuned', a variant that blk02 has too and that this set does not claim there, which is what
    // makes blk02 the likely meaning.
    claimed_twice[kValues] = "- nodes: [top]\n  claims:\n    blk01: tuned\n    blk01: tuned";
    // Compared whole and not by a piece, as the offer of blk02 has to replace the general question
    // 'which block was meant in one of the two claims?' that the same slip gets above, where there
    // is no blk02 to offer.
    EXPECT_EQ(
        error_of(claimed_twice),
        "values/sets.yaml:4: blk01 is claimed twice in this set, here and at values/sets.yaml:3: 'tuned' "
        "is a variant of blk02, which this set does not claim: is 'blk02' meant in one of the two claims?");
}

// Each field of the table of fields, given a value of each shape that it does not take: one name, a list (of
// one, of two, or empty), a map (or an empty one), a number, nothing, "~" and a text in quotes. Each is
// refused at its line by the one rule of a value's shape, naming the field, what it takes and what it was
// given, or by its reader where the value has the field's shape but not its form.
TEST_F(Pqgen, EachFieldRefusesAValueOfAnotherShapeNamingWhatItTakes) {
    constexpr const char* kOutside = "blocks/outside/base.yaml";
    // One row of the table below: a field, a value to put in it and the slip expected. It is kept
    // apart from Slip so that a row need not repeat the file and the text around the field, which
    // slip_of takes from `fixtures`.
    struct Case {
        // A key of `fixtures`. The part before the point tells apart fields that share a name but
        // not a rule: 'variant.extends' may name several variants, while 'table.extends' names one
        // table, and 'polyline.points' is a map where 'lut.points' is a list.
        const char* field;
        // YAML text put in as it stands, quotes included, so "\"abc\"" is a quoted text and "~" is
        // YAML's null. An empty string stands for a field with nothing written after its colon,
        // which pqgen tells apart from "~" in many of its messages.
        const char* value;
        // The field under test stands on the last line of its fixture, so this is the number of
        // lines in that text: 8 for 'array.in', whose 'in: @' comes after the envelope, 'arrays:',
        // 'rows', 'halves', 'at', 'stride' and 'count'. A fixture that gains a line needs the
        // number changed in all the rows of its field.
        int line;
        // Where a field takes one value, the advice depends on what was given: '[abc]' has one
        // item, so the message can write out the line as 'at: abc', while '[abc, def]' leaves open
        // which was meant and gets an example such as 'at: 0x10'. A range differs, as two items
        // can be its two ends: 'write envelope: abc..def'.
        const char* reason;
    };
    // The field, written in a small fixture where @ stands for its value.
    const std::map<std::string, std::pair<const char*, std::string>> fixtures = {
        {"base.envelope", {kBase, "envelope: @\n"}},
        {"base.arrays", {kBase, "envelope: 0x10..0x20\narrays: @\n"}},
        {"base.writes", {kBase, "envelope: 0x10..0x20\nwrites: @\n"}},
        {"base.tables", {kBase, "envelope: 0x10..0x20\ntables: @\n"}},
        {"outside.arrays", {kOutside, "arrays: @\n"}},
        {"outside.writes", {kOutside, "writes: @\n"}},
        {"outside.tables", {kOutside, "tables: @\n"}},
        {"outside.copies", {kOutside, "writes: [{at: 0x0, u8: 1}]\ncopies: @\n"}},
        {"copy.at", {kOutside, "writes: [{at: 0x0, u8: 1}]\ncopies:\n- from: 0x0..0x1\n  at: @\n"}},
        {"copy.from", {kOutside, "writes: [{at: 0x0, u8: 1}]\ncopies:\n- at: 0x30\n  from: @\n"}},
        {"variant.extends", {kVariant, "writes: [{at: 0x10, u8: 1}]\nextends: @\n"}},
        {"variant.writes", {kVariant, "writes: @\n"}},
        {"variant.tables", {kVariant, "writes: [{at: 0x10, u8: 1}]\ntables: @\n"}},
        {"array.in",
         {kBase,
          "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 2}\n  halves:\n    at: 0x2\n  "
          "  stride: 3\n    count: 2\n    in: @\n"}},
        {"array.at",
         {kBase, "envelope: 0x10..0x20\narrays:\n  rows:\n    stride: 8\n    count: 2\n    at: @\n"}},
        {"array.stride",
         {kBase, "envelope: 0x10..0x20\narrays:\n  rows:\n    at: 0x10\n    count: 2\n    stride: @\n"}},
        {"array.count",
         {kBase, "envelope: 0x10..0x20\narrays:\n  rows:\n    at: 0x10\n    stride: 8\n    count: @\n"}},
        {"write.in", {kVariant, "writes:\n- at: 0x0\n  u8: 1\n  in: @\n"}},
        {"write.at", {kVariant, "writes:\n- u8: 1\n  at: @\n"}},
        {"write.u8", {kVariant, "writes:\n- at: 0x10\n  u8: @\n"}},
        {"table.shape",
         {kVariant, "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    values: 5\n    shape: @\n"}},
        {"table.extends",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  base: {shape: [1, 1], values: 4}\n  sky:\n    shape: "
          "[1, 1]\n    values: 5\n    extends: @\n"}},
        {"table.formula",
         {kVariant, "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [1, 4]\n    formula: @\n"}},
        {"table.values",
         {kVariant, "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [1, 1]\n    values: @\n"}},
        {"formula.name",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [1, 4]\n    formula:\n      points: "
          "{0: 1, 3: 4}\n      name: @\n"}},
        {"polyline.points",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [1, 4]\n    formula:\n      name: "
          "polyline\n      points: @\n"}},
        {"bowl.centre",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [2, 2]\n    formula:\n      name: "
          "bowl\n      corners: [1, 2, 3, 4]\n      centre: @\n"}},
        {"bowl.corners",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [2, 2]\n    formula:\n      name: "
          "bowl\n      centre: 5\n      corners: @\n"}},
        {"bowl.bend",
         {kVariant,
          "writes: [{at: 0x10, u8: sky}]\ntables:\n  sky:\n    shape: [2, 2]\n    formula:\n      name: "
          "bowl\n      centre: 5\n      corners: [1, 2, 3, 4]\n      bend: @\n"}},
        {"lut.points",
         {kVariant,
          "writes: [{at: 0x10, u32: sky}]\ntables:\n  sky:\n    shape: [4913, 2]\n    formula:\n      name: "
          "lut\n      points: @\n"}},
        {"valueset.nodes", {kValues, "- claims: {blk01: tuned}\n  nodes: @\n"}},
        {"valueset.module", {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\n  module: @\n"}},
        {"valueset.claims", {kValues, "- nodes: [top]\n  claims: @\n"}},
        {"valueset.same_as",
         {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n- nodes: [top/leaf]\n  same_as: @\n"}},
    };
    // The field, its value, the line of the slip, and what pqgen says.
    const Case cases[] = {
        {"base.envelope", "[abc, def]", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a list: write envelope: abc..def"},
        {"base.envelope", "[abc]", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a list: write envelope: abc"},
        {"base.envelope", "[]", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "[] is an empty list: write it as in 'envelope: 0x10..0x20'"},
        {"base.envelope", "{abc: 1}", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a map"},
        {"base.envelope", "{}", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "{} is an empty map"},
        {"base.envelope", "", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "nothing is written after it"},
        {"base.envelope", "~", 1,
         "'envelope' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "'~' reads as nothing in YAML"},
        {"base.arrays", "abc", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'abc' is a text"},
        {"base.arrays", "[abc, def]", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "this is a list"},
        {"base.arrays", "[abc]", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "this is a list"},
        {"base.arrays", "[]", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "[] is an empty list"},
        {"base.arrays", "5", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'5' is a number"},
        {"base.arrays", "", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "nothing is written after it"},
        {"base.arrays", "~", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'~' reads as nothing in YAML"},
        {"base.arrays", "\"abc\"", 2,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'abc' is a text"},
        {"base.writes", "abc", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"base.writes", "[abc, def]", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"base.writes", "[abc]", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"base.writes", "{abc: 1}", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and this is a map: write each "
         "in '[' and ']' or after a '- ', as in writes: [{at: 0x10, u8: 1}]"},
        {"base.writes", "{}", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and {} is an empty map"},
        {"base.writes", "5", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and '5' is a number"},
        {"base.writes", "\"abc\"", 2,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"base.tables", "abc", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        {"base.tables", "[abc, def]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"base.tables", "[abc]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"base.tables", "[]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and [] is "
         "an empty list"},
        {"base.tables", "5", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '5' "
         "is a number"},
        {"base.tables", "", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and "
         "nothing is written after it"},
        {"base.tables", "~", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '~' "
         "reads as nothing in YAML"},
        {"base.tables", "\"abc\"", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        {"outside.arrays", "abc", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'abc' is a text"},
        {"outside.arrays", "[abc, def]", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "this is a list"},
        {"outside.arrays", "[abc]", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "this is a list"},
        {"outside.arrays", "[]", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "[] is an empty list"},
        {"outside.arrays", "5", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'5' is a number"},
        {"outside.arrays", "", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "nothing is written after it"},
        {"outside.arrays", "~", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'~' reads as nothing in YAML"},
        {"outside.arrays", "\"abc\"", 1,
         "'arrays' is a map of arrays by their names, such as {rows: {at: 0x10, stride: 0x8, count: 2}}, and "
         "'abc' is a text"},
        {"outside.writes", "abc", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"outside.writes", "[abc, def]", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"outside.writes", "[abc]", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"outside.writes", "{abc: 1}", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and this is a map: write each "
         "in '[' and ']' or after a '- ', as in writes: [{at: 0x10, u8: 1}]"},
        {"outside.writes", "{}", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and {} is an empty map"},
        {"outside.writes", "5", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and '5' is a number"},
        {"outside.writes", "\"abc\"", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"outside.tables", "abc", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        {"outside.tables", "[abc, def]", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"outside.tables", "[abc]", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"outside.tables", "[]", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and [] is "
         "an empty list"},
        {"outside.tables", "5", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '5' "
         "is a number"},
        {"outside.tables", "", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and "
         "nothing is written after it"},
        {"outside.tables", "~", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '~' "
         "reads as nothing in YAML"},
        {"outside.tables", "\"abc\"", 1,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        // No copies, as where all of them are commented out, would drop them without a word.
        {"outside.copies", "[]", 2, "'copies' holds no copy: write one, or remove the line"},
        {"outside.copies", "", 2, "'copies' holds no copy"},
        {"outside.copies", "~", 2, "'copies' holds no copy"},
        {"outside.copies", "abc", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and 'abc' is a text"},
        {"outside.copies", "[abc, def]", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and the item 'abc' "
         "is a text"},
        {"outside.copies", "[abc]", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and the item 'abc' "
         "is a text"},
        {"outside.copies", "{abc: 1}", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and this is a map: "
         "write each in '[' and ']' or after a '- ', as in copies: [{at: 0x30, from: 0x0..0x10}]"},
        {"outside.copies", "{}", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and {} is an empty "
         "map"},
        {"outside.copies", "5", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and '5' is a number"},
        {"outside.copies", "\"abc\"", 2,
         "'copies' is a list of copies, each a map such as {at: 0x30, from: 0x0..0x10}, and 'abc' is a text"},
        {"copy.at", "[abc, def]", 4,
         "'at' is one offset, such as 0x10, and this is a list: write one alone, as in 'at: 0x10'"},
        {"copy.at", "[abc]", 4, "'at' is one offset, such as 0x10, and this is a list: write at: abc"},
        {"copy.at", "[]", 4, "'at' is one offset, such as 0x10, and [] is an empty list"},
        {"copy.at", "{abc: 1}", 4, "'at' is one offset, such as 0x10, and this is a map"},
        {"copy.at", "{}", 4, "'at' is one offset, such as 0x10, and {} is an empty map"},
        {"copy.at", "", 4, "'at' is one offset, such as 0x10, and nothing is written after it"},
        {"copy.at", "~", 4,
         "'~' reads as nothing in YAML, but an offset must be given here, a whole number from 0x0 to "
         "0x3923f8"},
        {"copy.from", "[abc, def]", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a list: write from: abc..def"},
        {"copy.from", "[abc]", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a list: write from: abc"},
        {"copy.from", "[]", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and [] "
         "is an empty list: write it as in 'from: 0x10..0x20'"},
        {"copy.from", "{abc: 1}", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "this is a map"},
        {"copy.from", "{}", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and {} "
         "is an empty map"},
        {"copy.from", "", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and "
         "nothing is written after it"},
        {"copy.from", "~", 4,
         "'from' is a range, its first offset, '..' and the offset past its end, such as 0x10..0x20, and '~' "
         "reads as nothing in YAML"},
        {"variant.extends", "[]", 2,
         "'extends' names no variant: name the one to start from, or remove the line"},
        {"variant.extends", "{abc: 1}", 2,
         "'extends' names variants, and this is a map: write extends: [common]"},
        {"variant.extends", "{}", 2,
         "'extends' names no variant: name the one to start from, or remove the line"},
        {"variant.extends", "5", 2, "'extends' names variants, and '5' is a number, which names none"},
        {"variant.extends", "", 2,
         "'extends' names no variant: name the one to start from, or remove the line"},
        {"variant.extends", "~", 2,
         "'extends' names no variant: name the one to start from, or remove the line"},
        {"variant.writes", "abc", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"variant.writes", "[abc, def]", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"variant.writes", "[abc]", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and the item 'abc' is a text"},
        {"variant.writes", "{abc: 1}", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and this is a map: write each "
         "in '[' and ']' or after a '- ', as in writes: [{at: 0x10, u8: 1}]"},
        {"variant.writes", "{}", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and {} is an empty map"},
        {"variant.writes", "5", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and '5' is a number"},
        {"variant.writes", "\"abc\"", 1,
         "'writes' is a list of writes, each a map such as {at: 0x10, u8: 1}, and 'abc' is a text"},
        {"variant.tables", "abc", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        {"variant.tables", "[abc, def]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"variant.tables", "[abc]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and this "
         "is a list"},
        {"variant.tables", "[]", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and [] is "
         "an empty list"},
        {"variant.tables", "5", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '5' "
         "is a number"},
        {"variant.tables", "", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and "
         "nothing is written after it"},
        {"variant.tables", "~", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and '~' "
         "reads as nothing in YAML"},
        {"variant.tables", "\"abc\"", 2,
         "'tables' is a map of tables by their names, such as {sky: {shape: [2], values: [1, 2]}}, and 'abc' "
         "is a text"},
        {"array.in", "[abc, def]", 8,
         "'in' names one array, and this is a list: write one alone, as in 'in: elements'"},
        {"array.in", "[abc]", 8, "'in' names one array, and this is a list: write in: abc"},
        {"array.in", "[]", 8,
         "'in' names no array: write the name of the array that this one lies in, or leave 'in' out for an "
         "array that lies in no other"},
        {"array.in", "{abc: 1}", 8, "'in' names one array, and this is a map: write in: abc"},
        {"array.in", "{}", 8,
         "'in' names no array: write the name of the array that this one lies in, or leave 'in' out for an "
         "array that lies in no other"},
        {"array.in", "5", 8, "'in' names an array, and '5' is a number, which names none"},
        {"array.in", "", 8,
         "'in' names no array: write the name of the array that this one lies in, or leave 'in' out for an "
         "array that lies in no other"},
        {"array.in", "~", 8,
         "'~' and 'null' read as nothing in YAML, but 'in' names an array here: write the name of the array "
         "that this one lies in, or leave 'in' out for an array that lies in no other"},
        {"array.at", "[abc, def]", 6,
         "'at' is one offset, such as 0x10, and this is a list: write one alone, as in 'at: 0x10'"},
        {"array.at", "[abc]", 6, "'at' is one offset, such as 0x10, and this is a list: write at: abc"},
        {"array.at", "[]", 6, "'at' is one offset, such as 0x10, and [] is an empty list"},
        {"array.at", "{abc: 1}", 6, "'at' is one offset, such as 0x10, and this is a map"},
        {"array.at", "{}", 6, "'at' is one offset, such as 0x10, and {} is an empty map"},
        {"array.at", "", 6, "'at' is one offset, such as 0x10, and nothing is written after it"},
        {"array.at", "~", 6,
         "'~' reads as nothing in YAML, but an offset must be given here, a whole number from 0x0 to "
         "0x3923f8"},
        {"array.stride", "[abc, def]", 6,
         "'stride' is one whole number, such as 0x8, and this is a list: write one alone, as in 'stride: "
         "0x8'"},
        {"array.stride", "[abc]", 6,
         "'stride' is one whole number, such as 0x8, and this is a list: write stride: abc"},
        {"array.stride", "[]", 6, "'stride' is one whole number, such as 0x8, and [] is an empty list"},
        {"array.stride", "{abc: 1}", 6, "'stride' is one whole number, such as 0x8, and this is a map"},
        {"array.stride", "{}", 6, "'stride' is one whole number, such as 0x8, and {} is an empty map"},
        {"array.stride", "", 6, "'stride' is one whole number, such as 0x8, and nothing is written after it"},
        {"array.stride", "~", 6,
         "'~' reads as nothing in YAML, but a stride must be given here, a whole number from 1 to 3744760"},
        {"array.count", "[abc, def]", 6,
         "'count' is one whole number, such as 2, and this is a list: write one alone, as in 'count: 2'"},
        {"array.count", "[abc]", 6,
         "'count' is one whole number, such as 2, and this is a list: write count: abc"},
        {"array.count", "[]", 6, "'count' is one whole number, such as 2, and [] is an empty list"},
        {"array.count", "{abc: 1}", 6, "'count' is one whole number, such as 2, and this is a map"},
        {"array.count", "{}", 6, "'count' is one whole number, such as 2, and {} is an empty map"},
        {"array.count", "", 6, "'count' is one whole number, such as 2, and nothing is written after it"},
        {"array.count", "~", 6,
         "'~' reads as nothing in YAML, but an array's count must be given here, a whole number from 1 to "
         "3744760"},
        {"write.in", "[abc, def]", 4,
         "'in' names one array, and this is a list: write one alone, as in 'in: elements'"},
        {"write.in", "[abc]", 4, "'in' names one array, and this is a list: write in: abc"},
        {"write.in", "[]", 4, "'in' names no array: write its name, or leave 'in' out for no array"},
        {"write.in", "{abc: 1}", 4, "'in' names one array, and this is a map: write in: abc"},
        {"write.in", "{}", 4, "'in' names no array: write its name, or leave 'in' out for no array"},
        {"write.in", "5", 4, "'in' names an array, and '5' is a number, which names none"},
        {"write.in", "", 4, "'in' names no array: write its name, or leave 'in' out for no array"},
        {"write.in", "~", 4,
         "'~' and 'null' read as nothing in YAML, but 'in' names an array here: write its name, or leave "
         "'in' out for no array"},
        {"write.at", "[abc, def]", 3,
         "'at' is one offset, such as 0x10, and this is a list: write one alone, as in 'at: 0x10'"},
        {"write.at", "[abc]", 3, "'at' is one offset, such as 0x10, and this is a list: write at: abc"},
        {"write.at", "[]", 3, "'at' is one offset, such as 0x10, and [] is an empty list"},
        {"write.at", "{abc: 1}", 3, "'at' is one offset, such as 0x10, and this is a map"},
        {"write.at", "{}", 3, "'at' is one offset, such as 0x10, and {} is an empty map"},
        {"write.at", "", 3, "'at' is one offset, such as 0x10, and nothing is written after it"},
        {"write.at", "~", 3,
         "'~' reads as nothing in YAML, but an offset must be given here, a whole number from 0x0 to "
         "0x3923f8"},
        {"write.u8", "[]", 3,
         "'u8' holds numbers, holes or the names of tables, and [] is an empty list: write the value, such "
         "as u8: 1; a hole, which leaves the field as it is, is written _"},
        {"write.u8", "{}", 3,
         "a map chooses elements of an array, but this write names none: give its value as a list, or name "
         "the array with 'in'"},
        {"write.u8", "", 3,
         "'u8' holds numbers, holes or the names of tables, and nothing is written after it: write the "
         "value, such as u8: 1; a hole, which leaves the field as it is, is written _"},
        {"write.u8", "~", 3,
         "'u8' holds numbers, holes or the names of tables, and '~' reads as nothing in YAML: write the "
         "value, such as u8: 1; a hole, which leaves the field as it is, is written _"},
        {"table.shape", "[]", 5,
         "'shape' is a list of one or two whole numbers, such as [48, 17], and [] is an empty list"},
        {"table.shape", "{abc: 1}", 5,
         "'shape' is a list of one or two whole numbers, such as [48, 17], and this is a map"},
        {"table.shape", "{}", 5,
         "'shape' is a list of one or two whole numbers, such as [48, 17], and {} is an empty map"},
        {"table.shape", "", 5,
         "'shape' is a list of one or two whole numbers, such as [48, 17], and nothing is written after it"},
        {"table.shape", "~", 5,
         "'shape' is a list of one or two whole numbers, such as [48, 17], and '~' reads as nothing in YAML"},
        {"table.extends", "[abc, def]", 7,
         "'extends' names one table, and this is a list: write one alone, as in 'extends: sky'"},
        {"table.extends", "[abc]", 7, "'extends' names one table, and this is a list: write extends: abc"},
        {"table.extends", "[]", 7,
         "'extends' names no table: name the table to start from, or remove the line"},
        {"table.extends", "{abc: 1}", 7, "'extends' names one table, and this is a map: write extends: abc"},
        {"table.extends", "{}", 7,
         "'extends' names no table: name the table to start from, or remove the line"},
        {"table.extends", "5", 7, "'extends' names a table, and '5' is a number, which names none"},
        {"table.extends", "", 7,
         "'extends' names no table: name the table to start from, or remove the line"},
        {"table.extends", "~", 7,
         "'~' and 'null' read as nothing in YAML, but 'extends' names a table here: name the table to start "
         "from, or remove the line"},
        {"table.formula", "abc", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "'abc' is a text"},
        {"table.formula", "[abc, def]", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "this is a list"},
        {"table.formula", "[abc]", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "this is a list"},
        {"table.formula", "[]", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "[] is an empty list"},
        {"table.formula", "5", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "'5' is a number"},
        {"table.formula", "", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "nothing is written after it"},
        {"table.formula", "~", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "'~' reads as nothing in YAML"},
        {"table.formula", "\"abc\"", 5,
         "'formula' is a map of its name and parameters, such as {name: polyline, points: {0: 1, 3: 4}}, and "
         "'abc' is a text"},
        {"table.values", "[]", 5, "'values' holds nothing: give the table's 1 rows"},
        {"table.values", "{}", 5, "'values' is {}, which chooses no row: give the table's 1 rows"},
        {"table.values", "", 5, "'values' holds nothing: give the table's 1 rows"},
        {"table.values", "~", 5, "'values' holds nothing: give the table's 1 rows"},
        {"formula.name", "[abc, def]", 7,
         "'name' names one formula, and this is a list: write one alone, as in 'name: polyline'"},
        {"formula.name", "[abc]", 7, "'name' names one formula, and this is a list: write name: abc"},
        {"formula.name", "[]", 7, "'name' names no formula: write bowl, lut or polyline"},
        {"formula.name", "{abc: 1}", 7, "'name' names one formula, and this is a map: write name: abc"},
        {"formula.name", "{}", 7, "'name' names no formula: write bowl, lut or polyline"},
        {"formula.name", "5", 7, "'name' names the formula, and '5' is a number, which names none"},
        {"formula.name", "", 7, "'name' names no formula: write bowl, lut or polyline"},
        {"formula.name", "~", 7,
         "'~' and 'null' read as nothing in YAML, but 'name' names the formula here: write bowl, lut or "
         "polyline"},
        {"polyline.points", "abc", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and 'abc' is a text"},
        {"polyline.points", "[abc, def]", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and this is a list"},
        {"polyline.points", "[abc]", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and this is a list"},
        {"polyline.points", "[]", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and [] is an empty list"},
        {"polyline.points", "5", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and '5' is a number"},
        {"polyline.points", "", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and nothing is written after it"},
        {"polyline.points", "~", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and '~' reads as nothing in YAML"},
        {"polyline.points", "\"abc\"", 7,
         "'points' is a map of indices to levels, such as {0: 1, 3: 4}, and 'abc' is a text"},
        {"bowl.centre", "[abc, def]", 8,
         "'centre' is one number, such as 160, and this is a list: write one alone, as in 'centre: 160'"},
        {"bowl.centre", "[abc]", 8,
         "'centre' is one number, such as 160, and this is a list: write centre: abc"},
        {"bowl.centre", "[]", 8, "'centre' is one number, such as 160, and [] is an empty list"},
        {"bowl.centre", "{abc: 1}", 8, "'centre' is one number, such as 160, and this is a map"},
        {"bowl.centre", "{}", 8, "'centre' is one number, such as 160, and {} is an empty map"},
        {"bowl.centre", "", 8, "'centre' is one number, such as 160, and nothing is written after it"},
        {"bowl.centre", "~", 8,
         "'~' reads as nothing in YAML: a hole, which leaves the field as it is, is written _"},
        {"bowl.corners", "[]", 8,
         "'corners' is a list of four levels, such as [150, 150, 140, 140], and [] is an empty list"},
        {"bowl.corners", "{abc: 1}", 8,
         "'corners' is a list of four levels, such as [150, 150, 140, 140], and this is a map"},
        {"bowl.corners", "{}", 8,
         "'corners' is a list of four levels, such as [150, 150, 140, 140], and {} is an empty map"},
        {"bowl.corners", "", 8,
         "'corners' is a list of four levels, such as [150, 150, 140, 140], and nothing is written after it"},
        {"bowl.corners", "~", 8,
         "'corners' is a list of four levels, such as [150, 150, 140, 140], and '~' reads as nothing in "
         "YAML"},
        {"bowl.bend", "[abc, def]", 9,
         "'bend' is one number, such as 0.5, and this is a list: write one alone, as in 'bend: 0.5'"},
        {"bowl.bend", "[abc]", 9, "'bend' is one number, such as 0.5, and this is a list: write bend: abc"},
        {"bowl.bend", "[]", 9, "'bend' is one number, such as 0.5, and [] is an empty list"},
        {"bowl.bend", "{abc: 1}", 9, "'bend' is one number, such as 0.5, and this is a map"},
        {"bowl.bend", "{}", 9, "'bend' is one number, such as 0.5, and {} is an empty map"},
        {"bowl.bend", "", 9, "'bend' is one number, such as 0.5, and nothing is written after it"},
        {"bowl.bend", "~", 9,
         "'~' reads as nothing in YAML: a hole, which leaves the field as it is, is written _"},
        {"lut.points", "[]", 7, "'points' holds no point: write one, or remove the line for the identity"},
        {"lut.points", "{abc: 1}", 7,
         "'points' is a list of points, each a list of numbers, such as [[8, 8, 8, 8, 511, 511, 511]], and "
         "this is a map"},
        {"lut.points", "{}", 7,
         "'points' is a list of points, each a list of numbers, such as [[8, 8, 8, 8, 511, 511, 511]], and "
         "{} is an empty map"},
        {"lut.points", "", 7, "'points' holds no point: write one, or remove the line for the identity"},
        {"lut.points", "~", 7, "'points' holds no point: write one, or remove the line for the identity"},
        {"valueset.nodes", "[]", 2, "'nodes' names no node: name the nodes of the set, by their home paths"},
        {"valueset.nodes", "{abc: 1}", 2,
         "'nodes' names nodes by their home paths, and this is a map: write nodes: [capture/standard]"},
        {"valueset.nodes", "{}", 2, "'nodes' names no node: name the nodes of the set, by their home paths"},
        {"valueset.nodes", "5", 2,
         "'nodes' names nodes by their home paths, and '5' is a number, which names none"},
        {"valueset.nodes", "", 2, "'nodes' names no node: name the nodes of the set, by their home paths"},
        {"valueset.nodes", "~", 2, "'nodes' names no node: name the nodes of the set, by their home paths"},
        {"valueset.module", "[abc, def]", 3,
         "'module' names one module, and this is a list: write a set for each module, or leave 'module' out "
         "for a set that is for every module"},
        {"valueset.module", "[abc]", 3, "'module' names one module, and this is a list: write module: abc"},
        {"valueset.module", "[]", 3,
         "'module' names no module: write the one that the set is for; a set without 'module' is for every "
         "module"},
        {"valueset.module", "{abc: 1}", 3, "'module' names one module, and this is a map: write module: abc"},
        {"valueset.module", "{}", 3,
         "'module' names no module: write the one that the set is for; a set without 'module' is for every "
         "module"},
        {"valueset.module", "5", 3, "'module' names a module, and '5' is a number, which names none"},
        {"valueset.module", "", 3,
         "'module' names no module: write the one that the set is for; a set without 'module' is for every "
         "module"},
        {"valueset.module", "~", 3,
         "'~' and 'null' read as nothing in YAML, but 'module' names a module here: write the one that the "
         "set is for; a set without 'module' is for every module"},
        {"valueset.claims", "abc", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and 'abc' is a text"},
        {"valueset.claims", "[abc, def]", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and this is a list"},
        {"valueset.claims", "[abc]", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and this is a list"},
        {"valueset.claims", "[]", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and [] is an empty list"},
        {"valueset.claims", "5", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and '5' is a number"},
        {"valueset.claims", "", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and nothing is written after "
         "it"},
        {"valueset.claims", "~", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and '~' reads as nothing in "
         "YAML"},
        {"valueset.claims", "\"abc\"", 2,
         "'claims' is a map of blocks to variants, such as {blk00: capture}, and 'abc' is a text"},
        {"valueset.same_as", "[abc, def]", 3,
         "'same_as' names one node by its home path, and this is a list: write one alone, as in 'same_as: "
         "capture/standard'"},
        {"valueset.same_as", "[abc]", 3,
         "'same_as' names one node by its home path, and this is a list: write same_as: abc"},
        {"valueset.same_as", "[]", 3,
         "'same_as' names one node by its home path, such as capture/standard, and these nodes share its "
         "claims: write the home path, or give their claims in place of same_as"},
        {"valueset.same_as", "{abc: 1}", 3,
         "'same_as' names one node by its home path, and this is a map: write same_as: abc"},
        {"valueset.same_as", "{}", 3,
         "'same_as' names one node by its home path, such as capture/standard, and these nodes share its "
         "claims: write the home path, or give their claims in place of same_as"},
        {"valueset.same_as", "5", 3,
         "'same_as' names a node by its home path, and '5' is a number, which names none"},
        {"valueset.same_as", "", 3,
         "'same_as' names one node by its home path, such as capture/standard, and these nodes share its "
         "claims: write the home path, or give their claims in place of same_as"},
        {"valueset.same_as", "~", 3,
         "'~' and 'null' read as nothing in YAML, but 'same_as' names a node by its home path here: write "
         "the home path, or give their claims in place of same_as"},
    };
    // Where the value goes: nothing is written for a field without one, as in "in:".
    const auto slip_of = [&](const char* field, const std::string& value, int line, const char* reason) {
        // `at` throws where the key is missing, so a misspelt field in a row stops the test
        // instead of passing over the row or trying an empty text.
        const auto& [file, text] = fixtures.at(field);
        // A copy, because the fixture's text serves all the rows of its field and must keep its
        // '@' for the next one.
        std::string content = text;
        // Finds the first '@', so a fixture holds exactly one. It has a space in front of it too,
        // which the next step relies on.
        const std::size_t at = content.find('@');
        // With a value, the '@' alone is replaced. Without one, the space before it goes as well,
        // so that the line ends at its colon. In 'envelope: @' the '@' is at position 10: '[]'
        // replaces one character there and gives 'envelope: []', while an empty value removes two
        // characters from position 9 and gives 'envelope:'.
        content.replace(value.empty() ? at - 1 : at, value.empty() ? 2 : 1, value);
        // The line is given outright and the remaining members keep their defaults: the message is
        // to blame the file that was written, and no other file is added.
        return Slip{file, content, reason, line};
    };
    // The slips are collected first, as expect_refused takes a whole range of them, here a vector
    // and elsewhere an array.
    std::vector<Slip> slips;
    // The value becomes a std::string on the way, which is what lets slip_of ask whether it is
    // empty.
    for (const Case& c : cases) slips.push_back(slip_of(c.field, c.value, c.line, c.reason));
    // The many rows guard one rule: a value of a wrong shape is told by the field's own
    // description and then by what was given, as in "'count' is one whole number, such as 2, and
    // {} is an empty map". Changing the description of a field in pqgen means changing all of its
    // rows.
    expect_refused(slips);

    // What these fields take builds as the tuner meant: no arrays or tables, which a write that needs one
    // would miss, or a number alone.
    const std::pair<const char*, const char*> builds[] = {
        {"base.arrays", "{}"},    {"base.tables", "{}"}, {"outside.arrays", "{}"}, {"outside.tables", "{}"},
        {"variant.tables", "{}"}, {"array.stride", "5"}, {"array.count", "5"},     {"write.u8", "5"},
        {"table.values", "5"},    {"bowl.centre", "5"},
    };
    // The counterpart of the table above: these pairs are values that look bare or empty and are
    // still right. Without them, a rule that refused every empty map would pass the rows above.
    // 'array.count' with 5 is worth a look: five elements of 8 bytes from 0x10 end at 0x38, past
    // the envelope's end at 0x20, and build because no write reaches the elements outside. The
    // count of 3 in the first test is refused for a write that does.
    for (const auto& [field, value] : builds) {
        // The line and the reason are placeholders, since only the file and its content are used
        // from this slip.
        const Slip slip = slip_of(field, value, 0, "");
        // The content is an optional, as a slip may also take a file away, but slip_of fills it
        // each time, so it can be read without a check. The field and value are printed because
        // the comparison itself would show only the message.
        EXPECT_EQ(error_of({{slip.file, *slip.content}}), "no error") << field << ": " << value;
    }
}

// The expected hints show how near is near. Two neighbouring letters swapped count as one slip:
// 'tunde' is one away from 'tuned' and is told so, while 'tnude' needs two swaps, more than a name
// of five letters may hold, and gets no hint. 'wirtse' also needs two, but has six letters, so it
// is told 'writes'. A change of case costs nothing, as 'TUNED' and even the two-letter 'AT' show,
// while 'ta' gets no hint for 'at'.
TEST_F(Pqgen, AnUnknownNameIsToldTheKnownNamesOfItsKindThatItIsNear) {
    // A second variant in the folder of 'tuned', which the cases of `extends` need as a parent:
    // 'othre' is near it, and 'other tuned' can be split into two known names only if both exist.
    const std::string other = "blocks/blk01/other.yaml";
    const std::string table = "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2], formula: {";
    // The end of the message for words by which a tuner may mean 'nothing': none, Off, no and a
    // quoted 'null'. They are not near 'empty' in spelling, so the hint explains what the name
    // does, while the misspelt 'emtpy' gets the plain hint alone. The quotes around 'null' matter
    // in that case, since a bare null is read by YAML as no value at all and takes another path.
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
        // A block whose digits are swapped, or any other, where another block has the variant.
        {{{kValues, "- {nodes: [top], claims: {blk10: tuned}}"},
          {"blocks/blk10/base.yaml", "envelope: 0x40..0x41"},
          {"blocks/blk10/other.yaml", "writes: [{at: 0x40, u8: 1}]"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk10: blk01 has a variant of that name, but a "
         "claim "
         "of blk10 names only variants of blk10: is the claim meant for blk01?"},
        {{{kValues, "- {nodes: [top], claims: {blk40: tuned}}"},
          {"blocks/blk40/base.yaml", "envelope: 0x40..0x41"},
          {"blocks/blk40/other.yaml", "writes: [{at: 0x40, u8: 1}]"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk40: blk01 has a variant of that name, but a "
         "claim "
         "of blk40 names only variants of blk40: is the claim meant for blk01?"},
        {{{kValues, "- {nodes: [top], claims: {blk62: tuned}}"}},
         "values/sets.yaml:1: unknown variant 'tuned' of blk62: blk62 has no folder in blocks/, and so no "
         "variants but 'empty'"},
        // Modules: as near as each other, both are named.
        {{{kValues, "- {nodes: [top], module: M060, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'M060', did you mean 'm060'?"},
        {{{kValues, "- {nodes: [top], module: m090, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'm090', did you mean 'm030' or 'm060'?"},
        // A module that several sets name, near none that they could mean, is one that the list lacks:
        // renamed
        // to m030, the sets of m060 would put their nodes in two sets.
        {{{kValues,
           "- {nodes: [top], module: m030, claims: {blk01: tuned}}\n"
           "- {nodes: [top], module: m060, claims: {blk01: tuned}}\n"
           "- {nodes: [top/leaf], module: m060, claims: {blk01: empty}}"},
          {"graph/modules.yaml", "[m030]"}},
         "graph/modules.yaml:1: the list of modules lacks 'm060', which the value sets at values/sets.yaml:2 "
         "and "
         "1 more name: add it to the list; renamed to 'm030', those sets would put their nodes in two value "
         "sets"},
        {{{kValues, "- {nodes: [top], module: m999, claims: {blk01: tuned}}"}},
         "values/sets.yaml:1: unknown module 'm999': graph/modules.yaml:1 lists the modules; add it there if "
         "it "
         "is a new one"},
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
    // The fixture must build when nothing is replaced. If it did not, its own fault could turn up
    // in place of the one that a case puts in, and every comparison below would mislead, so the
    // test stops here.
    ASSERT_EQ(error_of({}), "no error");
    // The whole message is compared, because half of the rule lies in what is left out: a hint
    // after "unknown variant 'ghost' of blk01" would be a fault, and a search for a piece of the
    // text would not notice it.
    for (const auto& [files, message] : cases) EXPECT_EQ(error_of(files), message);
}

// Besides the text, these cases settle how far a number may go. 1e-50 is refused for f32, as the
// smallest number above 0 that the type holds is about 1.4e-45, and 1e400 for f64, which ends near
// 1.8e308. Numbers that are small but can still be held, such as 1e-40 in an f32, must build, and
// the next test checks them.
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
        // The rows of a table have its columns; where none has, the shape is the slip.
        {kVariant, table + "\n    shape: [2, 3]\n    values:\n    - [1, 2]\n    - [3, 4]\n    - [5, 6]",
         "the shape gives the table 3 columns, but the rows at blocks/blk01/tuned.yaml:6, "
         "blocks/blk01/tuned.yaml:7 and blocks/blk01/tuned.yaml:8 give 2 each: is it meant to be [3, 2]?",
         4},
        // Rows on one line are one place, which is told with the shape's line.
        {kVariant, table + "\n    shape: [2, 3]\n    values: [[1, 2], [3, 4], [5, 6]]",
         "wrong shape: 2 numbers where 3 belong, as the shape at blocks/blk01/tuned.yaml:4 gives 3 columns",
         5},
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
         "'2' is too large: a row's index is a whole number from 0 to 1, as the shape at "
         "blocks/blk01/tuned.yaml:3 gives the table 2 rows"},
        // Where several rows pass the shape, the shape is the slip.
        {kVariant, table + "\n    shape: [2, 1]\n    values:\n      0: 1\n      2: 1\n      3: 1",
         "the shape gives the table 2 rows, but the values at blocks/blk01/tuned.yaml:7 and "
         "blocks/blk01/tuned.yaml:8 give rows up to 3: is it meant to be [4]?",
         4},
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
         "this line stands at the indentation of the '- ' of the items of the list above it, and begins with "
         "none: is its '- ' missing?"},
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
        {kGraph, "top:\n top/leaf:", "an indented line: the lines of graph/ are not indented", 2},
        // A tab in the indentation is the slip, after spaces too.
        {kGraph, "top:\n  \ttop/leaf:", "a tab in the indentation: indent with spaces", 2},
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
    // Several of these inputs are valid YAML that says something else than it seems to, such as a
    // ',' inside a number or a '#' inside a list. They have to be refused although a parser
    // accepts them, so the checks behind them look at the text as written. The test that follows
    // holds the look-alikes that must go on building, and the two need to be changed together.
    expect_refused(cases);
}

// The other side of the refusals above. [1,536] has no space after any comma and so reads as the
// two items 1 and 536, while [1,536, 2048] is refused, because the space after its other comma
// makes the first look like a thousands separator. In the same way a comment of words, or of one
// number such as '# 16', may stand in a list, but '# nominal 3, 4,' may not.
TEST_F(Pqgen, NumbersAndFilesBuildAsTheTunerMeant) {
    // The expected bytes are the start of the content, lowest byte first. 1e-320 is about 2024
    // steps of the smallest f64, 4.94e-324, and 2024 is 0x7e8, hence 0xe8, 0x07. 1e-40 is about
    // 71362 steps of the smallest f32, 1.4e-45, and that is 0x116c2, hence 0xc2, 0x16, 0x01. A
    // reader that flushed such numbers to zero, or took them for out of range, would fail here.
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
    // A case lists as many bytes as it has something to say about, and the rest of the block is
    // not looked at. The list that 'rows' needs is nine long, because its second element begins 8
    // bytes after its first.
    for (const auto& [content, bytes] : cases) {
        // Kept in a variable so that the two iterators below belong to the same object. Two calls
        // of content_of would give the ends of two different vectors.
        const pqgen::Bytes start = content_of({{kVariant, content}});
        // The size is unsigned and an iterator's offset is signed, so it is cast to keep the
        // compiler from warning of the conversion. A case may not list more bytes than the block
        // has, 16 in the fixture's envelope, as the range would then run past the end.
        EXPECT_THAT(pqgen::Bytes(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(bytes.size())),
                    testing::ElementsAreArray(bytes))
            << content;
    }
}

// A place that two parents write differently has no right value, so it is refused unless one of
// the writers descends from the other and so goes over it, or the variant itself or an heir of
// both writes the place. What counts is the variant that wrote the place, however far up: in the
// case of a grandparent, 'first' writes nothing, and the message names 'other', from which 'first'
// has its value.
TEST_F(Pqgen, ParentsMayNotDisagreeUnlessAnHeirOfBothDecides) {
    // These two are the parents in most of the cases. A message names them in the order in which
    // the variant lists them, so 'first' comes before 'second' throughout, and the file names are
    // part of the expected text.
    const char* first = "blocks/blk01/first.yaml";
    // Where it extends 'first' as well as standing beside it, the order of the list in tuned.yaml
    // no longer matters: its write goes over that of 'first' because it descends from it.
    const char* second = "blocks/blk01/second.yaml";
    const std::string both = "extends: [first, second]";
    // In the first case the values are 0x0001 and 0x0101, whose bytes at 0x10 are both 1 and
    // differ only at 0x11. The message still names 0x10, where the field begins. In the second, a
    // u16 of 1 and a u8 of 1 agree at 0x10, and 0x11 is written by one of them alone, so there is
    // nothing to decide.
    const struct {
        // Put over the fixture's files. Each case has a tuned.yaml among them, as that is the
        // variant whose content is read, and which is printed when the byte is wrong.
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
        // The cases write at 0x10 and 0x11 alone, so bytes from 0x18 on are free. The largest case
        // has five files, which take 0x18 to 0x1c and stay inside the envelope, which ends at
        // 0x20. A case with more than eight files would run out of it.
        std::size_t at = 0x18;
        // Bound by reference, since the text in the map is changed in place. The map is the
        // lambda's own copy, so the table of cases stays as written.
        for (auto& [file, content] : files) {
            // The offset moves on after each file, so that no two variants write the same extra
            // byte. If they did, that byte would be one more place for parents to agree or differ
            // on, and the case would no longer test only what it shows.
            const std::string own = "{at: " + pqgen::hex(at++) + ", u8: 1}";
            // Looks for a list that is already there, as a second 'writes' in one file would be
            // refused as a repeated key.
            const std::size_t list = content.find("writes: [");
            // A file with no list gets one on a new line at its end. In the others the write goes
            // in right after the '[', 9 characters from the start of 'writes: [', which gives for
            // example 'writes: [{at: 0x18, u8: 1}, {at: 0x10, u8: 1}]'. Neither way moves a line
            // that is already there, so the line numbers in the expected messages hold.
            content = list == std::string::npos ? content + "\nwrites: [" + own + "]"
                                                : content.insert(list + 9, own + ", ");
        }
        // Returns the changed copy, which is then used both for the error and for the content, so
        // that the two speak of the same input.
        return files;
    };
    // One loop for both kinds of case. The outcome tells which it is by its first character: the
    // errors all begin with the 'b' of 'blocks/', and the bytes are 1, 2 or 3.
    for (const auto& c : cases) {
        // The writes are added here and not typed into the cases, where they would hide the one or
        // two writes that each case is about.
        const Files files = own_bytes(c.files);
        // Asked first, as only data that builds has a content to look at.
        const std::string outcome = error_of(files);
        // An error where a byte was expected also comes in here and fails the comparison, with the
        // message in the output. The reverse is caught below: where an error was expected and none
        // came, the first byte would have to equal 'b', which is 98, and no case writes that.
        if (outcome != "no error") {
            EXPECT_EQ(outcome, c.outcome);
            continue;
        }
        // Index 0 is the offset 0x10, the place that the parents contend for. The cast makes both
        // sides a std::uint8_t, since `outcome` points to plain char, which may be signed. The
        // printed text is tuned.yaml with its added write.
        EXPECT_EQ(content_of(files).at(0), static_cast<std::uint8_t>(*c.outcome)) << files.at(kVariant);
    }
}

// One number of each width, with values whose bytes differ enough to show a wrong order: 0x1234
// must come out as 0x34, 0x12. The zero with a minus sign keeps its sign bit, the 0x80 in the last
// byte of the f32, so it may not be treated as a plain 0 on its way through.
TEST_F(Pqgen, NumbersArePackedLittleEndian) {
    // The whole block is compared, 16 bytes from 0x10 to 0x1f. The i8 takes the first byte and the
    // u16 begins at 0x12, so the second byte is written by nothing and stays 0. The f32 fills 0x14
    // to 0x17, and the f64, which must lie at a multiple of 8, fills 0x18 to 0x1f with the bytes
    // of 1.0, 0x3ff0000000000000 read from its low end.
    EXPECT_THAT(content_of({{kVariant,
                             "writes: [{at: 0x10, i8: -1}, {at: 0x12, u16: 0x1234}, {at: 0x14, f32: -0.0},"
                             "         {at: 0x18, f64: 1}]"}}),
                ElementsAre(0xff, 0, 0x34, 0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f));
}

// Covers two rules at once. A value without a map goes to every element of the array, at all
// levels, and a map has one level for each array, the outermost first. A hole in the write of the
// extending variant lets the value of the variant that it extends show through.
TEST_F(Pqgen, WritesChooseElementsOfNestedArraysAndLieOverWhatTheyExtend) {
    // The four elements of 'halves' lie at 0x12, 0x15, 0x1a and 0x1d, and 'other' fills each with
    // three 1s. The key 0 and then 1 picks the one at 0x15, where [_, 2, 2] leaves 1, 2, 2. The
    // key 1 and then 0-1 picks those at 0x1a and 0x1d, which become 3, 1, 3. The bytes 0x10, 0x11,
    // 0x18 and 0x19 lie in 'rows' but outside 'halves', and stay 0.
    EXPECT_THAT(content_of({{kOther, "writes: [{in: halves, at: 0, u8: 1 x 3}]"},
                            {kVariant,
                             "extends: other\n"
                             "writes: [{in: halves, at: 0, u8: {0: {1: [_, 2, 2]}, 1: {0-1: [3, _, 3]}}}]"}}),
                ElementsAre(0, 0, 1, 1, 1, 1, 2, 2, 0, 0, 3, 1, 3, 3, 1, 3));
}

// A table may stand for a value in a write, in a list or for a row of another table, and it holds
// numbers without a type. 'pair' shows this: it ends up as single bytes through 'first', and as
// two i16 where a write names it, so the type comes from the write and not from the table.
TEST_F(Pqgen, TablesRepeatAndExtendOneAnother) {
    // 'first' has 'pair' in both rows, which makes 1, 2, 1, 2, and its repeat gives 8 bytes.
    // 'second' starts from the same numbers and changes only the last, so it gives 1, 2, 1, 9 and
    // the list ends at 0x1b. The i16 write follows on at 0x1c with 1, 0, 2, 0, and the 16 bytes
    // are full without a place written twice.
    EXPECT_THAT(content_of({{kVariant,
                             "writes: [{at: 0x10, u8: [first x 2, second]}, {at: 0x1c, i16: pair}]\n"
                             "tables:\n"
                             "  pair: {shape: [2], values: [1, 2]}\n"
                             "  first: {shape: [2, 2], values: {0-1: pair}}\n"
                             "  second: {shape: [2, 2], extends: first, values: {1: [_, 9]}}"}}),
                ElementsAre(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 9, 1, 0, 2, 0));
}

// Good parameters are checked by their numbers and bad ones by the whole message. The u8 write
// also makes the rounding visible, as levels that fall between two whole numbers have to become
// one of them.
TEST_F(Pqgen, FormulasFillTheirTablesAndRefuseBadParameters) {
    const auto table = [](const std::string& shape, const std::string& formula) {
        return Files{{kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: " + shape +
                                    ", formula: {name: " + formula + "}}}"}};
    };
    // Between two points the levels run in equal steps: from 9 to 4 in two steps of 2.5, so entry
    // 1 is 6.5 and is written as 7. From 0 at index 3 to 24 at index 15 there are 12 steps of 2.
    // The points at 2 and 3 are neighbours, with no entry between them to fill.
    EXPECT_THAT(content_of(table("[16]", "polyline, points: {0: 9, 2: 4, 3: 0, 15: 24}")),
                ElementsAre(9, 7, 4, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24));
    // The expected numbers are the corners' levels, blended across the table, times the mean of d
    // and d squared, where d is the squared distance from the centre over that of a corner. At the
    // left end of the middle row the blend of 100 and 0 is 50 and d is 4/5, so the factor is (0.8
    // + 0.64) / 2 = 0.72 and the entry is 36. In the top middle the blend is 150, d is 1/5, the
    // factor is 0.12 and the entry 18. The 16th byte lies past the 15 entries and stays 0.
    EXPECT_THAT(content_of(table("[3, 5]", "bowl, centre: 0, corners: [100, 200, 0, 100], bend: 0.5")),
                ElementsAre(100, 35, 18, 49, 200, 36, 9, 0, 15, 108, 0, 7, 6, 21, 100, 0));

    // Each pair is what follows 'name: ' and all that the message says after its file and line.
    // The cases of a lut's points are refused for the point although the table is [2, 2] and not a
    // lut's [4913, 2], so a point's numbers are judged before the shape is held against it.
    // Swapping those two checks would change six of the messages.
    const std::pair<const char*, const char*> faults[] = {
        {"spline", "unknown formula 'spline'"},
        {"polyline, points: {0: 1, 3: 1, 2: 1}", "the indices must rise from 0"},
        // The shape sets the last index, and a message names its line.
        {"polyline, points: {0: 1, 4: 1}",
         "the index 4 is past the table, as the shape at blocks/blk01/tuned.yaml:2 gives 4 entries, from 0 "
         "to 3"},
        {"polyline, points: {0: 1, 2: 1}",
         "the last index is 2, and the points end at the table's last entry, as the shape at "
         "blocks/blk01/tuned.yaml:2 gives 4 entries, from 0 to 3"},
        {"polyline, points: {}", "'points' holds none: give one at index 0 and one at the last"},
        // Far past the shape: refused before the table is filled up to it.
        {"polyline, points: {0: 1, 3000000: 1}",
         "the index 3000000 is past the table, as the shape at blocks/blk01/tuned.yaml:2 gives 4 entries, "
         "from 0 to 3"},
        {"bowl, centre: 1, corners: [1, 2, 3, 4], bend: 1.5",
         "the bowl's bend is 1.5, and it runs from -1 to 1"},
        {"bowl, centre: 1, corners: [1, 2e10, 3, 4]",
         "the bowl's top-right corner is 2e10, and it runs from -4294967296 to 4294967296, beyond which no "
         "field holds a number"},
        {"bowl, centre: 1, corners: [1, 2, 3]",
         "a bowl has four corners, and 3 are written: give the level at each, top-left, top-right, "
         "bottom-left "
         "and bottom-right"},
        // A point's numbers are told by their place in it.
        {"lut, points: [[0, 0, 17, 1, 0, 0, 0]]", "the point's k is 17, and it runs from 0 to 16"},
        {"lut, points: [[0, 0, 0, 17, 0, 0, 0]]", "the point's reach is 17, and it runs from 1 to 16"},
        {"lut, points: [[0, 0, 0, 1, 0, 1024, 0]]",
         "the point's second component is 1024, and it runs from 0 to 1023"},
        {"lut, points: [[0, 0, 0, 1, 0, 0, 0, 0, 0, 1024]]",
         "the point's third component of the second word is 1024, and it runs from 0 to 1023"},
        {"lut, points: [[0, 0, 0, 1, 0, 0]]",
         "this point has 6 numbers: a point is i, j, k, a reach and the three components of both words (7 "
         "numbers), or three for each word (10)"},
        {"lut, points: []", "'points' holds no point: write one, or remove the line for the identity"},
        {"polyline, points: {0: 1, 3: 2.5}",
         "'2.5' makes the formula give floats, but u8 holds integers: write its levels without a point or "
         "exponent; the u8 write at blocks/blk01/tuned.yaml:1 uses the table 't'"},
    };
    // The shape [2, 2] has four entries, and a polyline counts through them row by row, from 0 to
    // 3. That is why the index 3 is the right last one in these cases, 4 is past the table and
    // ending at 2 is too short.
    for (const auto& [formula, reason] : faults) {
        EXPECT_EQ(error_of(table("[2, 2]", formula)), std::string(kVariant) + ":2: " + reason);
    }
}

// Two rules keep the binary file small, and the 1024 bytes expected at the end hold only if both
// work: equal tables share one copy, and a table whose bytes the base already writes elsewhere is
// not in the file at all.
TEST_F(Pqgen, EqualTablesAreStoredOnce) {
    // The envelope is widened to 0x1000, four pieces of 0x400 = 1024 bytes. The base fills the
    // first with 7, and the variant writes 7 to the second and 8 to the third and fourth. The
    // variant must differ from the base, as one that changes no byte is refused.
    const Files files = pqgen::emit(read({
        {kBase, "envelope: 0x0..0x1000\nwrites: [{at: 0x0, u8: 7 x 1024}]"},
        {kVariant,
         "writes: [{at: 0x400, u8: 7 x 1024}, {at: 0x800, u8: 8 x 1024}, {at: 0xc00, u8: 8 x 1024}]"},
    }));
    // A string of 1024 characters of the value 8, not of the digit '8'. Storing both tables of 8s
    // would give 2048 bytes, and storing the 7s at 0x400 as well would give 3072.
    EXPECT_EQ(files.at("values/value_tables.bin"), std::string(1024, 8));
}

// The order of the includes in graph.cpp is part of what is checked, and not only their presence:
// the root's source has to come after those of the nodes of both modules.
TEST_F(Pqgen, NodesGetTheirOwnSourcesAndTheRootLoadsLast) {
    // Nothing is replaced, so the names below are those of the fixture's own modules and nodes.
    const Files files = pqgen::emit(read({}));
    // The home path runs on in the file's name with its module in front, and the same two become
    // nested namespaces, so that nodes with the same key in different modules do not clash. `at`
    // throws if no file of that name was made, which fails the test before the text is looked at.
    EXPECT_THAT(files.at("values/sets/pq_setting_k402fen_base_m060_top.cpp"),
                HasSubstr("namespace pq::morvane::tolp::k402fen::m060::top {"));
    // Looks for three names in this order with any text between, line breaks included. The '/' of
    // 'top/leaf' is a '_' in the names of the sources. The '/' before the last name makes it match
    // the root's source alone, whose name has nothing after the common beginning, and not that of
    // a node.
    EXPECT_THAT(files.at("graph.cpp"),
                testing::ContainsRegex("m030_top_leaf.cpp.*m060_top_leaf.cpp.*/pq_setting_k402fen.cpp"));
}

// A home path may be longer than a file system lets a name be, and so would be the name of its sources. The
// write itself, through a draft whose name is 4 characters longer, shows what a file system takes.
TEST_F(Pqgen, TheSourcesOfTheLongestHomePathsHaveNamesThatCanBeWritten) {
    // The two lines already count as nodes, 'top' and 'top/leaf', which matters for the number of
    // sources at the end. A node needs a line for its parent, so the long paths must be built up
    // from 'top' level by level.
    std::string graph = "top:\ntop/leaf:\n";
    // Serves as the parent that the next key is added to. It is 3 characters long now and 233
    // after the loop, which adds ten times a '/', 21 letters k and one last letter.
    std::string path = "top";
    // The parentheses matter: the assignment first makes the path longer and then gives it back,
    // and only a copy gets the colon and the line break. Without them the colon would become part
    // of the path itself. The keys differ in their last letter alone, so names that are cut short
    // at a fixed length come out alike unless something else tells them apart.
    for (char last = 'a'; last <= 'j'; ++last) graph += (path += "/" + std::string(21, 'k') + last) + ":\n";
    // Replaces the final 'j' by a 'z', which makes a sibling under the same parent. The two paths
    // share their first 232 characters, so a name cut from the front of the path would be the same
    // for both.
    graph += path.substr(0, path.size() - 1) + "z:\n";  // as long, and alike up to its last letter
    // Below the 9th level, sources whose names would be 251 and 252 characters long: with the draft's ".new",
    // the longest name that a file system takes, and one more.
    const std::string ninth = path.substr(0, path.rfind('/'));
    // 'overflow' has one letter more than 'fitsall', and this is what sets the two names one
    // character apart, on either side of the limit. The keys themselves are otherwise of no
    // importance, but their lengths, 7 and 8, are, and so is the length of everything above them.
    graph += ninth + "/fitsall:\n" + ninth + "/overflow:\n";
    // Lies in the test's own folder, so the files are written to a real file system. That is the
    // point of the test, since emit alone only makes texts under names and would not meet a limit.
    const fs::path out = folder_ / "out";
    // The claim is put on the longest path so that its value set needs a source too. Named after
    // the whole path it would have 266 characters: 28 for a beginning such as
    // 'pq_setting_k402fen_base_m060', 1 for the '_', 233 for the path and 4 for '.cpp'. That is
    // more than a file system takes.
    const Files files =
        pqgen::emit(read({{kGraph, graph}, {kValues, "- {nodes: [" + path + "], claims: {blk01: tuned}}"}}));
    // A name that is too long makes the write itself fail. The test stops here if it does, as the
    // folder read below might then be missing or half filled and would only add misleading
    // failures.
    ASSERT_NO_THROW(pqgen::write_files(out, files));

    // Counts the files found on disk and not the entries of `files`. Two names that came out the
    // same would leave one file, so the number below would fall short.
    int sources = 0;
    int whole = 0;  // named after the whole home path, to its last key
    // Only graph/ is counted, because it has a source for every node, with claims or without,
    // while the sources of the value sets depend on which nodes have claims.
    for (const auto& entry : fs::directory_iterator(out / "graph")) {
        ++sources;
        // The name without its folder, as the limit holds for one name and not for a whole path.
        const std::string name = entry.path().filename().string();
        // Tests whether the name ends in 'fitsall.cpp', which is 11 characters. The size is
        // checked first because it is unsigned: for a shorter name the subtraction would wrap
        // round to a huge position, and compare would throw.
        if (name.size() > 11 && name.compare(name.size() - 11, 11, "fitsall.cpp") == 0) ++whole;
    }
    // The 15 nodes are 'top', 'top/leaf', the ten levels from a to j, the sibling that ends in z,
    // 'fitsall' and 'overflow'. With the module's own node that makes 16 for a module, 32 for the
    // two modules and 33 with the root. A node added to the graph above adds two to the count.
    EXPECT_EQ(sources, 1 + 2 * 16);  // the root's, and each module's with its 15 nodes: no two names alike
    // One in each module. It shows that a name is kept readable for as long as it fits, where
    // shortening every long name would satisfy all the other checks of this test.
    EXPECT_EQ(whole, 2);
    // The two units are read as one text, since the check is the same for both: they are what the
    // build compiles, and a shortened name is of use only if the file and the include agree on it.
    std::istringstream units(files.at("graph.cpp") + files.at("values.cpp"));
    for (std::string line; std::getline(units, line);) {
        // The other lines of the units are of no interest here and may hold quotes of their own,
        // which the step below would take for a file's name.
        if (line.find("#include") == std::string::npos) continue;
        // Takes what stands between the first quote and the last. In '#include "a.cpp"' they are
        // at 9 and 15, so the name starts at 10 and has 15 - 9 - 1 = 5 characters. An include in
        // angle brackets has no quotes, and the arithmetic would then give the whole line, which
        // is no file, so the units may include their sources with quotes only.
        const std::string name = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        // The names in the units are relative to the folder that the units are in, so they are
        // looked up from `out`. The check goes on after a miss, and prints each name that has no
        // file.
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
}

// Or the build, which watches only the units, would keep the old claims and children.
TEST_F(Pqgen, ATranslationUnitChangesWithTheSourcesThatItIncludes) {
    // The graph has the nodes 'top', 'top/leaf' and 'side', the last without a child. The same
    // three come back below, so graph.cpp includes sources of the same names both times, and the
    // names alone cannot make a difference.
    const Files before = pqgen::emit(read({{kGraph, "top:\ntop/leaf:\nside:"}}));
    // Changes one thing on either side: 'side' gets a child, and the set of 'top' claims blk02 as
    // well. 'empty' is the one variant that a block without a folder has, so the claim needs no
    // new files under blocks/.
    const Files after =
        pqgen::emit(read({{kGraph, "top:\ntop/leaf:\nside: top/leaf"},
                          {kValues, "- {nodes: [top], claims: {blk01: tuned, blk02: empty}}"}}));
    // The whole text is compared, without a word on what in it has to change. It is enough that a
    // change in an included source shows in the unit, since that is the file the build looks at.
    EXPECT_NE(before.at("graph.cpp"), after.at("graph.cpp"));
    // Checked apart from graph.cpp, as the claims go into other sources than the children do. A
    // fault in one of the two units would otherwise hide behind the other.
    EXPECT_NE(before.at("values.cpp"), after.at("values.cpp"));
}

// A build tool goes by the time of a file, so writing the same text again would compile everything
// anew. write_files therefore has to compare before it writes, and the time of the file is how the
// test can tell that it did.
TEST_F(Pqgen, ARerunLeavesUnchangedFilesAlone) {
    const fs::path out = folder_ / "out";
    // The first run makes the folder and the files, with the fixture's own data, so that there is
    // something for the second run to leave alone.
    pqgen::write_files(out, pqgen::emit(read({})));
    // An hour back, so that a rewrite shows however coarse the file system's clock is: both runs
    // may fall into the same tick, and the two times would then be equal in spite of a write. The
    // time is taken from the file and moved by a whole hour, so it is one that the file system can
    // store exactly.
    const auto long_ago = fs::last_write_time(out / "values.cpp") - std::chrono::hours(1);
    // Only the time is changed and the content stays, so the next run finds a file that is old but
    // right.
    fs::last_write_time(out / "values.cpp", long_ago);

    // The second run is given another graph, so it has real work to do. The value sets are the
    // same as before and still name known nodes, and so values.cpp comes out with the same text. A
    // run with nothing changed at all would also pass if the whole output were skipped as a unit.
    pqgen::write_files(out, pqgen::emit(read({{kGraph, "top:"}})));
    // Equal to the time set above, and not just older than now: any write, even of the same bytes,
    // would have replaced it with the present.
    EXPECT_EQ(fs::last_write_time(out / "values.cpp"), long_ago);
}

}  // namespace
}  // namespace pqgen_test
