#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

constexpr const char* kFirst = "blocks/blk01/first.yaml";
constexpr const char* kOutside = "blocks/outside/base.yaml";

/// A base that writes an i32 at 0x10 and a u16 in each row, for variants to be held to their types.
const Files kTypedBase = {
    {kBase,
     "envelope: 0x10..0x20\n"
     "arrays: {rows: {at: 0x10, stride: 8, count: 2}}\n"
     "writes: [{at: 0x10, i32: 7}, {in: rows, at: 0x6, u16: 9}]"},
};

TEST_F(Pqgen, WritesThatChooseNoElementTwiceOrNameNoArrayAreRefusedAtTheirValue) {
    const Slip cases[] = {
        // A map needs an array to choose in.
        {kVariant, "writes:\n  - {at: 0x10, u8: {0: [1, _, 3]}}",
         "a map chooses elements of an array, but this write names none: give its value as a list, or name "
         "the array with 'in'"},
        {kVariant, "writes: [{at: 0x10, u8: {}}]", "this write names none"},
        // A map that chooses nothing, alone, nested or beside others that do.
        {kVariant, "writes: [{in: rows, at: 0x0, u8: {}}]",
         "'{}' chooses no element: give the indices of the elements to write, such as {0-3: ...}, or remove "
         "the write"},
        {kVariant, "writes: [{in: halves, at: 0x0, u8: {0: {}}}]", "'{}' chooses no element"},
        {kVariant, "writes:\n- in: halves\n  at: 0x0\n  u8:\n    0: {0-1: 5}\n    1: {}",
         "'{}' chooses no element: give the indices of the elements to write, such as {0-3: ...}, or remove "
         "the entry"},
        {kVariant, "writes:\n- in: rows\n  at: 0x0\n  u8:\n    0: [1]\n    1: {}\n- {at: 0x1f, u8: 1}",
         "'{}' chooses no element", 6},
        // Two keys of one map that choose one element, even with holes that would not meet.
        {kVariant, "writes:\n- in: rows\n  at: 0x0\n  u8:\n    0-1: [1, _]\n    1: [_, 2]",
         "element 1 of 'rows' is chosen twice, here and by '0-1' at blocks/blk01/tuned.yaml:5: choose each "
         "element once"},
        {kVariant, "writes: [{in: halves, at: 0x0, u8: {0: {0-1: 1, 1: 2}}}]", "element 1 of 'halves'"},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, VariantsThatHoldNothingOrRepeatAnotherAreRefused) {
    const Files two_claims = {{kValues,
                               "- {nodes: [top], claims: {blk01: tuned}}\n"
                               "- {nodes: [top/leaf], claims: {blk01: other}}"}};
    Files copy = two_claims;
    copy[kVariant] = "writes: [{at: 0x10, u8: 1}]";
    const Slip cases[] = {
        {kVariant, "writes:",
         "'writes' holds no write: write one, or remove the line if the variant only "
         "extends others"},
        {kVariant, "writes: []", "'writes' holds no write"},
        {kVariant, "writes: ~", "'writes' holds no write"},
        {kVariant, "writes:\n#  - {at: 0x10, u8: 1}", "'writes' holds no write", 1},
        {kBase, "envelope: 0x10..0x20\nwrites:\n#  - {at: 0x10, u8: 1}",
         "'writes' holds no write: write one, or remove the line", 2},
        // The copies of the outside's base.yaml, all commented out, would be lost as silently.
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u8: 1}]\ncopies:\n#  - {at: 0x30, from: 0x0..0x1}",
         "'copies' holds no copy: write one, or remove the line", 2},
        {"blocks/outside/base.yaml", "writes: [{at: 0x0, u8: 1}]\ncopies: []", "'copies' holds no copy", 2},
        {kVariant,
         "extends: other\nwrites: []",
         "'writes' holds no write",
         2,
         nullptr,
         {{kOther, "writes: [{at: 0x11, u8: 2}]"}}},
        // A file that holds nothing is neither a variant nor a file of tables.
        {kVariant, "{}", "the file holds no data: fill it or remove it"},
        {kOther, "# to do\n{}", "the file holds no data", 2},
        {kOther, "tables: {}", "this file holds nothing"},
        {kValues, "- {nodes: [top], claims: {blk01: \"\"}}", "the claim of blk01 names no variant"},
        {"blocks/blk01/empty.yaml", "writes: [{at: 0x11, u8: 1}]",
         "a variant cannot be named 'empty': a claim of 'empty' holds the block at its base values"},
        // The same bytes as another variant: a file copied whole, a link, or writes that its parent has.
        {kOther, "writes: [{at: 0x10, u8: 1}]",
         "the variant 'other' gives the same bytes as 'tuned' (blocks/blk01/tuned.yaml:1): write in it what "
         "differs, or claim 'tuned' in its place",
         1, nullptr, copy},
        {kVariant,
         "extends: other",
         "the variant 'tuned' gives the same bytes as 'other' (blocks/blk01/other.yaml:1), which it extends",
         1,
         nullptr,
         {{kOther, "writes: [{at: 0x10, u8: 1}]"}}},
        {kVariant,
         "extends: other\nwrites: [{at: 0x10, u8: 1}]",
         "the variant 'tuned' gives the same bytes as 'other' (blocks/blk01/other.yaml:1), which it extends",
         1,
         nullptr,
         {{kOther, "writes: [{at: 0x10, u8: 1}]"}}},
        {kVariant,
         "extends: [first, other]",
         "the variant 'tuned' gives the same bytes as 'first'",
         1,
         nullptr,
         {{kFirst, "writes: [{at: 0x10, u8: 1}, {at: 0x11, u8: 2}]"},
          {kOther, "writes: [{at: 0x11, u8: 2}]"}}},
        // A parent named twice, which may hide the one that was meant.
        {kVariant,
         "extends: [other, first, other]",
         "'extends' names 'other' twice: name each parent once",
         1,
         nullptr,
         {{kOther, "writes: [{at: 0x11, u8: 1}]"}, {kFirst, "writes: [{at: 0x12, u8: 1}]"}}},
        {kVariant,
         "extends:\n  - other\n  - other\nwrites: [{at: 0x10, u8: 1}]",
         "'extends' names 'other' twice, first at line 2",
         3,
         nullptr,
         {{kOther, "writes: [{at: 0x11, u8: 1}]"}}},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, AVariantWritesEachFieldInTheTypeThatTheBaseGivesIt) {
    const Slip cases[] = {
        {kVariant, "writes: [{at: 0x10, i16: 1}]",
         "this i16 at 0x10 lies over the i32 at 0x10 of the base values (blocks/blk01/base.yaml:3): a "
         "variant "
         "writes a field in the type and width that base.yaml gives it, so write i32"},
        {kVariant, "writes: [{at: 0x12, i16: 1}]", "this i16 at 0x12 lies over the i32 at 0x10"},
        {kVariant, "writes:\n  - {at: 0x10, u8: [0, 0, 0, 5]}", "this u8 at 0x13 lies over the i32 at 0x10"},
        {kVariant, "writes: [{at: 0x10, f32: 1.5}]", "this f32 at 0x10 lies over the i32 at 0x10"},
        {kVariant, "writes: [{at: 0x10, u32: 7}]", "so write i32"},
        {kVariant, "writes: [{at: 0x10, f64: 1}]", "this f64 at 0x10 lies over the i32 at 0x10"},
        {kVariant, "writes: [{in: rows, at: 0x6, i16: {1: -1}}]",
         "this i16 at 0x1e lies over the u16 at 0x1e of the base values (blocks/blk01/base.yaml:3)"},
        // A zero narrower than the field would clear only part of it, and leave the rest of its old value.
        {kVariant, "writes: [{at: 0x10, u8: 0}]",
         "this u8 0 at 0x10 covers only part of the i32 at 0x10 of the base values "
         "(blocks/blk01/base.yaml:3), "
         "and would clear only some of its bytes: zeros in another type than the field's must cover whole "
         "fields, so write 0 as i32"},
        {kVariant, "writes: [{at: 0x12, i16: 0}]", "this i16 0 at 0x12 covers only part of the i32 at 0x10"},
        {kVariant, "writes: [{in: rows, at: 0x6, u8: {1: 0}}]",
         "this u8 0 at 0x1e covers only part of the u16"},
        {kVariant, "writes: [{at: 0x1f, u8: 0}]", "so write 0 as u16 at the field's start"},
        // Where several variants write a field in one other type, the base's type is the slip.
        {kOther,
         "writes: [{at: 0x10, i16: [1, 2]}]",
         "this writes the base values in i32, but the writes at blocks/blk01/other.yaml:1 and "
         "blocks/blk01/tuned.yaml:1 lay i16 over them: is the type meant to be i16?",
         3,
         kBase,
         {{kVariant, "writes: [{at: 0x10, i16: 1}]"}}},
    };
    for (Slip slip : cases) {
        slip.also.insert(kTypedBase.begin(), kTypedBase.end());
        expect_refused(std::vector<Slip>{slip});
    }

    // Zeros are alike in every type where they cover whole fields, and a field that the base leaves alone
    // takes any type.
    Files files = kTypedBase;
    files[kVariant] = "writes: [{at: 0x10, f32: 0.0}, {in: rows, at: 0x6, u8: [0, 0]}, {at: 0x18, f32: 1}]";
    EXPECT_THAT(content_of(files), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0));
    files[kVariant] = "writes: [{at: 0x10, f64: 0}, {at: 0x1c, i32: 0}]";
    EXPECT_THAT(content_of(files), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST_F(Pqgen, OffsetsAreHexadecimalOrZero) {
    const Slip cases[] = {
        {kVariant, "writes: [{at: 16, u8: 1}]",
         "the offset '16' is decimal, but offsets are written in hexadecimal: write 0x16, or 0x10 if you "
         "meant the decimal 16"},
        {kVariant, "writes: [{in: rows, at: 4, u8: 1}]",
         "the offset '4' is decimal, but offsets are written in "
         "hexadecimal: write 0x4"},
        {kBase, "envelope: 0x10..0x20\narrays: {rows: {at: 16, stride: 8, count: 2}}",
         "the offset '16' is decimal"},
        {kBase, "envelope: 16..0x20", "the offset '16' is decimal"},
        {kBase, "envelope: 0x10..32", "write 0x32, or 0x20 if you meant the decimal 32"},
        {kOutside, "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 36, from: 0x0..0x4}]",
         "the offset '36' is decimal"},
        {kOutside, "writes: [{at: 0x0, u32: 1}]\ncopies: [{at: 0x24, from: 0..4}]",
         "the offset '4' is decimal"},
        // Past the record with "0x" in front, so only the decimal reading is offered.
        {kOutside, "writes: [{at: 3744756, u8: 1}]", "write 0x3923f4 for the decimal 3744756"},
    };
    expect_refused(cases);
    EXPECT_EQ(content_of({{kVariant, "writes: [{in: rows, at: 0, u8: {1: 5}}]"}}).at(8), 5);
}

TEST_F(Pqgen, SpellingsOfOtherNotationsAreRefusedWithTheOneThatTheDataTakes) {
    const std::string arrays = "envelope: 0x10..0x20\narrays: {rows: ";
    const Slip cases[] = {
        // Octal, with "0o" or a leading 0 as some languages write it.
        {kVariant, "writes: [{at: 0o20, u8: 1}]",
         "'0o20' is octal, which the data does not take: write a number in decimal, or in hexadecimal after "
         "0x; for octal 20, write 16, or 0x10"},
        {kVariant, "writes: [{at: 0x10, u8: [1, -0O17]}]", "for octal -17, write -15, or -0xf"},
        {kVariant, "writes: [{at: 0x10, u8: [1, 0017]}]",
         "'0017' begins with a 0: if a decimal comma split a number, write a point; else leave the 0 out; "
         "octal is not taken, and a number is read in decimal; for octal 17, write 15, or 0xf"},
        {kBase, arrays + "{at: 0x10, stride: 8, count: 02}}", "'02' begins with a 0"},
        // A repeat with a capital 'X', which a hint about words after a number would leave a comment.
        {kVariant, "writes: [{at: 0x10, u8: 100 X 4}]",
         "'100 X 4' is not a number: a repeat is written with a lower-case 'x', as in '100 x 4'"},
        {kVariant, "writes: [{at: 0x10, u8: [1, _X3]}]", "as in '_ x 3'"},
        // Digits grouped by '_', and a number in binary.
        {kVariant, "writes: [{at: 0x10, i32: 1_000}]",
         "'1_000' is not a number: a number is written without '_' between its digits: write 1000"},
        {kVariant, "writes: [{at: 0x10, u8: [1, -0b101]}]", "binary is not taken: write -5, or -0x5"},
        // A repeat written with the '*' of a formula.
        {kVariant, "writes: [{at: 0x10, u8: 100 * 4}]",
         "'100 * 4' is not a number: a repeat is written with an 'x', as in '100 x 4'"},
        {kVariant, "writes: [{at: 0x10, u8: [1, 2*3]}]", "a repeat is written with an 'x', as in '2 x 3'"},
        // No hole stands for an offset, a stride or a count.
        {kVariant, "writes: [{at: ~, u8: 1}]",
         "'~' reads as nothing in YAML, but an offset must be given here, a whole number from 0x0 to "
         "0x3923f8"},
        {kBase, arrays + "{at: 0x10, stride: null, count: 2}}",
         "'null' reads as nothing in YAML, but a stride"},
        {kBase, arrays + "{at: 0x10, stride: 8, count: ~}}", "but an array's count must be given here"},
        // Nor for a name.
        {kVariant, "writes: [{in: ~, at: 0x0, u8: 1}]",
         "'~' and 'null' read as nothing in YAML, but 'in' names an array here: write its name, or leave "
         "'in' "
         "out for no array"},
        {kBase, arrays + "{at: 0x10, stride: 8, count: 2, in: null}}",
         "'in' names an array here: write the name of the array that this one lies in"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [1], formula: {name: ~}}}",
         "but 'name' names the formula here: write bowl, lut or polyline"},
        // A dash that is not '-' in a range of offsets, and in one of indices.
        {kBase, "envelope: 0x10\u20130x20",
         "U+2013 (an en dash) at column 15, in a range, '..' belongs between its ends, as in 0x10..0x20"},
        {kOutside, "copies: [{at: 0x24, from: 0x0 \u2212 0x4}]", "as in 0x0..0x4"},
        // With no end after the dash, the hint makes up none.
        {kBase, "envelope: 0x10\u2013", "'..' belongs between its ends: write 0x10..END"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {0\u20131: 5}}]", "where '-' belongs"},
        // A number as a programming language, or a page of units, writes it.
        {kVariant, "writes: [{at: 0x10, f32: 0.5f}]",
         "'0.5f' is not a number: a number is written without a suffix such as 'f': write 0.5"},
        {kVariant, "writes: [{at: 0x10, f32: 0x1p-3}]", "a float is written in decimal, as in 0.125"},
        {kVariant, "writes: [{at: 0x10, f32: [1, 6e]}]", "an exponent needs its digits, as in 6e-3"},
        {kVariant, "writes: [{at: 0x10, f32: [1, 0.6%]}]",
         "a number is written without a unit, such as '%': write the number that the field holds, as in 0.6"},
        {kVariant, "writes: [{at: 0x10, u16: 100ms}]", "without a unit, such as 'ms': write the number"},
        {kBase, arrays + "{at: 0x10, stride: 8, count: 2px}}",
         "'2px' is not a whole number: a number is written without a unit"},
        {kVariant, "writes: [{at: 0x10, f32: [1, .inf]}]", "not-a-number and infinity are not taken"},
        {kVariant, "writes: [{at: 0x10, f32: nan}]", "unknown table 'nan': not-a-number and infinity"},
        // A word that YAML reads as a truth value, wherever a number belongs: each spelling of it.
        {kVariant, "writes: [{at: 0x10, u8: true}]",
         "'true' is not a number: YAML reads it as the truth value true: write 1 for true, or 0 for false"},
        {kVariant, "writes: [{at: 0x10, u8: [1, Off]}]",
         "'Off' is not a number: YAML reads it as the truth value false: write 0 for false, or 1 for true"},
        {kVariant, "writes: [{at: 0x10, u8: yes x 2}]",
         "'yes' is not a number: YAML reads it as the truth value true"},
        {kVariant, "writes: [{at: 0x10, f32: [1.0, N]}]",
         "'N' is not a number: YAML reads it as the truth value false"},
        {kVariant, "writes: [{at: TRUE, u8: 1}]",
         "'TRUE' is not a whole number: YAML reads it as the truth value true"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {no: 1}}]", "'no' is not a whole number: YAML reads it"},
        {kBase, arrays + "{at: 0x10, stride: 8, count: on}}", "'on' is not a whole number: YAML reads it"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [y], values: 1}}",
         "'y' is not a whole number"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2], values: [1, False]}}",
         "'False' is not a number: YAML reads it as the truth value false"},
        {kVariant,
         "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2], formula: {name: polyline, points: {0: 1, 1: "
         "ON}}}}",
         "YAML reads it as the truth value true"},
        {kVariant, "writes:\n- at: 0x10#note\n  u8: 1",
         "'0x10#note' is not a whole number: a comment begins with ' #', after a space", 2},
        {kVariant, "writes:\n- at: 0x10 // note\n  u8: 1",
         "'0x10 // note' is not a whole number: a comment begins with '#', as in '0x10  # note'", 2},
        // A range of indices spelt as other notations spell one.
        {kVariant, "writes: [{in: rows, at: 0, u8: {0..1: 5}}]",
         "'0..1' is no index: a range of indices is written with a '-', as in 0-1"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {'0:1': 5}}]", "'0:1' is no index: a range of indices"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0...1: 5", "'0...1' is no index", 5},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0 to 1: 5", "as in 0-1", 5},
        {kVariant, "writes: [{in: rows, at: 0, u8: {'0, 0 .. 1': 5}}]", "'0 .. 1' is no index"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2, 1], values: {0~1: 5}}}",
         "'0~1' is no index: a range of indices is written with a '-', as in 0-1"},
        // A type as a programming language names it.
        {kVariant, "writes: [{at: 0x10, float: 1.5}]",
         "unknown field 'float': a write names its type as the record holds it, and a 32-bit float is f32"},
        {kVariant, "writes: [{at: 0x10, uint8_t: 1}]", "an 8-bit unsigned integer is u8"},
    };
    expect_refused(cases);

    // A ',' that ends an entry of a map that chooses elements is no decimal comma where the type holds
    // integers, and may be one where it holds floats.
    for (const std::string type : {"i32", "f32"}) {
        const std::string error =
            error_of({{kVariant, "writes: [{in: rows, at: 0, " + type + ": {0: 1,500, 1: 2}}]"}});
        EXPECT_THAT(error,
                    HasSubstr("for 1500, leave out the thousands separator; for two items, write [1, 500]"));
        EXPECT_EQ(error.find("decimal") != std::string::npos, type == "f32") << error;
    }
}

