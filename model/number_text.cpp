#include "model/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "model/plain_number.h"

namespace quorvel {

namespace {

constexpr int kMaxDigits = 7;
constexpr std::uint32_t kTenToTheSixth = 1000000;
constexpr std::uint32_t kTenToTheSeventh = 10000000;

// At most seven significant digits and the decimal exponent of the first of them:
// value = 0.digits × 10^(exponent + 1), digits without trailing zeros (digits 0 only for 0).
struct Decimal {
    std::uint32_t digits = 0;
    int count = 0; // how many digits
    int exponent = 0;
};

// Reads "d.dddde±xx" as std::to_chars writes it in scientific form.
Decimal FromScientific(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.') {
            d.digits = d.digits * 10 + static_cast<std::uint32_t>(text[i] - '0');
            ++d.count;
        }
    }
    const std::size_t sign = i + 1;
    std::from_chars(text.data() + sign + (text[sign] == '+' ? 1 : 0), text.data() + text.size(), d.exponent);
    return d;
}

Decimal WithoutTrailingZeros(Decimal d) {
    while (d.count > 1 && d.digits % 10 == 0) {
        d.digits /= 10;
        --d.count;
    }
    return d;
}

// The general way: the shortest digits that read back as the same single, or, when that
// needs more than seven, the value rounded to seven.
Decimal SlowDecimal(float magnitude) {
    std::array<char, 32> buffer{};
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    Decimal d =
        FromScientific(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    if (d.count > kMaxDigits) {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                               std::chars_format::scientific, kMaxDigits - 1);
        d = FromScientific(
            std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    }
    return WithoutTrailingZeros(d);
}

using detail::kExactPowersOfTen;

// magnitude × 10^k within a few ulps: exact powers up to 10^22, two factors beyond.
double Scaled(double magnitude, int k) {
    if (k >= 0)
        return k <= 22 ? magnitude * kExactPowersOfTen[k] : magnitude * 1e22 * kExactPowersOfTen[k - 22];
    return -k <= 22 ? magnitude / kExactPowersOfTen[-k] : magnitude / 1e22 / kExactPowersOfTen[-k - 22];
}

// 2^e as a double, for e within the range of normal doubles.
double PowerOfTwo(int e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

int TrailingZeros(std::uint32_t digits) {
    int zeros = 0;
    while (digits % 10 == 0) {
        digits /= 10;
        ++zeros;
    }
    return zeros;
}

// The same digits found with a few double operations, or false where they cannot be told
// apart from a neighbour's; then the general way decides.
//
// Why it is exact: with n the decimal exponent of the value, y = value × 10^(6 - n) lies in
// [10^6, 10^7) and is known to within 10^-7 (a few double ulps of a number below 2^24). The
// single stands for every number within h = half its ulp, scaled alike; a decimal of seven
// digits reads back as the single exactly when its integer lies in (y - h, y + h). For a
// normal single that is not a power of two (whose interval is lopsided) h < 0.6, so at most
// two integers lie there:
// - none: no seven digits read back, so the value rounded to seven digits is wanted: the
//   integer nearest to y;
// - one: it is the nearest to y, and any shorter text that reads back would be an integer
//   there too, so it is the shortest;
// - two: the one with more trailing zeros is shorter; with as many, the nearer to y.
// 10^6 and 10^7 are among the integers: "1" of this or the next decade, the shortest of all,
// and any text of the decade below lies only where 10^6 lies too. Whenever y, y - h or y + h
// comes within 10^-7 of a tie or an integer, the answer could tip either way: false.
bool FastDecimal(float magnitude, Decimal& d) {
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0 || (bits & 0x7FFFFF) == 0 || biased == 0xFF)
        return false;
    const int binary = biased - 127; // magnitude in [2^binary, 2^(binary + 1))
    // floor(binary × log10(2)), then one up if the value has reached the next power of ten.
    int n = (binary * 1233) >> 12;
    const auto wide = static_cast<double>(magnitude);
    double y = Scaled(wide, 6 - n);
    if (y >= 1e7) {
        ++n;
        y = Scaled(wide, 6 - n);
    }
    constexpr double kUncertain = 1e-7;
    if (y < 1e6 - kUncertain || y >= 1e7 - kUncertain)
        return false;
    // Half an ulp of the single, scaled alike. A multiplication by a power of two, which is
    // exact here (the product is near 0.06, far from the ends of the double's range), and much
    // cheaper than ldexp's checks.
    const double h = Scaled(1.0, 6 - n) * PowerOfTwo(binary - 24);

    // y, y - h and y + h are positive and below 2^24 here, so a conversion to an integer is
    // their floor, and exact: no call into the library's rounding for each number. Rounding
    // x + 0.5 down finds the nearest integer as well as rounding x to the nearest would,
    // wherever x lies within kUncertain of one, which is all that is asked of it.
    auto floorOf = [](double x) { return static_cast<std::uint32_t>(x); };
    auto nearInteger = [&](double x) {
        return std::fabs(x - static_cast<double>(floorOf(x + 0.5))) < kUncertain;
    };
    const double below = y - h;
    const double above = y + h;
    const std::uint32_t wholeDigits = floorOf(y);
    const double whole = static_cast<double>(wholeDigits);
    if (std::fabs(y - whole - 0.5) < kUncertain || nearInteger(below) || nearInteger(above))
        return false;
    const std::uint32_t nearest = wholeDigits + (y - whole > 0.5 ? 1 : 0);
    const std::uint32_t belowFloor = floorOf(below);
    const std::uint32_t lowest = belowFloor + (static_cast<double>(belowFloor) < below ? 1 : 0);
    const std::uint32_t highest = floorOf(above);

    std::uint32_t digits = nearest;
    if (lowest < highest) {
        const std::uint32_t other = nearest == lowest ? highest : lowest;
        if (TrailingZeros(other) > TrailingZeros(nearest))
            digits = other;
    }
    if (digits == kTenToTheSeventh) {
        digits = kTenToTheSixth;
        ++n;
    }
    d = WithoutTrailingZeros(Decimal{digits, kMaxDigits, n});
    return true;
}

// Two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The two digits of a number below 100.
const char* DigitPair(std::uint32_t below100) {
    return &kDigitPairs[2 * std::size_t{below100}];
}

// The count digits of d, most significant first, into out[0..8).
void SpellDigits(const Decimal& d, char* out) {
    std::uint32_t v = d.digits;
    for (int i = 0; i < kMaxDigits - d.count; ++i)
        v *= 10; // as seven digits, so that the pairs fall alike
    std::memcpy(out + 5, DigitPair(v % 100), 2);
    v /= 100;
    std::memcpy(out + 3, DigitPair(v % 100), 2);
    v /= 100;
    std::memcpy(out + 1, DigitPair(v % 100), 2);
    out[0] = static_cast<char>('0' + v / 100);
}

char* WriteDecimal(char* p, bool negative, const Decimal& d) {
    std::array<char, 8> digits{};
    SpellDigits(d, digits.data());
    *p = '-';
    p += negative ? 1 : 0;
    const int count = d.count;
    const int exponent = d.exponent;
    if (exponent < -4 || exponent >= kMaxDigits) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            std::memcpy(p, digits.data() + 1, static_cast<std::size_t>(count - 1));
            p += count - 1;
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        std::memcpy(p, DigitPair(static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent)), 2);
        return p + 2;
    }
    if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(p, digits.data(), 8); // zeros beyond count stand for the places of a whole number
        if (count <= whole)
            return p + whole;
        p[whole] = '.';
        std::memcpy(p + whole + 1, digits.data() + whole, static_cast<std::size_t>(count - whole));
        return p + count + 1;
    }
    const int zeros = -exponent - 1;
    constexpr std::array<char, 6> kLeadingZeros{'0', '.', '0', '0', '0', '0'};
    std::memcpy(p, kLeadingZeros.data(), kLeadingZeros.size());
    p += 2 + zeros;
    std::memcpy(p, digits.data(), static_cast<std::size_t>(count));
    return p + count;
}

} // namespace

