#include "engine/render/model_draw.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/engine_root.h"
#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/geometry/progressive_mesh.h"
#include "engine/loaders/animation.h"
#include "engine/render/light_buffer.h"
#include "engine/render/part_draw.h"
#include "engine/render/pick_colour.h"
#include "engine/render/render_params.h"
#include "engine/render/scene_effect.h"
#include "engine/resources/material.h"
#include "engine/resources/material_setup.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

using gfx::RenderState;

namespace {

constexpr std::uint32_t kKindMask = 0xFFFFF000u;

// Part kinds whose fills are masked by the stencil when scene lights are present.
bool IsStencilMaskedKind(std::uint32_t kind) {
    return kind == 0x2000 || kind == 0x4000 || kind == 0xC000 || kind == 0xD000;
}

bool IsDoubleSided(const Material_* material) {
    return material != nullptr && (material->flags & material_flag::kTwoSided) != 0;
}

// The variant of a material that the frame's alternative key selects.
Material_* ChooseVariant(Material_* material, const ZVRenderParams* context) {
    if (context == nullptr || context->alternativeKey == 0 || material->alternatives.empty()) {
        return material;
    }
    const std::uint32_t key = context->alternativeKey;
    for (const auto& [variant, value] : material->alternatives) {
        if (static_cast<std::uint32_t>(value) == key && variant != nullptr) {
            return variant;
        }
    }
    if (context->alternativeMasks != nullptr) {
        const auto& masks = *context->alternativeMasks;
        for (std::uint32_t i = 0; i < masks.GetCount(); ++i) {
            const std::uint32_t mask = *masks.GetAt(i);
            for (const auto& [variant, value] : material->alternatives) {
                if ((static_cast<std::uint32_t>(value) & mask) == (key & mask) &&
                    variant != nullptr) {
                    return variant;
                }
            }
        }
    }
    return material;
}

gfx::Material DeviceMaterial(const MaterialColours& c) {
    const auto colour = [](const ColourF& f) { return gfx::ColorValue{f.r, f.g, f.b, f.a}; };
    return {colour(c.diffuse), colour(c.ambient), colour(c.specular), colour(c.emissive), c.power};
}

void Unbind(gfx::Device& device) {
    device.SetStreamSource(nullptr, 0, 0);
    device.SetIndices(nullptr);
}

// Everything one call of the model draw keeps between parts.
class ModelDraw {
  public:
    ModelDraw(DeviceSpecificModelData_& data, ZVRenderParams* context, const MirrorPassInfo* mirror)
        : data_(data),
          model_(*data.model()),
          object_(*model_.currentObject()),
          device_(*data.device()),
          context_(context),
          mirror_(mirror) {}

    void Run();

  private:
    void PreparePass();
    void PrepareEffect();
    void PrepareSetupInputs();
    void RefineProgressiveMeshes();
    APXMesh_* DrawnChunk(std::uint32_t index) const;
    void BeginPass(int pass);
    void EndPass();
    void DrawPart(std::uint32_t index, bool transparentPass, bool backPass);
    void SetUpMaterial(Material_& material, std::uint32_t index, float effectiveAlpha);
    void DrawOutlinePart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk,
                         Material_* material, bool transparent);
    void DrawEdgePart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk);
    void DrawFilledPart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk);
    void DrawLineStream(const PartRecord& part);
    bool FirstInstanceHasOwnMatrix() const {
        return !object_.instances.empty() && object_.instances.front().ownMatrix;
    }
    PartSubsetExtras SubsetExtras(bool reflected);
    bool FillIndexBuffer(const void* bytes, std::size_t size);

    DeviceSpecificModelData_& data_;
    Model_& model_;
    Object_& object_;
    gfx::Device& device_;
    ZVRenderParams* context_;
    const MirrorPassInfo* mirror_;

    SceneEffect* effect_ = nullptr;
    std::int32_t passMode_ = kPassNormal;
    bool flipped_ = false;
    bool deformed_ = false;
    math::Mat4 world_;
    math::Mat4 reflection_;
    std::vector<std::shared_ptr<gfx::VertexBuffer>> lineStreams_;  // per chunk, for edge parts
    std::shared_ptr<gfx::IndexBuffer> sharedIndices_;

    APXMesh_* bound_ = nullptr;
    bool boundHadLines_ = false;
    Material_* cachedMaterial_ = nullptr;
    int passCount_ = 1;

    SetupObject setupObject_;
    SetupDrawContext setupDraw_;
    bool animationRunning_ = false;
    MaterialSetupContext setup_;
};

