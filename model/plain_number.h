// The common shape of a number item, cut and valued in one pass: nearly every item of a
// model is a plain decimal such as 0.7071068, -12.5 or 1.234568E-07 between two separators.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "model/items.h"

#if defined(__FAST_MATH__)
#error "The exact number fast path needs IEEE arithmetic: build without -ffast-math."
#endif

namespace quorvel {

// What must follow the bytes that TakePlainNumber reads.
inline constexpr std::size_t kNumberPadding = 8;

namespace detail {

inline constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr double kReciprocalPowersOfTen[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                                    1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                                    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// A double within 2 units of its last place of a midpoint between two singles, where the
// rounding of a product may have gone either way: a midpoint has 25 significant bits, so it
// lies on the grid of the double, and the 29 bits that a single drops from the double are
// then within 2 of 1000...0.
QUORVEL_HOT_INLINE bool NearMidpointOfSingles(double d) noexcept {
    constexpr std::uint64_t kDroppedBits = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    return (std::bit_cast<std::uint64_t>(d) & kDroppedBits) - (kMidpoint - 2) <= 4;
}

// Each byte '0', to be taken from eight bytes of text at once.
inline constexpr std::uint64_t kZeros = 0x3030303030303030ULL;

// The single nearest to w × 10^q, or false when this cannot be told here.
//
// Why it is exact: w ≤ 2^53 is an exact double, and 10^q for 0 ≤ q ≤ 22 is one too, so for
// q ≥ 0 the one IEEE multiplication gives d, the double nearest to the true value v:
// |v - d| ≤ half an ulp of d. For q < 0 the factor is the double nearest to 10^q, off by at
// most half an ulp of itself; with the rounding of the product, |v - d| < 2 ulps of d.
// Rounding d to a single gives the single nearest to v unless a rounding boundary of
// singles (a midpoint between two of them) lies between v and d or on d. A midpoint has 25
// significant bits, so it is itself a double on the grid of d, and it is that close only if
// the 29 bits that the single drops from d are within 2 of 1000...0 (near a power of two the
// nearest midpoints lie far away). That case, results beyond the normal singles, and longer
// numbers go to std::from_chars.
QUORVEL_HOT_INLINE bool ExactSingle(std::uint64_t w, int q, float& value) noexcept {
    static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");
    static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);
    if (w == 0) {
        value = 0.0F;
        return true;
    }
    if (w > (std::uint64_t{1} << 53) || q < -22 || q > 22)
        return false;
    const auto wide = static_cast<double>(w);
    const double d = q >= 0 ? wide * kExactPowersOfTen[q] : wide * kReciprocalPowersOfTen[-q];
    if (d < static_cast<double>(FLT_MIN) || d > static_cast<double>(FLT_MAX) || NearMidpointOfSingles(d))
        return false;
    value = static_cast<float>(d);
    return true;
}

QUORVEL_HOT_INLINE bool IsSeparatorByte(char c) noexcept {
    constexpr std::uint64_t kSeparators =
        (std::uint64_t{1} << ',') | (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\n');
    const auto byte = static_cast<unsigned char>(c);
    return byte < 64 && ((kSeparators >> byte) & 1U) != 0;
}

inline bool IsSeparatorOrEnd(const char* p, const char* end) noexcept {
    return p == end || IsSeparatorByte(*p);
}

// A digit's byte less '0' in each byte: the top bit set in the first byte that is no digit.
// What a borrow or a carry does to the bytes after that one does not matter.
QUORVEL_HOT_INLINE std::uint64_t NonDigits(std::uint64_t values) noexcept {
    return (values | (values + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
}

// The n lowest bytes of values (1 <= n <= 8), digits less '0', as one number.
QUORVEL_HOT_INLINE std::uint64_t JoinDigits(std::uint64_t values, int n) noexcept {
    // Moved up to the top bytes, zeros (as leading zeros) below them, then joined two, four
    // and eight at a time.
    std::uint64_t v = values << (64 - 8 * n);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
}

// The digits at s, eight bytes at a time, appended to w: how many there were. A byte that is
// no digit ends the run, so it never runs past the separator that ends the item; the bytes
// after the last digit are loaded but not used.
QUORVEL_HOT_INLINE int TakeDigits(const char*& s, std::uint64_t& w) noexcept {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    int total = 0;
    for (;;) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, s, sizeof bytes);
        const std::uint64_t values = bytes - kZeros;
        const std::uint64_t others = NonDigits(values);
        const int n = others == 0 ? 8 : std::countr_zero(others) / 8;
        if (n == 0)
            return total;
        w = w * kPowersOfTen[n] + JoinDigits(values, n);
        s += n;
        total += n;
        if (n < 8 || total > 19)
            return total;
    }
}

// The two shapes that nearly every item of a model has, a vertex's numbers and a face's
// corners, right between two separators:
//   [-] 1 to 7 digits . 1 to 8 digits
//   [-] 1 to 5 digits
// read in the fewest steps, for TakePlainNumber, which goes on the longer way when this gives
// false. The contract is TakePlainNumber's, but that p must stand on the item itself, and a
// separator right after the item's end is enough: a line end in the padding stands for the
// end of the data.
QUORVEL_HOT_INLINE bool TakeShortNumber(const char*& p, TypedItem& item) noexcept {
    const bool negative = *p == '-';
    const char* const s = p + (negative ? 1 : 0);
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, s, sizeof bytes);
    const std::uint64_t whole = bytes - kZeros;
    const std::uint64_t others = NonDigits(whole);
    if (others == 0)
        return false; // eight digits or more before any point
    const int wholeDigits = std::countr_zero(others) / 8;
    if (wholeDigits == 0)
        return false;
    float magnitude = 0.0F;
    const char after = s[wholeDigits];
    if (after == '.') {
        const char* const f = s + wholeDigits + 1;
        std::memcpy(&bytes, f, sizeof bytes);
        const std::uint64_t fraction = bytes - kZeros;
        const std::uint64_t fractionOthers = NonDigits(fraction);
        const int fractionDigits = fractionOthers == 0 ? 8 : std::countr_zero(fractionOthers) / 8;
        if (fractionDigits == 0 || !IsSeparatorByte(f[fractionDigits]))
            return false;
        // Up to eight digits in all, as most numbers have, are joined at once.
        const int digits = wholeDigits + fractionDigits;
        const std::uint64_t wholeBytes = whole & ((std::uint64_t{1} << (8 * wholeDigits)) - 1);
        const std::uint64_t w = digits <= 8 ? JoinDigits(wholeBytes | (fraction << (8 * wholeDigits)), digits)
                                            : JoinDigits(whole, wholeDigits) * kPowersOfTen[fractionDigits] +
                                                  JoinDigits(fraction, fractionDigits);
        // As in ExactSingle, which this is for w < 10^15 and -8 <= q <= -1: such a w is an
        // exact double, the result lies among the normal singles or is 0, and only a double
        // next to a midpoint of singles goes the longer way.
        const double d =
            static_cast<double>(static_cast<std::int64_t>(w)) * kReciprocalPowersOfTen[fractionDigits];
        if (NearMidpointOfSingles(d))
            return false;
        magnitude = static_cast<float>(d);
        item.kinds = kind::kNumber;
        p = f + fractionDigits;
    } else {
        if (wholeDigits > 5 || !IsSeparatorByte(after))
            return false;
        const std::uint64_t w = JoinDigits(whole, wholeDigits);
        magnitude = static_cast<float>(static_cast<std::int64_t>(w));
        item.kinds = kind::kNumber;
        if (w <= (negative ? 32768U : 32767U))
            item.kinds |= kind::kInteger;
        p = s + wholeDigits;
    }
    item.value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                      (static_cast<std::uint32_t>(negative) << 31));
    return true;
}

} // namespace detail

