#include "platform/charconv_fallback.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace flagtable {
namespace {

// The C library reads and writes in the C locale: the program never calls setlocale.
template <class T>
T readBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// A decimal d.ddd x 10^exponent, without its sign.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// printf's rounding to `precision` digits after the first: d.ddde-x.
template <class T>
bool roundedReadsBack(T magnitude, int precision, char (&text)[32]) {
    std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(magnitude));
    return readBack<T>(text) == magnitude;
}

Decimal decimalOf(const char* text) {
    Decimal d;
    for (; *text != 'e'; ++text)
        if (*text != '.') d.digits += *text;
    d.exponent = std::atoi(text + 1);
    return d;
}

// One unit up in the last digit: 9.99e5 becomes 1.00e6.
Decimal nextUp(Decimal d) {
    int i = static_cast<int>(d.digits.size()) - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

template <class T>
bool readsBack(const Decimal& d, T magnitude) {
    const int scale = d.exponent - static_cast<int>(d.digits.size()) + 1;
    const std::string text = d.digits + "e" + std::to_string(scale);
    return readBack<T>(text.c_str()) == magnitude;
}

template <class T>
bool isPowerOfTwo(T magnitude) {
    int exponent = 0;
    return std::frexp(magnitude, &exponent) == T(0.5);
}

// The fewest digits that read back. More digits are always closer, so the search walks from
// a guess (the digits between the value and the gap to its neighbour) to where it changes.
template <class T>
Decimal shortestDecimal(T magnitude) {
    const T gap = magnitude - std::nextafter(magnitude, T(0));
    const int guess = static_cast<int>(std::floor(std::log10(magnitude))) -
                      static_cast<int>(std::floor(std::log10(gap)));
    int precision = std::clamp(guess, 0, std::numeric_limits<T>::max_digits10 - 1);
    char text[32];
    if (roundedReadsBack(magnitude, precision, text)) {
        char shorter[32];
        while (precision > 0 && roundedReadsBack(magnitude, precision - 1, shorter)) {
            --precision;
            std::memcpy(text, shorter, sizeof text);
        }
    } else {
        while (!roundedReadsBack(magnitude, ++precision, text)) {
        }
    }
    Decimal best = decimalOf(text);
    // Below a power of two the gap to the next value is half as wide, so the nearest decimal
    // with one digit fewer may fall outside while the one above it still reads back.
    if (precision > 0 && isPowerOfTwo(magnitude)) {
        roundedReadsBack(magnitude, precision - 1, text);
        const Decimal up = nextUp(decimalOf(text));
        if (readsBack(up, magnitude)) best = up;
    }
    while (best.digits.size() > 1 && best.digits.back() == '0') best.digits.pop_back();
    return best;
}

std::string scientific(const Decimal& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}

// A whole number is written exactly, as printf's %f would, not padded with zeros.
template <class T>
std::string fixed(const Decimal& d, T magnitude) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= count - 1) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(magnitude));
        return buffer;
    }
    if (d.exponent >= 0) {
        return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    }
    return "0." + std::string(-d.exponent - 1, '0') + d.digits;
}

template <class T>
std::string shortestChars(T value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    const T magnitude = std::fabs(value);
    if (magnitude == 0) return sign + "0";
    const Decimal d = shortestDecimal(magnitude);
    const int count = static_cast<int>(d.digits.size());
    const int exponentDigits = std::abs(d.exponent) >= 100 ? 3 : 2;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
    const int fixedLength = d.exponent >= count - 1 ? d.exponent + 1
                            : d.exponent >= 0       ? count + 1
                                                    : count + 1 - d.exponent;
    return sign + (fixedLength <= scientificLength ? fixed(d, magnitude) : scientific(d));
}

bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

enum class Form { invalid, word, zero, nonZero };

// The grammar of std::from_chars in general format, for the whole text: digits with at most
// one point and at least one digit, an optional exponent, or "inf", "infinity", "nan",
// "nan(chars)" in any case; an optional leading '-' only.
Form wholeFloatingForm(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (startsWithNoCase(text, "inf")) {
        const bool whole =
            text.size() == 3 || (text.size() == 8 && startsWithNoCase(text, "infinity"));
        return whole ? Form::word : Form::invalid;
    }
    if (startsWithNoCase(text, "nan")) {
        text.remove_prefix(3);
        if (text.empty()) return Form::word;
        if (text.size() < 2 || text.front() != '(' || text.back() != ')') return Form::invalid;
        for (const char c : text.substr(1, text.size() - 2))
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return Form::invalid;
        return Form::word;
    }
    std::size_t i = 0, digits = 0;
    bool point = false, nonZero = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            nonZero = nonZero || c != '0';
        } else {
            break;
        }
    }
    if (digits == 0) return Form::invalid;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return Form::invalid;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == text.size()) return Form::invalid;
        for (; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9') return Form::invalid;
    }
    return nonZero ? Form::nonZero : Form::zero;
}

}  // namespace

std::string shortestCharsFallback(float value) {
    return shortestChars(value);
}
std::string shortestCharsFallback(double value) {
    return shortestChars(value);
}

template <class T>
std::optional<T> parseWholeFallback(std::string_view text) {
    const Form form = wholeFloatingForm(text);
    if (form == Form::invalid) return std::nullopt;
    const T value = readBack<T>(std::string(text).c_str());
    // Past the largest value or below the smallest one: out of range, as std::from_chars says.
    if (form == Form::nonZero && (value == 0 || std::isinf(value))) return std::nullopt;
    return value;
}

template std::optional<float> parseWholeFallback<float>(std::string_view);
template std::optional<double> parseWholeFallback<double>(std::string_view);

}  // namespace flagtable
