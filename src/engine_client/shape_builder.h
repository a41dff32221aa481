#pragma once
// The class-based face of the engine's model constructor: importers, dialogs, tools and the
// material preview build auxiliary geometry through it (quads, ellipsoids, cylinders, outlines
// and their walls, regions, text) and take the result as a model handle.
//
// Every operation answers false when its engine call fails, which is always the case once the
// construction has been turned into a model.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_client/handles.h"
#include "engine_client/material_cache.h"
#include "engine_client/polygon_hole_list.h"
#include "platform/math/types.h"

namespace zoruvis {

// Contours are passed as GeometryPart records of which only the points, the contour count and
// the point counts are read.
using ContourList = GeometryPart;
// An opaque record that a caller stores with each contour of AddPolygonHole.
using HoleRecord = std::array<std::uint8_t, 64>;

enum TextAlignment : std::uint32_t { kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 4 };

struct TextDescription {
    const zvhMaterialWrapper* material = nullptr;
    const char* text = nullptr;
    const mesh::TextFont* font = nullptr;  // when null, faceName and height pick the font
    const char* faceName = nullptr;
    std::int32_t height = 0;
    float deviation = 0.0f;
    float extrusion = 0.0f;
    math::Vec3 position;
    float rotationZ = 0.0f;
    float scale = 1.0f;
    std::uint32_t alignment = kAlignLeft;  // any other value counts as left
    float rotationX = 0.0f;
};

struct TextPlacement {
    math::Vec3 boxMin;  // of the text before placing
    math::Vec3 boxMax;
    math::Mat4 matrix;
    bool valid = false;
};

// Receives one contour edge: its ends, the two values and the context given, and the running
// point number; false stops the walk.
class IzoruVisModelConstructor;
using ContourEdgeCallback = bool (*)(IzoruVisModelConstructor* self, float x0, float y0, float x1,
                                     float y1, double value1, double value2, void* context,
                                     std::uint32_t point);

class IzvModelConstructorBasic {
  public:
    virtual bool SetTexGen(std::uint32_t mode) = 0;
    virtual bool SetTexGenEx(std::uint32_t mode, std::uint32_t parameter) = 0;
    virtual bool SetTexGenPlane(std::uint32_t mode, std::uint32_t parameter,
                                const float plane[4]) = 0;
    virtual bool SetVertexCallback(ConstructorVertexCallback callback, void* context) = 0;
    // One quad (four x, y, z points, four u, v pairs) as two triangles.
    virtual bool AddQuad(const zvhMaterialWrapper& material, const float points[12],
                         const float uvs[8]) = 0;
    // An ellipsoid of `rings` rings (poles included) and `segments` segments; ry = 0 takes rx,
    // then rz = 0 takes ry. False for fewer than 2 rings or 3 segments.
    virtual bool AddEllipsoid(const zvhMaterialWrapper& material, math::Vec3 centre,
                              std::uint32_t rings, std::uint32_t segments, float rx, float ry,
                              float rz) = 0;
    // A cylinder from start to end, elliptic when the radii differ (radius2 = 0 takes radius1);
    // a cap is closed when its wrapper holds a material. False for a zero axis or fewer than 3
    // segments.
    virtual bool AddCylinderBetween(const zvhMaterialWrapper& startCap,
                                    const zvhMaterialWrapper& endCap,
                                    const zvhMaterialWrapper& mantle, math::Vec3 start,
                                    math::Vec3 end, std::uint32_t segments, float radius1,
                                    float radius2) = 0;
    // The same with open ends.
    virtual bool AddSimpleCylinderBetween(const zvhMaterialWrapper& mantle, math::Vec3 start,
                                          math::Vec3 end, std::uint32_t segments, float radius1,
                                          float radius2) = 0;
    // The same around a given frame: the start ring is start + frame1 radius1 cos t + frame2
    // radius2 sin t.
    virtual bool AddCylinder(const zvhMaterialWrapper& startCap, const zvhMaterialWrapper& endCap,
                             const zvhMaterialWrapper& mantle, math::Vec3 start, math::Vec3 end,
                             math::Vec3 frame1, math::Vec3 frame2, std::uint32_t segments,
                             float radius1, float radius2) = 0;
    virtual bool AddConcavePolygon(const zvhMaterialWrapper& material, const float* points,
                                   std::uint32_t count, const float* uvs) = 0;
    virtual bool AddPolygonWithHoles(const zvhMaterialWrapper& material, const float* points,
                                     std::uint32_t contourCount, const std::uint32_t* sizes,
                                     bool orientationGiven, const float* uvs) = 0;
    virtual bool AddContourFaceWithMaterial(const zvhMaterialWrapper& material,
                                            const ContourList& contours, float height) = 0;
    virtual bool ExtrudeContoursTexGen(const ContourList& contours, float bottom, float top,
                                       std::uint32_t mode, std::uint32_t parameter,
                                       const zvhMaterialWrapper* material, const float* plane) = 0;
    // A wall quad for every contour edge between the two heights, u running along the edge and
    // v down the wall. With `perWall`, each wall opens its own texture-generation group (with
    // the plane when one is given) and takes the material when one is given.
    virtual bool ExtrudeContours(const ContourList& contours, float bottom, float top, bool perWall,
                                 std::uint32_t mode, std::uint32_t parameter,
                                 const zvhMaterialWrapper* material, const float* plane) = 0;
    // Collects one contour (with the caller's record) into the polygon list; a contour without
    // points is ignored.
    virtual void AddPolygonHole(const ContourList& contour, const HoleRecord& record) = 0;
    virtual bool AddText(const zvhMaterialWrapper& material, const char* text,
                         const mesh::TextFont* font, float deviation, float extrusion,
                         math::Vec3 position, float rotationZ, float scale,
                         std::uint32_t alignment) = 0;
    virtual bool AddTextWithFace(const zvhMaterialWrapper& material, const char* text,
                                 const char* faceName, std::int32_t height, float deviation,
                                 float extrusion, math::Vec3 position, float rotationZ, float scale,
                                 std::uint32_t alignment) = 0;
    virtual bool ExtrudeContoursSimple(const ContourList& contours, float bottom, float top) = 0;
    // The contours as one face at the height, texture pairs (x, y), or (x, -y) mirrored.
    virtual bool AddContourFace(const ContourList& contours, float height, bool mirror) = 0;
    virtual bool AddPointsFace(const zvhMaterialWrapper& material, const float* points,
                               std::uint32_t count, float height) = 0;
    virtual bool AddRegion(const zvhMaterialWrapper& material, const float* points,
                           std::uint32_t count, std::uint32_t outlineCount, const float* uvs) = 0;
    virtual const std::vector<HoleRecord>& GetRecords() const = 0;
    virtual ~IzvModelConstructorBasic() = default;
};

class IzoruVisModelConstructor : public IzvModelConstructorBasic {
  public:
    // Text laid on its back by the description's rotation about x, moved to the alignment,
    // scaled, turned about z and moved to the position. The placement, when given, receives the
    // unplaced text's box and the matrix.
    virtual bool AddTextDesc(const TextDescription& description, TextPlacement* placement) = 0;
    virtual bool ForEachContourEdge(const ContourList& contours, ContourEdgeCallback callback,
                                    double value1, double value2, void* context) = 0;
    virtual void GetWhiteMaterial(zvhMaterialWrapper& material) = 0;
    virtual void GetTexturedMaterial(zvhMaterialWrapper& material, const MaterialColours* colours,
                                     Texture_* texture, std::uint8_t keepColour,
                                     std::uint8_t twoSided, std::uint8_t alphaTest,
                                     std::uint8_t environment) = 0;
    virtual void GetMaterialByRef(zvhMaterialWrapper& material, const MaterialColours* colours,
                                  Texture_* texture) = 0;
    virtual void GetColorMaterial(zvhMaterialWrapper& material, float r, float g, float b,
                                  float a) = 0;
    virtual CZVPolHolList* GetPolygonHelper() = 0;
    virtual bool IsEmpty() = 0;
    // An invisible speck, so that a model can be made where nothing else was added.
    virtual bool AddDefaultPolygon() = 0;
};

class CzoruVisModelConstructor : public IzoruVisModelConstructor {
  public:
    CzoruVisModelConstructor();
    ~CzoruVisModelConstructor() override;
    CzoruVisModelConstructor(const CzoruVisModelConstructor&) = delete;
    CzoruVisModelConstructor& operator=(const CzoruVisModelConstructor&) = delete;

