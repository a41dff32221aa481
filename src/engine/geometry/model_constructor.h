#pragma once
// Procedural model building. A caller sets the current material, placement and
// texture-coordinate state, adds geometry, and turns the constructor into a model. Added geometry
// becomes a triangle soup at once (three raw vertices and one face record per triangle, the face
// record snapshotting the current state); welding and part building happen when the model is
// made (vertex_weld.h).

#include <cstdint>
#include <vector>

#include "engine/geometry/vertex_weld.h"
#include "platform/base/result.h"
#include "platform/math/types.h"
#include "platform/mesh/glyph_extrusion.h"

class Model_;

// Sees every vertex as it is made and may change its position and texture coordinates; the
// placement and texture matrices are not applied while it is set.
using ConstructorVertexCallback = void (*)(void* context, float* position, float* uv);

class ModelConstructor_ {
  public:
    ModelConstructor_();
    virtual ~ModelConstructor_();
    ModelConstructor_(const ModelConstructor_&) = delete;
    ModelConstructor_& operator=(const ModelConstructor_&) = delete;

    void SetMaterial(Material_* material);
    void SetTransforms(const math::Mat4* placement, const math::Mat4* texture);
    void SetVertexCallback(ConstructorVertexCallback callback, void* context);
    void set_reversed(bool reversed) { reversed_ = reversed; }
    bool reversed() const { return reversed_; }
    // Opens a new texture-generation group with the given mode, parameter and planes.
    void TexGen(std::uint32_t mode, std::uint32_t parameter, const math::Plane* plane1,
                const math::Plane* plane2);
    bool Empty() const { return faces_.empty() && raw_.size() < 3; }

    // A triangle fan over `count` points (x, y, z triples) with optional u, v pairs.
    void AddFan(const float* points, std::uint32_t count, const float* uvs);

    // One planar polygon of `contourCount` contours whose points (x, y, z triples, optional u, v
    // pairs) follow each other; the first contour is the outline, the others are holes in it.
    // Without `orientationGiven` each contour is turned to run the right way for its role, so
    // holes may run either way; with it, the contours are taken as they run (holes against the
    // outline). A single contour is filled either way round. Where edges cross, new vertices
    // blend their neighbours.
    void AddPolygonWithHoles(const float* points, const std::uint32_t* sizes,
                             std::uint32_t contourCount, bool orientationGiven, const float* uvs);
    // The same with x, y pairs lifted to the height z.
    void AddPlanarPolygonWithHoles(const float* points, float z, const std::uint32_t* sizes,
                                   std::uint32_t contourCount, bool orientationGiven,
                                   const float* uvs);
    // Indexed triangles (three indices each) or quads (four each, split into two triangles).
    // Each index is made into a vertex once per call. Indices spanning more than kMaxIndexSpan
    // refuse the whole mesh.
    void AddMesh(const float* positions, const std::uint32_t* indices, std::uint32_t count,
                 const float* uvs);
    void AddQuadMesh(const float* positions, const std::uint32_t* indices, std::uint32_t count,
                     const float* uvs);
    static constexpr std::uint32_t kMaxIndexSpan = 0x100000;

    // A flat region at z = 0 over 2D points (x, y pairs, optional u, v pairs; (0, 0) without),
    // the first `outlineCount` of which form its outline. All points are joined into triangles;
    // those along the hull of the points are clipped by the outline.
    void AddRegion(const float* points, std::uint32_t count, std::uint32_t outlineCount,
                   const float* uvs);

    // Extruded text (glyph_extrusion.h) in em units, the front faces in z = 0 and the extrusion
    // along +z: the faces looking along +z, then those looking along -z, then the sides, each set
    // as one mesh under sub-groups 1, 2 and 3 (counted on from the current one), then sub-group
    // 0 again. False when the outlines cannot be made.
    bool AddText(const char* text, const mesh::TextFont& font, float deviation, float extrusion);

    // Faces added while a sub-group is set sort apart inside their part.
    void set_subGroup(std::uint32_t subGroup) { current_.subGroup = subGroup; }
    std::uint32_t subGroup() const { return current_.subGroup; }

    // Welds and builds the model (null when the constructor holds no geometry, with kFail).
    // Afterwards the constructor is empty.
    base::HResult Finish(std::uint8_t modelFlag, std::uint32_t options, Model_** out);

    const std::vector<PositionRecord>& raw() const { return raw_; }
    const std::vector<ConstructedFace>& faces() const { return faces_; }
    const std::vector<math::Vec3>& groupDirections() const { return directions_; }