void ModelDraw::Run() {
    passMode_ = static_cast<std::int32_t>(model_.drawSettings.passMode);
    if (passMode_ == kPassWeighted && object_.passExcluded != 0) {
        return;
    }
    deformed_ = !object_.deformations().empty();
    world_ = object_.world();
    flipped_ = object_.determinant() < 0;
    if (mirror_ != nullptr && mirror_->plane != nullptr) {
        flipped_ = !flipped_;
        reflection_ = math::Reflection(*mirror_->plane);
        world_ = world_ * reflection_;
    }
    PrepareEffect();
    RefineProgressiveMeshes();
    PrepareSetupInputs();
    PreparePass();

    const bool skipTransparent =
        passMode_ == kPassStencilWrite || passMode_ == kPassIdentificationOpaque;
    for (int outer = 0; outer < 2; ++outer) {
        if (outer == 1 && skipTransparent) {
            break;
        }
        for (int inner = 0; inner < 2; ++inner) {
            if (bound_ != nullptr) {
                Unbind(device_);
                bound_ = nullptr;
            }
            cachedMaterial_ = nullptr;
            for (std::uint32_t index = 0; index < model_.PartCount(); ++index) {
                DrawPart(index, outer == 1, inner == 1);
            }
        }
    }
    if (bound_ != nullptr) {
        Unbind(device_);
    }
    if (animationRunning_ && context_ != nullptr && context_->animated != nullptr) {
        *context_->animated = 1;
    }
}

// The lit or unlit technique of the engine's effect for this device, when there is one.
void ModelDraw::PrepareEffect() {
    EffectHolder* holder = EngineEffectHolder();
    EffectDeviceData* data = holder != nullptr ? holder->DeviceData(device_) : nullptr;
    if (data == nullptr || data->effect == nullptr) {
        return;
    }
    effect_ = data->effect.get();
    if (device_.GetRenderState(RenderState::Lighting) != 0) {
        SelectEffectTechnique(*data, 0, kLitTechnique);
        UploadLightsToEffect(context_, device_, *effect_);
    } else {
        SelectEffectTechnique(*data, 0, kUnlitTechnique);
    }
}

// Each chunk's progressive mesh follows the model's level of detail.
void ModelDraw::RefineProgressiveMeshes() {
    for (std::uint32_t index = 0; index < model_.chunkCount(); ++index) {
        if (ProgressiveMesh* progressive = model_.progressiveMesh(index)) {
            progressive->Refine(static_cast<std::uint32_t>(
                static_cast<double>(progressive->wedgeCapacity()) * model_.detailFactor));
        }
    }
}

// The chunk's progressive mesh in its current refinement when it has one, else the chunk. The
// refined meshes live on the engine's main device.
APXMesh_* ModelDraw::DrawnChunk(std::uint32_t index) const {
    ProgressiveMesh* progressive = model_.progressiveMesh(index);
    if (progressive != nullptr && progressive->chunk() != nullptr &&
        data_.device() == EngineMainDevice()) {
        return progressive->chunk();
    }
    return data_.Chunk(index);
}

void ModelDraw::BeginPass(int pass) {
    if (effect_ != nullptr) {
        effect_->BeginPass(static_cast<std::uint32_t>(pass));
    }
}

void ModelDraw::EndPass() {
    if (effect_ != nullptr) {
        effect_->EndPass();
    }
}

void ModelDraw::PrepareSetupInputs() {
    setupObject_.tint = object_.tint;
    setupObject_.tintColour = {object_.tintColour.x, object_.tintColour.y, object_.tintColour.z,
                               1.0f};
    setupObject_.alphaOverride = object_.alphaOverride;
    setupObject_.alphaFactor = object_.alphaFactor;
    setupObject_.inversePlacement = object_.inverseWorld();
    if (context_ != nullptr) {
        setupDraw_.fillColour = context_->fillColour;
        setupDraw_.variantKey = context_->alternativeKey;
        if (context_->alternativeMasks != nullptr) {
            for (std::uint32_t i = 0; i < context_->alternativeMasks->GetCount(); ++i) {
                setupDraw_.variantMasks.push_back(*context_->alternativeMasks->GetAt(i));
            }
        }
        setupDraw_.weight = context_->weight;
        setupDraw_.averageColour = context_->averageColour != 0;
        setupDraw_.animationRunning = &animationRunning_;
    }
    setup_.device = &device_;
    setup_.effect = effect_;
    setup_.states = model_.drawSettings.states;
    setup_.object = &setupObject_;
    setup_.passMode = passMode_;
    setup_.draw = context_ != nullptr ? &setupDraw_ : nullptr;
}