    bool SetTexGen(std::uint32_t mode) override;
    bool SetTexGenEx(std::uint32_t mode, std::uint32_t parameter) override;
    bool SetTexGenPlane(std::uint32_t mode, std::uint32_t parameter, const float plane[4]) override;
    bool SetVertexCallback(ConstructorVertexCallback callback, void* context) override;
    bool AddQuad(const zvhMaterialWrapper& material, const float points[12],
                 const float uvs[8]) override;
    bool AddEllipsoid(const zvhMaterialWrapper& material, math::Vec3 centre, std::uint32_t rings,
                      std::uint32_t segments, float rx, float ry, float rz) override;
    bool AddCylinderBetween(const zvhMaterialWrapper& startCap, const zvhMaterialWrapper& endCap,
                            const zvhMaterialWrapper& mantle, math::Vec3 start, math::Vec3 end,
                            std::uint32_t segments, float radius1, float radius2) override;
    bool AddSimpleCylinderBetween(const zvhMaterialWrapper& mantle, math::Vec3 start,
                                  math::Vec3 end, std::uint32_t segments, float radius1,
                                  float radius2) override;
    bool AddCylinder(const zvhMaterialWrapper& startCap, const zvhMaterialWrapper& endCap,
                     const zvhMaterialWrapper& mantle, math::Vec3 start, math::Vec3 end,
                     math::Vec3 frame1, math::Vec3 frame2, std::uint32_t segments, float radius1,
                     float radius2) override;
    bool AddConcavePolygon(const zvhMaterialWrapper& material, const float* points,
                           std::uint32_t count, const float* uvs) override;
    bool AddPolygonWithHoles(const zvhMaterialWrapper& material, const float* points,
                             std::uint32_t contourCount, const std::uint32_t* sizes,
                             bool orientationGiven, const float* uvs) override;
    bool AddContourFaceWithMaterial(const zvhMaterialWrapper& material, const ContourList& contours,
                                    float height) override;
    bool ExtrudeContoursTexGen(const ContourList& contours, float bottom, float top,
                               std::uint32_t mode, std::uint32_t parameter,
                               const zvhMaterialWrapper* material, const float* plane) override;
    bool ExtrudeContours(const ContourList& contours, float bottom, float top, bool perWall,
                         std::uint32_t mode, std::uint32_t parameter,
                         const zvhMaterialWrapper* material, const float* plane) override;
    void AddPolygonHole(const ContourList& contour, const HoleRecord& record) override;
    bool AddText(const zvhMaterialWrapper& material, const char* text, const mesh::TextFont* font,
                 float deviation, float extrusion, math::Vec3 position, float rotationZ,
                 float scale, std::uint32_t alignment) override;
    bool AddTextWithFace(const zvhMaterialWrapper& material, const char* text, const char* faceName,
                         std::int32_t height, float deviation, float extrusion, math::Vec3 position,
                         float rotationZ, float scale, std::uint32_t alignment) override;
    bool ExtrudeContoursSimple(const ContourList& contours, float bottom, float top) override;
    bool AddContourFace(const ContourList& contours, float height, bool mirror) override;
    bool AddPointsFace(const zvhMaterialWrapper& material, const float* points, std::uint32_t count,
                       float height) override;
    bool AddRegion(const zvhMaterialWrapper& material, const float* points, std::uint32_t count,
                   std::uint32_t outlineCount, const float* uvs) override;
    const std::vector<HoleRecord>& GetRecords() const override { return records_; }

