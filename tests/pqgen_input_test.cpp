#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {

using testing::AllOf;
using testing::StartsWith;

TEST_F(Pqgen, FilesThatWouldBePassedOverOrReadForEverAreRefusedByName) {
    const std::string leaf_set = "- {nodes: [top/leaf], claims: {blk01: tuned}}";
    const Slip cases[] = {
        {"values/old/sets.yaml", leaf_set, "a folder in values/, whose files would be passed over", kNoLine,
         "values/old"},
        {"graph/old/nodes.yaml", "side:", "a folder in graph/", kNoLine, "graph/old"},
        {"blocks/blk01/old/tuned.yaml", "writes: [{at: 0x11, u8: 1}]", "a folder in blocks/blk01/", kNoLine,
         "blocks/blk01/old"},
        {"values/extra.yaml/sets.yaml", leaf_set, "a folder named like a data file", kNoLine,
         "values/extra.yaml"},
        {"values/extra.YAML", leaf_set,
         "the name 'extra.YAML' ends in '.YAML', not .yaml in lower case, and the build passes over a file "
         "whose name does not end in .yaml: rename it to 'extra.yaml'",
         kNoLine},
        {"values/extra.Yaml", leaf_set, "ends in '.Yaml', not .yaml in lower case", kNoLine},
        {"blocks/blk01/extra.YML", "writes: [{at: 0x11, u8: 1}]", "ends in '.YML', not .yaml", kNoLine},
        {"values/extra.yml", leaf_set, "ends in '.yml', not .yaml", kNoLine},
        // A name near a data file's, in each folder of the data, is named with the name meant.
        {"values/extra.yam", leaf_set, "the name 'extra.yam' ends in '.yam', not .yaml", kNoLine},
        {"graph/extra.yaml ", "side:", "the name 'extra.yaml ' ends in a space", kNoLine},
        {"graph/ extra.yaml",
         "side:", "the name ' extra.yaml' begins with a space: rename it to 'extra.yaml'", kNoLine},
        {"blocks/blk01/base.yaml ", "envelope: 0x10..0x20",
         "the name 'base.yaml ' ends in a space, and the build passes over a file whose name does not end in "
         ".yaml: rename it to 'base.yaml'",
         kNoLine},
        {"blocks/blk01/extra.yaml.", "writes: [{at: 0x11, u8: 1}]", "ends in a '.'", kNoLine},
        {"values/extra.ymal", leaf_set, "ends in '.ymal', not .yaml", kNoLine},
        {"values/extra.yamll", leaf_set, "ends in '.yamll', not .yaml", kNoLine},
        {"values/extrayaml", leaf_set, "does not end in .yaml: rename it to 'extra.yaml'", kNoLine},
        {"values/extra_yaml", leaf_set, "'extra_yaml' ends in '_yaml', not .yaml", kNoLine},
        {"values/extra.yaml.txt", leaf_set,
         "has '.txt' after its .yaml, and the build passes over a file whose name does not end in .yaml: "
         "rename it to 'extra.yaml'",
         kNoLine},
        {"blocks/extra.yam", leaf_set, "ends in '.yam'", kNoLine},
        {"values/extra.yaml\xc2\xa0", leaf_set, "the name holds U+00A0 (a no-break space)", kNoLine,
         "values/extra.yaml<U+00A0>"},
        {"values/s\xd0\xb5ts.yaml", leaf_set,
         "the name holds U+0435 (a Cyrillic letter), where the Latin 'e'", kNoLine,
         "values/s<U+0435>ts.yaml"},
        {kVariant, "writes: [{at: 0x10, u8: 1}]" + std::string(std::size_t{1} << 20, ' '),
         "the file holds 1048603 bytes, beyond the 1048576 (1 MiB) that a data file may hold", kNoLine},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, HiddenFilesAndEditorsBackupsArePassedOver) {
    const std::string junk = "{: not data";
    EXPECT_EQ(error_of({{"values/sets.yaml~", junk},
                        {"values/.sets.yaml.swp", junk},
                        {"values/sets.yaml.orig", junk},
                        {"blocks/blk01/tuned.yaml.bak", junk},
                        {"graph/.old/nodes.yaml", junk},
                        {"values/#sets.yaml#", junk},
                        {"values/notes.txt", junk},
                        {"values/yaml", junk}}),
              "no error");
}

TEST_F(Pqgen, ADataFileThatIsNoPlainFileIsRefusedByName) {
    const fs::path data = folder_ / "data";
    const struct {
        std::function<void(const fs::path&)> make;
        const char* error;
    } cases[] = {
        {[](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         "values/extra.yaml: this is a named pipe, not a plain file"},
        {[](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "values/extra.yaml: this is a device, by way of a link, not a plain file"},
        // Files of /proc show a size of 0 whatever they hold, and one such as /proc/kmsg waits for ever.
        {[](const fs::path& file) { fs::create_symlink("/proc/self/status", file); },
         "values/extra.yaml: this is a file that the kernel makes as it is read, such as one of /proc"},
        {[](const fs::path& file) { fs::create_symlink("/proc/version", file); },
         "values/extra.yaml: this is a file that the kernel makes as it is read"},
        {[](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone.txt", file); },
         "values/extra.yaml: a link to nothing"},
        {[](const fs::path& file) { fs::create_symlink(file.filename(), file); },
         "values/extra.yaml: a link that leads round in a loop, back to itself or to a link that leads to "
         "it: "
         "link it to a data file"},
        {[](const fs::path& file) {
             fs::remove_all(file.parent_path().parent_path() / "graph");
             fs::create_symlink("graph", file.parent_path().parent_path() / "graph");
         },
         "graph: a link that leads round in a loop, back to itself or to a link that leads to it: link it "
         "to "
         "a folder"},
        {[](const fs::path& file) {
             fs::remove_all(file.parent_path());
             std::ofstream(file.parent_path()) << "- {nodes: [top], claims: {blk01: tuned}}";
         },
         "values: this is a file, where a folder belongs"},
    };
    for (const auto& c : cases) {
        fs::remove_all(data);
        pqgen::write_files(data, kSoundData);
        c.make(data / "values/extra.yaml");
        try {
            pqgen::read_tuning(data);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const pqgen::Error& error) {
            EXPECT_THAT(error.what(), StartsWith(c.error));
        }
    }
}

TEST_F(Pqgen, ADataFolderThatIsMissingOrAFileIsRefusedByItsName) {
    fs::create_directories(folder_ / "empty");
    std::ofstream(folder_ / "file") << "graph:";
    const std::pair<const char*, const char*> cases[] = {
        {"missing", "there is no such data folder: name the folder that holds graph/, values/ and blocks/"},
        {"file", "this is a file, not a data folder"},
        {"empty", "this folder holds no graph/, values/ or blocks/"},
    };
    for (const auto& [name, reason] : cases) {
        try {
            pqgen::read_tuning(folder_ / name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const pqgen::Error& error) {
            EXPECT_THAT(error.what(), StartsWith((folder_ / name).string() + ": " + reason));
        }
    }
}

TEST_F(Pqgen, AnOutputFolderInTheDataIsRefusedBeforeAnythingIsWritten) {
    const fs::path data = folder_ / "data";
    pqgen::write_files(data, kSoundData);
    fs::create_directory_symlink(data / "blocks", folder_ / "link");
    const std::pair<fs::path, const char*> refused[] = {
        {data, "the output folder is the data folder"},
        {folder_ / "data/", "the output folder is the data folder"},
        {folder_ / "data/graph/../.", "the output folder is the data folder"},
        {data / "blocks", "the output folder lies in the data's blocks/"},
        {data / "values/new/deeper", "the output folder lies in the data's values/"},
        {folder_ / "link/out", "the output folder lies in the data's blocks/"},
    };
    for (const auto& [output, reason] : refused) {
        EXPECT_THROW(
            try { pqgen::open_output_folder(data, output); } catch (const pqgen::Error& error) {
                EXPECT_THAT(error.what(), AllOf(StartsWith(output.string() + ": "), HasSubstr(reason)));
                throw;
            },
            pqgen::Error);
    }
    for (const fs::path& output : {data / "build/generated", folder_ / "out", data / "blocksout"}) {
        EXPECT_NO_THROW(pqgen::open_output_folder(data, output)) << output;
    }

    // A relative path is taken from the working folder, as the build gives them, either or both.
    const fs::path start = fs::current_path();
    fs::current_path(folder_);
    const std::pair<fs::path, fs::path> relative[] = {{"data", "data/blocks/new"},
                                                      {"data", data / "values"},
                                                      {data, "data/graph"},
                                                      {"data/graph/..", "data"}};
    for (const auto& [from, output] : relative) {
        EXPECT_THROW(pqgen::open_output_folder(from, output), pqgen::Error) << from << " " << output;
    }
    EXPECT_NO_THROW(pqgen::open_output_folder("data", "data/build/generated"));
    fs::current_path(start);
}

TEST_F(Pqgen, CharactersOutsideAsciiAreNamedByTheirCodePoints) {
    const Slip cases[] = {
        {kVariant,
         "writes: [{at: 0x10, i8: \xe2\x88\x92"
         "25}]",
         "U+2212 (a minus sign) at column 25, where '-' belongs"},
        {kVariant,
         "writes: [{in: rows, at: 0, u8: {'0\xe2\x80\x93"
         "1': 1}}]",
         "U+2013 (an en dash) at column 35, where '-' belongs"},
        {kVariant,
         "writes: [{at: 0x10, u8:\xc2\xa0"
         "120}]",
         "U+00A0 (a no-break space) at column 24"},
        {kVariant, "writes:\n\xc2\xa0 - {at: 0x10, u8: 1}", "U+00A0 (a no-break space) at column 1"},
        {kVariant, "writes: [{at: 0x10, u8: 1}]\xc2\xa0# a comment", "U+00A0 (a no-break space)"},
        {kVariant, "writes: [{at: 0x10, u8: 12\xe2\x80\x8b}]", "U+200B (a zero-width space"},
        // A byte order mark is taken as the first character of a file alone.
        {kVariant, "\xef\xbb\xbf\xef\xbb\xbfwrites: [{at: 0x10, u8: 1}]",
         "U+FEFF (a byte order mark, which shows as nothing) at column 1, delete it"},
        {kVariant,
         "writes: [{at: 0x10, u8: \xef\xbb\xbf"
         "1}]",
         "U+FEFF (a byte order mark, which shows as nothing) at column 25"},
        {kVariant, "# one\n\xef\xbb\xbfwrites: [{at: 0x10, u8: 1}]", "U+FEFF (a byte order mark"},
        {kGraph, "\xef\xbb\xbf\xef\xbb\xbftop:\ntop/leaf:",
         "U+FEFF (a byte order mark, which shows as nothing) at column 1", 1},
        {kGraph, "top:\n\xef\xbb\xbf", "U+FEFF (a byte order mark, which shows as nothing) at column 1"},
        {kVariant, "writes: [{at: 0x10, u8: 1 \xc3\x97 3}]",
         "U+00D7 (a multiplication sign) at column 27, "
         "where 'x' belongs"},
        {kVariant, "writes: [{at: 0x10, u8: \xef\xbc\x91}]",
         "U+FF11 (a full-width '1') at column 25, where "
         "'1' belongs"},
        // A blank line of a tab above the character is blank to the parser too.
        {kVariant,
         "writes:\n  - at: 0\n    u8: 1\n\t\n  - at: 1\n    u8: 1\xe2\x88\x92"
         "1",
         "U+2212 (a minus sign) at column 10", 6},
        {kVariant, "writes: [{at: 0x10, u8: [1,\v2]}]", "U+000B (a vertical tab) at column 28"},
        {kVariant, "writes: [{at: 0x10, u8: 1}]\n\f", "U+000C (a form feed) at column 1"},
        {kVariant, "writes: [{at: 0x10, u8: 1}]\n\x01", "U+0001 (a control character)"},
        {kVariant, "writes: [{at: 0x10, u8: 1\xe9}]", "the byte 0xe9 at column 26 is not UTF-8"},
        {kVariant, "# \xe9t\xe9\nwrites: [{at: 0x10, u8: 1}]", "the byte 0xe9 at column 3 is not UTF-8", 1},
        {kVariant, "# \xe2\x80\x8b\nwrites: [{at: 0x10, u8: 1}]", "U+200B", 1},
        // A comment holds no character that shows as nothing, or as a blank: none of category Cf, of the
        // default-ignorable code points, nor a noncharacter.
        {kVariant, "writes: [{at: 0x10, u8: 1}]  # a\xd8\x9c b",
         "U+061C (a mark of the direction of text, which shows as nothing and may show what follows it in "
         "another order) at column 33, delete it"},
        {kVariant, "writes: [{at: 0x10, u8: 1}]  # a\xe2\x80\x8f b", "U+200F (a mark of the direction"},
        {kVariant, "# a\xe1\xa0\x8e b\nwrites: [{at: 0x10, u8: 1}]",
         "U+180E (a character that shows as nothing, or as a blank) at column 4, delete it", 1},
        {kVariant, "# a\xcd\x8f b\nwrites: [{at: 0x10, u8: 1}]", "U+034F (a character that shows as nothing",
         1},
        {kVariant, "# a\xe1\x85\x9f b\nwrites: [{at: 0x10, u8: 1}]", "U+115F (a character that shows", 1},
        {kVariant, "# a\xe3\x85\xa4 b\nwrites: [{at: 0x10, u8: 1}]", "U+3164 (a character that shows", 1},
        {kVariant, "# a\xe1\x9e\xb4 b\nwrites: [{at: 0x10, u8: 1}]", "U+17B4 (a character that shows", 1},
        {kVariant, "# a\xf3\xa0\x80\x81 b\nwrites: [{at: 0x10, u8: 1}]", "U+E0001 (a character that shows",
         1},
        {kVariant, "# a\xef\xbf\xb9 b\nwrites: [{at: 0x10, u8: 1}]", "U+FFF9 (a character that shows", 1},
        {kVariant, "# a\xef\xbf\xbe b\nwrites: [{at: 0x10, u8: 1}]",
         "U+FFFE (a noncharacter, which no text may hold) at column 4, delete it", 1},
        {kVariant, "# a\xef\xb7\x90 b\nwrites: [{at: 0x10, u8: 1}]", "U+FDD0 (a noncharacter", 1},
        {kVariant, "# a\xef\xbf\xbc b\nwrites: [{at: 0x10, u8: 1}]",
         "U+FFFC (an object replacement character, which stands for what a text lost) at column 4, delete it",
         1},
        {kVariant, "# a\xe2\x80\xa8 b\nwrites: [{at: 0x10, u8: 1}]", "U+2028 (a space or a line break", 1},
        {kBase,
         "envelope: 0x10\xe2\x80\xa6"
         "0x20",
         "U+2026 (an ellipsis) at column 15, where '..' belongs"},
        {kValues,
         "- {nodes: [top], claims: {blk01: tun\xd0\xb5"
         "d}}",
         "U+0435 (a Cyrillic letter) at column 37, where the Latin 'e' belongs"},
        {kValues, "- {nodes: [t\xd0\xbep], claims: {blk01: tuned}}", "U+043E (a Cyrillic letter)"},
        {kGraph,
         "top:\ntop/l\xd0\xb5"
         "af:",
         "U+0435 (a Cyrillic letter) at column 6"},
        {kGraph, "top:\ntop/\xe4\xb8\xad:", "U+4E2D (a character outside ASCII) at column 5"},
        // A tab inside a value is shown, not printed raw.
        {kVariant, "writes: [{at: 0x10, u8: 1\tx 2}]", "'1<tab>x 2' is not a number"},
        // A form of YAML above the character is told once the characters are sound, and a slip that the
        // parser refuses before it is told first, in the words of the list that it was reading.
        {kVariant,
         "writes: [{at: 0x10, u8: &a 1}]\nx: \xe2\x88\x92"
         "1",
         "U+2212 (a minus sign) at column 4"},
        {kVariant,
         "writes: [{at: 0x10, u8: [1,, 2]}]\nx: \xe2\x88\x92"
         "1",
         "an empty item in this list", 1},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, YamlThatReadsOtherwiseThanItLooksIsRefusedWithItsCause) {
    const Slip cases[] = {
        // Nesting far deeper than any value, in brackets or by indentation.
        {kVariant, "writes: [{at: 0x10, u8: " + std::string(600, '[') + "1" + std::string(600, ']') + "}]",
         "lists and maps nested 500 deep, far deeper than data can need"},
        {kVariant,
         [] {
             std::string text = "writes:\n";
             for (std::size_t depth = 1; depth < 600; ++depth) text += std::string(depth, ' ') + "a:\n";
             return text;
         }(),
         "lists and maps nested 500 deep", 500},
        // A list without brackets in a map, where the ',' ends the entry.
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables:\n  t: {shape: [3], values: 1 x 2, 3}",
         "'3' has no value: between '{' and '}' a ',' ends an entry, so a list is written in '[' and ']', as "
         "in "
         "[1 x 2, 3]"},
        // A decimal comma in a float value, however the value is given.
        {kVariant, "writes: [{at: 0x10, f32: [0,1, _, 0,15]}]",
         "a ',' between two digits, before 1, in an f32 value: a decimal comma? write a point, as in 0.1, or "
         "a space after the comma for two numbers, as in 0, 1"},
        {kVariant, "writes:\n- at: 0x10\n  f64: [1.5,\n        2,5]", "before 5, in an f64 value"},
        {kVariant, "writes:\n- at: 0x10\n  f32:\n  - [1.0, 2.0]\n  - [3,5]", "a decimal comma?"},
        {kVariant, "writes: [{at: 0x10, f32: t}]\ntables:\n  t: {shape: [2], values: [0,5]}",
         "a decimal comma? write a point, as in 0.1, or a space after the comma for two numbers, as in 0, 1; "
         "the f32 write at blocks/blk01/tuned.yaml:1 "
         "uses "
         "the table 't'"},
        {kVariant, "writes: [{at: 0x10, f32: [t, 1 x 2]}]\ntables:\n  t: {shape: [2], values: [1,0 x 1]}",
         "before 0, in an f32 value", 3},
        {kVariant, "writes: [{at: 0x10, f32: [1, 2,5 x 2]}]", "before 5, in an f32"},
        {kVariant, "writes:\n- at: 0x10\n  f32: 0,5", "'0,5' is not a number: a decimal comma? write 0.1"},
        {kVariant, "writes: [{in: rows, at: 0, f64: {0: 7,5, 1: 2.0}}]",
         "'7,5' reads as a decimal comma, which ends the entry before '5' and leaves it no value: write 7.5"},
        {kVariant, "writes: [{in: rows, at: 0, f64: {0: -0.7,25, 1: 2.0}}]",
         "'-0.7,25' reads as a decimal comma"},
        // The sign stays with the number that the hint gives.
        {kVariant, "writes: [{in: rows, at: 0, f64: {0: -7,5, 1: 2.0}}]",
         "'-7,5' reads as a decimal comma, which ends the entry before '5' and leaves it no value: write "
         "-7.5"},
        {kVariant, "writes: [{in: rows, at: 0, u8: {0: 5, 1,024: 6}}]",
         "'1,024': between '{' and '}' a ',' ends an entry, so '1' is left no value and '024' is a key of "
         "its "
         "own: for 1024, leave out the thousands separator"},
        // Nothing, as YAML reads "~" and "null", where a hole or an index was meant.
        {kVariant, "writes: [{at: 0x10, u8: [1, ~]}]",
         "'~' reads as nothing in YAML: a hole, which leaves the field as it is, is written _"},
        {kVariant, "writes:\n- at: 0x10\n  u8:\n  - 1\n  - null", "'null' reads as nothing in YAML"},
        // A '-' for a hole, as some tables write it, in quotes where YAML would read a list's '-'.
        {kVariant, "writes: [{at: 0x10, u8: [1, '-']}]",
         "'-' is not a number: a hole, which leaves the field as it is, is written _"},
        {kVariant, "writes: [{at: 0x10, u8: [1,, 2]}]",
         "an empty item in this list: two commas with nothing between them, or a ',' where an item belongs; "
         "a hole, which leaves the field as it is, is written _"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8: {*: 1}",
         "a '*' where a value begins reads as a YAML alias, which the data does not use: an index is a "
         "number "
         "or a range, as in 3 or 0-3, and a hole is written _"},
        {kVariant, "writes: [{at: 0x10, u8: [1, *]}]", "reads as a YAML alias"},
        // Typed in haste.
        {kVariant, "writes: [{at: 0x10, u8: 1#2}]", "'1#2' is not a number: a comment begins with ' #'"},
        {kVariant, "writes: [{at: 0x10, u8: 1O}]", "'1O' is not a number: the letter O where a 0 belongs?"},
        {kVariant, "writes: [{at: 0x10, u32: 0x1O}]", "the letter O where a 0 belongs?"},
        {kVariant, "{}", "the file holds no data", 1},
        {kValues, "\xef\xbb\xbf", "the file holds no data", 1},
        {kValues, "[]", "the file holds no data", 1},
        {kVariant, "writes: [{in: rows, at: 0, u8: {'0-1, 1': 1}}]",
         "'0-1, 1' names 1 twice: name each index once"},
        // A repeat far too large is refused before it takes the memory.
        {kVariant, "writes: [{at: 0x10, u8: 1 x 3000000}]",
         "more than 2000000 numbers and fields at once, these among them"},
        {kVariant,
         "writes: [{at: 0x10, u8: t}]\ntables:\n  t:\n    shape: [3000000]\n    formula: {name: polyline, "
         "points: "
         "{0: 1, 2999999: 2}}",
         "more than 2000000 numbers and fields at once", 4},
        // A comma that begins an item outside brackets, which would run the parser on without end.
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n, {nodes: [top/leaf], claims: {blk01: tuned}}",
         "a ',' outside '[ ]' and '{ }' that no value holds"},
        {kValues, ",", "a ',' outside '[ ]' and '{ }'"},
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n  , {at: 0x11, u8: 2}", "a ',' outside"},
        // A tab after an indicator parts it from the ',' as a space does.
        {kVariant, "writes:\n  -\t, {at: 0x11, u8: 2}", "a ',' outside '[ ]' and '{ }'", 2},
        {kVariant, "writes:\t, [{at: 0x11, u8: 2}]", "a ',' outside '[ ]' and '{ }'", 1},
        // A '#' in quotes begins no comment, where a character outside ASCII may stand.
        {kVariant, "writes: [{at: 0x10, u8: [1, '# \xc3\x97 2']}]",
         "U+00D7 (a multiplication sign) at column 32"},
        // A quote inside a plain value opens nothing, so the comma below it is as stray.
        {kVariant, "      6 \" #\n,", "a ',' outside"},
        {kVariant, "writes: , [{at: 0x10, u8: 1}]", "a ',' outside"},
        {kVariant, "--- ,\nwrites: [{at: 0x10, u8: 1}]", "a ',' outside", 1},
        {kVariant, "--- - ,\nwrites: [{at: 0x10, u8: 1}]", "a ',' outside", 1},
        {"graph/modules.yaml", "[m030, m060],", "a ',' outside"},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}},", "a ',' outside"},
        // The anchor before it is told first, as it is written first.
        {kVariant, "&a, writes: [{at: 0x10, u8: 1}]", "'&a' is a YAML anchor"},
        // So is a tag or a directive that the parser refuses above it; but not a form that the parser never
        // reaches, as it refuses a slip above it, or as a '*' alone stops the reading first.
        {kVariant, "writes: [{at: 0x10, u8: !e!one 1}]\n, x", "a '!' before a value begins a YAML tag", 1},
        {kVariant, "writes: [{at: 0x10, u8: 1}]\n%YAML 1.2\n, x",
         "a '%' at the start of a line begins a directive", 2},
        {kVariant, "writes: [{at: 0x10, u8: [1,, 2]}]\n&a x: 1\n, y", "a ',' outside"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8: {*: 1, &a x: 2}\n, x", "a ',' outside"},
        // A tab that indents a line with more on it.
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n \t- {at: 0x11, u8: 2}", "a tab in the indentation"},
        // A tab that the parser refuses before a character that the data may not hold, as within quotes.
        {kVariant, "writes:\n  - {at: 0x10, u8: \"1\n\t2\"}\n# \xc2\xa0",
         "a tab in the indentation: indent with spaces", 3},
        {kVariant, "writes:\n\t- {at: 0x10, u8: 1}\nx: \xc2\xa0",
         "a tab in the indentation: indent with spaces", 2},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, FormsOfYamlThatTheDataDoesNotUseAreRefusedAtTheirOwnLine) {
    const auto anchor = [](const std::string& name) {
        return "'&" + name + "' is a YAML anchor, which names the value after it so that an alias '*" + name +
               "' elsewhere copies it; the data uses neither: delete the '&" + name +
               "', and write the value out in full wherever it is wanted";
    };
    const auto alias = [](const std::string& name) {
        return "'*" + name + "' is a YAML alias, which copies the value that an anchor '&" + name +
               "' names; the data uses neither: write the value out here in full";
    };
    const auto tag = [](const std::string& written) {
        return "'" + written +
               "' is a YAML tag, which sets the type of the value after it; the data uses none: delete the "
               "'" +
               written + "', and write the value alone";
    };
    const std::string merge =
        "'<<' is YAML's merge key, which copies into this map the entries of the maps that it names; the "
        "data "
        "does not use it: delete the '<<', and write those entries out here in full";
    const std::string explicit_key =
        "'?' marks an explicit key of YAML, a key that may run over lines; the data does not use it: delete "
        "the '?', and write the key on one line, with its ':' and its value after it";
    const auto directive = [](const std::string& word, const std::string& what) {
        return "'" + word + "' begins a YAML directive" + what +
               "; the data uses no directive: delete the line";
    };
    const std::string tag_shorthand = directive("%TAG", ", which declares a shorthand for tags");
    const std::string base_arrays = "arrays: {rows: {at: 0x10, stride: 8, count: 2}}";
    const std::string table = "writes: [{at: 0x10, u8: t}]\ntables:\n";
    // Each anchor of a chain that would copy the first 3^10 times: refused at the first, before one copy.
    std::string laughs = "writes: [{at: 0x10, u8: [&a0 1";
    for (int i = 1; i <= 10; ++i) {
        laughs += "]}, {at: 0x10, u8: &a" + std::to_string(i) + " [*a" + std::to_string(i - 1) + ", *a" +
                  std::to_string(i - 1) + ", *a" + std::to_string(i - 1);
    }
    laughs += "]}]";
    const struct {
        std::string file;
        std::string content;
        int line;
        std::string message;
    } cases[] = {
        // In the graph, where a line begins with its home path.
        {kGraph, "top:\n&n top/leaf:", 2, anchor("n")},
        {kGraph, "top:\n!foo top/leaf:", 2, tag("!foo")},
        {kGraph, "top: !!str\ntop/leaf:", 1, tag("!!str")},
        {kGraph, "top:\ntop/leaf: *n", 2, alias("n")},
        {kGraph, "? top\ntop/leaf:", 1, explicit_key},
        {kGraph, "top: {<<: *n}\ntop/leaf:", 1, merge},
        {kGraph, "%TAG ! tag:example.com,2000:\n---\ntop:\ntop/leaf:", 1, tag_shorthand},
        {kGraph, "# the nodes\n%YAML 1.2\n---\ntop:\ntop/leaf:", 2,
         directive("%YAML", ", which names the version of YAML that the file is written in")},
        // Of two directives, the first is told: the tuner deletes both, from the top.
        {kGraph, "%YAML 1.2\n%YAML 1.2\n---\ntop:\ntop/leaf:", 1,
         directive("%YAML", ", which names the version of YAML that the file is written in")},
        {kGraph, "%TAG ! a:\n%TAG ! a:\n---\ntop:\ntop/leaf:", 1, tag_shorthand},
        // A directive after the end of the document, which no document follows.
        {kGraph, "top:\ntop/leaf:\n...\n%FOO bar", 4, directive("%FOO", "")},
        {kGraph, "top:\ntop/leaf:\n...\n# end\n%YAML 1.2\n", 5,
         directive("%YAML", ", which names the version of YAML that the file is written in")},
        {kGraph, "top:\ntop/leaf:\n%YAML 1.2", 3,
         "a '%' at the start of a line begins a directive of YAML, which stands only above a file's data: "
         "delete the line, or begin it with '#' to make it a comment"},
        // Between the lines of the data, where the parser refuses the line below as another slip.
        {kValues, "- nodes: [top]\n%FOO bar\n  claims: {blk01: tuned}", 2,
         "a '%' at the start of a line begins a directive of YAML, which stands only above a file's data: "
         "delete the line, or begin it with '#' to make it a comment"},
        {kValues,
         "- {nodes: [top], claims: {blk01: tuned}}\n%FOO bar\n- {nodes: [top/leaf], claims: {blk01: "
         "tuned}}",
         2,
         "a '%' at the start of a line begins a directive of YAML, which stands only above a file's data: "
         "delete the line, or begin it with '#' to make it a comment"},
        {"graph/modules.yaml", "[m030, &a m060]", 1, anchor("a")},
        {"graph/modules.yaml", "[m030, *a, &a m060]", 1, alias("a")},
        {"graph/modules.yaml", "- m030\n- !!str m060", 2, tag("!!str")},
        {"graph/modules.yaml", "!<tag:yaml.org,2002:seq> [m030, m060]", 1, tag("!<tag:yaml.org,2002:seq>")},
        {"graph/modules.yaml", "! [m030, m060]", 1, tag("!")},
        // In a value set, and its claims.
        {kValues, "- nodes: [top]\n  claims: &c {blk01: tuned}\n- nodes: [top/leaf]\n  claims: *c", 2,
         anchor("c")},
        {kValues, "- nodes: [top/leaf]\n  claims: *c\n- nodes: [top]\n  claims: &c {blk01: tuned}", 2,
         alias("c")},
        {kValues, "- nodes: [top]\n  claims: {<<: *c}", 2, merge},
        {kValues, "- nodes: [top]\n  <<: [*a, *b]\n  claims: {blk01: tuned}", 2, merge},
        {kValues, "- nodes: [top]\n  claims: !!map {blk01: tuned}", 2, tag("!!map")},
        {kValues, "- nodes: [top]\n  ?\n    claims\n  : {blk01: tuned}", 2, explicit_key},
        {kValues, "- {nodes: [top], ? claims: {blk01: tuned}}", 1, explicit_key},
        {kValues, "- {nodes: [? top : leaf], claims: {blk01: tuned}}", 1, explicit_key},
        // In a block's base and its variants.
        {kBase, "envelope: &e 0x10..0x20\n" + base_arrays, 1, anchor("e")},
        {kBase, "envelope: 0x10..0x20\narrays: !!map {rows: {at: 0x10, stride: 8, count: 2}}", 2,
         tag("!!map")},
        {kBase, "envelope: 0x10..0x20\narrays:\n  <<: {rows: {at: 0x10, stride: 8, count: 2}}", 3, merge},
        {kVariant, "writes:\n  - &w {at: 0x10, u8: 1}\n  - *w", 2, anchor("w")},
        {kVariant, "writes:\n  - {at: 0x10, u8: *one}\n  - {at: 0x11, u8: &one 1}", 2, alias("one")},
        {kVariant, "writes: [{at: 0x10, u8: !!str [128, 3]}]", 1, tag("!!str")},
        {kVariant, "writes:\n  - !local\n    at: 0x10\n    u8: 1", 2, tag("!local")},
        {kVariant, "writes:\n  - <<: *x\n    at: 0x10\n    u8: 1", 2, merge},
        {kVariant, "writes:\n  - ? at\n    : 0x10\n    u8: 1", 2, explicit_key},
        {kVariant, "%TAG !e! tag:example.com,2000:\n---\nwrites: [{at: 0x10, u8: !e!one 1}]", 1,
         tag_shorthand},
        {kVariant, "writes: [{at: 0x10, u8: !e!one 1}]", 1,
         "a '!' before a value begins a YAML tag, which sets the type of the value after it; the data uses "
         "none: delete the tag, and write the value alone"},
        {kVariant, "writes: [{at: 0x10, u8: [1, &]}]", 1,
         "a '&' where a value begins marks a YAML anchor, which names the value after it so that an alias "
         "elsewhere copies it; the data uses neither: delete the '&', and write the value out in full "
         "wherever "
         "it is wanted"},
        {kVariant, "writes: [{at: 0x10, u8: &a [*a]}]", 1, anchor("a")},
        {kVariant, laughs, 1, anchor("a0")},
        // In a table.
        {kVariant, table + "  t: {shape: [1], values: &v [1]}", 3, anchor("v")},
        {kVariant, table + "  t:\n    <<: {shape: [1]}\n    values: [1]", 4, merge},
        {kVariant, table + "  t: !<tag:yaml.org,2002:map> {shape: [1], values: [1]}", 3,
         tag("!<tag:yaml.org,2002:map>")},
    };
    ASSERT_EQ(error_of({}), "no error");
    for (const auto& c : cases) {
        EXPECT_EQ(error_of({{c.file, c.content}}), c.file + ":" + std::to_string(c.line) + ": " + c.message)
            << c.content;
    }
}

TEST_F(Pqgen, SlipsOfStructureAreToldAtTheirLineInWordsOfTheirMend) {
    // The sound variant in units of `width` bytes, the character's first or last.
    const auto wide = [](std::size_t width, bool is_big_endian) {
        std::string text;
        for (const char c : std::string("writes: [{at: 0x10, u8: 1}]\n")) {
            std::string unit(width, '\0');
            unit[is_big_endian ? width - 1 : 0] = c;
            text += unit;
        }
        return text;
    };
    const std::string utf16 = wide(2, false);
    const Slip cases[] = {
        // A '|' or '>' makes a text of the lines below it, whatever they hold.
        {kVariant, "writes:\n- at: 0x10\n  u8: |\n    [1, 2]", "'|' makes a text of the lines below it", 3},
        {kValues, "- nodes: [top]\n  claims: |\n    {blk01: tuned}", "'|' makes a text of the lines below it",
         2},
        {kVariant, "writes:\n- at: 0x10\n  u8: >-  # two\n\n    [1, 2]",
         "'>' makes a text of the lines below it", 3},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0-1: |\n      [1, 2]", "remove the '|'", 5},
        // "..." ends the document where it stands, not where the next one begins.
        {kVariant, "writes:\n- {at: 0x10, u8: 1}\n...\n- {at: 0x11, u8: 2}",
         "a '...' ends the YAML document here", 3},
        {kVariant, "# notes\nwrites: [{at: 0x10, u8: 1}]\n...  # end\n\nextends: [other]\n",
         "delete the '...'", 3},
        // Nesting past the bound, at the line that passes it, which the file has.
        {kVariant, "writes: [{at: 0x10, u8: " + std::string(600, '[') + "1" + std::string(600, ']') + "}]\n",
         "lists and maps nested 500 deep", 1},
        {kVariant,
         "writes: [{at: 0x10, u8: [\n" +
             [] {
                 std::string text;
                 for (int i = 0; i < 600; ++i) text += "[\n";
                 return text;
             }(),
         "lists and maps nested 500 deep", 497},
        {kVariant, "writes: [{at: 0x10, u8: 1}]\nextends: " + std::string(600, '[') + "\n",
         "lists and maps nested 500 deep", 2},
        // A directive below the data, and a list's line followed by a map's, as the parser tells them.
        {kVariant, "writes: [{at: 0x10, u8: 1}]\n%YAML 1.2",
         "a '%' at the start of a line begins a directive"},
        {kVariant, "- writes\nextends: [other]",
         "at the indentation of the '- ' of the items of the list above it, and begins with none: is its '- "
         "' "
         "missing, or does it belong to the item above"},
        // A list in other brackets, or with a ':' among its items.
        {kVariant, "writes:\n- at: 0x10\n  u8: (10, 32, 96)",
         "'(10, 32, 96)': a list is written in '[' and ']', as in [10, 32, 96]", 3},
        // A list without its brackets, in any field that takes one: outside brackets, and in a map.
        {kVariant, "extends: other, first",
         "'other, first': a list is written in '[' and ']', as in [other, first]"},
        {kVariant, "writes:\n- at: 0x10\n  u8: 1, 2, 3", "'1, 2, 3': a list is written in '[' and ']'", 3},
        {kValues, "- nodes: top, top/leaf\n  claims: {blk01: tuned}", "as in [top, top/leaf]", 1},
        {kGraph, "top:\ntop/leaf:\nside: top/*, top/leaf", "as in [top/*, top/leaf]"},
        {kVariant, "writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: 2, 1, values: [1, 2]}}",
         "'1' has no value: between '{' and '}' a ',' ends an entry, so a list is written in '[' and ']', as "
         "in [2, 1]"},
        {kVariant, "writes: [{at: 0x10, i8: -1, _, _, 4}]",
         "'_' has no value: between '{' and '}' a ',' ends an entry, so a list is written in '[' and ']', as "
         "in [-1, _, _, 4]"},
        // "...", which ends a document only alone at the start of a line, anywhere else.
        {kVariant, "writes:\n- {at: 0x10, u8: 1}\n  ...\n- {at: 0x11, u8: 1}",
         "'...' ends a YAML document only alone at the start of a line", 3},
        {kVariant, "writes:\n- {at: 0x10, u8: 1}\n- ...", "'...' ends a YAML document only alone", 3},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1,\n     ...,\n     4]", "'...' ends a YAML document", 4},
        {kValues, "- nodes: [top]\n  claims: {\n    ...\n    blk01: tuned}", "'...' ends a YAML document", 3},
        {kGraph, "top:\n  ...\ntop/leaf:", "'...' ends a YAML document only alone", 2},
        {kVariant, "writes:\n- at: 0x10\n  u8: [10,  32: 96, 128]",
         "a ':' and a space in a list between '[' and ']' make a map of the item, as of '32: 96'", 3},
        // A '#' right after a ',' or a bracket begins no comment, whatever the comment holds.
        {kVariant, "writes:\n- at: 0x10\n  u8: [20,#note\n    96]", "the '#' at column 11 follows ','", 3},
        {kVariant, "writes:\n- at: 0x10\n  u8: [20,#\xc2\xb0 note\n    96]",
         "the '#' at column 11 follows ','", 3},
        {kVariant, "writes: [#\xc2\xb0 note\n  {at: 0x10, u8: 1}]", "the '#' at column 10 follows '['", 1},
        // A text saved as UTF-16 or UTF-32, in either order of bytes, with its byte order mark or without.
        {kVariant, utf16, "the file is saved as UTF-16LE, not as UTF-8: save it as UTF-8", 1},
        {kVariant, utf16.substr(1) + '\0', "the file is saved as UTF-16BE, not as UTF-8", 1},
        {kVariant, "\xff\xfe" + utf16,
         "the file is saved as UTF-16LE, with its byte order mark, not as UTF-8", 1},
        {kVariant, "\xfe\xff" + utf16.substr(1) + '\0',
         "the file is saved as UTF-16BE, with its byte order mark", 1},
        {kVariant, wide(4, false), "the file is saved as UTF-32LE, not as UTF-8", 1},
        {kVariant, wide(4, true), "the file is saved as UTF-32BE, not as UTF-8", 1},
        {kVariant, std::string("\0\0\xfe\xff", 4) + wide(4, true),
         "the file is saved as UTF-32BE, with its byte", 1},
        {kVariant, std::string("\xff\xfe\0\0", 4) + wide(4, false),
         "the file is saved as UTF-32LE, with its byte", 1},
    };
    expect_refused(cases);
    // A comment after a space may hold any character that shows as itself, and "..." may end the file.
    EXPECT_EQ(error_of({{kVariant, "writes: [{at: 0x10, u8: [20, #\xc2\xb0 note\n  96]}]\n...\n# end"}}),
              "no error");
}

TEST_F(Pqgen, NestingIsReadOnAStackThatDoesNotGrowWithIt) {
    // Each text is read on a thread with a small stack: a reader that recursed as deep as the data would
    // overrun it, at 400 levels in 128 KiB.
    struct Case {
        std::string text;
        std::string error;
        std::string answer = {};
    } cases[] = {
        {"writes: [{at: 0x10, u8: " + std::string(496, '[') + "1" + std::string(496, ']') + "}]",
         "blocks/blk01/tuned.yaml:1: expected a single value"},
        {"writes: [{at: 0x10, u8: " + std::string(100'000, '[') + "1" + std::string(100'000, ']') + "}]",
         "blocks/blk01/tuned.yaml:1: lists and maps nested 500 deep"},
        {"writes: [{at: 0x10, u8: " + std::string(100'000, '['),
         "blocks/blk01/tuned.yaml:1: lists and maps nested 500 deep"},
    };
    for (Case& one : cases) {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{128} << 10), 0);
        std::function<void()> work = [&] { one.answer = error_of({{kVariant, one.text}}); };
        pthread_t thread;
        const auto run = [](void* argument) -> void* {
            (*static_cast<std::function<void()>*>(argument))();
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
        ASSERT_EQ(pthread_join(thread, nullptr), 0);
        pthread_attr_destroy(&attributes);
        EXPECT_THAT(one.answer, StartsWith(one.error));
    }
}

TEST_F(Pqgen, SlipsOfTheTextAreRefusedAtTheirOwnLineInWordsThatLeadToTheMend) {
    const Slip cases[] = {
        // A comment that lost its '#', after a value in brackets or a plain one.
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    0: [1, 2]  nominal\n    1: [3, 4]",
         "'nominal' follows the ']' that ends the list, where no more of the value can stand: a comment "
         "begins "
         "with '#', as in '[1, 2]  # nominal'",
         5},
        {kVariant, "writes:\n- {at: 0x10, u8: 5} the bowl", "'the bowl' follows the '}' that ends the map"},
        {kVariant, "writes:\n- at: 0x10\n  u8: 5  nominal",
         "'5  nominal' is not a number: words follow the number, and a comment begins with '#', as in "
         "'5  # nominal'"},
        {kVariant, "writes:\n- at: 0x10 start\n  u8: 5", "'0x10 start' is not a whole number: words follow",
         2},
        {kVariant, "writes: [{at: 0x10, u8: [[1, 2] nominal]}]",
         "'nominal' follows the ']' that ends the list, where a ',' and the next item belong: is the ',' "
         "missing?"},
        {kVariant, "writes: [{at: 0x10, u8: [1, 2] x 2}]",
         "'[1, 2] x 2': a repeat repeats one number, '_' or a table's name, not a list"},
        // A '-' alone, or a ',' with no item after it, at its own line, however far below the list's first.
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n\n-\n", "a '-' alone, with no item after it", 3},
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n  -   # to do\n  - {at: 0x11, u8: 2}", "a '-' alone", 3},
        {kGraph, "top:\ntop/leaf:\ntop/leaf/more:\n  - top/leaf\n  -\n", "a '-' alone", 5},
        // Indented unlike the items above it, where the parser gives up.
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n-\n  - {at: 0x11, u8: 2}", "a '-' alone, with no item",
         3},
        {kGraph, "top:\ntop/leaf:\ntop/leaf/more:\n  - top/leaf\n-\ntop/other:\n", "a '-' alone", 5},
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned}\n  -\n", "a '-' alone", 3},
        // A '-' alone as the last item of a list below its key, where the parser gives up a line later.
        {kValues, "- nodes:\n  -\n  claims: {blk01: tuned}\n", "a '-' alone, with no item after it", 2},
        {kVariant, "writes: [{at: 0x10, u8: [1,\n  , 2]}]", "an empty item in this list: two commas", 2},
        // A key lost before its ':', or an entry lost between two commas, at its own line.
        {kValues, "- nodes: [top]\n  claims: {\n    blk01: tuned,\n    : first}",
         "a ':' with no key before it", 4},
        {kGraph, "top:\ntop/leaf:\n: top/leaf\n", "a ':' with no home path before it", 3},
        {kValues, "- nodes: [top]\n  claims: {\n    blk01: tuned,\n    , }", "an empty entry in this map", 4},
        {kValues, "- nodes: [top]\n  claims:\n    blk01: tuned\n\n    :\n", "a ':' with no key before it", 5},
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n:\n  - {at: 0x11, u8: 2}", "a ':' with no key before it",
         3},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:\n    :\n      [1, 2]", "a ':' with no key before it",
         5},
        {kValues, "- nodes: [top]\n  claims: {blk01: tuned,\n  , blk02: tuned}", "an empty entry in this map",
         3},
        // A ':' that ends a key without a space after it.
        {kVariant, "writes: [{in: rows, at: 0, u8: {0:[1, 2], 1: [3, 4]}}]",
         "'0:[': a ':' that ends a key needs a space after it, as in '0: ['"},
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8:{0: 1, 1: 2}", "'u8:{': a ':' that ends a key", 4},
        {kValues, "- {nodes:[top], claims: {blk01: tuned}}", "'nodes:[': a ':' that ends a key"},
        // The key is the word before the ':', after a space or a bracket, as between brackets.
        {kVariant, "writes:\n- in: rows\n  at: 0\n  u8 x,u8:[1, 2]", "'u8:[': a ':' that ends a key", 4},
        {kVariant, "writes: [{in: rows, at: 0, u8: {0:1, 1: 2}}]",
         "'0:1' has no value: a ':' that ends a key needs a space after it, as in '0: 1'"},
        // What a merge left, at its first mark.
        {kVariant,
         "<<<<<<< HEAD\nwrites: [{at: 0x10, u8: 1}]\n=======\nwrites: [{at: 0x10, u8: 2}]\n>>>>>>> tuning",
         "'<<<<<<<' is a mark that a merge left where two changes of the same lines conflict", 1},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n=======\n",
         "'=======' is a mark that a merge left", 2},
        {kGraph, "top:\n<<<<<<< ours\ntop/leaf:\n=======\ntop/leaf:\n>>>>>>> theirs", "'<<<<<<<' is a mark",
         2},
        {kBase, "envelope: 0x10..0x20\n>>>>>>> 1a2b3c4", "'>>>>>>>' is a mark"},
        // Layout and punctuation that no map or list holds as it is written.
        {kVariant, "writes: [{at: 0x10, u8: \"1}]\n# \"", "the quote \" of this line is not closed on it", 1},
        {kVariant, "writes:\n  - - {at: 0x10, u8: 1}", "'- -': an item of a list begins with one '-'"},
        {kVariant, "writes:\n  -\t-at: 0x10\n    u8: 1", "'- -': an item of a list begins with one '-'", 2},
        // A "-{" leaves the '}' that closes its bracket none to close: the '-' is the slip.
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n  -{at: 0x11, u8: [2]}",
         "'-{': an item of a list begins with a '-' and a space, as in '- {'", 3},
        // An item whose key lost the space after its '-', below an item; not a key of a map.
        {kVariant, "writes:\n  - at: 0x10\n    u8: 1\n  -at: 0x11\n    u8: 2",
         "'-at': an item of a list begins with a '-' and a space, as in '- at'", 4},
        {kValues, "- {nodes: [top], claims: {blk01: tuned}}\n-nodes: [top/leaf]\n  claims: {blk01: other}",
         "'-nodes': an item of a list begins with a '-' and a space, as in '- nodes'", 2},
        {kVariant, "-writes: [{at: 0x10, u8: 1}]", "unknown field '-writes'"},
        {kVariant, "writes:\n  -{at: 0x10, u8: 1}", "'-{': an item of a list begins with a '-' and a space"},
        {kVariant, "writes:\n- at: 0x10 u8: 1", "two fields on one line: 'u8: 1' follows a value"},
        {kVariant, "writes:\n- at: 0x10, u8: 1",
         "two fields on one line, parted by a ',': a map on one line is "
         "written in '{' and '}', as in '{a: 1, b: 2}'; is its '{' missing?"},
        {kBase, "envelope: 0x10..0x20:", "'0x10..0x20:' ends in a ':', which would make it a key"},
        {kVariant, "writes:\n- in: rows\n  at:\n  0\n  u8: 1",
         "'0' stands where a field of the map begins: is it the value of 'at' above? Write it after the ':', "
         "as in 'at: 0'",
         4},
        // A line of spaces and tabs between them is blank, as YAML reads it.
        {kVariant, "writes:\n- in: rows\n  at:\n \t\n  0\n  u8: 1",
         "'0' stands where a field of the map begins", 5},
        {kVariant, "writes:\n- at: 0x10\n  u8: [1, 2]# two",
         "a '#' begins a comment only after a space: write '[1, 2]  # two'"},
        {kVariant, "writes: [{at: 0x10, u8: [1; 2]}]", "'1; 2' is not a number: a ';' where a ',' belongs?"},
        // A second document, at the '---' that begins it, though the parser refuses it further down; and a
        // map's first key on the line of the '---' that begins the file.
        {kVariant, "---\n---\n", "a second YAML document", 2},
        {kVariant, "---\n---", "a second YAML document", 2},
        {kVariant, "# notes\n---\n\n---\n# end\n", "a second YAML document", 4},
        {kVariant, "writes:\n  - {at: 0x10, u8: 1}\n--- x\nextends: other", "a second YAML document", 3},
        {kVariant, "--- writes:\n  - {at: 0x10, u8: 1}",
         "a map's first key cannot stand on the line of the '---' that begins the document: "
         "a data file needs no '---', so delete it",
         1},
        // A '|' typed for the '{' that the '}' at the end of its line closes.
        {kVariant, "writes:\n  - |at: 0x10, u8: 1}  # one",
         "a '|' or '>' begins a text written on the lines below it, and nothing but a comment may follow it "
         "on its line: is the '|' a '{' that the '}' at the end of the line closes?",
         2},
        {kVariant, "writes:\n  - at: 0x10\n    u8: | 1", "no value of the data is such a text", 3},
    };
    expect_refused(cases);
}