  private:
    // Makes a vertex from a position and an optional u, v pair (else u = x, v = 1 - y).
    PositionRecord Make(math::Vec3 position, const float* uv) const;
    void Tessellate(std::vector<PositionRecord> copies, const std::uint32_t* sizes,
                    std::uint32_t contourCount, bool orientationGiven);
    // Appends the vertex of an index: made the first time the call sees it, copied after.
    void AppendIndexed(const float* positions, const float* uvs, std::uint32_t index,
                       std::uint32_t lowest, std::vector<std::uint32_t>& seen);
    void OfferEdge(const PositionRecord& a, const PositionRecord& b);
    void AppendFace();
    void ReleaseAll();

    math::Mat4 placement_;
    math::Mat4 texture_;
    bool placementActive_ = false;
    bool textureActive_ = false;
    ConstructedFace current_;
    bool reversed_ = false;
    void* callbackContext_ = nullptr;
    ConstructorVertexCallback callback_ = nullptr;
    std::vector<PositionRecord> raw_;
    std::vector<ConstructedFace> faces_;
    std::vector<math::Vec3> directions_{math::Vec3{}};
    float longestSquaredEdge_ = 0;
};

// Engine functions over the constructor: kInvalidArg for a null constructor or a null required
// pointer.
base::HResult ZVCreateModelConstructor(ModelConstructor_** out);
base::HResult ZVSetModelConstructorMaterial(ModelConstructor_* constructor, Material_* material);
base::HResult ZVSetModelConstructorTransforms(ModelConstructor_* constructor,
                                              const math::Mat4* placement,
                                              const math::Mat4* texture);
base::HResult ZVSetModelConstructorVertexCallback(ModelConstructor_* constructor,
                                                  ConstructorVertexCallback callback,
                                                  void* context);
base::HResult ZVSetModelConstructorFlag(ModelConstructor_* constructor, std::uint8_t reversed);
base::HResult ZVGetModelConstructorFlag(ModelConstructor_* constructor, std::uint8_t* reversed);
base::HResult ZVSetModelConstructorTexGen(ModelConstructor_* constructor, std::uint32_t mode);
base::HResult ZVSetModelConstructorTexGenEx(ModelConstructor_* constructor, std::uint32_t mode,
                                            std::uint32_t parameter);
base::HResult ZVSetModelConstructorTexGenPlane(ModelConstructor_* constructor, std::uint32_t mode,
                                               std::uint32_t parameter, const float* plane);
base::HResult ZVIsModelConstructorEmpty(ModelConstructor_* constructor, std::uint8_t* empty);
base::HResult ZVModelConstructorAddPolygon(ModelConstructor_* constructor, const float* points,
                                           std::uint32_t count, const float* uvs);
// Contours back to back in `points`, `sizes` giving each one's point count; bad or empty input
// adds nothing (kOk).
base::HResult ZVModelConstructorAddPolygonWithHoles(ModelConstructor_* constructor,
                                                    const float* points, const std::uint32_t* sizes,
                                                    std::uint32_t contourCount,
                                                    std::uint8_t orientationGiven,
                                                    const float* uvs);
base::HResult ZVModelConstructorAddConcavePolygon(ModelConstructor_* constructor,
                                                  const float* points, std::uint32_t count,
                                                  const float* uvs);
// `count` triangles of three indices, or quads of four, into the positions.
base::HResult ZVModelConstructorAddMesh(ModelConstructor_* constructor, const float* positions,
                                        const std::uint32_t* indices, std::uint32_t count,
                                        const float* uvs);
base::HResult ZVModelConstructorAddMeshEx(ModelConstructor_* constructor, const float* positions,
                                          const std::uint32_t* indices, std::uint32_t count,
                                          const float* uvs);
// kInvalidArg for null points, kFail for an outline longer than the points; fewer than three
// points add nothing.
base::HResult ZVModelConstructorAddRegion(ModelConstructor_* constructor, const float* points,
                                          std::uint32_t count, std::uint32_t outlineCount,
                                          const float* uvs);
// Extruded text in the given font (null: the default sans-serif font). kFail when the engine has
// no device or the outlines cannot be made (no GUI application); empty text adds nothing.
base::HResult ZVModelConstructorAddText(ModelConstructor_* constructor, const char* text,
                                        const mesh::TextFont* font, float deviation,
                                        float extrusion);
// The same in the font of that face name (one that is not installed falls back to the default
// sans-serif font). Outlines come in em units, so the height does not change the result.
base::HResult ZVModelConstructorAddTextWithFont(ModelConstructor_* constructor, const char* text,
                                                const char* faceName, std::int32_t height,
                                                float deviation, float extrusion);
// Consumes the constructor and clears the caller's pointer; `*model` is null when it held no
// geometry (still kOk).
base::HResult ZVModelConstructorCreateModel(ModelConstructor_** constructor, Model_** model,
                                            std::uint32_t options);
