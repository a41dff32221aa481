#include "engine_client/polygon_hole_list.h"

#include <vector>

namespace zoruvis {

namespace {

std::uint32_t PointsOf(const GeometryPart& g) {
    std::uint32_t total = 0;
    if (g.pointCounts)
        for (std::uint32_t c = 0; c < g.contourCount; ++c)
            total += g.pointCounts[c];
    return total;
}

}  // namespace

CZVPolHolList::~CZVPolHolList() {
    if (records_)
        FreeGeometryParts(&records_, count_);
}

void CZVPolHolList::AddContour(const GeometryPart& record) {
    if (record.contourCount == 0 || PointsOf(record) == 0)
        return;
    // Shallow views of the current records plus the new one, copied deep in one go.
    std::vector<GeometryPart> all(records_, records_ + count_);
    all.push_back(record);
    GeometryPart* copy = CopyGeometryParts(all.data(), static_cast<std::uint32_t>(all.size()));
    if (records_)
        FreeGeometryParts(&records_, count_);
    records_ = copy;
    count_ = static_cast<std::uint32_t>(all.size());
    cached_.reset();
    cachedIndex_ = -1;
}

std::uint32_t CZVPolHolList::GetTotalPointCount() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < count_; ++i)
        total += PointsOf(records_[i]);
    return total;
}

void CZVPolHolList::SetCachedObject(std::unique_ptr<CachedEngineObject> object,
                                    std::int32_t index) {
    cached_ = std::move(object);
    cachedIndex_ = index;
}

}  // namespace zoruvis
