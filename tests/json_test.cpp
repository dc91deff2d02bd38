#include <gtest/gtest.h>

#include <clocale>

#include "core/support/json.h"
#include "support/os.h"

using namespace VornMsgSdk;

namespace {

struct PrintCase {
    const char *parsed;
    const char *printed;
};

const PrintCase PRINT_CASES[] = {
    // Containers
    {"{}", "{\n}"},
    {"[]", "[]"},
    {R"({"a":{},"b":[]})", "{\n\t\"a\":\t{\n\t},\n\t\"b\":\t[]\n}"},
    {R"([{"a":1}])", "[{\n\t\t\"a\":\t1\n\t}]"},
    {"[true,false,null,[1,2]]", "[true, false, null, [1, 2]]"},
    // Strings and keys
    {R"("\"\\\b\t\n\f\r")", R"("\"\\\b\t\n\f\r")"},
    {R"("a\u0001b\u000b\u001f")", R"("ab")"},
    {R"("\u00e9\/\u007f")", "\"\xC3\xA9/\x7F\""},
    {R"({"k\n\u0002":""})", "{\n\t\"k\\n\":\t\"\"\n}"},
    // Numbers
    {"[7,-0.0,1e-17,-1e-17]", "[7, 0, 0, 0]"},
    {"[2147483647,-2147483648]", "[2147483647, -2147483648]"},
    {"[2147483648,-2147483649]", "[2147483648, -2147483649]"},
    {"1e25", "10000000000000000905969664"},
    {"[1.5,-0.5,0.000001,999999999.5]", "[1.500000, -0.500000, 0.000001, 999999999.500000]"},
    {"[0.0000001,-12345678901.5]", "[1.000000e-07, -1.234568e+10]"},
    {"[1e999,-1e999]", "[null, null]"},
    // Not JSON, so there is no tree
    {nullptr, ""},
    {" \r\n", ""},
};

void expectPrints() {
    for (const auto &[parsed, printed] : PRINT_CASES) {
        EXPECT_EQ(jsonToString(jsonParse(parsed).get()), printed);
    }
}

TEST(Json, PrintsInTheFixedLayout) {
    expectPrints();
    EXPECT_EQ(jsonToString(jsonParse("-1.7976931348623157e308").get()).size(), 310U);
}

TEST(Json, IgnoresTheHostsLocale) {
    ASSERT_NE(support::os::setTurkishLocale(), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectPrints();
    EXPECT_EQ(jsonGetString(jsonParse(R"({"INFO":"x"})").get(), "info"), "x");
    std::setlocale(LC_ALL, "C");
}

TEST(Json, TheFirstMatchingKeyDecides) {
    const std::pair<const char *, const char *> cases[] = {
        {R"({"CMD":"sub"})", "sub"},
        {R"({"cm":"a","cmds":"b","cMd":"c","cmd":"d"})", "c"},
        {R"({"cmd":5,"Cmd":"sub"})", ""},
        {R"(["cmd"])", ""},
        {"", ""},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(jsonGetString(jsonParse(text).get(), "cmd"), expected) << text;
    }
}

}  // namespace
