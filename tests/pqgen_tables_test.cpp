#include <gmock/gmock.h>

#include <functional>
#include <random>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

/// Room in blk01 for the numbers of a large table.
const std::pair<const std::string, std::string> kWideBase = {kBase, "envelope: 0x0..0x10000"};

TEST_F(Pqgen, ATableThatChangesNothingOfWhatItStartsFromIsRefusedAtItsValues) {
    // t is on line 3, and starts from u, from a formula or from nothing.
    const auto tables = [](const std::string& t, const std::string& more = "") {
        return "writes: [{at: 0x10, u8: t}]\ntables:\n  t: " + t + more;
    };
    const std::string u = "\n  u: {shape: [2], values: [1, 2]}";
    const std::string extends = "{shape: [2], extends: u, values: ";
    const std::string formula = "{shape: [2], formula: {name: polyline, points: {0: 1, 1: 2}}, values: ";
    const std::string same_as_u =
        "; a table that extends 'u' gives the values that differ: for the same numbers, name 'u' itself";
    const std::string same_as_formula =
        "; give the values that differ from the formula's, or leave 'values' out";
    const std::string unchanged_u = "these values change nothing of 'u'" + same_as_u;
    const std::string unchanged_formula =
        "these values change nothing of the formula's numbers" + same_as_formula;
    const std::string no_row = "'values' is {}, which chooses no row" + same_as_u;
    const std::string no_row_of_formula = "'values' is {}, which chooses no row" + same_as_formula;
    const Slip cases[] = {
        {kVariant, tables(extends + "{}}", u), no_row.c_str(), 3},
        {kVariant, tables("\n    shape: [2]\n    extends: u\n    values: {}", u), no_row.c_str(), 6},
        {kVariant, tables(extends + "~}", u), "'values' holds nothing; a table that extends 'u'", 3},
        {kVariant, tables(extends + "[]}", u), "'values' holds nothing; a table that extends 'u'", 3},
        {kVariant, tables(extends + "_ x 2}", u), unchanged_u.c_str(), 3},
        {kVariant, tables(extends + "{0-1: _}}", u), unchanged_u.c_str(), 3},
        {kVariant, tables(extends + "[1, 2]}", u), unchanged_u.c_str(), 3},
        {kVariant, tables(extends + "[_, 0x2]}", u), unchanged_u.c_str(), 3},
        {kVariant, tables(extends + "{1: 2}}", u), unchanged_u.c_str(), 3},
        {kVariant, tables(extends + "u}", u), unchanged_u.c_str(), 3},
        {kVariant, tables("{shape: [1], extends: one, values: _}", "\n  one: {shape: [1], values: 7}"),
         "these values change nothing of 'one'", 3},
        {kVariant, tables(formula + "{}}"), no_row_of_formula.c_str(), 3},
        {kVariant, tables(formula + "_ x 2}"), unchanged_formula.c_str(), 3},
        {kVariant, tables(formula + "[1, 2]}"), unchanged_formula.c_str(), 3},
        // A table that starts from nothing gives every row.
        {kVariant, tables("{shape: [2], values: {}}"),
         "'values' is {}, which chooses no row: give the table's 2 rows", 3},
        {kVariant, tables("{shape: [2], values: ~}"), "'values' holds nothing: give the table's 2 rows", 3},
        // 'values' chooses rows with one map; the rows of a row's value have the shape's columns.
        {kVariant, tables("{shape: [2, 1], values: {0: {}, 1: 1}}"),
         "a map where the value of row '0' belongs", 3},
        {kVariant, tables("\n    shape: [2, 2]\n    values:\n      0: [1, 2]\n      1: {0: 3}"),
         "a map where the value of row '1' belongs: 'values' chooses rows with one map", 7},
        {kVariant, tables("{shape: [2, 2], values: {0-1: [[1], [2, 3]]}}"),
         "wrong shape: 1 numbers where 2 belong, as the shape at blocks/blk01/tuned.yaml:3 gives 2 columns",
         3},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, ATableThatChangesOneByteOfWhatItStartsFromBuilds) {
    const auto first_bytes = [&](const std::string& type, const std::string& values) {
        const pqgen::Bytes content =
            content_of({{kVariant, "writes: [{at: 0x10, " + type +
                                       ": t}]\ntables:\n  u: {shape: [2], values: [0.0, 1.5]}\n"
                                       "  t: {shape: [2], extends: u, values: " +
                                       values + "}"}});
        return pqgen::Bytes(content.begin(), content.begin() + 8);
    };
    // -0.0 is stored otherwise than 0.0.
    EXPECT_THAT(first_bytes("f32", "[-0.0, _]"), ElementsAre(0, 0, 0, 0x80, 0, 0, 0xc0, 0x3f));
    EXPECT_THAT(first_bytes("f32", "{1: 2.5}"), ElementsAre(0, 0, 0, 0, 0, 0, 0x20, 0x40));
}

TEST_F(Pqgen, ALutIsWrittenAsU32Only) {
    const std::string lut = "tables:\n  lut: {shape: [4913, 2], formula: {name: lut}}\n";
    const std::string from_lut = lut + "  t: {shape: [4913, 2], extends: lut, values: {0: [1, 2]}}\n";
    // Each other type, of the lut's width or not, with the type that the write gives and the one to give.
    const std::pair<const char*, const char*> types[] = {
        {"u8", "'lut' is written as u8,"},   {"i8", "'lut' is written as i8,"},
        {"u16", "'lut' is written as u16,"}, {"i16", "'lut' is written as i16,"},
        {"i32", "'lut' is written as i32,"}, {"f32", "'lut' is written as f32,"},
        {"f64", "'lut' is written as f64,"},
    };
    std::vector<Slip> cases;
    for (const auto& [type, reason] : types) {
        cases.push_back({kVariant,
                         "writes: [{at: 0x0, " + std::string(type) + ": lut}]\n" + lut,
                         reason,
                         1,
                         nullptr,
                         {kWideBase}});
    }
    // A table that starts from a lut holds a lut's words too.
    cases.push_back({kVariant,
                     "writes: [{at: 0x0, f32: t}]\n" + from_lut,
                     "'t' is written as f32,",
                     1,
                     nullptr,
                     {kWideBase}});
    expect_refused(cases);
    for (const Slip& slip : cases)
        EXPECT_THAT(error_of({kWideBase, {kVariant, *slip.content}}), HasSubstr("write it as u32"));

    const pqgen::Bytes words = read({kWideBase, {kVariant, "writes: [{at: 0x0, u32: t}]\n" + from_lut}})
                                   .blocks.named.at("blk01")
                                   .variants.at("tuned")
                                   .content;
    // Entry 0 as the table sets it, and entry 1 as the identity gives it: 64 in the first component.
    EXPECT_THAT(pqgen::Bytes(words.begin(), words.begin() + 12),
                ElementsAre(1, 0, 0, 0, 2, 0, 0, 0, 64, 0, 0, 0));
}

TEST_F(Pqgen, AFormulaOfWholeLevelsGivesAFloatWriteTheFloatsOfTheSameLevelsWithAPoint) {
    const auto content = [&](const std::string& type, const std::string& table) {
        return read({kWideBase, {kVariant, "writes: [{at: 0x0, " + type + ": t}]\ntables:\n  t: " + table}})
            .blocks.named.at("blk01")
            .variants.at("tuned")
            .content;
    };
    const std::pair<const char*, const char*> spellings[] = {
        {"{shape: [4], formula: {name: polyline, points: {0: 1, 3: 0}}}",
         "{shape: [4], formula: {name: polyline, points: {0: 1.0, 3: 0.0}}}"},
        {"{shape: [7], formula: {name: polyline, points: {0: 0, 2: 70, 6: -3}}}",
         "{shape: [7], formula: {name: polyline, points: {0: 0.0, 2: 70.0, 6: -3.0}}}"},
        {"{shape: [3, 5], formula: {name: bowl, centre: 3, corners: [1, 2, 4, 8], bend: 0.5}}",
         "{shape: [3, 5], formula: {name: bowl, centre: 3.0, corners: [1.0, 2.0, 4.0, 8.0], bend: 0.5}}"},
        {"{shape: [4, 4], formula: {name: bowl, centre: 1024, corners: [6501, 6340, 6440, 6240], bend: "
         "-0.3}}",
         "{shape: [4, 4], formula: {name: bowl, centre: 1024.0, corners: [6501.0, 6340.0, 6440.0, 6240.0], "
         "bend: -0.3}}"},
        // A table that starts from it takes its floats too.
        {"{shape: [4], extends: u, values: {1: 5}}\n  u: {shape: [4], formula: {name: polyline, points: {0: "
         "1, "
         "3: 0}}}",
         "{shape: [4], extends: u, values: {1: 5}}\n  u: {shape: [4], formula: {name: polyline, points: {0: "
         "1.0, "
         "3: 0.0}}}"},
    };
    for (const char* type : {"f32", "f64"}) {
        for (const auto& [whole, point] : spellings) {
            EXPECT_EQ(content(type, whole), content(type, point)) << type << ": " << whole;
        }
    }
    // They are the floats, not the numbers that an integer type takes rounded.
    EXPECT_NE(content("f32", spellings[0].first), content("f32", "{shape: [4], values: [1, 1, 0, 0]}"));
    const pqgen::Bytes rounded = content("u8", spellings[0].first);
    EXPECT_THAT(pqgen::Bytes(rounded.begin(), rounded.begin() + 4), ElementsAre(1, 1, 0, 0));
}

TEST_F(Pqgen, LengthsThatTieNameOneOfEachAndBlameNone) {
    const std::string rows = "writes:\n- at: 0x10\n  u8:\n";             // the rows begin on line 4
    const std::string values = "writes:\n- in: rows\n  at: 0\n  u8:\n";  // the values begin on line 5
    const Slip cases[] = {
        {kVariant, rows + "  - [1, 2, 3]\n  - [4, 5]",
         "as many rows have 3 numbers as have 2, so neither can be told the slip: the row at "
         "blocks/blk01/tuned.yaml:4 has 3 and the row at blocks/blk01/tuned.yaml:5 has 2; give all the rows "
         "the "
         "same length",
         4},
        {kVariant, rows + "  - [4, 5]\n  - [1, 2, 3]",
         "the row at blocks/blk01/tuned.yaml:4 has 2 and the row at blocks/blk01/tuned.yaml:5 has 3", 4},
        {kVariant, rows + "  - [1, 2]\n  - [3]\n  - [4, 5]\n  - [6]",
         "as many rows have 2 numbers as have 1, so neither can be told the slip: the row at "
         "blocks/blk01/tuned.yaml:4 has 2 and the row at blocks/blk01/tuned.yaml:5 has 1",
         4},
        {kVariant, rows + "  - [1]\n  - [2, 3]\n  - [4, 5, 6]",
         "as many rows have 1 numbers as have 2 or 3, so none can be told the slip: the row at "
         "blocks/blk01/tuned.yaml:4 has 1, the row at blocks/blk01/tuned.yaml:5 has 2 and the row at "
         "blocks/blk01/tuned.yaml:6 has 3",
         4},
        {kVariant, "writes: [{at: 0x10, u8: [[1, 2], [3]]}]", "as many rows have 2 numbers as have 1", 1},
        {kVariant, values + "    0: [1, 2, 3]\n    1: [4, 5]",
         "as many values have 3 numbers as have 2, so neither can be told the slip: the value at "
         "blocks/blk01/tuned.yaml:5 has 3 and the value at blocks/blk01/tuned.yaml:6 has 2; give all the "
         "values "
         "the same length",
         5},
        {kVariant,
         "writes:\n- in: halves\n  at: 0\n  u8:\n    0:\n      0: [1]\n      1: [2, 3]\n    1:\n      0: "
         "[4]\n"
         "      1: [5, 6]",
         "the value at blocks/blk01/tuned.yaml:6 has 1 and the value at blocks/blk01/tuned.yaml:7 has 2", 6},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, SlipsInValuesTablesAndFormulasAreRefusedWithTheirCause) {
    const std::string table = "writes: [{at: 0x10, u8: t}]\ntables:\n  t: ";
    const Slip cases[] = {
        {kVariant, "writes: [{at: 0x10, u8: ''}]",
         "an empty value: write a number, '_' or the name of a table"},
        {kVariant, "writes: [{at: 0x10, u8: [1, ' ']}]", "an empty value"},
        // A repeat whose 'x' lacks a space on either side.
        {kVariant, "writes: [{at: 0x10, u8: [_x4, 1]}]",
         "'_x4': a repeat has a space on each side of its 'x', as in '_ x 4'"},
        {kVariant, "writes: [{at: 0x10, u8: [_ x4, 1]}]", "as in '_ x 4'"},
        {kVariant, "writes: [{at: 0x10, u8: 2x3}]", "'2x3': a repeat has a space on each side of its 'x'"},
        {kVariant, "writes: [{at: 0x10, u8: tx2}]\ntables: {t: {shape: [2], values: [1, 2]}}",
         "unknown table 'tx2': a repeat has a space on each side of its 'x', as in 't x 2'", 1},
        // A name with a control byte in it shows the byte.
        {kVariant, R"(writes: [{at: 0x10, u8: "t\u0001"}])", "unknown table 't<0x01>'"},
        {kVariant, table + R"({shape: [2], formula: {name: "lut\r"}})", "unknown formula 'lut<0x0d>'"},
        // And so does a character outside ASCII, such as a control of the terminal or one that turns the
        // text.
        {kVariant, R"(writes: [{at: 0x10, u8: "t\u009b2J\u202eabc"}])",
         "unknown table 't<U+009B>2J<U+202E>abc'"},
        {kVariant, table + "{shape: [1], values: 1}\n  \"t\\u00ff\\U0001F600\": {shape: [1], values: 1}",
         "ill-formed table name 't<U+00FF><U+1F600>'", 4},
        // A table extends one table; a lut has its shape; a corner that is not a number is the slip.
        {kVariant, table + "{shape: [2], extends: [u], values: [1, 3]}\n  u: {shape: [2], values: [1, 2]}",
         "'extends' names one table, and this is a list: write extends: u", 3},
        {kVariant, table + "\n    shape: [2, 4913]\n    formula: {name: lut}",
         "a lut has the shape [4913, 2]: 17 x 17 x 17 entries of two words", 4},
        {kVariant, table + "{shape: [2, 2], formula: {name: bowl, centre: 1, corners: [1, 2, 3 4]}}",
         "'3 4' is not a number"},
        // A table of another folder is named with its folder; where several folders have one of the name,
        // each is named with its shape, as any one of them would build.
        {kVariant,
         "writes: [{at: 0x10, u8: far}]",
         "unknown table 'far': a table of another folder is named with its folder, and 2 folders have a "
         "table of this name, which may differ: 'blk02/far' (shape [1], blocks/blk02/base.yaml:2) and "
         "'blk03/far' (shape [2, 1], blocks/blk03/base.yaml:2); write the one meant",
         1,
         nullptr,
         {{"blocks/blk02/base.yaml", "envelope: 0x20..0x30\ntables: {far: {shape: [1], values: 1}}"},
          {"blocks/blk03/base.yaml", "envelope: 0x30..0x40\ntables: {far: {shape: [2, 1], values: 1}}"}}},
        {kVariant,
         "writes: [{at: 0x10, u8: far}]",
         "as in 'blk02/far' (shape [1], blocks/blk02/base.yaml:2)",
         1,
         nullptr,
         {{"blocks/blk02/base.yaml", "envelope: 0x20..0x30\ntables: {far: {shape: [1], values: 1}}"}}},
        {kVariant, "writes: [{at: 0x10, u8: blk02\\far}]",
         "unknown table 'blk02\\far': a table of another folder is named with a '/' after the folder, as in "
         "'blk02/far'"},
        // Where every row has other columns than the shape gives, the shape is the slip; where one row has,
        // the row is.
        {kVariant, table + "\n    shape: [3, 2]\n    values:\n      0-1: [1, 2, 3]\n      2: [4, 5, 6]",
         "the shape gives the table 2 columns, but the rows at blocks/blk01/tuned.yaml:6 and "
         "blocks/blk01/tuned.yaml:7 give 3 each: is it meant to be [3, 3]?",
         4},
        {kVariant, table + "\n    shape: [2, 2]\n    values:\n    - [1, 2, 3]\n    - [4, 5, 6]",
         "the shape gives the table 2 columns, but the rows at blocks/blk01/tuned.yaml:6 and "
         "blocks/blk01/tuned.yaml:7 give 3 each: is it meant to be [2, 3]?",
         4},
        // A shape written the other way round, whose rows a key passes too.
        {kVariant, table + "\n    shape: [2, 3]\n    values:\n      0: [1, 2]\n      1-2: [4, 5]",
         "the shape gives the table 3 columns, but the rows at blocks/blk01/tuned.yaml:6 and "
         "blocks/blk01/tuned.yaml:7 give 2 each: is it meant to be [3, 2]?",
         4},
        // A row that no key chooses is named.
        {kVariant, table + "{shape: [4, 1], values: {0: 1, 2: 3}}",
         "wrong shape: 2 rows where 4 belong: no key chooses rows 1 and 3", 3},
        {kVariant, table + "\n    shape: [3, 2]\n    values:\n      0: [1, 2]\n      1-2: [4, 5, 6]",
         "wrong shape: 3 numbers where 2 belong, as the shape at blocks/blk01/tuned.yaml:4 gives 2 columns",
         7},
        // A repeat with a capital 'X', in a table's values too.
        {kVariant, table + "{shape: [4], values: [2 X 4]}", "a repeat is written with a lower-case 'x'"},
        {kVariant, table + "{shape: [4], values: [2 * 4]}", "a repeat is written with an 'x'"},
    };
    expect_refused(cases);
}

/// "t1: {shape: [1], ...}" to "tN: ...", one a line, each made from the one before by `from(i)`.
std::string chain_of_tables(int count, const std::function<std::string(int)>& from) {
    std::string lines;
    for (int i = 1; i <= count; ++i) lines += "  t" + std::to_string(i) + ": {shape: [1], " + from(i) + "}\n";
    return lines;
}

TEST_F(Pqgen, InputsFarBeyondSoundDataAreBuiltOrRefusedAtTheirLine) {
    const auto named = [](int i) { return "values: t" + std::to_string(i - 1); };
    const auto extended = [](int i) {
        return "extends: t" + std::to_string(i - 1) + ", values: " + std::to_string(i % 2 + 1);
    };
    const std::string chain_end = "writes: [{at: 0x10, u8: t3000}]\ntables:\n";
    const std::string digits(100'000, '0');
    std::string aliases = "&p [0, 0, 0, 1, 7, 8, 9]";
    std::string repeats = "[0, 0, 0, 1, 7, 8, 9]";
    for (int i = 1; i < 20'000; ++i) {
        aliases += ", *p";
        repeats += ", [0, 0, 0, 1, 7, 8, 9]";
    }
    // Points that reach the whole table, each pulling its entry from where the ones before left it: without
    // a bound as they are made, some entries pass what a number can hold.
    std::minstd_rand random;
    std::string far_points;
    for (int i = 0; i < 6'000; ++i) {
        std::string point = "[";
        for (int axis = 0; axis < 3; ++axis) point += std::to_string(random() % 17) + ", ";
        point += "16";
        for (int component = 0; component < 3; ++component) point += ", " + std::to_string(random() % 1024);
        far_points += (i == 0 ? "" : ", ") + point + "]";
    }
    const std::string lut =
        "writes: [{at: 0x0, u32: l}]\ntables:\n  l: {shape: [4913, 2], formula: {name: lut, points: [";
    const struct {
        const char* what;
        std::string variant;
        std::string outcome;  ///< the start of the error, or else the byte at `at`
        std::size_t at = 0x10;
    } cases[] = {
        {"3000 tables, each named in the values of the next",
         chain_end + "  t0: {shape: [1], values: 7}\n" + chain_of_tables(3000, named), "\x07"},
        {"3000 tables, each extending the one before",
         chain_end + "  t0: {shape: [1], values: 1}\n" + chain_of_tables(3000, extended), "\x01"},
        {"a chain of 3000 tables closed into a cycle",
         "writes: [{at: 0x10, u8: t0}]\ntables:\n  t0: {shape: [1], values: t3000}\n" +
             chain_of_tables(3000, named),
         "blocks/blk01/tuned.yaml:4: cycle: blk01/t0 is made from blk01/t3000 at blocks/blk01/tuned.yaml:3, "
         "blk01/t3000 is made from blk01/t2999 at blocks/blk01/tuned.yaml:3003, blk01/t2999 is made from"},
        {"a number of 100,000 digits, repeated", "writes: [{at: 0x10, u8: 1" + digits + " x 20000}]",
         "blocks/blk01/tuned.yaml:1: a number of 100001 characters ('100000000000...'): no type needs more "
         "than 400"},
        {"a number as long as a type may need", "writes: [{at: 0x10, f64: 1." + std::string(398, '0') + "}]",
         std::string(1, 0x3f), 0x17},
        // A point that repeats the one before changes nothing more, however many times it is written.
        {"20,000 points of a lut, all the same",
         "writes: [{at: 0x0, u32: l}]\ntables:\n  l:\n    shape: [4913, 2]\n    formula:\n      name: lut\n"
         "      points: [" +
             repeats + "]",
         "\x07", 0x0},
        // Refused at the anchor, before any alias is read, let alone copied.
        {"20,000 points of a lut, all aliases of one",
         "writes: [{at: 0x0, u32: l}]\ntables:\n  l:\n    shape: [4913, 2]\n    formula:\n      name: lut\n"
         "      points: [" +
             aliases + "]",
         "blocks/blk01/tuned.yaml:7: '&p' is a YAML anchor"},
        {"6,000 points of a lut that reach the whole table", lut + far_points + "]}}", "\xfd", 0x1},
        // Entry 1 is pulled past 1023, and then back by half as much: from 1023, where it stops.
        {"a lut entry pulled past its range and back",
         lut + "[1, 0, 0, 1, 1023, 1023, 1023], [0, 0, 0, 2, 1023, 1023, 1023], [0, 0, 0, 2, 0, 0, 0]]}}",
         "\x02", 0x9},
    };
    for (const auto& c : cases) {
        try {
            const pqgen::Bytes content = content_of({kWideBase, {kVariant, c.variant}});
            EXPECT_EQ(content.at(c.at), static_cast<std::uint8_t>(c.outcome[0])) << c.what;
        } catch (const pqgen::Error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.outcome.size()), c.outcome) << c.what;
        }
    }
}

}  // namespace
}  // namespace pqgen_test