// Reads the item at p when it has the plain shape
//   blanks [sign] digits [. digits] [(e|E) [sign] digits] blanks
// with at least one digit before the exponent and at most 19 digits in all, and ends right
// at a separator or at end. Then item holds its kinds and value exactly as Classify would
// give them, p stands on the separator, and the result is true. Otherwise p is unchanged.
//
// The bytes from p up to end must be followed by kNumberPadding bytes that are not part of the
// data, the first of them a line end, so that no scan here runs past them.
QUORVEL_HOT_INLINE bool TakePlainNumber(const char*& p, const char* end, TypedItem& item) noexcept {
    if (detail::TakeShortNumber(p, item))
        return true;
    using detail::IsBlank;
    using detail::IsDigit;
    const char* s = p;
    while (IsBlank(*s))
        ++s;
    const char* const text = s;
    const bool negative = *s == '-';
    s += negative || *s == '+' ? 1 : 0;

    std::uint64_t w = 0;
    int digits = detail::TakeDigits(s, w);
    bool plainWhole = true; // no point and no exponent
    int fractionDigits = 0;
    if (*s == '.') {
        plainWhole = false;
        ++s;
        fractionDigits = detail::TakeDigits(s, w);
        digits += fractionDigits;
    }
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
    // The sign without a branch: it is as likely one way as the other.
    item.value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                      (static_cast<std::uint32_t>(negative) << 31));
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