TEST_F(Pqgen, AStrideTooSmallForSeveralWritesIsBlamedOnTheArrayWhereALargerOneWouldFit) {
    const std::string short_rows = "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 6, count: 2}";
    const std::string short_halves =
        "envelope: 0x10..0x20\n"
        "arrays: {rows: {at: 0x10, stride: 8, count: 2}, halves: {in: rows, at: 0x2, stride: 2, count: 2}}";
    const Slip cases[] = {
        {kVariant,
         "writes:\n"
         "- {in: rows, at: 0x4, u16: {0: [1, 2]}}\n"
         "- {in: rows, at: 0x4, u16: {1: [3, 4]}}",
         "the stride 0x6 of the array 'rows' is too small for the writes at blocks/blk01/tuned.yaml:2 and "
         "blocks/blk01/tuned.yaml:3, which put fields up to 0x8 in each element; 2 elements of 0x8 bytes "
         "would still fit in blk01: is the stride meant to be 0x8 or more?",
         3,
         kBase,
         {{kBase, short_rows}}},
        // One whose 'at' lies past the end counts too, and the stride named holds the longest.
        {kVariant,
         "writes:\n"
         "- {in: rows, at: 0x6, u8: {0: 1}}\n"
         "- {in: rows, at: 0x0, u8: {1: [1, _, _, _, _, _, 7]}}",
         "the stride 0x6 of the array 'rows' is too small for the writes at blocks/blk01/tuned.yaml:2 and "
         "blocks/blk01/tuned.yaml:3, which put fields up to 0x7",
         3,
         kBase,
         {{kBase, short_rows}}},
        {kVariant,
         "writes:\n"
         "- {in: halves, at: 0x0, u8: {0: {0-1: [1, 2, 3]}}}\n"
         "- {in: halves, at: 0x1, u8: {1: {0-1: [4, 5]}}}",
         "the stride 0x2 of the array 'halves' is too small for the writes at blocks/blk01/tuned.yaml:2 and "
         "blocks/blk01/tuned.yaml:3, which put fields up to 0x3 in each element; 2 elements of 0x3 bytes "
         "would still fit in an element of 'rows'",
         2,
         kBase,
         {{kBase, short_halves}}},
        {kVariant,
         "writes:\n"
         "- {in: rows, at: 0x6, u8: {0: 1}}\n"
         "- {in: rows, at: 0x6, u8: {1: 2}}\n"
         "- {in: rows, at: 0x7, u8: {0: 3}}\n"
         "- {in: rows, at: 0x7, u8: {1: 4}}",
         "too small for the writes at blocks/blk01/tuned.yaml:2, blocks/blk01/tuned.yaml:3, "
         "blocks/blk01/tuned.yaml:4 and 1 more, which put fields up to 0x8",
         3,
         kBase,
         {{kBase, short_rows}}},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, ArraysThatRunIntoEachOtherAreBlamedAtTheBoundThatWouldPartThem) {
    const std::string count_one_over =
        "the arrays 'rows' (blocks/blk01/base.yaml:3) and 'tail' (blocks/blk01/base.yaml:4) overlap: 3 "
        "elements of 0x4 bytes from 0x10 end at 0x1c, past 0x18, where 'tail' begins: is the count of 'rows' "
        "meant to be 2?";
    const Slip cases[] = {
        // A count one too many, whose elements one fewer would fill the room before the next array.
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 4, count: 3}\n"
         "  tail: {at: 0x18, stride: 8, count: 1}",
         count_one_over.c_str(), 3},
        // A stride that a narrower one would fill that room with, at the stride's own line.
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows:\n    at: 0x10\n    stride: 3\n    count: 4\n"
         "  tail: {at: 0x18, stride: 8, count: 1}",
         "end at 0x1c, past 0x18, where 'tail' begins: is the stride of 'rows' meant to be 0x2, or the count "
         "of 'rows' 2?",
         5},
        // Where no count or stride would do, the offset of the next.
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 1}\n"
         "  tail:\n    at: 0x16\n    stride: 2\n    count: 4",
         "is the offset of 'tail' meant to be 0x18?", 5},
        // Arrays in an element of another, each from the element's start.
        {kBase,
         "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 2}\n"
         "  a: {in: rows, at: 0, stride: 2, count: 3}\n  b: {in: rows, at: 0x4, stride: 4, count: 1}",
         "the arrays 'a' (blocks/blk01/base.yaml:4) and 'b' (blocks/blk01/base.yaml:5) overlap in an element "
         "of 'rows': 3 elements of 0x2 bytes from 0x0 end at 0x6, past 0x4, where 'b' begins: is the count "
         "of "
         "'a' meant to be 2?",
         4},
    };
    expect_refused(cases);
    // Arrays of one stride may interleave, and an array may be a view of the elements of another, or of
    // fields in one of its elements.
    EXPECT_EQ(
        error_of({{kBase,
                   "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 8, count: 2}\n"
                   "  seconds: {at: 0x12, stride: 8, count: 2}\n  first: {at: 0x10, stride: 8, count: 1}\n"
                   "  inner: {at: 0x14, stride: 2, count: 2}"}}),
        "no error");
}

