#pragma once
// The object: one placement of a model in a scene. It keeps its own world matrix (the base
// matrix, then for a model marked for rotation a half-turn about Z, then the caller's
// placement) apart from the placement itself, optional per-part override materials cloned from
// the model's on first change, its deformations (which select a shared vertex variant of the
// model), reflection and shadow records per part, and its drawing settings.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/geometry/deformation.h"
#include "engine/geometry/model.h"
#include "engine/geometry/part_colours.h"
#include "engine/geometry/profile_mesh.h"
#include "platform/math/types.h"

class Light_;
struct LightBuf;
class Material_;
class Texture_;
class View_;
struct MirrorPassInfo;
struct ZVRenderParams;
namespace gfx {
class Device;
}

// A light that makes the object cast planar shadows: its position (w = 1) and the colour of
// the shadow.
struct ShadowLight {
    math::Vec4 position;
    math::Vec4 colour;  // r, g, b, a
};

// One draw of an object in a pass of the frame renderer.
struct ObjectDrawCall {
    gfx::Device* device = nullptr;
    const math::Vec3* eye = nullptr;  // world space; null: the model's eye point is the origin
    View_* view = nullptr;            // turns billboards to the camera
    std::uint32_t passMode = 0;
    std::uint32_t passId = 0;
    DeviceStateRecord* states = nullptr;
    ZVRenderParams* context = nullptr;
    const MirrorPassInfo* mirror = nullptr;
    Light_* light = nullptr;  // the first light of a headlight-only pass
    // Drawn in place of the object's own model when it has no more parts than that one.
    Model_* model = nullptr;
};

// One more copy of an object's parts, drawn in the same draw: at the source object's place, or
// at its own matrix cut by its three planes (kept on their positive sides), with its own
// texture matrix and baked light buffer.
struct ClippedInstance {
    Object_* source = nullptr;  // not counted; places a copy without a matrix of its own
    bool ownMatrix = false;
    std::array<math::Plane, 3> planes;
    math::Mat4 matrix;
    math::Mat4 textureMatrix;
    const LightBuf* lightBuffer = nullptr;  // not owned; may be null
};

// What shapes an object's picture besides its model and its materials. Copies share an
// impostor atlas, and an object keeps its atlas, only while these are equal (render/impostors.h).
struct ObjectLooks {
    bool mirrored = false;  // a world matrix of negative determinant
    bool tint = false;
    math::Vec3 tintColour{1, 1, 1};  // (1, 1, 1) without a tint
    bool brightness = false;
    float brightnessFactor = 1.0f;  // 1 without a brightness override
    std::optional<ColourScaling> shading;
    std::vector<Deformation> deformations;
    friend bool operator==(const ObjectLooks&, const ObjectLooks&) = default;
};

// A part's mirror or shadow plane for one object, and what it covers while laid over the part.
struct ObjectPartRecord {
    std::uint32_t part = 0;
    std::uint32_t value = 0;
    math::Plane plane;
    std::uint8_t flag = 0;  // shadow records: copied to the part while laid over it
    // The part's settings while the record is laid over it.
    std::uint32_t savedKind = 0;
    bool savedMirror = false;
    math::Plane savedMirrorPlane;
};

class Object_ {
  public:
    // Places `model` (which gains a reference); every part gets `material` as its override when
    // one is given. `force` skips the half-turn of a rotated model.
    Object_(Model_* model, const math::Mat4* placement, Material_* material, bool force);
    virtual ~Object_();
    Object_(const Object_&) = delete;
    Object_& operator=(const Object_&) = delete;

    // A new object of the same model at the same place with the same settings and overrides.
    Object_* Clone() const;

    // Geometry that the object's users attach: deep copies of `count` part records and as many
    // matrices; a count of 0 drops what was attached.
    void SetUserData(const GeometryPart* parts, const math::Mat4* matrices, std::uint32_t count);
    const GeometryPart* userParts() const { return userParts_; }
    const std::vector<math::Mat4>& userMatrices() const { return userMatrices_; }

    void AddRef() { ++refCount_; }
    // Drops one reference; the object is destroyed at zero. Returns the new count.
    std::uint32_t Release();

