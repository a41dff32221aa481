#include "platform/base/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, WritesWhatPrintfWould) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {base::Format("*0;%u;%u;%s;", 3u, 17u, "{GUID}"), "*0;3;17;{GUID};"},
        {base::Format("%s %u %d %x %.2f", "a", 1u, -2, 255, 3.14159), "a 1 -2 ff 3.14"},
        {base::Format("[%5d|%-5d|%05d|%+d|% d]", 42, 42, -42, 42, 42),
         "[   42|42   |-0042|+42| 42]"},
        {base::Format("%08X %#x %#o %.3d %.0d|", 0xBEEFu, 255, 8, 7, 0), "0000BEEF 0xff 010 007 |"},
        {base::Format("%u %d %hd %hhu", -1, 4294967295u, 70000, 257), "4294967295 -1 4464 1"},
        {base::Format("%lld %I64u %llx", -5LL, 1ULL << 40, ~0ULL),
         "-5 1099511627776 ffffffffffffffff"},
        {base::Format("%e %E %g %G %.3g", 12345.678, 0.5, 0.0001, 1e20, 2.0 / 3),
         "1.234568e+04 5.000000E-01 0.0001 1E+20 0.667"},
        {base::Format("%f %8.3f %-8.1f|%08.2f", 1.5, -2.0, 0.25, -3.5),
         "1.500000   -2.000 0.2     |-0003.50"},
        {base::Format("%.3s|%6s|%-6s|%*d|%.*f", "abcdef", "ab", "ab", 4, 7, 1, 2.25),
         "abc|    ab|ab    |   7|2.2"},
        {base::Format("%c%c 100%%", 'o', 107), "ok 100%"},
        {base::Format("%p", reinterpret_cast<const void*>(0xABC)), "0000000000000ABC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Format, MismatchedArgumentsAreConvertedNotTrusted) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {base::Format("%s and %s", 12, 2.5), "12 and 2.5"},
        {base::Format("%d|%f", "text", 3), "text|3.000000"},
        {base::Format("%d %u", 2.9, -1.0), "2 4294967295"},
        {base::Format("%s %d %s", "one"), "one  "},  // missing arguments write nothing
        {base::Format("%d", 1, 2, 3), "1"},          // spare arguments are ignored
        {base::Format("%n%d", 5, 6), "6"},           // %n takes its argument and writes nothing
        {base::Format("%k %5", 1), "%k %5"},         // not conversions: copied
        {base::Format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {base::Format("%99999d", 1).size() == 4096 ? std::string("capped") : std::string("big"),
         "capped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
