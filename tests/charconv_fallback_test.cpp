/*
 * Checks the hand-written number writing and reading against fixed tables and, where the library
 * has std::to_chars, against the library on random values. The tables run the same inputs through
 * the fallback and through formatNumber or parseExactNumber, so the two routes are held to the
 * same results apart from a few stated differences. Those are the sign of negative zero in
 * writing, and infinities and NaN in reading.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "platform/charconv_fallback.h"
#include "platform/number_format.h"

namespace flagtable {
namespace {

// Where the library has std::to_chars, formatNumber uses it; elsewhere the fallback. Both must
// give these texts.
TEST(CharconvFallback, ShortestTextTable) {
    // With single set, the value is narrowed to float before it is written, since the shortest
    // text depends on the type.
    struct Case {
        double value;
        bool single;
        const char* text;
    };
    // The shorter of the plain and the exponent form is expected, and the plain one on a tie. 1e5
    // gives 1e+05, five characters against six for 100000, while 1200000 ties with 1.2e+06 at
    // seven and stays plain.
    const Case cases[] = {
        {0.35, true, "0.35"},
        {1, true, "1"},
        {-2.5, false, "-2.5"},
        {1e20, true, "1e+20"},
        {1e-5, true, "1e-05"},
        {0.0001, false, "1e-04"},
        {0.001, false, "0.001"},
        {1200000, true, "1200000"},
        {1e5, false, "1e+05"},
        // The shortest form with padding zeros is shorter, but a whole number is written exactly.
        {1234567808, true, "1234567808"},
        {123456789012345678.0, false, "123456789012345680"},
        {1e23, false, "1e+23"},
        {std::ldexp(1.0, -96), true, "1.2621775e-29"},  // powers of two: the decimal above
        {std::ldexp(1.0, 87), true, "1.5474251e+26"},
        {std::ldexp(1.0, -44), false, "5.684341886080802e-14"},
        {std::ldexp(1.0, -24), false, "5.960464477539063e-08"},
        {std::numeric_limits<float>::denorm_min(), true, "1e-45"},
        {std::numeric_limits<double>::denorm_min(), false, "5e-324"},
        {std::numeric_limits<float>::max(), true, "3.4028235e+38"},
        {std::numeric_limits<double>::max(), false, "1.7976931348623157e+308"},
        {0.1 + 0.2, false, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        if (c.single) {
            const auto f = static_cast<float>(c.value);
            EXPECT_EQ(shortestCharsFallback(f), c.text);
            EXPECT_EQ(formatNumber(f), c.text);
        } else {
            EXPECT_EQ(shortestCharsFallback(c.value), c.text);
            EXPECT_EQ(formatNumber(c.value), c.text);
        }
    }
    // The fallback keeps the sign of zero, as std::to_chars does, and formatNumber drops it.
    EXPECT_EQ(shortestCharsFallback(-0.0f), "-0");
    EXPECT_EQ(formatNumber(-0.0f), "0");
}

TEST(CharconvFallback, ParseTable) {
    // An empty optional means that the text is refused. The two types have separate columns
    // because their ranges differ: 1e39 is too large for a float and 1e-310 too small, yet both
    // are doubles.
    struct Case {
        const char* text;
        std::optional<double> asDouble;
        std::optional<float> asFloat;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"1e5", 1e5, 1e5f},
        {"0.35", 0.35, 0.35f},
        {"-0", -0.0, -0.0f},
        {"1.", 1, 1},
        {".5", 0.5, 0.5f},
        {"-.5e-3", -0.5e-3, -0.5e-3f},
        {"1E+5", 1e5, 1e5f},
        {"17.400", 17.4, 17.4f},
        {"1e39", 1e39, std::nullopt},
        {"1e-310", 1e-310, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"1e-400", std::nullopt, std::nullopt},
        {"0e999", 0, 0},
        {"inf", inf, inf},
        {"-Infinity", -inf, -inf},
        {"+1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"0x1", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"1e+", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"infin", std::nullopt, std::nullopt},
        {"nan(", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // The fallback reads what from_chars reads; the game's own parse refuses the infinities.
    const auto finite = [](auto value) {
        return value && std::isfinite(*value) ? value : std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeFallback<double>(c.text), c.asDouble);
        EXPECT_EQ(parseExactNumber<double>(c.text), finite(c.asDouble));
        EXPECT_EQ(parseWholeFallback<float>(c.text), c.asFloat);
        EXPECT_EQ(parseExactNumber<float>(c.text), finite(c.asFloat));
        if (c.asDouble) {
            // Comparison treats -0 and 0 as equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(*parseWholeFallback<double>(c.text)), std::signbit(*c.asDouble));
        }
    }
    // NaN is unequal even to itself and so cannot stand in the table above.
    for (const char* text : {"nan", "NaN", "-nan", "nan(abc_1)"}) {
        SCOPED_TRACE(text);
        // A refused text turns into 0 here, which is not NaN, so it fails the check as well.
        EXPECT_TRUE(std::isnan(parseWholeFallback<double>(text).value_or(0)));
        EXPECT_EQ(parseExactNumber<float>(text), std::nullopt);
        EXPECT_EQ(parseExactNumber<double>(text), std::nullopt);
    }
}

#if defined(__cpp_lib_to_chars)
// Bits must be an unsigned type of the same size as T, or the bit_cast does not compile.
template <class T, class Bits>
void expectSameAsToChars(std::mt19937_64& random, int count) {
    char buffer[64];
    int checked = 0, different = 0;
    while (checked < count) {
        // Random bits, not random numbers in a range, spread the values over all exponents, very
        // small ones included.
        const T value = std::bit_cast<T>(static_cast<Bits>(random()));
        // Infinities and NaN are passed over without being counted, so the full count of finite
        // values is still tested.
        if (!std::isfinite(value)) continue;
        ++checked;
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        // std::to_chars writes no terminating zero, so the string is made from the end pointer it
        // returns.
        const std::string expected(buffer, end);
        const std::string text = shortestCharsFallback(value);
        // Only the first five differences are printed, but the rest are still counted for the
        // check at the end.
        if (text != expected && ++different <= 5) ADD_FAILURE() << text << " != " << expected;
        // One value in 16 is also read back, which makes 75,000 of the 1,200,000 floats.
        if (checked % 16 == 0 && parseWholeFallback<T>(text) != parseExactNumber<T>(text))
            ADD_FAILURE() << "reading " << text;
    }
    EXPECT_EQ(different, 0);
}

TEST(CharconvFallback, SameAsToCharsForRandomBits) {
    // The fixed seed gives the same values on each run. The generator is passed by reference, so
    // the doubles go on from where the floats stopped.
    std::mt19937_64 random(20240601);
    expectSameAsToChars<float, std::uint32_t>(random, 1'200'000);
    expectSameAsToChars<double, std::uint64_t>(random, 600'000);
}
#endif

}  // namespace
}  // namespace flagtable