TEST_F(Pqgen, AWriteThatRunsPastItsElementAloneIsBlamedWithTheStrideAsTheOtherReading) {
    const std::string short_rows = "envelope: 0x10..0x20\narrays:\n  rows: {at: 0x10, stride: 6, count: 2}";
    const std::string no_room =
        "envelope: 0x10..0x20\n"
        "arrays:\n"
        "  rows: {at: 0x10, stride: 4, count: 2}\n"
        "  more: {at: 0x18, stride: 4, count: 2}";
    const std::string stride_reading =
        "; or, if the elements are meant to be longer, the stride 0x6 at blocks/blk01/base.yaml:3 is too "
        "small: 2 elements of 0x8 bytes would fit in blk01";
    const std::string too_long =
        "wrong shape: 4 u16 from 0x0 reach 0x8, 2 bytes past the end of an element of 'rows', which is 0x6 "
        "bytes long (blocks/blk01/base.yaml:3) and has room for 3 from 0x0" +
        stride_reading;
    const std::string at_past =
        "0x6 lies past the end of an element of 'rows', which is 0x6 bytes long: with 'in', 'at' counts from "
        "the start of each element" +
        stride_reading;
    const Slip cases[] = {
        // A run one field too long, as "0 x 18" for "0 x 17" in the last write of an element: the write is
        // the slip, as the other writes of the array end within its elements.
        {kVariant,
         "writes:\n"
         "- {in: rows, at: 0x0, u16: {0: [1, 2]}}\n"
         "- {in: rows, at: 0x0, u16: [1, 2, 3, 4]}",
         too_long.c_str(),
         3,
         nullptr,
         {{kBase, short_rows}}},
        // A count that a narrower type would fit exactly: the type is the slip, as u16 for u8.
        {kVariant,
         "writes: [{in: rows, at: 0x0, u16: 1 x 6}]",
         "has room for 3 from 0x0; 6 u8 would fill it exactly: is the type meant to be u8?",
         1,
         nullptr,
         {{kBase, short_rows}}},
        {kVariant,
         "writes: [{in: rows, at: 0x6, u16: 1}]",
         at_past.c_str(),
         1,
         nullptr,
         {{kBase, short_rows}}},
        {kVariant,
         "writes: [{in: halves, at: 0x0, u8: [1, 2, 3]}]",
         "wrong shape: 3 u8 from 0x0 reach 0x3, 1 byte past the end of an element of 'halves', which is 0x2 "
         "bytes long (blocks/blk01/base.yaml:2) and has room for 2 from 0x0; or, if the elements are meant "
         "to be longer, the stride 0x2 "
         "at blocks/blk01/base.yaml:2 is too small: 2 elements of 0x3 bytes would fit in an element of "
         "'rows'",
         1,
         nullptr,
         {{kBase,
           "envelope: 0x10..0x20\n"
           "arrays: {rows: {at: 0x10, stride: 8, count: 2}, halves: {in: rows, at: 0x2, stride: 2, count: "
           "2}}"}}},
        // Writes that run past the elements of two arrays, one each: each is one write's slip.
        {kVariant,
         "writes:\n"
         "- {in: halves, at: 0x0, u8: [1, 2, 3, 4]}\n"
         "- {in: rows, at: 0x6, u8: [1, 2, 3]}",
         "wrong shape: 4 u8 from 0x0 reach 0x4, 1 byte past the end of an element of 'halves'", 2},
        // No room for a larger stride, before the next array or the end of the block: the stride cannot be
        // the slip, however many writes run past.
        {kVariant,
         "writes: [{in: rows, at: 0x0, u16: [1, 2, 3]}]",
         "wrong shape: 3 u16 from 0x0 reach 0x6, 2 bytes past the end of an element of 'rows', which is 0x4 "
         "bytes long (blocks/blk01/base.yaml:3) and has room for 2 from 0x0",
         1,
         nullptr,
         {{kBase, no_room}}},
        {kVariant,
         "writes:\n"
         "- {in: rows, at: 0x0, u16: {0: [1, 2, 3]}}\n"
         "- {in: rows, at: 0x0, u16: {1: [1, 2, 3]}}",
         "wrong shape: 3 u16 from 0x0 reach 0x6",
         2,
         nullptr,
         {{kBase, no_room}}},
        {kVariant, "writes: [{in: rows, at: 0x8, u8: 1}]", "0x8 lies past the end of an element of 'rows'"},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, AValueWhoseShapeTheOtherValuesOfItsWriteDoNotShareIsRefusedAtItsShape) {
    // Three grids of 2 rows of 4; the write is on line 4, and table t on line 6.
    const Files grids = {{kBase, "envelope: 0x10..0x28\narrays: {grids: {at: 0x10, stride: 8, count: 3}}"}};
    const auto write = [](const std::string& values, const std::string& t) {
        return "writes:\n  - in: grids\n    at: 0\n    u8: " + values + "\ntables:\n  t: " + t +
               "\n  u: {shape: [2, 4], values: [[1, 2, 3, 4], [5, 6, 7, 8]]}\n"
               "  w: {shape: [2, 4], values: [[1, 2, 3, 4], [5, 6, 7, 9]]}";
    };
    const std::string swapped = "{shape: [4, 2], values: [[1, 2], [3, 4], [5, 6], [7, 8]]}";
    const std::string others =
        ", but the 2 other values of the write have [2, 4], as 'u' (blocks/blk01/tuned.yaml:7)";
    const std::string table_at_4 =
        "the table 't', which the write takes at blocks/blk01/tuned.yaml:4, has the shape ";
    const std::string transposed =
        table_at_4 + "[4, 2]" + others +
        ": the values of one write share one shape; are its rows and columns swapped?";
    const std::string smaller = table_at_4 + "[2, 3]" + others + ": the values of one write share one shape";
    const Slip cases[] = {
        // As many numbers, so that no count tells the slip.
        {kVariant, write("{0: u, 1: t, 2: w}", swapped), transposed.c_str(), 6, nullptr, grids},
        {kVariant, write("{0: t, 1: u, 2: w}", swapped), transposed.c_str(), 6, nullptr, grids},
        {kVariant, write("{0: [t], 1: u, 2: w}", swapped), transposed.c_str(), 6, nullptr, grids},
        {kVariant, write("{0-1: u, 2: t}", swapped),
         "has the shape [4, 2], but the other value of the write has [2, 4]", 6, nullptr, grids},
        // Fewer numbers: blamed at the table, not at the write.
        {kVariant, write("{0: u, 1: t, 2: w}", "{shape: [2, 3], values: [[1, 2, 3], [4, 5, 6]]}"),
         smaller.c_str(), 6, nullptr, grids},
        // Rows written out, in the shape of no other value.
        {kVariant, write("{0: u, 1: [[1, 2], [3, 4], [5, 6], [7, 8]], 2: w}", swapped),
         "the rows of this value give the shape [4, 2], but the 2 other values of the write have [2, 4]", 4,
         nullptr, grids},
    };
    expect_refused(cases);
    // Rows of the others' shape, and a list, which gives none, go with them.
    const pqgen::Bytes content = content_of(
        {*grids.begin(),
         {kVariant,
          "writes:\n  - in: grids\n    at: 0\n    u8: {0: t, 1: [[1, 2, 3, 4], [5, 6, 7, 7]], 2: [2, 2, "
          "3, 4, 5, 6, 7, 8]}\ntables:\n  t: {shape: [2, 4], values: 9 x 8}"}});
    EXPECT_THAT(pqgen::Bytes(content.begin() + 0x7, content.begin() + 0x9), ElementsAre(9, 1));
    EXPECT_EQ(content.at(0x17), 8);
}

TEST_F(Pqgen, AFileOfAnotherBlocksVariantOrAWriteThatLostItsInIsToldWhereItBelongs) {
    using File = std::pair<const std::string, std::string>;
    const File blk02 = {"blocks/blk02/base.yaml",
                        "envelope: 0x20..0x30\narrays: {cells: {at: 0x20, stride: 4, count: 4}}"};
    const File blk02_start = {"blocks/blk02/start.yaml", "writes: [{at: 0x20, u8: 1}]"};
    const File blk03 = {"blocks/blk03/base.yaml",
                        "envelope: 0x30..0x34\narrays: {cells: {at: 0x30, stride: 4, count: 1}}"};
    const File blk00 = {"blocks/blk00/base.yaml", "envelope: 0x0..0x8"};
    const File outside = {kOutside, "writes: [{at: 0x0, u32: 1}]"};
    const std::string rows = "envelope: 0x10..0x20\narrays: {rows: {at: 0x10, stride: 8, count: 2}}\n";
    const std::string own = ", but this file lies in the folder of blk01, which has 'halves' and 'rows': ";
    const std::string in_missing =
        ": is its 'in' missing? With 'in', 'at' counts from the start of each element of an array such as "
        "'rows'";
    const std::string cells_of_blk02 = "unknown array 'cells': blk02 has 'cells' (blocks/blk02/base.yaml:2)" +
                                       own + "does it belong in blocks/blk02/?";
    const std::string cells_of_two = "unknown array 'cells': blk02 and blk03 have 'cells'" + own +
                                     "does it belong in the folder of one of them?";
    const std::string stray_base =
        "0x2 lies outside blk01 (0x10..0x20), 0xd bytes below it, where blocks/outside/base.yaml:1 writes "
        "too" +
        in_missing;
    const std::string stray_in_other =
        "0x4..0x8 overlaps blk00 (0x0..0x8) of blocks/blk00/base.yaml:1; 0x4 lies outside blk01 "
        "(0x10..0x20), 0x8 bytes below it" +
        in_missing;
    const std::string stray_variant =
        "0x2 is outside blk01 (0x10..0x20, the envelope at blocks/blk01/base.yaml:1)" + in_missing;
    const Slip cases[] = {
        // A variant of blk02 saved in the folder of blk01.
        {kOther, "writes: [{in: cells, at: 0, u8: 1}]", cells_of_blk02.c_str(), 1, nullptr, {blk02}},
        {kOther, "writes: [{in: cells, at: 0, u8: 1}]", cells_of_two.c_str(), 1, nullptr, {blk02, blk03}},
        // Of two that have the array, the one that has the variant it extends, or its element 3.
        {kOther,
         "extends: start\nwrites: [{in: cells, at: 0, u8: 1}]",
         "blk02 has 'cells' (blocks/blk02/base.yaml:2) and the variant 'start' that this file extends",
         2,
         nullptr,
         {blk02, blk02_start, blk03}},
        {kOther, "writes: [{in: cells, at: 0, u8: {3: 1}}]", "blk02 has 'cells'", 1, nullptr, {blk02, blk03}},
        // Or the one whose claim names the file's variant.
        {kOther,
         "writes: [{in: cells, at: 0, u8: 1}]",
         "blk03 has 'cells' (blocks/blk03/base.yaml:2), and values/sets.yaml:1 claims 'other' of blk03",
         1,
         nullptr,
         {blk02, blk03, {kValues, "- {nodes: [top], claims: {blk01: tuned, blk03: other}}"}}},
        {kOther,
         "writes: [{at: 0x24, u8: 1}]",
         "0x24 is outside blk01 (0x10..0x20, the envelope at blocks/blk01/base.yaml:1), in blk02 "
         "(0x20..0x30): "
         "this file lies in the folder of blk01; "
         "does it belong in blocks/blk02/?",
         1,
         nullptr,
         {blk02}},
        // A write whose 'in' was lost, in a variant and in base values, which may spill past the envelope.
        {kVariant, "writes: [{at: 0x2, u8: 1}]", stray_variant.c_str()},
        {kBase, rows + "writes: [{at: 0x2, u8: 5}]", stray_base.c_str(), 3, nullptr, {outside}},
        {kBase,
         rows + "writes: [{at: 0x0, u8: 5}]",
         "0x0 lies outside blk01 (0x10..0x20), 0xf bytes below it, where blocks/outside/base.yaml:1 writes "
         "too",
         3,
         nullptr,
         {outside}},
        {kBase, rows + "writes: [{at: 0x4, u32: 5}]", stray_in_other.c_str(), 3, nullptr, {blk00}},
        // Where the file's writes fit its own block with one of its arrays instead, that array is meant,
        // though another block has the name: a slip of one line, or an array renamed in base.yaml alone.
        {kOther,
         "writes: [{in: rows, at: 0x6, u16: 1}, {in: cells, at: 0x0, i32: {0: 2}}]",
         "unknown array 'cells': with 'rows' (blocks/blk01/base.yaml:2) in its place, the writes of this "
         "file "
         "fit the fields of blk01, in whose folder it lies: is 'rows' meant?",
         1,
         nullptr,
         {blk02, *kTypedBase.begin()}},
        {kOther,
         "writes: [{in: cells, at: 0x6, u16: 1}]",
         "unknown array 'cells': blk01, in whose folder this file lies, has no array of this name, but with "
         "'rows' (blocks/blk01/base.yaml:2) in its place the writes of this file fit its fields: was the "
         "array "
         "renamed in base.yaml alone?",
         1,
         nullptr,
         {blk02, *kTypedBase.begin()}},
        // In base.yaml, which defines the arrays, one renamed where it is defined alone.
        {kBase,
         "envelope: 0x10..0x20\narrays: {cells: {at: 0x10, stride: 8, count: 2}}\nwrites:\n- {in: rows, at: "
         "0, "
         "u8: 1}",
         "unknown array 'rows': this file, which defines the arrays of blk01, defines 'cells' "
         "(blocks/blk01/base.yaml:2) but no 'rows': is 'cells' meant?",
         4,
         nullptr,
         {blk02}},
        {kBase,
         "envelope: 0x10..0x20\narrays: {cells: {at: 0x10, stride: 8, count: 2}}\nwrites:\n- {in: cells, at: "
         "0, "
         "u8: 1}\n- {in: rows, at: 0x1, u8: 1}",
         "unknown array 'rows': this file, which defines the arrays of blk01, defines 'cells'",
         5,
         nullptr,
         {blk02}},
        {kBase,
         "envelope: 0x100..0x110\narrays: {rows: {at: 0x100, stride: 8, count: 2}}\nwrites: [{at: 0x0, u8: "
         "5}]",
         "0x0 lies outside blk01 (0x100..0x110), far below it, where blocks/outside/base.yaml:1 writes too",
         3,
         nullptr,
         {outside, {kVariant, "writes: [{at: 0x100, u8: 1}]"}}},
    };
    expect_refused(cases);
}

/// The file of the variant `name` of blk01.
std::string variant_file(const std::string& name) {
    return "blocks/blk01/" + name + ".yaml";
}

/// A chain of `count` links, each extending the one before and one more, which extends the one more of the
/// link before and writes its field again: the later parent's line overwrites the first parent's, where the
/// link does not write.
Files overriding_chain(int count) {
    Files files = {{kBase, "envelope: 0x10..0x20"},
                   {kVariant, "extends: v" + std::to_string(count - 1) + "\nwrites: [{at: 0x1f, u8: 7}]"}};
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string before = std::to_string(i - 1);
        files[variant_file("v" + std::to_string(i))] = "extends: [" + (i == 0 ? "" : "v" + before + ", ") +
                                                       "a" + std::to_string(i) +
                                                       "]\nwrites: [{at: 0x10, u16: " + number + "}]";
        files[variant_file("a" + std::to_string(i))] =
            (i == 0 ? "" : "extends: a" + before + "\n") + "writes: [{at: 0x12, u16: " + number + "}]";
    }
    return files;
}

