#pragma once
// The contours of one polygon with holes (the outline first, then the holes), collected one at a
// time for the engine's polygon-with-holes construction.

#include <cstdint>
#include <memory>

#include "engine/geometry/profile_mesh.h"

namespace zoruvis {

// Whatever the engine side built from the contours; dropped whenever they change.
class CachedEngineObject {
  public:
    virtual ~CachedEngineObject() = default;
};

class CZVPolHolList {
  public:
    CZVPolHolList() = default;
    virtual ~CZVPolHolList();
    CZVPolHolList(const CZVPolHolList&) = delete;
    CZVPolHolList& operator=(const CZVPolHolList&) = delete;

    // Appends a deep copy of `record`; a record without points changes nothing.
    void AddContour(const GeometryPart& record);
    // The points of all contours together.
    std::uint32_t GetTotalPointCount() const;

    std::uint32_t ContourCount() const { return count_; }
    const GeometryPart* Contours() const { return records_; }

    void SetCachedObject(std::unique_ptr<CachedEngineObject> object, std::int32_t index);
    CachedEngineObject* CachedObject() const { return cached_.get(); }
    std::int32_t CachedIndex() const { return cachedIndex_; }

  private:
    std::uint32_t count_ = 0;
    GeometryPart* records_ = nullptr;
    std::unique_ptr<CachedEngineObject> cached_;
    std::int32_t cachedIndex_ = -1;
};

}  // namespace zoruvis