// Remembers the vertex streams of edge and outline parts, makes the index buffer they share and
// notes whether a see-through part is present.
void ModelDraw::PreparePass() {
    lineStreams_.assign(model_.chunkCount(), nullptr);
    std::size_t needed = 0;
    for (std::uint32_t index = 0; index < model_.PartCount(); ++index) {
        const PartRecord& part = model_.parts()[index];
        if (!part.edges.empty() || !part.outlines.empty()) {
            APXMesh_* chunk = data_.Chunk(part.chunkIndex);
            if (chunk != nullptr && part.chunkIndex < lineStreams_.size() &&
                lineStreams_[part.chunkIndex] == nullptr) {
                lineStreams_[part.chunkIndex] = chunk->currentVertexBuffer();
            }
            needed = std::max({needed, 2 * part.edges.size(), 4 * part.outlines.size()});
        }
        if (context_ != nullptr && context_->seeThroughPresent != nullptr &&
            *context_->seeThroughPresent == 0 && part.mirror) {
            const Material_* material = object_.EffectiveMaterial(index);
            if (material != nullptr && IsTransparentInCategory(*material, part.kind, context_)) {
                *context_->seeThroughPresent = 1;
            }
        }
    }
    if (needed != 0) {
        device_.CreateIndexBuffer(static_cast<std::uint32_t>(needed * 2), 0, gfx::Format::Index16,
                                  gfx::Pool::Managed, &sharedIndices_);
    }
}

