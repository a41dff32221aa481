#include "geometry2d/point_array_pool.h"

namespace geometry2d {

PointArrayPool& PointArrayPool::Instance() {
    static PointArrayPool pool;
    return pool;
}

PointArrayPool::Lease PointArrayPool::Acquire(std::size_t count) {
    int index = firstFree_;
    if (index >= 0) {
        Entry& entry = entries_[static_cast<std::size_t>(index)];
        firstFree_ = entry.nextFree;
        if (entry.points.size() < count) {
            entry.points.resize(count);
        }
    } else {
        index = static_cast<int>(entries_.size());
        entries_.push_back({std::vector<math::Vec2>(count), -1, false});
    }
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    entry.inUse = true;
    entry.nextFree = -1;
    return {index, std::span<math::Vec2>(entry.points.data(), count)};
}

void PointArrayPool::Release(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    if (!entry.inUse) {
        return;
    }
    entry.inUse = false;
    entry.nextFree = firstFree_;
    firstFree_ = index;
}

PooledPoints::PooledPoints(std::size_t count) {
    const auto lease = PointArrayPool::Instance().Acquire(count);
    entry_ = lease.entry;
    points_ = lease.points;
}

PooledPoints::~PooledPoints() {
    PointArrayPool::Instance().Release(entry_);
}

PooledPoints ScalePointsToPool(std::span<const math::Vec2> points, float scale) {
    PooledPoints scaled(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        scaled.Points()[i] = points[i] * scale;
    }
    return scaled;
}

}  // namespace geometry2d
