// URL-encoded form parsing: what the game's forms decode to and what is refused.
#include <gtest/gtest.h>

#include "server/leaderboard/FormParser.hpp"

namespace vel::leaderboard {
namespace {

// '+' decodes to a space, "%3B" to ';' and "%0A" to a newline. The last check shows that a field
// the form lacks gives no value, not an empty one.
TEST(FormParser, DecodesTheGamesScoreForm) {
    const auto result = FormParser().Parse(
        "table=useCorvane&idUser=a1b2&name=Ann+Lee%3B%0A&avatar=Null&score=120&country=DE");
    ASSERT_TRUE(result.form) << result.error;
    const Form& f = *result.form;
    EXPECT_EQ(f.size(), 6U);
    EXPECT_EQ(f.Get("table"), "useCorvane");
    EXPECT_EQ(f.Get("name"), "Ann Lee;\n");
    EXPECT_EQ(f.Get("score"), "120");
    EXPECT_FALSE(f.Get("win"));
}

TEST(FormParser, EdgeForms) {
    struct Case {
        const char* input;
        bool ok;
        // Null where only acceptance or refusal is checked, as for the empty form, which is valid
        // but has no fields.
        const char* key;
        const char* value;
    };
    // Empty pieces between '&' signs are skipped, and a key without '=' gets an empty value.
    // Cut-off or non-hex escapes, an empty key and a repeated key refuse the whole form.
    const Case cases[] = {
        {"", true, nullptr, nullptr},         {"a=1&&b=2&", true, "b", "2"},
        {"flag", true, "flag", ""},           {"a=", true, "a", ""},
        {"a=x%3d%3D", true, "a", "x=="},      {"a=%E2%82%AC", true, "a", "\xE2\x82\xAC"},
        {"a=%", false, nullptr, nullptr},     {"a=%4", false, nullptr, nullptr},
        {"a=%zz", false, nullptr, nullptr},   {"=1", false, nullptr, nullptr},
        {"a=1&a=2", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto result = FormParser().Parse(c.input);
        EXPECT_EQ(result.form.has_value(), c.ok) << c.input << ": " << result.error;
        if (c.ok && c.key != nullptr) {
            ASSERT_TRUE(result.form->Get(c.key)) << c.input;
            EXPECT_EQ(*result.form->Get(c.key), c.value) << c.input;
        }
    }
}

TEST(FormParser, KeepsNulBytesForTheCallerToJudge) {
    const auto result = FormParser().Parse("a=%00b");
    ASSERT_TRUE(result.form);
    // The length is given because a view made from the literal alone would end at the NUL and be
    // empty.
    EXPECT_EQ(*result.form->Get("a"), std::string_view("\0b", 2));
}

TEST(FormParser, CapsTheNumberOfFields) {
    std::string input;
    for (int i = 0; i < 5; ++i) {
        // The last '&' leaves an empty piece that does not count, so this is five fields, and a
        // cap of five lets them through.
        input += "k" + std::to_string(i) + "=v&";
    }
    EXPECT_TRUE(FormParser(5).Parse(input).form);
    // One field over the cap refuses the form instead of dropping the extra field.
    EXPECT_FALSE(FormParser(4).Parse(input).form);
}

}  // namespace
}  // namespace vel::leaderboard