void ModelDraw::DrawPart(std::uint32_t index, bool transparentPass, bool backPass) {
    const PartRecord& part = model_.parts()[index];
    if (part.faceCount == 0 && part.lineCount == 0) {
        return;
    }
    if (passMode_ == kPassWeighted) {
        const std::uint32_t category = part.kind & kKindMask;
        if ((part.passExcluded && object_.passId == model_.drawSettings.passId) ||
            category == 0xA000 || category == 0xB000) {
            return;
        }
    }
    Material_* material = object_.EffectiveMaterial(index);
    if (material == nullptr) {
        material = CurrentRoot()->GetDefaultMaterial();
    }
    material = ChooseVariant(material, context_);

    const float diffuseAlpha = material->colours.diffuse.a;
    const bool transparent = diffuseAlpha != 1.0f || object_.alphaOverride;
    if (transparent != transparentPass) {
        return;
    }
    if (backPass && !IsDoubleSided(material) && !object_.alphaOverride) {
        return;
    }
    const bool seeThrough =
        context_ != nullptr && IsTransparentInCategory(*material, part.kind, context_);
    const bool seeThroughPass = mirror_ != nullptr && mirror_->seeThroughPass != 0;
    const float effectiveAlpha = diffuseAlpha * (object_.alphaOverride ? object_.alphaFactor : 1);
    const bool finalMirror =
        mirror_ != nullptr && mirror_->finalMirrorPass != 0 && part.mirror && part.stencilId >= 2;
    // An opaque mirror lays itself over its reflection with the alpha of its transparency, as a
    // see-through part does, so that the reflection shows by the mirror's strength.
    const bool overReflection = finalMirror && !transparentPass && !object_.alphaOverride &&
                                (material->flags & material_flag::kTransparent) != 0;
    if (seeThrough && seeThroughPass) {
        device_.SetRenderState(RenderState::ZWriteEnable, 1u);
        device_.SetRenderState(RenderState::AlphaBlendEnable, 1u);
        if (mirror_->skipSeeThroughParts != 0) {
            return;
        }
    } else {
        // A mirror hides what lies behind it, also when it is blended over its reflection.
        device_.SetRenderState(RenderState::ZWriteEnable,
                               !transparentPass || effectiveAlpha > 0.8f || finalMirror ? 1u : 0u);
        device_.SetRenderState(RenderState::AlphaBlendEnable,
                               transparentPass || overReflection ? 1u : 0u);
        if (seeThroughPass && mirror_->skipOtherParts != 0) {
            return;
        }
    }
    if (mirror_ != nullptr && mirror_->stencilId >= 2 && seeThrough &&
        part.stencilId == mirror_->stencilId) {
        return;
    }

    APXMesh_* chunk = DrawnChunk(part.chunkIndex);
    const bool hasLines = !part.edges.empty() || !part.outlines.empty() || part.lineCount != 0;
    if (part.faceCount != 0 && chunk != nullptr &&
        (chunk != bound_ || (boundHadLines_ && !hasLines))) {
        if (bound_ != nullptr) {
            Unbind(device_);
        }
        if (chunk != data_.Chunk(part.chunkIndex)) {
            chunk->SelectVariant(-1);  // a refined mesh is drawn from its own buffers
        }
        BindChunkBuffers(*chunk, backPass);
        bound_ = chunk;
        boundHadLines_ = hasLines;
    }
    device_.SetFvf(model_.fvf());

    math::Mat4 partWorld = world_;
    if (part.animationNode != PartRecord::kNoNode) {
        animationRunning_ = true;
        if (AnimationStruct_TYP* animation = model_.animation()) {
            partWorld =
                EvaluateAnimationMatrix(*animation, static_cast<std::uint32_t>(part.animationNode),
                                        nullptr, object_.animationTime) *
                world_;
        }
    } else if (part.planar && !flipped_ && !deformed_ && !IsDoubleSided(material) &&
               !object_.alphaOverride) {
        if (math::DotCoord(part.partPlane, model_.eyePoint) < 0.0f) {
            return;  // a one-sided flat part seen from behind
        }
    }
    UploadTransformsToEffect(device_, effect_, partWorld);
    if (effect_ != nullptr) {
        effect_->SetInt("UseBackFace", backPass ? 1 : 0);
    }
    const bool cullsCounterClockwise = flipped_ ? !backPass : backPass;
    device_.SetRenderState(RenderState::CullMode, cullsCounterClockwise
                                                      ? gfx::Cull::CounterClockwise
                                                      : gfx::Cull::Clockwise);

    const bool seeThroughSetUp = seeThroughPass || overReflection;
    if (seeThroughSetUp != setup_.seeThrough) {
        setup_.seeThrough = seeThroughSetUp;
        cachedMaterial_ = nullptr;
    }
    setup_.complete = true;
    if (passMode_ == kPassIdentification || passMode_ == kPassIdentificationOpaque) {
        setup_.identification = EncodePickColour(object_.option, index);
        cachedMaterial_ = nullptr;
    }
    // A baked light buffer is laid over the part; a double-sided part's buffer belongs to the
    // side it was baked for. Copies of their own draw with the first copy's buffer.
    Texture_* lightBuffer = nullptr;
    if (FirstInstanceHasOwnMatrix()) {
        const LightBuf* own = object_.instances.front().lightBuffer;
        lightBuffer = own != nullptr ? own->texture : nullptr;
    } else {
        lightBuffer = PartLightBufferTexture(object_, index);
        if (lightBuffer != nullptr && IsDoubleSided(material) &&
            object_.lightBufs[index]->shadowRecordFlag != (backPass ? 1 : 0)) {
            lightBuffer = nullptr;
        }
    }
    setup_.instance = FirstInstanceHasOwnMatrix();
    if (lightBuffer != setup_.lightBuffer) {
        setup_.lightBuffer = lightBuffer;
        cachedMaterial_ = nullptr;
    }
    if (material != cachedMaterial_) {
        SetUpMaterial(*material, index, effectiveAlpha);
    }
    if (effect_ != nullptr) {
        std::uint32_t passes = 0;
        effect_->Begin(&passes);
        passCount_ = static_cast<int>(passes);
    }

    if (part.faceCount != 0 && chunk != nullptr) {
        if (!part.outlines.empty()) {
            DrawOutlinePart(part, index, *chunk, object_.EffectiveMaterial(index), transparent);
        } else if (!part.edges.empty()) {
            DrawEdgePart(part, index, *chunk);
        } else {
            DrawFilledPart(part, index, *chunk);
        }
    }
    DrawLineStream(part);
    if (effect_ != nullptr) {
        effect_->End();
    }
    if (!setup_.complete) {
        object_.drawn = 0;
    }
}

