#pragma once
// The adjacency of one chunk, kept for as long as the model: three entries per face, the
// neighbour across edge k or mesh::kNoFace. A chunk has fewer faces than 16 bits count, so the
// entries are held in 16 bits (half the memory of a million-triangle model's adjacency); one
// that names a face beyond that keeps the whole array at full width.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/mesh/mesh.h"

class FaceAdjacency {
  public:
    FaceAdjacency() = default;
    explicit FaceAdjacency(std::span<const std::uint32_t> neighbours) {
        for (const std::uint32_t neighbour : neighbours) {
            if (neighbour != mesh::kNoFace && neighbour >= kNarrowNone) {
                wide_.assign(neighbours.begin(), neighbours.end());
                return;
            }
        }
        narrow_.reserve(neighbours.size());
        for (const std::uint32_t neighbour : neighbours) {
            narrow_.push_back(neighbour == mesh::kNoFace ? kNarrowNone
                                                         : static_cast<std::uint16_t>(neighbour));
        }
    }

    std::size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }
    bool empty() const { return size() == 0; }
    std::uint32_t operator[](std::size_t i) const {
        if (!wide_.empty()) {
            return wide_[i];
        }
        return narrow_[i] == kNarrowNone ? mesh::kNoFace : narrow_[i];
    }

  private:
    static constexpr std::uint16_t kNarrowNone = 0xFFFF;
    std::vector<std::uint16_t> narrow_;
    std::vector<std::uint32_t> wide_;
};