TEST_F(Pqgen, ADecimalIsOfferedOnlyWhereAFloatCanStand) {
    // The type of a table's numbers is the type of the write that takes it.
    const std::pair<std::string, std::string> cases[] = {
        {"{shape: [2], values: 1,536 x 2}", "for two items, write [1, 536 x 2]"},
        {"{shape: [2], values: [1,536 x 2]}", "for two items, write 1, 536 x 2 with a space after the comma"},
        {"\n    shape: [2]\n    values: 1,536 x 2", "for two items, write [1, 536 x 2]"},
    };
    for (const auto& [table, end] : cases) {
        for (const std::string type : {"i32", "u8", "f32"}) {
            const std::string error =
                error_of({{kVariant, "writes: [{at: 0x10, " + type + ": t}]\ntables:\n  t: " + table}});
            EXPECT_THAT(error, HasSubstr(end)) << type << table;
            EXPECT_EQ(error.find("decimal") != std::string::npos, type == "f32") << error;
        }
    }
    // So is the type of the numbers of a map that chooses elements, wherever the write's type stands.
    for (const std::string type : {"i32", "u8", "f32"}) {
        for (const std::string& write : {"writes: [{in: rows, at: 0, " + type + ": {0: 1,536}}]",
                                         "writes: [{" + type + ": {1: 7, 0: 1,536}, in: rows, at: 0}]"}) {
            const std::string error = error_of({{kVariant, write}});
            EXPECT_THAT(error, HasSubstr("for 1536, leave out the thousands separator; for two items, write "
                                         "[1, 536]"));
            EXPECT_EQ(error.find("decimal") != std::string::npos, type == "f32") << error;
        }
    }
}

