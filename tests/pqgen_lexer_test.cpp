// The lexer, the parser's reasons and the number reader, each rule pinned by a case: what YAML reads as a
// value, a quote, a bracket, a comment or a mark of a document, where each token stands, which of the
// parser's reasons pqgen words, and how a whole number is read and refused.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/pqgen_fixture.h"
#include "tools/pqgen/numbers.h"
#include "tools/pqgen/scanner.h"
#include "tools/pqgen/spellings.h"
#include "tools/pqgen/yaml_parser.h"

namespace pqgen_test {
namespace {

using pqgen::Scan;
using Kind = Scan::Token::Kind;
using testing::Not;

/// Where a number of the cases below stands.
const pqgen::Location kHere = {std::make_shared<const std::string>("f.yaml"), 1};

/// The tokens of `text`, each as its kind and its text, parted by spaces: a bracket or a mark of punctuation
/// as itself, and any other as its kind with its text in braces.
std::string tokens_of(const std::string& text) {
    // Every case goes through the public token list, so a new Scan is made for each text and no
    // state carries over from one case to the next.
    const Scan scan(text);
    std::string shown;
    for (const Scan::Token& token : scan.tokens()) {
        // The written form is cut from the input by the token's own offset and length. A scanner
        // that finds the right kind but is off by one byte at either end therefore still fails, as
        // the braces then hold a different text.
        const std::string written = text.substr(token.offset, token.length);
        // The lambda captures `written` by reference, so it may only be called within this turn of
        // the loop.
        const auto named = [&](const char* name) { return std::string(name) + "{" + written + "}"; };
        switch (token.kind) {
            case Kind::kPlain:
                shown += named("plain");
                break;
            case Kind::kQuoted:
                shown += named("quoted");
                break;
            case Kind::kLinesMark:
                shown += named("lines-mark");
                break;
            case Kind::kLines:
                shown += named("lines");
                break;
            case Kind::kProperty:
                shown += named("property");
                break;
            case Kind::kComment:
                shown += named("comment");
                break;
            case Kind::kDirective:
                shown += named("directive");
                break;
            // Brackets, commas, colons, dashes and document marks all land here and show as bare
            // text. A kind added to the scanner without a case above would also show bare, and its
            // rows could not tell it from punctuation.
            default:
                shown += written;
        }
        shown += " ";
    }
    // Each token leaves a space behind it, and the last one is dropped here. A text without tokens
    // leaves the string empty, and pop_back on an empty string is undefined, hence the test.
    if (!shown.empty()) shown.pop_back();
    return shown;
}

// A row pairs a text with the string that tokens_of must give for it. The rule is only printed
// when the row fails. Many rules continue the sentence of the row above ("so is one after a
// space"), so moving a row or putting one between can leave its neighbour's rule without a
// meaning.
struct LexCase {
    const char* rule;
    std::string text;
    const char* tokens;
};

TEST(Lexer, ReadsQuotesPlainValuesBracketsCommentsAndMarksAsYamlDoes) {
    // Braces in an expected string need care, because the value may hold one itself: in
    // `plain{1}}` the text is `1}`, with the last brace closing the notation. That comes from
    // `-{a: 1}` outside brackets, where no space follows the '-', so neither '-' nor '{' is
    // punctuation, the first value runs to the ': ' as `-{a`, and the '}' stays part of the
    // second.
    const LexCase cases[] = {
        // Quotes and their escapes.
        {"'' stays within single quotes", "a: 'x'' #', b", "plain{a} : quoted{'x'' #'} , plain{b}"},
        {R"(a '\' escapes a quote in double quotes)", R"(a: "x\" #" # c)",
         R"(plain{a} : quoted{"x\" #"} comment{# c})"},
        {R"(a '\' escapes nothing in single quotes)", R"(a: 'x\' # c)",
         R"(plain{a} : quoted{'x\'} comment{# c})"},
        {"a value in quotes runs over lines", "a: 'b\n# c'", "plain{a} : quoted{'b\n# c'}"},
        // Plain values.
        {"a quote inside a plain value is part of it", "a: m0'30 # c",
         "plain{a} : plain{m0'30} comment{# c}"},
        {"so is one after a space", "a: 6 \"", "plain{a} : plain{6 \"}"},
        {"outside brackets, so is a bracket", "a: m0[30\n  # 1, 2,",
         "plain{a} : plain{m0[30} comment{# 1, 2,}"},
        {"a plain value carries on to a line indented deeper than its map", "module: m030\n   ' # a note",
         "plain{module} : plain{m030\n   '} comment{# a note}"},
        {"but not to one indented as its map", "a: b\nc: d", "plain{a} : plain{b} plain{c} : plain{d}"},
        {"an item's map is indented as its first key", "- a: b\n  c: d\n   e",
         "- plain{a} : plain{b} plain{c} : plain{d\n   e}"},
        {"nor past a line of comment", "a: b\n# c\n d", "plain{a} : plain{b} comment{# c} plain{d}"},
        {"nor to a mark of a document", "a\n...\n", "plain{a} ..."},
        {"a ':' without a space after it is part of a value", "a:b: c", "plain{a:b} : plain{c}"},
        {"a '-' before no space begins a value", "- -1", "- plain{-1}"},
        {"after a tab in the indentation a '-' begins a value", "\t- a", "plain{- a}"},
        // Between brackets.
        {"between brackets a ',' or a bracket ends a plain value", "[a b, {c: d}]",
         "[ plain{a b} , { plain{c} : plain{d} } ]"},
        {"and a plain value carries on to the next line whatever its indentation", "[a\nb]",
         "[ plain{a\nb} ]"},
        {"a ':' after a value in quotes needs no space", "{\"a\":1}", "{ quoted{\"a\"} : plain{1} }"},
        {"after a plain one it does", "{a:1}", "{ plain{a:1} }"},
        {"a ',' outside brackets is no value", "[1],", "[ plain{1} ] ,"},
        {"but one within a plain value is part of it", "a: b, c]\n  , d", "plain{a} : plain{b, c]\n  , d}"},
        {"and one after a tab-spaced dash is no value", "-\t, a", "- , plain{a}"},
        {"'- -' is two dashes", "- - a", "- - plain{a}"},
        {"'-{' outside brackets is a plain value, and '0:[' too", "-{a: 1}\nb: 0:[1]",
         "plain{-{a} : plain{1}} plain{b} : plain{0:[1]}"},
        {"between brackets a ':' before a bracket ends a key", "{0:[1]}", "{ plain{0} : [ plain{1} ] }"},
        // Comments.
        {"a '#' after a space begins a comment", "a: b\t# c", "plain{a} : plain{b} comment{# c}"},
        {"one after no space does not", "a: b#c", "plain{a} : plain{b#c}"},
        {"nor does one in quotes", "a: '# b'", "plain{a} : quoted{'# b'}"},
        {"a line can be a comment", "# a\n  # b", "comment{# a} comment{# b}"},
        {"a carriage return alone ends a line, and a comment", "# a\rb: c",
         "comment{# a} plain{b} : plain{c}"},
        // Marks of a document, directives, properties and texts of lines.
        {"'---' and '...' mark a document at the start of a line", "--- # c\na: b\n...",
         "--- comment{# c} plain{a} : plain{b} ..."},
        {"elsewhere '...' is a value", "a:\n  ...", "plain{a} : plain{...}"},
        {"and so is a mark that no space follows", "---a: ...x", "plain{---a} : plain{...x}"},
        {"a value does not carry on to a mark", "a\n--- b", "plain{a} --- plain{b}"},
        {"a '%' at the start of a line begins a directive", "%YAML 1.2 # c\n---\na",
         "directive{%YAML 1.2} comment{# c} --- plain{a}"},
        {"an anchor, an alias or a tag stands before a value", "a: &x b\nc: [*x, !t d]",
         "plain{a} : property{&x} plain{b} plain{c} : [ property{*x} , property{!t} plain{d} ]"},
        {"a text of lines holds no comment", "a: |-\n  # b\n\n  c\nd: e",
         "plain{a} : lines-mark{|-} lines{  # b\n\n  c} plain{d} : plain{e}"},
        {"words after a '|' on its line are one value, before its comment", "- |a: b, c}  # d\ne: f",
         "- lines-mark{|} plain{a: b, c}} comment{# d} plain{e} : plain{f}"},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run shows each row that a change to
    // the scanner has broken.
    for (const LexCase& lexed : cases) EXPECT_EQ(tokens_of(lexed.text), lexed.tokens) << lexed.rule;
}

// The token index counts from 0, punctuation included, while line and column count from 1 and
// depth is 0 outside all brackets. In `a:\n  - [[b]]` the tokens are a, ':', '-', '[', '[', b, so
// index 4 is the inner bracket, at column 6 and depth 1, and index 5 is b, at column 7 and depth
// 2.
struct PlaceCase {
    const char* rule;
    std::string text;
    std::size_t token;  ///< its index among the tokens
    int line;
    std::size_t column;
    std::size_t depth;
};

TEST(Lexer, GivesEachTokenItsLineItsColumnInCharactersAndItsDepth) {
    // In the first row x is the eighth character but the tenth byte, since the two accented
    // letters take two bytes each in UTF-8. A column taken straight from a byte offset would give
    // 10 and fail.
    const PlaceCase cases[] = {
        {"a column counts characters, not bytes", "\u00e9: [\u00fc, x]", 5, 1, 8, 1},
        {"and a comment's column too", "\u00e9\u00e9: 1  # c", 3, 1, 8, 0},
        {"a bracket's depth is that outside it", "a:\n  - [[b]]", 4, 2, 6, 1},
        {"a value's is that around it", "a:\n  - [[b]]", 5, 2, 7, 2},
        {"a value over lines stands where it begins", "a: b\n  c\nd: e", 2, 1, 4, 0},
        {"a token below it stands on its own line", "a: b\n  c\nd: e", 3, 3, 1, 0},
        {"the line of a token after a value in quotes over lines", "a: 'b\n\n'\nc", 3, 4, 1, 0},
    };
    for (const PlaceCase& place : cases) {
        const Scan scan(place.text);
        // A wrong index would read past the end of the token list, so this is an ASSERT: it leaves
        // the whole test, and the rows after it do not run.
        ASSERT_LT(place.token, scan.tokens().size()) << place.rule;
        const Scan::Token& token = scan.tokens()[place.token];
        EXPECT_EQ(token.line, place.line) << place.rule;
        EXPECT_EQ(token.column, place.column) << place.rule;
        EXPECT_EQ(token.depth, place.depth) << place.rule;
        // This line and the next check that offset and place convert both ways. column_at must
        // agree with the column stored in the token, and offset_at must lead from line and column
        // back to the same byte, also where earlier characters take more than one byte.
        EXPECT_EQ(scan.column_at(token.offset), place.column) << place.rule;
        EXPECT_EQ(scan.offset_at(token.line, token.column), token.offset) << place.rule;
        // A line's tokens are those that begin on it, the token among them.
        const Scan::LineTokens on_line = scan.tokens_on(token.line);
        // Addresses are compared here, not values, so tokens_on must hand out a range over the
        // scan's own token list. A range over copies would not hold this token, even if the copies
        // were equal to it.
        EXPECT_TRUE(&token >= on_line.begin() && &token < on_line.end()) << place.rule;
        // The line above shows that the token is in the range, and this one that no token of
        // another line is. A value begun on an earlier line and carried on to this one must stay
        // out; pieces() is what gives those.
        for (const Scan::Token& other : on_line) EXPECT_EQ(other.line, token.line) << place.rule;
    }
}

/// A line and a column from 1, or 0 and 0 for none.
struct Place {
    // Zero can stand for none because real lines and columns both begin at 1.
    int line;
    std::size_t column;
};

// Both places are checked for each text, so a row about tabs also states that no lone carriage
// return was found, and the other way round.
struct LayoutCase {
    const char* rule;
    std::string text;
    Place carriage_return;  ///< of the first carriage return alone
    Place tab;              ///< of the first tab in the indentation of a line that is not blank
};

TEST(Lexer, NotesTheFirstCarriageReturnAloneAndTheFirstTabInTheIndentationOfALine) {
    const LayoutCase cases[] = {
        {"a carriage return before a line feed ends a line with it", "a: b\r\n\tc: d\r\n", {0, 0}, {2, 1}},
        {"one alone is a line break of its own, within a comment or quotes too",
         "a: 'b\rc' # d\re",
         {1, 6},
         {0, 0}},
        {"and at the end of the text", "a: b\n\r", {2, 1}, {0, 0}},
        {"a line does not end at one for its number", "a\rb\n \tc", {1, 2}, {2, 2}},
        {"a tab after the first other character is no indentation", "a:\tb\n- \tc", {0, 0}, {0, 0}},
        {"a line of spaces and tabs is blank, and its tabs no indentation",
         "a:\n \t\n\t\nb: c",
         {0, 0},
         {0, 0}},
        {"a line of a comment is not blank", "a:\n\t# b", {0, 0}, {2, 1}},
        {"nor is one that a text of lines holds", "a: |\n  b\n\t c", {0, 0}, {3, 1}},
    };
    for (const LayoutCase& layout : cases) {
        const Scan scan(layout.text);
        const auto& alone = scan.lone_carriage_return();
        // An absent place is turned into 0, so that one comparison covers a place that is missing,
        // one that is not expected and one that is wrong.
        EXPECT_EQ(alone ? alone->line : 0, layout.carriage_return.line) << layout.rule;
        EXPECT_EQ(alone ? alone->column : 0, layout.carriage_return.column) << layout.rule;
        // The offset can be read only when a place was found. It is a byte index into the text,
        // unlike the column, so looking up the character there checks it independently of the line
        // and column.
        if (alone) {
            EXPECT_EQ(layout.text[alone->offset], '\r') << layout.rule;
        }
        const auto& tab = scan.tab_in_indentation();
        EXPECT_EQ(tab ? tab->line : 0, layout.tab.line) << layout.rule;
        EXPECT_EQ(tab ? tab->column : 0, layout.tab.column) << layout.rule;
        if (tab) {
            EXPECT_EQ(layout.text[tab->offset], '\t') << layout.rule;
        }
    }
}

TEST(Lexer, GivesWhatALineHoldsOfEachTokenThoughItBeganAbove) {
    const struct {
        const char* text;
        int line;
        const char* pieces;  ///< each as its text, parted by '|'
    } cases[] = {
        {"a: b\n  c d  # e\nf: g", 2, "c d"},
        {"a: 'b\n  c' d: e", 2, "c'|d|:|e"},
        {"a: [b,\n  c]  # d", 2, "c|]"},
        {"a: b\n-\n", 2, "-"},
        {"a: b\n  -\n", 2, "-"},
        {"# a\n\n", 1, ""},
    };
    for (const auto& c : cases) {
        const Scan scan(c.text);
        std::string shown;
        for (const Scan::Piece& piece : scan.pieces(c.line)) {
            // A piece's offset counts from the start of the whole text, not of its line, so
            // callers can use it with text() directly. Its length is that of the part on this
            // line, not of the full token.
            EXPECT_EQ(scan.text().substr(piece.offset, piece.text.size()), piece.text) << c.text;
            // The bar is written before each piece but the first, so no bar is left over at the
            // end and a line without pieces gives an empty string.
            shown += (shown.empty() ? "" : "|") + std::string(piece.text);
        }
        EXPECT_EQ(shown, c.pieces) << c.text;
    }
    // A '-' that a plain value carries on to its line is no item's.
    const auto kinds_on_second_line = [](const char* text) {
        std::vector<Kind> kinds;
        for (const Scan::Piece& piece : Scan(text).pieces(2)) kinds.push_back(piece.kind);
        return kinds;
    };
    // Two rows above both show '-' as the piece's text, so only the kind tells them apart.
    // Indented deeper than the map of `a`, the '-' carries on the plain value `b`; at the map's
    // own indentation it ends that value and begins an item.
    EXPECT_EQ(kinds_on_second_line("a: b\n  -"), std::vector<Kind>{Kind::kPlain});
    EXPECT_EQ(kinds_on_second_line("a: b\n-"), std::vector<Kind>{Kind::kDash});
}

TEST(Lexer, KnowsTheWordsOfNothingTheMarksOfADocumentAndWhereACommentBegins) {
    // Only these four spellings count, and case matters: `nULL` is refused below, as are the empty
    // string and the word within quotes. The word must therefore be passed as written, quotes
    // included, or a quoted 'null' would be taken for nothing.
    for (const char* word : {"~", "null", "Null", "NULL"}) EXPECT_TRUE(pqgen::is_null_word(word)) << word;
    for (const char* word : {"", "_", "nULL", "none", "nil", "'null'"})
        EXPECT_FALSE(pqgen::is_null_word(word)) << word;
    // This function judges the text of a line, not its indentation: `  ...` counts as a mark here,
    // though the lexer reads an indented '...' as a plain value. What follows the mark may only be
    // blank or a comment after a space, so `--- a` and `...# c` are refused below.
    for (const char* line : {"---", "...", "... # c", "  ...", "---\t"})
        EXPECT_TRUE(pqgen::is_document_mark(line)) << line;
    for (const char* line : {"....", "...x", "--- a", "...# c", "- --"})
        EXPECT_FALSE(pqgen::is_document_mark(line)) << line;
    // Where a comment begins in a text, and in the text of a comment past its own '#'.
    const struct {
        const char* text;
        std::size_t from;
        std::size_t start;
    } comments[] = {
        {"a #b", 0, 2}, {"a#b", 0, 3}, {"#a", 0, 0}, {"a\t#b", 0, 2}, {"# a # b", 1, 4}, {"## a", 1, 4},
    };
    // With no comment the result is the length of the text: `a#b` gives 3. A '#' counts at the
    // very start of the text or after a space or tab, and the character before `from` is looked at
    // too. So `# a # b` from 1 gives 4, the second '#', while in `## a` the '#' at 1 follows
    // another '#', and the 4 there is the length.
    for (const auto& comment : comments)
        EXPECT_EQ(pqgen::comment_start(comment.text, comment.from), comment.start) << comment.text;
}

/// What the parser alone refuses `text` with, in pqgen's words, or "taken".
std::string parser_says(const std::string& text) {
    const Scan scan(text);
    try {
        // The constructor and document() both run within the try, so an error from either is
        // caught. The document itself is thrown away, as only the refusal matters here. The
        // location passed in supplies the file name, while the line in a message comes from the
        // place of the slip, as in the rows that expect `f.yaml:2:` or `f.yaml:3:`.
        pqgen::ParsedText(scan, text, kHere).document();
    } catch (const pqgen::Error& error) {
        return error.what();
    }
    // No row expects a part of this word, so a text that the parser accepts makes its row fail
    // instead of passing unseen.
    return "taken";
}

TEST(Parser, WordsEachReasonThatItKnowsTheParserBy) {
    // pqgen knows a reason by the parser's own words: where a parser words one otherwise, its row fails,
    // naming them.
    const struct {
        // The reason is never compared with anything. It is printed on failure, to name the
        // wording of the parser that pqgen no longer recognises.
        const char* reason;
        const char* text;
        // Only a part of the message is given, and it begins with the file and line where the row
        // pins the place as well. Several reasons can share one wording, as the first five rows
        // do. One reason can also have two: "did not find expected node content" is told as a lone
        // '-' in a list but as an empty entry in a map, so the text around the slip decides too.
        const char* told;
    } cases[] = {
        {"invalid block mapping key on same line as previous key",
         "a: {b: 1}\nc: {d: 1}e:", "a line that fits no map or list above it"},
        {"invalid indentation in mapping", "a:\n  b: 1\n c: 2", "a line that fits no map or list above it"},
        {"invalid scalar at the end of block sequence", "- [a]\n b",
         "a line that fits no map or list above it"},
        {"did not find expected key", "a: b\n- c", "a line that fits no map or list above it"},
        {"invalid mapping in plain multiline", "a\n:", "a line that fits no map or list above it"},
        {"did not find expected '-' indicator", "- 0\n:", "a line that fits no list above it"},
        {"wrong indendation in sequence while in mapping", "a:\n  - b\n - c",
         "a line that fits no list above it"},
        {"invalid multiline plain key", "a:\n  b\n  c: d",
         "f.yaml:3: malformed YAML at or above line 3: a ':' where no field can begin"},
        {"invalid nested block mapping on the same line", "a: b: c", "a ':' where no field can begin"},
        {"invalid mapping key (not allowed in this context)", "{a: 1}?", "a ':' where no field can begin"},
        {"block sequence", "a: - b", "a '- ' where no list can begin"},
        {"missing comma in flow mapping", "a: {b: 1 c: 2}", "is a ',' missing between two entries?"},
        {"missing comma in flow sequence", "[a: b: c]", "is a ',' missing between two items?"},
        {"invalid escape", R"(a: "x\qy")", "an escape after a '\\' in double quotes that YAML does not know"},
        {"plain scalar cannot start with", "a: @b",
         "a value that begins with a character that YAML keeps for itself"},
        {"plain scalar cannot start with '-'", "a: [-]", "'-' is not a number: a hole"},
        {"missing explicit document end marker before directive", "a: 1\n%YAML 1.2",
         "f.yaml:2: a '%' at the start of a line begins a directive of YAML"},
        {"invalid content after document end marker", "a: 1\n... b",
         "'...' ends the document, and nothing but a comment may follow it"},
        {"block scalar no linebreak found", "a: |b\n  c",
         "a '|' or '>' begins a text written on the lines below it"},
        {"invalid trailing content after", "a: 'b'c", "words follow a value in quotes on its line"},
        {"missing ':'", "- -\n  1\n  -", "f.yaml:2: this line stands at the indentation of the '- '"},
        {"could not find expected ':'", ":\na\n:", "a key without its ':'"},
        {"did not find expected node content", "- a:\n  -\n  b: c",
         "f.yaml:2: a '-' alone, with no item after it"},
        {"did not find expected node content", "{a: b,\n , }", "f.yaml:2: an empty entry in this map"},
        {"invalid comment", "a: [1,#b\n  2]", "the '#' at column 7 follows ',' with no space between"},
        {"invalid ... comma", "a: [1, , 2]", "f.yaml:1: an empty item in this list"},
        {"directive", "%YAML 1.2\n%YAML 1.2\n---\na: 1", "f.yaml:1: '%YAML' begins a YAML directive"},
        {"TAG", "%TAG ! a:\n%TAG ! a:\n---\na: 1", "f.yaml:1: '%TAG' begins a YAML directive"},
        {"version", "%YAML x\n---\na: 1", "f.yaml:1: '%YAML' begins a YAML directive"},
        {"anchor", "&a - b", "a '&' where a value begins marks a YAML anchor"},
        {"unexpected alias", "a: !b *c", "a '*' where a value begins is a YAML alias"},
        {"tag", "a: !b!c 1", "a '!' before a value begins a YAML tag"},
        {"uri", "a: !<b 1", "a '!' before a value begins a YAML tag"},
        {"alias", "a: *", "a '*' where a value begins reads as a YAML alias"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(parser_says(c.text), HasSubstr(c.told)) << "the parser's reason '" << c.reason << "'";
}

// One field serves both outcomes: a number that is read is compared in decimal, so `0x10` expects
// "16", and a refusal is compared by a part of its message.
struct NumberCase {
    const char* text;
    pqgen::Base base;
    const char* read;  ///< the number, or what the message says
};

TEST(NumberReader, ReadsAWholeNumberInEitherBaseAndWritesItsBoundsInTheBaseOfItsField) {
    using pqgen::Base;
    // The base decides how the bounds are written, not which prefix is taken: `0x0` in a decimal
    // field is still read as zero, and is then refused with bounds from 1 to 3744760. The same
    // upper bound reads 0x3923f8 in a hexadecimal field. A leading 0 is refused rather than read
    // as octal or decimal, while `0` alone is a number and fails only for being below the minimum.
    const NumberCase cases[] = {
        {"0x10", Base::kHexadecimal, "16"},
        {"0X1f", Base::kHexadecimal, "31"},
        {"10", Base::kDecimal, "10"},
        {"0", Base::kDecimal, "0"},
        {"010", Base::kDecimal, "'010' begins with a 0"},
        {"0o17", Base::kDecimal, "is octal, which the data does not take"},
        {"+1", Base::kDecimal, "'+1'"},
        {"1,000", Base::kDecimal, "has a thousands separator"},
        {"-1", Base::kDecimal, "'-1' is negative: a stride is a whole number from 1 to 3744760"},
        {"0", Base::kDecimal, "'0' is too small: a stride is a whole number from 1 to 3744760"},
        {"0x0", Base::kDecimal, "'0x0' is too small: a stride is a whole number from 1 to 3744760"},
        {"0", Base::kHexadecimal, "'0' is too small: a stride is a whole number from 0x1 to 0x3923f8"},
        {"1.5", Base::kDecimal, "'1.5' is not a whole number"},
        {"99999999999999999999", Base::kDecimal, "is too large"},
    };
    for (const NumberCase& number : cases) {
        std::string read;
        try {
            // The last argument is the smallest value allowed. With 1, a zero is refused for its
            // size and not for its form, which is what the "too small" rows rely on.
            read = std::to_string(pqgen::parse_size(number.text, kHere, "a stride", number.base, 1));
        } catch (const pqgen::Error& error) {
            read = error.what();
        }
        EXPECT_THAT(read, HasSubstr(number.read)) << number.text;
    }
    for (const std::string null : {"~", "null", "NULL"}) {
        try {
            // Both bounds are passed in here, and the expected message writes the upper one,
            // pq::kRecordSize, as 3744760. A change to that constant means changing the bounds in
            // the messages of this test and of the last one.
            pqgen::refuse_null_size(null, kHere, "a stride", Base::kDecimal, 1, pq::kRecordSize);
        } catch (const pqgen::Error& error) {
            EXPECT_THAT(error.what(),
                        HasSubstr("'" + null +
                                  "' reads as nothing in YAML, but a stride must be given here, "
                                  "a whole number from 1 to 3744760"));
        }
    }
}

TEST(NumberReader, TellsOfACommentOnlyWhereTheLexerWouldReadOne) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"3#4", "'3#4' is not a number: a comment begins with ' #', after a space"},
        {"#", "'#' is not a number"},
        {"a #b", "'a #b' is not a number"},
        {"1,5", "a decimal comma?"},
        // A ',' is a decimal comma only between two digits.
        {"x,5", "a number has no ','"},
        {"1x", "write a repeat as in '64 x 10'"},
        {"1,x", "a number has no ','"},
    };
    for (const auto& number : cases) {
        // No row expects an empty message, so a text that parse accepts leaves this empty and
        // fails its row.
        std::string message;
        try {
            pqgen::Number::parse(number.text, kHere);
        } catch (const pqgen::Error& error) {
            message = error.what();
        }
        EXPECT_THAT(message, HasSubstr(number.message)) << number.text;
        // The hint about comments belongs to `3#4` alone, where a '#' stands inside the word with
        // no space before it. Each other row must not mention comments, even `#` and `a #b`, which
        // hold a '#' too. The text is made a std::string so that its characters are compared and
        // not its address.
        if (std::string(number.text) != "3#4") {
            EXPECT_THAT(message, Not(HasSubstr("comment"))) << number.text;
        }
    }
}

// The tests above call the lexer, the parser and the number reader directly. Here whole input
// files go through the fixture, so the rows pin which check speaks first when a slip could be told
// in several ways, and which line it blames.
TEST_F(Pqgen, ChecksReadTheLexersTokensAndTheTableOfFieldsAndBlameTheLineOfTheSlip) {
    // The prefix leaves the map of arrays open, so a row that uses it must close two braces: its
    // own entry's and that of `arrays`.
    const std::string arrays = "envelope: 0x10..0x20\narrays: {rows: ";
    const Slip cases[] = {
        // '' inside quotes, and a comment below that reads as items.
        {kValues, "- {nodes: [top], claims: {blk01: 'tuned'' #'}}\n  # 1, 2,", "unknown variant 'tuned' #'",
         1},
        // A quote at the start of a line that carries a plain value on.
        {kValues, "- nodes: [top]\n  module: m030\n   ' # a note\n  claims: {blk01: tuned}",
         "unknown module 'm030 ''", 2},
        // A bracket inside a plain value, and a comment below that reads as items.
        {kValues, "- nodes: [top]\n  module: m0[30\n  # 1, 2,\n  claims: {blk01: tuned}",
         "unknown module 'm0[30'", 2},
        // A ']' or '}' inside a plain value is no bracket, but the slip is most likely a missing one.
        {kVariant, "writes:\n  - at: 0x10, u8: 1}", "this '}' closes no bracket: is its '{' missing"},
        // A comment within a comment that cuts a list: the items before the second '#' are cut all the same.
        {kVariant, "writes: [{at: 0x10, u8: [1,  # 3, 4,  # the old ones\n 2]}]",
         "the '#' at column 30 makes the rest of the line a comment, but '3, 4,' after it reads as more "
         "items",
         1},
        // The bounds of a stride are decimal, as the table of fields has it, whatever is written.
        {kBase, arrays + "{at: 0x10, stride: null, count: 2}}",
         "'null' reads as nothing in YAML, but a stride must be given here, a whole number from 1 to "
         "3744760"},
        {kBase, arrays + "{at: 0x10, stride: 0x0, count: 2}}",
         "'0x0' is too small: a stride is a whole number from 1 to 3744760"},
        // Each word of nothing is told as it is written.
        {kBase, arrays + "{at: 0x10, stride: Null, count: 2}}", "'Null' reads as nothing in YAML"},
        {kBase, arrays + "{at: NULL, stride: 8, count: 2}}",
         "'NULL' reads as nothing in YAML, but an offset must be given here, a whole number from 0x0 to "
         "0x3923f8"},
        {kVariant, "writes: [{at: 0x10, u8: [NULL]}]", "'NULL' reads as nothing in YAML: a hole"},
        // A field of names, as the table of fields has it, given a number.
        {kBase, arrays + "{at: 0x10, stride: 8, count: 2, in: 5}}",
         "'in' names an array, and '5' is a number"},
        {kValues, "- {nodes: [top, 5], claims: {blk01: tuned}}",
         "'nodes' names nodes by their home paths, and '5' is a number"},
        {kVariant, "extends: [-1]\nwrites: [{at: 0x10, u8: 1}]",
         "'extends' names variants, and '-1' is a number", 1},
        // A merge key on a line that the check of lines reads as two fields: the form is told.
        {kVariant, "writes:\n  - <<: at: 0x10", "'<<' is YAML's merge key", 2},
    };
    expect_refused(cases);
    // A '#' in quotes is no comment, nor a slip of one.
    const std::string quoted = error_of({{kVariant, "writes: [{at: 0x10, u8: [1, '#']}]"}});
    EXPECT_THAT(quoted, HasSubstr("'#' is not a number"));
    // The absence is checked as well as the message, because a search of the raw line for '#'
    // would take the quoted one for a comment and tell of the wrong slip.
    EXPECT_THAT(quoted, Not(HasSubstr("comment")));
    // A comment within a comment hides what it holds, in a list that builds.
    const pqgen::Bytes built = content_of({{kVariant, "writes: [{at: 0x10, u8: [1,  # low  # 3, 4,\n 2]}]"}});
    // The two reads below would run past the end of a shorter result, so the test stops here if
    // fewer than two bytes were built.
    ASSERT_GE(built.size(), 2U);
    EXPECT_EQ(built[0], 1);
    // The second byte is 2, from the next line: the 3 and 4 lie within the comment and must not be
    // built. The bytes are also counted from the first one written, so the value for offset 0x10
    // is at index 0.
    EXPECT_EQ(built[1], 2);
}

}  // namespace
}  // namespace pqgen_test
