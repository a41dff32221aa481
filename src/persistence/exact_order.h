#pragma once
// Exact field-by-field ordering of records that hold floats.
//
// Equality is the float's own: a NaN is unequal to everything, and 0 equals -0. The ordering
// agrees with it on numbers and places every NaN after them, ordered by its bits, so that a
// map keyed on it stays consistent even when a NaN slips into a record.

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace persistence {

template <typename F>
struct ExactFloat {
    F value;

    friend bool operator==(ExactFloat a, ExactFloat b) { return a.value == b.value; }
    friend std::weak_ordering operator<=>(ExactFloat a, ExactFloat b) {
        const bool nanA = std::isnan(a.value);
        const bool nanB = std::isnan(b.value);
        if (!nanA && !nanB) {
            if (a.value < b.value) {
                return std::weak_ordering::less;
            }
            if (b.value < a.value) {
                return std::weak_ordering::greater;
            }
            return std::weak_ordering::equivalent;
        }
        if (nanA != nanB) {
            return nanA ? std::weak_ordering::greater : std::weak_ordering::less;
        }
        return BitsOf(a.value) <=> BitsOf(b.value);
    }

  private:
    static auto BitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }
    static auto BitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }
};

inline ExactFloat<float> Exact(float v) {
    return {v};
}
inline ExactFloat<double> Exact(double v) {
    return {v};
}
template <std::size_t N>
std::array<ExactFloat<float>, N> Exact(const std::array<float, N>& values) {
    std::array<ExactFloat<float>, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = {values[i]};
    }
    return out;
}

}  // namespace persistence
