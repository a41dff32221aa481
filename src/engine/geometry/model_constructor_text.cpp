// Extruded text, added as three indexed meshes: the faces looking along +z, those looking along
// -z and the sides, each under its own sub-group so that they sort apart inside their part.

#include <string_view>
#include <vector>

#include "engine/core/engine_root.h"
#include "engine/geometry/model_constructor.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

bool ModelConstructor_::AddText(const char* text, const mesh::TextFont& font, float deviation,
                                float extrusion) {
    const auto glyphs = mesh::ExtrudeText(text != nullptr ? std::string_view{text} : "", font,
                                          deviation, extrusion);
    if (!glyphs) {
        return false;
    }
    std::vector<float> positions(3 * glyphs->VertexCount());
    for (std::size_t v = 0; v < glyphs->VertexCount(); ++v) {
        const math::Vec3 p = glyphs->Position(v);
        positions[3 * v] = p.x;
        positions[3 * v + 1] = p.y;
        positions[3 * v + 2] = p.z;
    }
    // Faces are told apart by the normal of their first corner; caps have exactly (0, 0, +-1)
    // and sides exactly z = 0.
    for (const float normalZ : {1.0f, -1.0f, 0.0f}) {
        set_subGroup(subGroup() + 1);
        std::vector<std::uint32_t> indices;
        for (std::size_t f = 0; f < glyphs->FaceCount(); ++f) {
            const std::uint16_t* corners = &glyphs->indices[3 * f];
            if (glyphs->Normal(corners[0]).z == normalZ) {
                indices.insert(indices.end(), corners, corners + 3);
            }
        }
        AddMesh(positions.data(), indices.data(), static_cast<std::uint32_t>(indices.size() / 3),
                nullptr);
    }
    set_subGroup(0);
    return true;
}

namespace {

bool HasDevice() {
    AllGlobals_* root = StartedRoot();
    return root != nullptr && root->devices().mainGfxDevice() != nullptr;
}

}  // namespace

base::HResult ZVModelConstructorAddText(ModelConstructor_* constructor, const char* text,
                                        const mesh::TextFont* font, float deviation,
                                        float extrusion) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    if (!HasDevice()) {
        return kFail;
    }
    const mesh::TextFont sansSerif;
    return constructor->AddText(text, font != nullptr ? *font : sansSerif, deviation, extrusion)
               ? kOk
               : kFail;
}

base::HResult ZVModelConstructorAddTextWithFont(ModelConstructor_* constructor, const char* text,
                                                const char* faceName, std::int32_t height,
                                                float deviation, float extrusion) {
    (void)height;
    mesh::TextFont font;
    if (faceName != nullptr) {
        font.family = faceName;
    }
    return ZVModelConstructorAddText(constructor, text, &font, deviation, extrusion);
}
