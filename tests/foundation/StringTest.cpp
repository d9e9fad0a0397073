/*
 * Tests pin down how String behaves at its edges: each case builds a String, calls one method, and
 * compares the result, read back through str, with an expected std::string. Bad arguments such as
 * null text, negative counts or offsets past the end are expected to give an empty or unchanged
 * string rather than fail. A string used as its own source must still give the right result. The
 * comparison cases fix the order of folded ASCII and Latin-1 bytes, and the looksLike cases fix
 * which typed names match a listed one.
 */
#include "foundation/String.h"

#include "foundation/LooksLike.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// Copies exactly length() bytes from text(), so an embedded zero or a wrong length shows up in the
// comparison instead of being hidden by reading up to a terminator.
std::string str(const String& s) {
    return std::string(s.text(), size_t(s.length()));
}

} // namespace

TEST(String, NewAndMovedFromStringsAreEmptyAndTerminated) {
    String fresh;
    EXPECT_EQ(fresh.length(), 0);
    EXPECT_STREQ(fresh.text(), "");

    String source("abc");
    // Moving must leave the source like a fresh String: length 0 and text() still giving a
    // terminated empty text.
    String moved(std::move(source));
    EXPECT_EQ(str(moved), "abc");
    EXPECT_STREQ(source.text(), ""); // NOLINT: the moved-from state is defined
    EXPECT_EQ(source.length(), 0);

    // The copy must own its own buffer: appending 'd' to it leaves moved at "abc".
    String copy(moved);
    copy.append('d');
    EXPECT_EQ(str(moved), "abc");
    EXPECT_EQ(str(copy), "abcd");
}

TEST(String, AssignFormsAndBadArguments) {
    String s("old");
    // Null text and a negative count both give an empty string, while a count shorter than the
    // text cuts it: "xyz" with 2 keeps "xy".
    s.assign(static_cast<const char*>(nullptr));
    EXPECT_EQ(str(s), "");
    s.assign("xyz", 2);
    EXPECT_EQ(str(s), "xy");
    s.assign("xyz", -5);
    EXPECT_EQ(str(s), "");
    s.assign(nullptr, 4);
    EXPECT_EQ(str(s), "");

    s.assign("hello");
    s.assign(s.text() + 2); // the source is the string's own text
    EXPECT_EQ(str(s), "llo");
    // Self-assignment must not clear the buffer before reading it.
    s.assign(s);
    EXPECT_EQ(str(s), "llo");
}

TEST(String, AssignPartNeverReadsPastTheSourceText) {
    struct Case {
        int32_t offset, count;
        const char* expected;
    };
    // Each case takes count bytes from offset in "abcdef" (length 6), clipped at the end: offset 4
    // with count 10 leaves only "ef". Offset 6, the terminator's place, gives empty, as do
    // negative values and offsets far past the end.
    const Case cases[] = {
        {1, 3, "bcd"}, {0, 6, "abcdef"}, {4, 10, "ef"}, {6, 3, ""},
        {7, 1, ""},    {-1, 2, ""},      {2, -3, ""},   {100000, 4, ""},
    };
    for (const Case& c : cases) {
        String s("old");
        s.assignPart("abcdef", c.offset, c.count);
        EXPECT_EQ(str(s), c.expected) << c.offset << "," << c.count;
    }
}

TEST(String, CharAtOutOfRangeIsZero) {
    const String s("ab");
    EXPECT_EQ(s.charAt(0), 'a');
    EXPECT_EQ(s.charAt(1), 'b');
    // Index 2 is the terminator's position; it and -1 both return 0.
    EXPECT_EQ(s.charAt(2), 0);
    EXPECT_EQ(s.charAt(-1), 0);
}

TEST(String, AppendAndInsert) {
    String s("ab");
    s.append('c');
    s.append("de");
    s.append(static_cast<const char*>(nullptr));
    s.append(s); // doubling itself
    EXPECT_EQ(str(s), "abcdeabcde");

    String t("ac");
    // Positions 0 through length are accepted, so 3 on "abc" appends; 6 on the five-byte ">abcd"
    // and -1 change nothing.
    t.insertChar(1, 'b');
    t.insertChar(3, 'd'); // at the end
    t.insertChar(0, '>');
    t.insertChar(6, '!'); // past the end: ignored
    t.insertChar(-1, '!');
    EXPECT_EQ(str(t), ">abcd");
}