    // --- Placement --------------------------------------------------------------------------
    // world = base x (half-turn about Z when the model rotates and `force` is clear) x placement;
    // the inverse and determinant follow. A determinant beyond 1e12 resets both to identity.
    void SetTransform(const math::Mat4* placement, bool force);
    // world = base x placement, without the half-turn.
    void SetTransformRaw(const math::Mat4* placement);
    // The caller's placement: the world matrix with base and half-turn taken off.
    math::Mat4 Placement() const;
    const math::Mat4& world() const { return world_; }
    const math::Mat4& inverseWorld() const { return inverse_; }
    float determinant() const { return determinant_; }
    const math::Mat4& baseMatrix() const { return base_; }
    // The pre-matrix x world, with the half-turn in front of the world of a rotated model.
    math::Mat4 GetCombinedMatrix() const;
    // Turns the object about its pivot to face the view's camera (for billboards).
    void ApplyBillboardTransform(const View_& view);
    // Turns a billboard object to the view's camera for its own lifetime; the world matrix,
    // inverse and determinant are restored afterwards. Other objects stay as they are.
    class BillboardTurn {
      public:
        BillboardTurn(Object_& object, const View_& view)
            : object_(object.billboard ? &object : nullptr) {
            if (object_ != nullptr) {
                world_ = object.world_;
                inverse_ = object.inverse_;
                determinant_ = object.determinant_;
                object.ApplyBillboardTransform(view);
            }
        }
        ~BillboardTurn() {
            if (object_ != nullptr) {
                object_->world_ = world_;
                object_->inverse_ = inverse_;
                object_->determinant_ = determinant_;
                object_->InvalidateBounds();
            }
        }
        BillboardTurn(const BillboardTurn&) = delete;
        BillboardTurn& operator=(const BillboardTurn&) = delete;

      private:
        Object_* object_;
        math::Mat4 world_, inverse_;
        float determinant_ = 1.0f;
    };
    // The world matrix with its inverse and determinant, taken and put back exactly (an impostor
    // capture turns the object and restores it).
    struct WorldState {
        math::Mat4 world, inverse;
        float determinant = 1.0f;
    };
    WorldState SaveWorld() const { return {world_, inverse_, determinant_}; }
    void RestoreWorld(const WorldState& state) {
        world_ = state.world;
        inverse_ = state.inverse;
        determinant_ = state.determinant;
        InvalidateBounds();
    }
    // Growth: scales about the model's lowest level between its start and end sizes.
    void UpdateGrowthTransform(float time);
    float growthTime() const { return growthTime_; }

    // --- Model and materials ----------------------------------------------------------------
    Model_* model() const { return model_; }
    // Makes the object its model's current object and selects its vertex variant.
    void BindModel();
    // The part's override, else the model part's material; a reference is added. `isModels`
    // tells which. Null when the part does not exist.
    Material_* GetPartMaterial(std::uint32_t part, bool* isModels = nullptr) const;
    // The material that draws the part (no reference added).
    Material_* EffectiveMaterial(std::uint32_t part) const;
    std::vector<Material_*>& overrides() { return overrides_; }
    // Gives the part its own clone of its current material and carries the template onto it.
    base::HResult ApplyPartMaterial(Material_* templateMaterial, std::uint32_t part);
    // The parts that now draw with `material` get one clone of it with the template applied.
    void SetPartMaterialDesc(Material_* material, Material_* templateMaterial);
    // Carries a template onto a list of parts, keeping the model's part groups consistent.
    base::HResult ApplyMaterialToPartList(Material_* templateMaterial,
                                          const std::vector<std::uint32_t>& parts);
    // Drops what was baked or captured of the object's looks: its light buffers and its
    // impostor atlas. Every change of a part's material calls it; both are made again on demand.
    void DropCachedRenderData();
    bool IsTransparent() const;
    // Scales the colours of every part's material for one draw, and restores them.
    void ScalePartColours(const ColourScaling& scaling);
    void RestorePartColours();

    // Draws the object on the call's device (render/object_draw.cpp). kFail without a model.
    base::HResult Draw(const ObjectDrawCall& call);

