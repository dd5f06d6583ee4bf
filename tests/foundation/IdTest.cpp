#include "foundation/Id.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(IdTest, NumbersKeepTheirKindAndCompareByValue)
{
    EXPECT_TRUE(Id::boolean(true).isBoolean());
    EXPECT_NE(Id::boolean(true), Id::number(1));
    EXPECT_EQ(Id::number(1), Id::number(1u));
    EXPECT_EQ(Id::number(2), Id::number(2.0));
    EXPECT_NE(Id::number(-1), Id::number(std::uint64_t(0xFFFFFFFFFFFFFFFFull)));
    EXPECT_EQ(Id::number(std::uint16_t(0xFFFF)).kind(), Id::Kind::Unsigned);
    EXPECT_EQ(Id::number(0x1FFFF).numberValue<std::uint16_t>(), 0xFFFF);
    EXPECT_EQ(Id::number(1.5).integerValue(), 1);
    EXPECT_EQ(Id("x").integerValue(), 0);
    EXPECT_EQ(Id::number(7).hash(), Id::number(7u).hash());
    EXPECT_EQ(Id::number(7).hash(), Id::number(7.0).hash());
}

TEST(IdTest, NilNullAndValueKindsAreDistinct)
{
    EXPECT_TRUE(Id().isNil());
    EXPECT_TRUE(Id::null().isNull());
    EXPECT_NE(Id(), Id::null());
    EXPECT_NE(Id("1"), Id::number(1));
    EXPECT_EQ(Id(Data("ab", 2)), Id(Data("ab", 2)));
}

TEST(IdTest, DatesAreValuesOfTheirOwn)
{
    Id date = Date(60);
    EXPECT_TRUE(date.isDate());
    EXPECT_FALSE(date.isNumber());
    EXPECT_EQ(date, Id(Date(60)));
    EXPECT_EQ(date.hash(), Id(Date(60)).hash());
    EXPECT_NE(date, Id::number(60.0));
    EXPECT_NE(date, Id(Date(61)));
    EXPECT_EQ(date.doubleValue(), 0);  // not a number: it reads as zero like any other
    EXPECT_EQ(date.description(), String("2001-01-01 00:01:00 +0000"));
    EXPECT_EQ(Id(Date(-0.5)).description(), String("2000-12-31 23:59:59 +0000"));
    EXPECT_EQ(Id(Array{Date(0)}).description(), String("(2001-01-01 00:00:00 +0000)"));
}

TEST(IdTest, StringsCountUtf16CodeUnits)
{
    String s("a\xF0\x9F\x98\x80\xE2\x8C\x98");  // a, an emoji (two units), the command glyph
    EXPECT_EQ(s.length(), 4u);
    EXPECT_EQ(s.characterAtIndex(3), u'\u2318');
    EXPECT_EQ(String(s.utf8()), s);
    EXPECT_EQ(String("\xFF\xFE").utf16(), std::u16string(u"\uFFFD\uFFFD"));
    EXPECT_TRUE(String("Space").caseInsensitiveEquals("sPACE"));
    EXPECT_EQ(String("a.b.c").replacingOccurrences(".", "-"), String("a-b-c"));
}

TEST(IdTest, DictionariesKeepInsertionOrderAndRemoveOnNil)
{
    Dictionary d;
    d.setObject(Id::number(1), "b");
    d.setObject(Id::number(2), "a");
    d.setObject(Id::number(3), "b");
    ASSERT_EQ(d.count(), 2u);
    EXPECT_EQ(d.entries()[0].first, Id("b"));
    EXPECT_EQ(d["b"], Id::number(3));
    Dictionary copy = d;
    copy.setObject(Id(), "b");
    EXPECT_EQ(copy.count(), 1u);
    EXPECT_EQ(d.count(), 2u);  // copies don't share changes
    EXPECT_EQ((Dictionary{{"a", Id::number(2)}, {"b", Id::number(3)}}), d);
    std::unordered_set<Id> set{Id(d), Id(copy)};
    EXPECT_EQ(set.size(), 2u);
}

// Large dictionaries find their keys another way than small ones do; what
// they answer is the same.
TEST(IdTest, DictionariesOfAnySizeAnswerAlike)
{
    for (int size : {3, 15, 16, 17, 200}) {
        SCOPED_TRACE(size);
        Dictionary d;
        Dictionary reversed;
        for (int i = 0; i < size; ++i) {
            d.setObject(Id::number(i), String::format("k%d", i));
            reversed.setObject(Id::number(size - 1 - i), String::format("k%d", size - 1 - i));
        }
        EXPECT_EQ(d, reversed);
        // A whole number is the same key whatever its kind.
        d.setObject("number", Id::number(2.0));
        EXPECT_EQ(d.objectForKey(Id::number(2)), Id("number"));
        EXPECT_EQ(d.objectForKey(Id::number(std::uint64_t{2})), Id("number"));

        Dictionary before = d;
        d.setObject("replaced", "k1");
        d.setObject(Id(), "k0");
        d.setObject("back", "k0");
        EXPECT_EQ(d.count(), before.count());
        EXPECT_EQ(d.entries().back().first, Id("k0")) << "a key put back goes last";
        EXPECT_EQ(d["k1"], Id("replaced"));
        EXPECT_EQ(before["k1"], Id::number(1)) << "copies don't share changes";
        EXPECT_EQ(before["k0"], Id::number(0));
        for (int i = 2; i < size; ++i)
            EXPECT_EQ(d[String::format("k%d", i)], Id::number(i));
        EXPECT_TRUE(d["absent"].isNil());
        EXPECT_FALSE(d == before);
    }
}

// Beyond 2^53 a whole number of one kind can equal a floating one that its
// own kind tells apart from it; the index of a large dictionary must still
// find it.
TEST(IdTest, NumbersThatCompareEqualHashAlike)
{
    struct Case {
        const char* name;
        Id key;
        Id lookup;
    };
    const Case cases[] = {
        {.name = "signed next to 2^53",
         .key = Id::number(std::int64_t{9007199254740993}),
         .lookup = Id::number(9007199254740992.0)},
        {.name = "largest unsigned",
         .key = Id::number(std::uint64_t{0xFFFFFFFFFFFFFFFF}),
         .lookup = Id::number(18446744073709551616.0)},
        {.name = "unsigned beyond signed",
         .key = Id::number(std::uint64_t{9300000000000000000u}),
         .lookup = Id::number(9.3e18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.key, c.lookup);
        EXPECT_EQ(c.key.hash(), c.lookup.hash());
        Dictionary d;
        for (int i = 0; i < 20; ++i)
            d.setObject(Id::number(i), String::format("k%d", i));
        d.setObject("found", c.key);
        EXPECT_EQ(d.objectForKey(c.lookup), Id("found"));
    }
}

}  // namespace
