// A material that lays a projected backdrop's picture onto an object as the view sees it, so
// that the object looks painted with the part of the backdrop behind it.

#include <limits>

#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/render/background.h"
#include "engine/render/background_pass.h"
#include "engine/render/view.h"
#include "engine/resources/colour_words.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

base::HResult ZVCreateProjectedMaterial(Object_* object, std::uint32_t /*part*/,
                                        std::uint32_t /*face*/, std::uint32_t /*viewWord*/,
                                        View_* view, Background_* projector, Material_** out) {
    if (object == nullptr || out == nullptr || view == nullptr || projector == nullptr) {
        return base::kInvalidArg;
    }
    *out = nullptr;
    Texture_* picture = projector->picture();
    ObjectProjection projection;
    if (!IsProjectedBackgroundKind(projector->kind()) || picture == nullptr ||
        !ComputeObjectProjection(*projector, view, &projection) || projection.xe == projection.xs ||
        projection.ye == projection.ys) {
        return base::kFail;
    }
    math::Mat4 viewProjection;
    if (view->GetViewProjectionMatrix(&viewProjection) < 0) {
        return base::kFail;
    }
    math::Mat4 world;
    {
        const Object_::BillboardTurn turn(*object, *view);
        world = object->world();
    }
    const ObjectProjection& p = projection;
    math::Mat4 matrix =
        world * viewProjection * math::Translation({-p.xs, -p.ys, 0}) *
        math::Scaling({(p.ue - p.us) / (p.xe - p.xs), (p.ve - p.vs) / (p.ye - p.ys), 0}) *
        math::Translation({p.us, p.vs, 0});
    // A projected transform is told by a non-zero element in row 1, column 4; where the
    // object's x axis has no depth in the view it would be 0, and gets a negligible value.
    if (matrix.m[0][3] == 0.0f) {
        matrix.m[0][3] = std::numeric_limits<float>::min();
    }

    MaterialDesc desc = ZeroedMaterialDesc();
    InitMaterialDesc(desc);
    desc.colours.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    desc.colours.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    // The object is to look like the picture behind it, whatever the lights: the lit colour
    // saturates at white, so the picture shows unshaded.
    desc.colours.emissive = {1.0f, 1.0f, 1.0f, 1.0f};
    desc.hasBaseTransform = true;
    desc.baseTransform.matrix = matrix;
    desc.baseTransform.addressU = p.addressU;
    desc.baseTransform.addressV = p.addressV;
    const ColourF& c = projector->settings().colour1;
    desc.baseTransform.borderColour = ColorToArgb(c);
    Material_* material = nullptr;
    const base::HResult result = ZVCreateMaterialFromDesc(&desc, &material);
    if (result < 0) {
        return result;
    }
    // The picture itself, whether or not it was loaded from a file.
    material->SetBaseTexture(picture, false);
    *out = material;
    return base::kOk;
}
