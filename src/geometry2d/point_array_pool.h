#pragma once
// The process's pool of point arrays for temporary point lists of drawing calls. Arrays are
// handed back after each call and kept for the next one; the pool only grows. It has no lock:
// it is used from the thread that paints.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/math/types.h"

namespace geometry2d {

class PointArrayPool {
  public:
    static PointArrayPool& Instance();

    struct Lease {
        int entry = -1;
        std::span<math::Vec2> points;
    };

    // An array of at least `count` points: the most recently released entry, grown (keeping its
    // points) when it is smaller, or else a new entry of exactly `count` points.
    Lease Acquire(std::size_t count);
    // Puts the entry back at the head of the free list; unknown or free entries are ignored.
    void Release(int entry);

    std::size_t EntryCount() const { return entries_.size(); }

  private:
    struct Entry {
        std::vector<math::Vec2> points;
        int nextFree = -1;
        bool inUse = false;
    };
    std::vector<Entry> entries_;
    int firstFree_ = -1;
};

// A lease that returns its array to the process pool when it goes out of scope.
class PooledPoints {
  public:
    explicit PooledPoints(std::size_t count);
    ~PooledPoints();
    PooledPoints(PooledPoints&& other) noexcept
        : entry_(std::exchange(other.entry_, -1)), points_(other.points_) {}
    PooledPoints(const PooledPoints&) = delete;
    PooledPoints& operator=(const PooledPoints&) = delete;

    std::span<math::Vec2> Points() const { return points_; }

  private:
    int entry_;
    std::span<math::Vec2> points_;
};

// The points multiplied by the scale, in a pooled array of exactly their count.
PooledPoints ScalePointsToPool(std::span<const math::Vec2> points, float scale);

}  // namespace geometry2d