    bool AddTextDesc(const TextDescription& description, TextPlacement* placement) override;
    bool ForEachContourEdge(const ContourList& contours, ContourEdgeCallback callback,
                            double value1, double value2, void* context) override;
    void GetWhiteMaterial(zvhMaterialWrapper& material) override;
    void GetTexturedMaterial(zvhMaterialWrapper& material, const MaterialColours* colours,
                             Texture_* texture, std::uint8_t keepColour, std::uint8_t twoSided,
                             std::uint8_t alphaTest, std::uint8_t environment) override;
    void GetMaterialByRef(zvhMaterialWrapper& material, const MaterialColours* colours,
                          Texture_* texture) override;
    void GetColorMaterial(zvhMaterialWrapper& material, float r, float g, float b,
                          float a) override;
    CZVPolHolList* GetPolygonHelper() override { return polygons_.get(); }
    bool IsEmpty() override;
    bool AddDefaultPolygon() override;

    // Ends the construction: the model (empty when nothing was added) goes into `model`. False
    // when the construction had already ended.
    bool CreateModel(zvhModelWrapper& model, std::uint32_t options);
    bool CreateModel(zvhModelWrapper& model) { return CreateModel(model, 0); }
    // The engine construction, null once the model has been made.
    ModelConstructor_* Handle() const { return constructor_.Get(); }

  private:
    bool SetMaterial(const zvhMaterialWrapper& material);

    zvhModelConstructorWrapper constructor_;
    CzoruVisMaterials materials_;
    std::unique_ptr<CZVPolHolList> polygons_;
    std::vector<HoleRecord> records_;
};

}  // namespace zoruvis