TEST_F(Pqgen, WhatLooksRightBuildsAsMeant) {
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        // Integer lists may be written without spaces.
        {"writes: [{at: 0x10, u8: [1,2,3]}, {at: 0x14, i16: [-1,2]}]", {1, 2, 3, 0, 0xff, 0xff, 2, 0}},
        {"writes: [{at: 0x10, u8: t}]\ntables: {t: {shape: [2], values: [7,8]}}", {7, 8}},
        {"writes: [{at: 0x10, f32: [0, 1.5]}]", {0, 0, 0, 0, 0, 0, 0xc0, 0x3f}},
        {"writes: [{in: rows, at: 0, f32: {0: 1.5, 1: 2.0}}]", {0, 0, 0xc0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0x40}},
        // A line of tabs and spaces alone is blank, as YAML reads it.
        {"writes:\n  - {at: 0x10, u8: 1}\n\t\n \t \n  - {at: 0x11, u8: 2}\n\t", {1, 2}},
        {"writes:\r\n  - {at: 0x10, u8: 1}\r\n\t\r\n  - {at: 0x11, u8: 2}", {1, 2}},
        // A comment may hold any character that shows as itself.
        {"# 25 \xc2\xb0"
         "C, 3 \xc2\xb5s, \xe2\x88\x92"
         "1 \xe2\x80\x93 na\xc3\xafve\nwrites: [{at: 0x10, u8: 1}]  # "
         "\xc3\x97 2",
         {1}},
        // A '-' before a number is its sign, in an item of a list of lines too.
        {"writes:\n- at: 0x10\n  i8:\n  - -1\n  - 2", {0xff, 2}},
        // A tab may part a key from its value, and a ':' may follow spaces.
        {"writes:\n- at:\t0x10\n  u8 : 7", {7}},
        // '~' or 'null' within a word is no null.
        {"writes: [{at: 0x10, u8: [1, t_null]}]\ntables: {t_null: {shape: [1], values: 2}}", {1, 2}},
    };
    for (const auto& [content, bytes] : cases) {
        const pqgen::Bytes start = content_of({{kVariant, content}});
        EXPECT_THAT(pqgen::Bytes(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(bytes.size())),
                    testing::ElementsAreArray(bytes))
            << content;
    }
}

}  // namespace
}  // namespace pqgen_test
