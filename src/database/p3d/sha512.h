#pragma once
// SHA-512 as FIPS 180-2 publishes it: the digest that closes every container.

#include <array>
#include <cstdint>
#include <span>

namespace database::p3d {

class Sha512 {
  public:
    static constexpr std::size_t kDigestSize = 64;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    Sha512();
    void Update(std::span<const std::uint8_t> bytes);
    // Pads, finishes and returns the digest; the object must not be updated afterwards.
    Digest Final();

    static Digest Of(std::span<const std::uint8_t> bytes);

  private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint64_t, 8> state_;
    std::array<std::uint8_t, 128> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t totalBytes_ = 0;
};

}  // namespace database::p3d