void ModelDraw::SetUpMaterial(Material_& material, std::uint32_t, float effectiveAlpha) {
    device_.SetRenderState(RenderState::AlphaRef, 0xFEu);
    device_.SetRenderState(RenderState::AlphaFunc, gfx::Compare::NotEqual);
    passCount_ = ApplyMaterialFixedFunction(material, setup_);
    cachedMaterial_ = &material;
    // Opaque enough to cut out the nearly invisible texels instead of blending them.
    const bool keepsBlending =
        (material.flags & (material_flag::kTransparent | material_flag::kAlphaTest)) != 0;
    if (passMode_ == kPassIdentification || passMode_ == kPassIdentificationOpaque) {
        // Colour codes are written whole: their alpha holds part bits, not coverage.
        device_.SetRenderState(RenderState::AlphaTestEnable, 0u);
        device_.SetRenderState(RenderState::AlphaBlendEnable, 0u);
    } else if (passMode_ < kPassFirstWithoutAlphaUpgrade && !keepsBlending &&
               effectiveAlpha > 0.8f) {
        device_.SetRenderState(RenderState::AlphaRef, 0x4Cu);
        device_.SetRenderState(RenderState::AlphaTestEnable, 1u);
        device_.SetRenderState(RenderState::AlphaFunc, gfx::Compare::Greater);
    }
}

bool ModelDraw::FillIndexBuffer(const void* bytes, std::size_t size) {
    if (sharedIndices_ == nullptr || size > sharedIndices_->Size()) {
        return false;
    }
    void* target = nullptr;
    if (sharedIndices_->Lock(0, static_cast<std::uint32_t>(size), &target) != base::kOk) {
        return false;
    }
    std::memcpy(target, bytes, size);
    sharedIndices_->Unlock();
    return true;
}

void ModelDraw::DrawOutlinePart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk,
                                Material_* material, bool transparent) {
    const bool lights = context_ != nullptr && context_->sceneLightCount != 0;
    if (passMode_ != kPassFillColour) {
        device_.SetRenderState(RenderState::ZWriteEnable, 1u);
        device_.SetRenderState(RenderState::AlphaBlendEnable, 0u);
        gfx::Material fill;
        fill.ambient = {1, 1, 1, 1};
        device_.SetMaterial(fill);
        device_.SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Disable);
        device_.SetRenderState(RenderState::Ambient,
                               context_ != nullptr ? context_->fillColour : 0);
    }
    const bool excluded = lights && IsStencilMaskedKind(part.kind);
    if (bound_ != &chunk) {
        BindChunkBuffers(chunk, false);
        bound_ = &chunk;
        boundHadLines_ = true;
    }
    if ((context_ != nullptr && context_->outlineFill != 0) || !transparent) {
        DrawPartSubset(device_, chunk, index, {false, excluded, 0}, SubsetExtras(false));
    }
    gfx::Material line;
    const gfx::Color c = context_ != nullptr ? context_->lineColour : 0xFF000000;
    line.emissive = gfx::ToColorValue(c);
    device_.SetMaterial(line);
    device_.SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Disable);
    if (FillIndexBuffer(part.outlines.data(), part.outlines.size() * 8)) {
        device_.SetStreamSource(lineStreams_[part.chunkIndex], 0, model_.vertexSize());
        device_.SetIndices(sharedIndices_);
        DrawOutlineRecords(device_, part.outlines, part.outlineSegments);
        bound_ = nullptr;  // the chunk's own buffers are bound again by the next part
    }
    if (material != nullptr) {
        device_.SetMaterial(DeviceMaterial(material->colours));
    }
}

void ModelDraw::DrawEdgePart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk) {
    if (!FillIndexBuffer(part.edges.data(), part.edges.size() * 4)) {
        return;
    }
    device_.SetStreamSource(lineStreams_[part.chunkIndex], 0, model_.vertexSize());
    device_.SetIndices(sharedIndices_);
    bound_ = nullptr;
    if (const mesh::AttributeRange* range = chunk.RangeOf(index)) {
        for (int pass = 0; pass < passCount_; ++pass) {
            BeginPass(pass);
            device_.DrawIndexedPrimitive(gfx::PrimitiveType::LineList, 0, range->vertexStart,
                                         range->vertexCount, 0,
                                         static_cast<std::uint32_t>(part.edges.size()));
            EndPass();
        }
    }
}