TEST(String, EraseKeepAndKeepFromCutTheirCounts) {
    struct Case {
        const char* op;
        int32_t position, count;
        const char* expected;
    };
    // On "abcdef", erase cuts count bytes from position, keep keeps only them, and keepFrom drops
    // everything before position. At position 6 keep and keepFrom give empty while erase changes
    // nothing; further out all three leave the string whole.
    const Case cases[] = {
        {"erase", 1, 2, "adef"},       {"erase", 4, 99, "abcd"},   {"erase", 6, 1, "abcdef"},
        {"erase", -1, 2, "abcdef"},    {"erase", 2, -1, "abcdef"}, {"erase", 0, 6, ""},
        {"keep", 1, 3, "bcd"},         {"keep", 4, 99, "ef"},      {"keep", 7, 1, "abcdef"},
        {"keep", -2, 1, "abcdef"},     {"keep", 2, -1, ""},        {"keep", 6, 1, ""},
        {"keepFrom", 2, 0, "cdef"},    {"keepFrom", 6, 0, ""},     {"keepFrom", 9, 0, "abcdef"},
        {"keepFrom", -1, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        String s("abcdef");
        const std::string op = c.op;
        if (op == "erase") {
            s.erase(c.position, c.count);
        } else if (op == "keep") {
            s.keep(c.position, c.count);
        } else {
            s.keepFrom(c.position);
        }
        EXPECT_EQ(str(s), c.expected) << op << " " << c.position << "," << c.count;
        // After every cut the byte at length() must be the terminator.
        EXPECT_EQ(s.text()[s.length()], 0);
    }
}

TEST(String, FormatKeepsAtMost255Characters) {
    String s;
    s.format("%s-%d", "n", 7);
    EXPECT_EQ(str(s), "n-7");

    const std::string longText(300, 'x');
    s.format("%s", longText.c_str());
    // A 300-character result is cut to its first 255.
    EXPECT_EQ(s.length(), 255);
    EXPECT_EQ(str(s), longText.substr(0, 255));

    s.format(nullptr);
    EXPECT_EQ(str(s), "");
}

TEST(String, Trim) {
    struct Case {
        const char* in;
        char c;
        const char* expected;
    };
    // Only the given character at both ends is removed; a string made only of it becomes empty.
    const Case cases[] = {
        {"  a b  ", ' ', "a b"}, {"    ", ' ', ""},   {"", ' ', ""},
        {"xxaxx", 'x', "a"},     {"a b", ' ', "a b"},
    };
    for (const Case& c : cases) {
        String s(c.in);
        s.trim(c.c);
        EXPECT_EQ(str(s), c.expected) << '"' << c.in << '"';
    }
}

TEST(String, CountAndIndexOfNth) {
    const String s("a,b,,c");
    // "a,b,,c" has commas at 1, 3 and 4; indexOfNth counts from 0, so n=2 finds 4.
    EXPECT_EQ(s.countOf(','), 3);
    EXPECT_EQ(s.countOf('z'), 0);
    EXPECT_EQ(s.indexOfNth(',', 0), 1);
    EXPECT_EQ(s.indexOfNth(',', 2), 4);
    EXPECT_EQ(s.indexOfNth(',', 3), 6); // fewer: the length
    EXPECT_EQ(s.indexOfNth(',', -1), -1);
}

TEST(String, CompareNoCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"General", "GENERAL", 0},
        {"Ann", "Anna", -1},
        {"Anna", "Ann", 1},
        {"", "", 0},
        {"abc", "abd", -1},
        {"b", "A", 1},
        {"[", "a", 1},           // '[' (0x5B) sorts after the
                                 // folded 'A' (0x41)
        {"\xE9", "a", 1},        // Latin-1 letters come after ASCII,
        {"Zo", "Zo\xEB", -1},    // and a beginning sorts first
        {"zo\xEB", "ZO\xCB", 0}, // letters with accents fold too
        {"Zo\xE9", "Zo\xEB", -1},
        {"\xF7", "\xD7", 1}, // but the division and the multiplication signs are not letters
        {"\xFF", "\xDF", 1}, // nor are the two small letters without a Latin-1 capital
        {"x", nullptr, 1},
        {"", nullptr, 0},
    };
    // A null right side counts as empty text: "" against null is 0.
    for (const Case& c : cases) {
        const int result = String(c.a).compareNoCase(c.b);
        const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
        EXPECT_EQ(sign, c.sign) << '"' << c.a << "\" vs \"" << (c.b ? c.b : "(null)") << '"';
    }
    // The result is the difference of the folded bytes where the texts part: the terminator 0 of
    // "Ann" minus the folded 'a' of "Anna", that is -'A'.
    EXPECT_EQ(String("Ann").compareNoCase("Anna"), -'A');
}

