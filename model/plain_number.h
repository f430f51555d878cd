// The common shape of a number item, cut and valued in one pass: nearly every item of a
// model is a plain decimal such as 0.7071068, -12.5 or 1.234568E-07 between two separators.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include "model/items.h"

#if defined(__FAST_MATH__)
#error "The exact number fast path needs IEEE arithmetic: build without -ffast-math."
#endif

namespace quorvel {

namespace detail {

inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The single nearest to w × 10^q, or false when this cannot be told here.
//
// Why it is exact: w ≤ 2^53 and 10^|q| ≤ 10^22 are both exact doubles, so the one IEEE
// multiplication or division gives d, the double nearest to the true value v, with
// |v - d| ≤ half a double ulp. Rounding d to a single gives the single nearest to v unless a
// rounding boundary of singles (a midpoint between two of them) lies between v and d or on
// d. Such a midpoint has 25 significant bits, so it is itself a double, on the grid of d; one
// other than d is at least a whole double ulp from d, farther than v is. So only d being a
// midpoint is in doubt: for a normal single its 29 dropped bits are then exactly 1000...0.
// That case, subnormals, overflow and every longer number go to std::from_chars.
inline bool ExactSingle(std::uint64_t w, int q, float& value) noexcept {
    static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");
    static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);
    if (w == 0) {
        value = 0.0F;
        return true;
    }
    if (w > (std::uint64_t{1} << 53) || q < -22 || q > 22)
        return false;
    const auto wide = static_cast<double>(w);
    const double d = q >= 0 ? wide * kExactPowersOfTen[q] : wide / kExactPowersOfTen[-q];
    constexpr std::uint64_t kDroppedBits = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    if (d < static_cast<double>(FLT_MIN) || d > static_cast<double>(FLT_MAX) ||
        (std::bit_cast<std::uint64_t>(d) & kDroppedBits) == kMidpoint)
        return false;
    value = static_cast<float>(d);
    return true;
}

inline bool IsSeparatorOrEnd(const char* p, const char* end) noexcept {
    return p == end || *p == ',' || IsLineEnd(*p);
}

} // namespace detail

// Reads the item at p when it has the plain shape
//   blanks [sign] digits [. digits] [(e|E) [sign] digits] blanks
// with at least one digit before the exponent and at most 19 digits in all, and ends right
// at a separator or at end. Then item holds its kinds and value exactly as Classify would
// give them, p stands on the separator, and the result is true. Otherwise p is unchanged.
//
// The bytes from p up to end must end in a separator or be followed by one that is not part
// of the data, so that no scan here runs past end.
QUORVEL_HOT_INLINE bool TakePlainNumber(const char*& p, const char* end, TypedItem& item) noexcept {
    using detail::IsBlank;
    using detail::IsDigit;
    const char* s = p;
    while (IsBlank(*s))
        ++s;
    const char* const text = s;
    const bool negative = *s == '-';
    s += negative || *s == '+' ? 1 : 0;

    std::uint64_t w = 0;
    int digits = 0;
    while (IsDigit(*s)) {
        w = w * 10 + static_cast<std::uint64_t>(*s - '0');
        ++s;
        ++digits;
    }
    const int wholeDigits = digits;
    bool plainWhole = true; // no point and no exponent
    if (*s == '.') {
        plainWhole = false;
        ++s;
        while (IsDigit(*s)) {
            w = w * 10 + static_cast<std::uint64_t>(*s - '0');
            ++s;
            ++digits;
        }
    }
    const int fractionDigits = digits - wholeDigits;
    if (digits == 0 || digits > 19)
        return false;
    int exponent = 0;
    if ((*s | 0x20) == 'e') {
        plainWhole = false;
        ++s;
        const bool negativeExponent = *s == '-';
        s += negativeExponent || *s == '+' ? 1 : 0;
        if (!IsDigit(*s))
            return false;
        int exponentDigits = 0;
        while (IsDigit(*s)) {
            exponent = exponent * 10 + (*s - '0');
            ++s;
            if (++exponentDigits > 4)
                return false;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    const char* const textEnd = s;
    while (IsBlank(*s))
        ++s;
    if (!detail::IsSeparatorOrEnd(s, end))
        return false;

    float magnitude = 0.0F;
    if (!detail::ExactSingle(w, exponent - fractionDigits, magnitude))
        return false;
    item.value = negative ? -magnitude : magnitude;
    item.kinds = kind::kNumber;
    if (plainWhole) {
        if (digits <= 5) {
            if (w <= (negative ? 32768U : 32767U))
                item.kinds |= kind::kInteger;
        } else {
            // Leading zeros: the integer rule decides on the text itself.
            std::int16_t ignored = 0;
            const Item whole{std::string_view(text, static_cast<std::size_t>(textEnd - text)), false};
            if (ParseIntegerItem(whole, ignored))
                item.kinds |= kind::kInteger;
        }
    }
    p = s;
    return true;
}

} // namespace quorvel
