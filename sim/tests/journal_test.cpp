/*
 * Checks the two helpers that journal lines are built with: quoted_bytes, which wraps bytes in
 * double quotes with C-style escapes, and number_text, which writes a float with no trailing zeros
 * and no decimal point when it is whole.
 */
#include "journal.h"

#include <gtest/gtest.h>

namespace nydrasim {
namespace {

TEST(Journal, QuotesBytesReadably) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Quotes, backslashes and bytes with a short escape keep it; any other byte below a space, DEL
    // and bytes above 0x7F become \x and two uppercase hex digits.
    const Case cases[] = {
        {"", R"("")"},
        {"EA0?", R"("EA0?")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\r\n\t", R"("\r\n\t")"},
        {"temp\xE9rature", R"("temp\xE9rature")"},
        {std::string("\0\x7F\xFF", 3), R"("\x00\x7F\xFF")"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoted_bytes(c.bytes), c.text);
}

TEST(Journal, WritesFloatsShort) {
    const std::pair<float, const char*> cases[] = {{0.0f, "0"}, {-20.0f, "-20"}, {0.1f, "0.1"},
                                                   {10000.0f, "10000"}, {-0.5f, "-0.5"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text);
}

}  // namespace
}  // namespace nydrasim