// A class list reads as a teacher expects: letters with accents among their base letters.
TEST(String, CompareForSortingPutsAccentedLettersWithTheirBaseLetters) {
    const char* sorted[] = {"al",     "Ann", "\xC9mile", "Eva",    "\xE9va",
                            "\xC9VA", "Zo",  "Zoe",      "zo\xE9", "Zo\xEB"};
    // Each neighbouring pair is checked in both directions, so the order holds whichever side
    // calls.
    for (size_t i = 0; i + 1 < std::size(sorted); ++i) {
        EXPECT_LE(String(sorted[i]).compareForSorting(sorted[i + 1]), 0) << sorted[i];
        EXPECT_GE(String(sorted[i + 1]).compareForSorting(sorted[i]), 0) << sorted[i + 1];
    }
    EXPECT_LT(String("\xC9mile").compareForSorting("Eva"), 0);
    // Case alone never separates two names, while an accent does, putting the plain letter first.
    EXPECT_EQ(String("\xE9va").compareForSorting("\xC9VA"), 0);
    EXPECT_LT(String("Eva").compareForSorting("\xE9va"), 0) << "the accent decides a tie";
}

// A name a child types without its accents, capitals or spaces looks like the listed one; other
// letters or a letter more do not.
TEST(String, LooksLikeLeavesAccentsCapitalsAndSpacesAside) {
    const struct {
        const char* listed;
        const char* typed;
        bool alike;
    } cases[] = {
        {"Zo\xEB Lark", "Zoe Lark", true},
        {"Zo\xEB Lark", "zoelark", true},
        {"Zo\xEB Lark", " ZOE  LARK ", true},
        {"\xC9mile", "emile", true},
        {"J\xFCrgen", "Jurgen", true},
        {"Zo\xEB Lark", "Zoe Park", false},
        {"Zo\xEB", "Zoey", false},
        {"Zo\xEB", "Zo", false},
        {"Wei\xDF", "Weis", true},
        {"", "", true},
        {"", " ", true},
    };
    // Each case is checked in both argument orders, so looksLike must give the same answer either
    // way.
    for (const auto& c : cases) {
        EXPECT_EQ(looksLike(c.listed, c.typed), c.alike) << c.listed << " / " << c.typed;
        EXPECT_EQ(looksLike(c.typed, c.listed), c.alike) << c.typed << " / " << c.listed;
    }
    EXPECT_FALSE(looksLike("Al", nullptr));
}

TEST(String, Field) {
    const String source("a|b|c");
    struct Case {
        int32_t n;
        const char* expected;
    };
    // Fields count from 0; an index past the last or a negative one gives empty and still replaces
    // "old".
    const Case cases[] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, ""}, {-1, ""}};
    for (const Case& c : cases) {
        String s("old");
        s.field(source, '|', c.n);
        EXPECT_EQ(str(s), c.expected) << c.n;
    }
    String self("x,y");
    // The source may be the destination itself.
    self.field(self, ',', 1);
    EXPECT_EQ(str(self), "y");
}

TEST(String, TakeField) {
    struct Case {
        const char* in;
        char separator;
        int32_t n;
        const char* taken;
        const char* left;
    };
    // takeField moves field n into taken and removes it and one separator from the source; with n
    // 0 only the first separator splits. For "|" the second, empty field is taken and nothing is
    // left. An index out of range leaves taken empty and the source unchanged.
    const Case cases[] = {
        {"a|b|c", '|', 2, "c", "a|b"},
        {"a|b|c", '|', 1, "b", "a|c"},
        {"a|b|c", '|', 0, "a", "b|c"},
        {"abc", '|', 0, "abc", ""},
        {"a|b|c", '|', 3, "", "a|b|c"},
        {"a|b|c", '|', -1, "", "a|b|c"},
        {"key=value", '=', 0, "key", "value"},
        {"key=a=b", '=', 0, "key", "a=b"},
        {"|", '|', 1, "", ""},
    };
    for (const Case& c : cases) {
        String s(c.in);
        String taken("old");
        s.takeField(taken, c.separator, c.n);
        EXPECT_EQ(str(taken), c.taken) << c.in << " field " << c.n;
        EXPECT_EQ(str(s), c.left) << c.in << " field " << c.n;
    }
}