    // --- Deformations and records -------------------------------------------------------------
    std::vector<Deformation>& deformations() { return deformations_; }
    const std::vector<Deformation>& deformations() const { return deformations_; }
    void SetDeformations(std::vector<Deformation> list);
    std::vector<ObjectPartRecord>& reflections() { return reflections_; }
    std::vector<ObjectPartRecord>& shadows() { return shadows_; }
    // Lays the shadow (or reflection) records over the model's parts, and takes them off.
    void ApplyPartRecords(bool shadows);
    void RestorePartRecords(bool shadows);

    // --- Bounds and queries -------------------------------------------------------------------
    // World bounds of the current geometry (times `extra` when given).
    void UpdateBoundingBox(const math::Mat4* extra = nullptr);
    void GetBoundingBox(math::Vec3* min, math::Vec3* max);
    math::Vec3 sphereCentre();
    float sphereRadius();
    void InvalidateBounds() { boundsValid_ = false; }

    // --- Drawing settings ---------------------------------------------------------------------
    bool tint = false;
    math::Vec3 tintColour{1, 1, 1};
    bool alphaOverride = false;
    float alphaFactor = 1.0f;
    float blendFactor = 1.0f;
    std::uint32_t option = 0;
    std::uint8_t drawn = 1;
    bool billboard = false;
    bool boxTexturePlaced = false;  // texture coordinates were laid from the bounding box
    math::Vec3 pivot;
    float animationTime = 0;
    std::uint32_t animationCycle = 0;
    bool clipPlaneOn = false;
    math::Plane clipPlane{0, 0, 1, 0};
    // Bytes that cloning copies and nothing reads: their meaning is not settled.
    std::uint8_t clonedByte = 0;
    std::uint8_t clonedByteBesideBillboard = 0;
    std::uint8_t clonedByteSetAtStart = 1;
    std::uint8_t passExcluded = 0;  // left out of the shadow pass (pass mode 3)
    std::uint32_t passId = 0;
    std::uint32_t frameIndex = 0;  // position in the object array of the pass drawing it
    bool visible = true;           // set by the frame renderer's culling
    bool notClipped = false;       // drawn without the user clip planes
    // Colour scaling of every part while the frame renderer draws the object.
    std::optional<ColourScaling> shading;
    // The model's light sources light the scene from the object's place (see lightSlots).
    bool carriesLights = false;
    // The lights placed at the model's light sources: one slot per source, made on first use;
    // each light held carries one reference.
    std::vector<Light_*>& lightSlots() { return lightSlots_; }
    // Planar shadows: each light casts the object onto each plane.
    std::vector<ShadowLight> shadowLights;
    std::vector<math::Plane> shadowPlanes;
    // Further copies drawn with every part (see ClippedInstance); empty for most objects. When
    // the first has a matrix of its own the object itself is not drawn, only its copies.
    std::vector<ClippedInstance> instances;
    // Baked light buffers, one slot per model part (render/light_buffer.h); empty slots are null.
    std::vector<std::unique_ptr<LightBuf>> lightBufs;
    // The atlas of views that far copies are drawn from (render/impostors.h), held with one
    // reference, and the key and looks it was captured for.
    Texture_* impostorAtlas = nullptr;
    std::uint32_t atlasKey = 0xFFFFFFFF;
    ObjectLooks atlasLooks;

  private:
    void FinishTransform();

    math::Mat4 world_;
    math::Mat4 inverse_;
    math::Mat4 base_;
    math::Mat4 baseInverse_;
    math::Mat4 local_;
    Model_* model_ = nullptr;
    std::vector<Material_*> overrides_;
    std::vector<Light_*> lightSlots_;
    std::uint32_t refCount_ = 1;
    float determinant_ = 1.0f;
    std::vector<Deformation> deformations_;
    std::vector<ObjectPartRecord> shadows_;
    std::vector<ObjectPartRecord> reflections_;
    bool boundsValid_ = false;
    math::Vec3 boxMin_;
    math::Vec3 boxMax_;
    math::Vec3 centre_;
    float radius_ = 0;
    float growthTime_ = 0;
    bool flipped_ = false;               // the half-turn stands between base and placement
    GeometryPart* userParts_ = nullptr;  // as many as userMatrices_
    std::vector<math::Mat4> userMatrices_;
};

// A plane through three points of the part's chunk mesh; used by the record API.
base::HResult PlaneOfFace(const Model_& model, std::uint32_t part, std::uint32_t face,
                          math::Plane* plane);