/// `count` layers of two variants, each extending both of the layer below, but the top one of one variant.
Files lattice(int count) {
    Files files = {{kBase, "envelope: 0x10..0x20"},
                   {kVariant, "extends: x" + std::to_string(count - 1) + "\nwrites: [{at: 0x1f, u8: 7}]"}};
    for (int i = 0; i < count; ++i) {
        const std::string below = std::to_string(i - 1);
        const std::string number = std::to_string(i + 1);
        files[variant_file("x" + std::to_string(i))] =
            (i == 0 ? "" : "extends: [x" + below + ", y" + below + "]\n") +
            "writes: [{at: 0x10, u16: " + number + "}]";
        if (i == count - 1) break;
        files[variant_file("y" + std::to_string(i))] =
            (i == 0 ? "" : "extends: [y" + below + ", x" + below + "]\n") +
            "writes: [{at: 0x12, u16: " + number + "}]";
    }
    return files;
}

TEST_F(Pqgen, LongChainsAndManyParentsOfVariantsAreBuiltOrRefusedAtTheirLine) {
    // Bounds as low as a small tree allows, so that what piles up with the length of a chain shows.
    struct Bound {
        Bound() {
            pqgen::Meter::most_units() = 100'000;
            pqgen::Meter::most_variant_bytes() = std::size_t{1} << 20;
        }
        ~Bound() {
            pqgen::Meter::most_units() = pqgen::Meter::kMostUnits;
            pqgen::Meter::most_variant_bytes() = pqgen::Meter::kMostVariantBytes;
        }
    } bound;
    const auto variant = [&](int i) { return variant_file("v" + std::to_string(i)); };
    const auto list = [](int count, const char* name) {
        std::string names;
        for (int i = 0; i < count; ++i) names += (i == 0 ? "" : ", ") + (name + std::to_string(i));
        return "extends: [" + names + "]";
    };
    const auto chain_of = [&](int count, const std::function<std::string(int)>& writes) {
        Files files = {
            {kVariant, "extends: v" + std::to_string(count - 1) + "\nwrites: [{at: 0x12, u8: 1}]"}};
        for (int i = 0; i < count; ++i)
            files[variant(i)] = (i == 0 ? "" : "extends: v" + std::to_string(i - 1) + "\n") + writes(i);
        return files;
    };
    const Files chain =
        chain_of(1000, [](int i) { return "writes: [{at: 0x10, u16: " + std::to_string(i + 1) + "}]"; });
    Files cycle = chain;
    cycle[variant(0)] = "extends: v999\nwrites: [{at: 0x10, u16: 1}]";
    // Each writes the block whole, over the one before: a chain of large tables, held once each.
    const Files wide = {{kBase, "envelope: 0x0..0x2000"}};
    Files wide_chain =
        chain_of(1000, [](int i) { return "writes: [{at: 0x0, u16: " + std::to_string(i + 1) + " x 256}]"; });
    wide_chain[kBase] = "envelope: 0x0..0x200";
    // Parents that write the same 4 KiB, each with a byte of its own beyond.
    Files parents = wide;
    parents[kVariant] = list(60, "v") + "\nwrites: [{at: 0x1fff, u8: 1}]";
    for (int i = 0; i < 60; ++i) {
        parents[variant(i)] =
            "writes: [{at: 0x0, u8: 0 x 4096}, {at: " + pqgen::hex(0x1000 + static_cast<std::size_t>(i)) +
            ", u8: 1}]";
    }
    Files differ = parents;
    differ[variant(50)] = "writes: [{at: 0x0, u8: [0 x 4095, 5]}, {at: 0x1032, u8: 1}]";
    // Each link extends the one before and one more of its own, which writes a field that the link writes
    // again.
    Files links = {{kBase, "envelope: 0x10..0x20"}, {kVariant, "extends: v999\nwrites: [{at: 0x1f, u8: 7}]"}};
    for (int i = 0; i < 1000; ++i) {
        const std::string number = std::to_string(i + 1);
        links[variant(i)] = "extends: [" + (i == 0 ? "" : "v" + std::to_string(i - 1) + ", ") + "a" +
                            std::to_string(i) + "]\nwrites: [{at: 0x10, u16: [" + number + ", " + number +
                            "]}]";
        links[variant_file("a" + std::to_string(i))] =
            "writes: [{at: 0x12, u16: " + number + "}, {at: 0x14, u8: 9}]";
    }
    // Many more variants of a large block than memory allows: refused before their writes are read, at the
    // first in the order of names that passes the bound.
    Files heavy =
        chain_of(40, [](int i) { return "writes: [{at: 0x0, u8: " + std::to_string(i + 1) + "}]"; });
    heavy[kBase] = "envelope: 0x0..0x8000";
    // Names and lists longer than a message can show.
    Files long_cycle = chain_of(300, [](int /*i*/) { return "writes: [{at: 0x10, u8: 1}]"; });
    long_cycle[variant(0)] = "extends: v299\nwrites: [{at: 0x10, u8: 1}]";
    const std::string long_name(200'000, 'q');
    const struct {
        const char* what;
        Files files;
        std::size_t at;       ///< of the bytes compared, from the start of the block
        std::string outcome;  ///< the start of the error, or else the bytes at `at`
        std::string also;     ///< more of the error, where it is cut
    } cases[] = {
        // The last of the chain goes over all before it.
        {"a chain of 1000 variants", chain, 0, "\xe8\x03\x01", ""},
        {"a chain of 1000 variants closed into a cycle", cycle, 0,
         "blocks/blk01/v0.yaml:1: cycle: v999 extends v998 at blocks/blk01/v999.yaml:1, v998 extends v997 at "
         "blocks/blk01/v998.yaml:1",
         ""},
        {"a chain of 1000 variants that each write 512 bytes", wide_chain, 0x10, "\xe8\x03\x01\x03", ""},
        // The bytes that the parents write, and past them one that none does.
        {"60 parents that agree", parents, 0x103a, std::string("\x01\x01\x00", 3), ""},
        {"60 parents, of which one differs at the last of its 4096 bytes", differ, 0,
         "blocks/blk01/tuned.yaml:1: v0 and v50 write 0xfff differently, at blocks/blk01/v0.yaml:1 and "
         "blocks/blk01/v50.yaml:1: write it in tuned to choose",
         ""},
        {"a chain of 1000 links of two parents", links, 0, "\xe8\x03\xe8\x03\x09", ""},
        {"a chain of 4000 links whose later parent overwrites the one before", overriding_chain(4000), 0,
         "\xa0\x0f\xa0\x0f", ""},
        {"a lattice of 3000 layers", lattice(3000), 0, "\xb8\x0b\xb7\x0b", ""},
        {"20000 parents, none of them known",
         {{kVariant, list(20'000, "p")}},
         0,
         "blocks/blk01/tuned.yaml:1: unknown variant 'p0' of blk01",
         ""},
        {"40 variants of a block of 32 KiB", heavy, 0,
         "blocks/blk01/v37.yaml:1: with this variant, the variants of all blocks would hold more than 1 MiB, "
         "pqgen's bound: each holds the whole of its block, and blk01 is 32768 bytes, from its envelope at "
         "blocks/blk01/base.yaml:1",
         ""},
        {"a cycle of 300 variants", long_cycle, 0, "blocks/blk01/v0.yaml:1: cycle: v299 extends v298 at",
         "more characters] v8 at blocks/blk01/v9.yaml:1, v8 extends v7"},
        {"a name of 200 KB",
         {{kVariant, "extends: " + long_name}},
         0,
         "blocks/blk01/tuned.yaml:1: unknown variant '" + long_name.substr(0, 119) +
             "[... 199882 more characters]",
         ""},
    };
    for (const auto& c : cases) {
        try {
            const pqgen::Bytes content = content_of(c.files);
            // A case that is to be refused and builds has bytes too, most often fewer than its message.
            const std::string bytes(content.begin(), content.end());
            EXPECT_EQ(bytes.substr(std::min(c.at, bytes.size()), c.outcome.size()), c.outcome) << c.what;
        } catch (const pqgen::Error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.substr(0, c.outcome.size()), c.outcome) << c.what << ": " << message;
            EXPECT_THAT(message, HasSubstr(c.also)) << c.what;
            EXPECT_LE(message.size(), 2'500U) << c.what;
        }
    }
}

TEST_F(Pqgen, FoldersAndFilesThatTheBuildCannotReadAreRefusedByName) {
    const fs::path data = folder_ / "data";
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // nobody reads the data that the cases write, as a umask of 022 leaves it, whatever the caller's umask.
    const struct Umask {
        mode_t caller = umask(022);
        ~Umask() { umask(caller); }
    } readable_by_all;
    const auto fresh = [&] {
        fs::remove_all(data);
        Files files = kSoundData;
        files["blocks/blk02/base.yaml"] = "envelope: 0x20..0x30";
        pqgen::write_files(data, files);
    };
    const struct {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"a base.yaml that links to itself",
         [&] {
             fs::remove(data / kBase);
             fs::create_symlink("base.yaml", data / kBase);
         },
         "blocks/blk01/base.yaml: a link that leads round in a loop, back to itself or to a link that "
         "leads to "
         "it: link it to a data file, or remove it"},
        {"two block folders that link to each other",
         [&] {
             fs::create_symlink("blk09", data / "blocks/blk08");
             fs::create_symlink("blk08", data / "blocks/blk09");
         },
         "blocks/blk08: a link that leads round in a loop, back to itself or to a link that leads to it: "
         "link "
         "it to a folder, or remove it"},
        {"a link to no folder", [&] { fs::create_symlink("blk07", data / "blocks/blk08"); },
         "blocks/blk08: a link to nothing: link it to a folder, or remove it"},
        // A hidden folder of blocks/ is no file to pass over, as a hidden file is: its values would be lost.
        {"a hidden folder in blocks/", [&] { fs::create_directory(data / "blocks/.blk02"); },
         "blocks/.blk02/base.yaml: missing: each folder of blocks/ has a base.yaml with its envelope"},
        {"a block folder that the build cannot read",
         [&] { fs::permissions(data / "blocks/blk02", fs::perms::none); },
         "blocks/blk02: cannot read this folder: Permission denied; the build reads every folder and file "
         "of "
         "the data"},
    };
    for (const auto& c : cases) {
        fresh();
        c.make();
        // As root, the build would read any folder: it runs as nobody, in a process of its own.
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            constexpr uid_t kNobody = 65534;
            std::string message = "no error";
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                message = "cannot become nobody";
            try {
                if (geteuid() != 0) pqgen::read_tuning(data);
            } catch (const pqgen::Error& error) {
                message = error.what();
            }
            if (::write(ends[1], message.data(), message.size()) < 0) _exit(1);
            _exit(0);
        }
        close(ends[1]);
        std::string message;
        char buffer[4096];
        for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(count));
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        fs::permissions(data / "blocks/blk02", fs::perms::owner_all);
        EXPECT_EQ(message, c.message) << c.what;
    }
}

}  // namespace
}  // namespace pqgen_test