// The render records and instances drawn with a part. They leave the device with other
// material and texture states than the part's, so the next part sets its material up again.
PartSubsetExtras ModelDraw::SubsetExtras(bool reflected) {
    PartSubsetExtras extras;
    extras.setup = &setup_;
    extras.records = model_.renderRecords();
    extras.instances = object_.instances;
    extras.mirror =
        reflected && mirror_ != nullptr && mirror_->plane != nullptr ? &reflection_ : nullptr;
    if (!extras.records.empty() || !extras.instances.empty()) {
        cachedMaterial_ = nullptr;
    }
    return extras;
}

void ModelDraw::DrawFilledPart(const PartRecord& part, std::uint32_t index, APXMesh_& chunk) {
    PartStencil stencil;
    stencil.write = passMode_ == kPassStencilWrite || passMode_ == kPassStencilWriteUntextured;
    stencil.test = mirror_ != nullptr && mirror_->stencilTest != 0;
    stencil.reference =
        mirror_ != nullptr && mirror_->plane != nullptr ? mirror_->stencilId : part.stencilId;
    const bool lights = context_ != nullptr && context_->sceneLightCount != 0;
    if (passMode_ == kPassStencilWriteUntextured) {
        stencil.reference = 1;
    } else if (lights && IsStencilMaskedKind(part.kind)) {
        stencil.test = true;
        stencil.reference = 0;
    }
    const PartSubsetExtras extras = SubsetExtras(true);
    for (int pass = 0; pass < passCount_; ++pass) {
        BeginPass(pass);
        DrawPartSubset(device_, chunk, index, stencil, extras);
        EndPass();
    }
}

void ModelDraw::DrawLineStream(const PartRecord& part) {
    if (model_.lineVertexCount() == 0 || part.lineCount == 0 || !part.outlines.empty()) {
        return;
    }
    APXMesh_* first = data_.Chunk(0);
    if (first == nullptr || first->currentLineBuffer() == nullptr) {
        return;
    }
    device_.SetStreamSource(first->currentLineBuffer(), 0, model_.vertexSize());
    bound_ = nullptr;
    for (int pass = 0; pass < passCount_; ++pass) {
        BeginPass(pass);
        const math::Mat4* reflection =
            mirror_ != nullptr && mirror_->plane != nullptr ? &reflection_ : nullptr;
        DrawPartLines(device_, part.firstLineVertex, part.lineCount, object_.instances, reflection,
                      effect_);
        EndPass();
    }
}

}  // namespace

void DrawModelData(DeviceSpecificModelData_& data, ZVRenderParams* context,
                   const MirrorPassInfo* mirror) {
    if (AllGlobals_* root = CurrentRoot()) {
        root->GetDefaultMaterial();
    }
    if (data.model() == nullptr || data.model()->currentObject() == nullptr ||
        data.device() == nullptr) {
        return;
    }
    ModelDraw(data, context, mirror).Run();
}

bool IsTransparentInCategory(const Material_& material, std::uint32_t kind,
                             const ZVRenderParams* context) {
    if ((material.flags & material_flag::kTransparent) == 0 || kind == 0 || context == nullptr ||
        context->categoryLevel == 0) {
        return false;
    }
    if (context->minimumTransparency > material.transparency) {
        return false;
    }
    static constexpr std::uint32_t kLevel1[] = {0x80000000u, 0x5000, 0x11000, 0x13000};
    static constexpr std::uint32_t kLevel2[] = {0x2000, 0x3000, 0x6000};
    static constexpr std::uint32_t kLevel3[] = {0xA000, 0xB000, 0xF000, 0xE000, 0x9000, 0x8000};
    const std::uint32_t category = kind & kKindMask;
    const auto in = [category](const auto& list) {
        return std::find(std::begin(list), std::end(list), category) != std::end(list);
    };
    switch (context->categoryLevel) {
        case 1:
            return in(kLevel1);
        case 2:
            return in(kLevel1) || in(kLevel2);
        case 3:
            return in(kLevel1) || in(kLevel2) || in(kLevel3);
        default:
            return false;
    }
}