char* IntegerChars(char* out, std::int16_t value) {
    return std::to_chars(out, out + kMaxIntegerChars, value).ptr;
}

char* SingleChars(char* out, float value) {
    if (value == 0.0F || !std::isfinite(value)) {
        // Zero of either sign is "0"; the readers never produce the others.
        *out = '0';
        return out + 1;
    }
    const float magnitude = std::fabs(value);
    Decimal d;
    if (!FastDecimal(magnitude, d))
        d = SlowDecimal(magnitude);
    return WriteDecimal(out, std::signbit(value), d);
}

void AppendInteger(std::string& out, std::int16_t value) {
    std::array<char, kMaxIntegerChars> buffer{};
    out.append(buffer.data(), IntegerChars(buffer.data(), value));
}

void AppendSingle(std::string& out, float value) {
    std::array<char, kMaxSingleChars> buffer{};
    out.append(buffer.data(), SingleChars(buffer.data(), value));
}

void AppendPixelHeight(std::string& out, float value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      static_cast<double>(value), std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        out.append("0.000000");
        return;
    }
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    // A negative height that six decimals round to zero would read back as zero and be written
    // without its sign: the sign goes now, so that writing what was written gives the same text.
    if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string_view::npos)
        text.remove_prefix(1);
    out.append(text);
}

std::string SingleText(float value) {
    std::string text;
    AppendSingle(text, value);
    return text;
}

} // namespace quorvel
