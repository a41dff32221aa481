#include "engine_client/material_preview.h"

#include <cmath>

#include "engine/geometry/model.h"
#include "engine/loaders/loaded_part.h"
#include "engine_client/back_buffer_window.h"
#include "engine_client/scene_to_bitmap.h"
#include "engine_client/shape_builder.h"
#include "engine_client/simple_view.h"
#include "engine_client/view_fitting.h"

namespace zoruvis {

namespace {

constexpr int kCheckerCell = 10;
constexpr image::Argb kCheckerLight = 0xFFFFFFFF;
constexpr image::Argb kCheckerDark = 0xFF9A9A9A;

struct Quad {
    math::Vec3 corner[4];
    math::Vec2 uv[4];
};

// A model of quads in one material part; empty when the engine refuses it.
zvhModelWrapper ModelOfQuads(const std::vector<Quad>& quads, Material_* material) {
    GeometryArrays geometry;
    for (const Quad& quad : quads) {
        const auto base = static_cast<std::uint32_t>(geometry.positions.size());
        for (int i = 0; i < 4; ++i) {
            geometry.positions.push_back({quad.corner[i], quad.uv[i]});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
            geometry.indices.push_back(base + i);
        }
    }
    PartRecord part;
    part.faceCount = static_cast<std::uint32_t>(geometry.FaceCount());
    part.material = material;
    if (material != nullptr) {
        ZVMaterialAddRef(material);  // the part's own reference
    }
    geometry.parts.push_back(part);
    auto* model = new Model_();
    zvhModelWrapper wrapper;
    wrapper.Attach(model, false);
    if (base::Failed(model->BuildFromArrays(std::move(geometry), {}))) {
        wrapper.Release();
    }
    return wrapper;
}

// The unit cube, each face with the texture's full square.
std::vector<Quad> UnitCube() {
    constexpr std::uint32_t kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    constexpr math::Vec2 kSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Quad> quads;
    for (const auto& face : kFaces) {
        Quad quad;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t k = face[i];
            quad.corner[i] = {(k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f, (k & 4) ? 1.0f : 0.0f};
            quad.uv[i] = kSquare[i];
        }
        quads.push_back(quad);
    }
    return quads;
}

// A square in the plane y = `y`, facing -y, of half-side `half`.
Quad Square(float y, float half) {
    return {{{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}},
            {{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
}

image::Bitmap Checkerboard(int width, int height) {
    image::Bitmap board(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool light = ((x / kCheckerCell) + (y / kCheckerCell)) % 2 == 0;
            board.at(x, y) = light ? kCheckerLight : kCheckerDark;
        }
    }
    return board;
}

bool AppendObject(const zvhModelWrapper& model, std::vector<zvhObjectWrapper>* objects) {
    if (!model.IsValid()) {
        return false;
    }
    zvhObjectWrapper object(model.Get(), nullptr);
    if (!object.IsValid()) {
        return false;
    }
    objects->push_back(std::move(object));
    return true;
}

}  // namespace

bool BuildPreviewObjects(const zvhMaterialWrapper& material, bool useStoredPreview,
                         std::vector<zvhObjectWrapper>* objects) {
    if (!material.IsValid() || objects == nullptr) {
        return false;
    }
    if (useStoredPreview) {
        MaterialDesc desc;
        if (base::Succeeded(ZVGetMaterialDesc(material.Get(), &desc))) {
            zvhObjectWrapper stored;
            if (desc.modelName && !desc.modelName->empty()) {
                stored = zvhObjectWrapper(desc.modelName->c_str(), nullptr);
            }
            ZVClearMaterialDesc(&desc);
            if (stored.IsValid()) {
                objects->push_back(std::move(stored));
                return true;
            }
        }
    }
    // The cube goes through a model constructor, each face a texture group of its own.
    CzoruVisModelConstructor cube;
    for (const Quad& face : UnitCube()) {
        float corners[12];
        float pairs[8];
        for (int i = 0; i < 4; ++i) {
            corners[3 * i] = face.corner[i].x;
            corners[3 * i + 1] = face.corner[i].y;
            corners[3 * i + 2] = face.corner[i].z;
            pairs[2 * i] = face.uv[i].x;
            pairs[2 * i + 1] = face.uv[i].y;
        }
        if (!cube.AddQuad(material, corners, pairs) || !cube.SetTexGen(0)) {
            return false;
        }
    }
    zvhModelWrapper model;
    return cube.CreateModel(model, 0) && AppendObject(model, objects);
}

bool RenderPreview(const zvhMaterialWrapper& material, bool useStoredPreview, std::uint32_t passes,
                   image::Bitmap* target) {
    std::vector<zvhObjectWrapper> objects;
    return BuildPreviewObjects(material, useStoredPreview, &objects) &&
           RenderObjectsToBitmap(objects, nullptr, passes, target);
}

bool RenderPreviewOnPattern(const zvhMaterialWrapper& material, std::uint32_t passes,
                            image::Bitmap* target) {
    if (!material.IsValid() || target == nullptr || target->empty()) {
        return false;
    }
    std::vector<zvhObjectWrapper> objects;
    if (!AppendObject(ModelOfQuads({Square(0, 1)}, material.Get()), &objects)) {
        return false;
    }
    const image::Bitmap board = Checkerboard(target->width, target->height);
    zvhTextureWrapper texture(board, nullptr);
    if (!texture.IsValid()) {
        return false;
    }
    MaterialColours white;
    white.diffuse = white.ambient = {1, 1, 1, 1};
    white.emissive = {1, 1, 1, 1};
    const zvhMaterialWrapper boardMaterial(&white, texture.Get());
    // The board lies behind the square and fills the whole picture.
    if (!boardMaterial.IsValid() ||
        !AppendObject(ModelOfQuads({Square(1, 1.6f)}, boardMaterial.Get()), &objects)) {
        return false;
    }
    const math::Vec3 eye{0, -4, 0};
    const math::Vec3 target3{0, 0, 0};
    const math::Vec3 up{0, 0, 1};
    zvhViewWrapper view;
    if (base::Failed(
            ZVCreateView(&eye, &target3, &up, 0, 2.4f, 2.4f, 0.5f, 20.0f, view.GetAddress()))) {
        return false;
    }
    return RenderObjectsToBitmap(objects, &view, passes, target);
}

bool RenderObjectsToBitmap(const std::vector<zvhObjectWrapper>& objects, const zvhViewWrapper* view,
                           std::uint32_t passes, image::Bitmap* target) {
    if (target == nullptr || target->empty()) {
        return false;
    }
    std::uint32_t count = 0;
    Object_** handles = GetHandleArray(objects, &count);
    zvhViewWrapper used;
    if (view != nullptr && view->IsValid()) {
        ViewDesc desc;
        if (ReadViewDesc(view->Get(), &desc)) {
            used = MakeView(desc);
        }
    } else if (base::Succeeded(ZVCreateDefaultView(used.GetAddress())) && count > 0) {
        const math::Vec3 direction = DefaultViewDirection();
        FitViewToObjects(used, count, handles, &direction);
    }
    bool drawn = false;
    if (used.IsValid()) {
        ZVRenderParams params{};
        params.view = used.Get();
        params.headlight = 1;  // previews bring no lights of their own
        CZVSceneDrawerUser user(count, handles, 0, nullptr);
        image::Bitmap picture(target->width, target->height);
        CZVSceneToBitmap drawer(&user, params, &picture, nullptr);
        const auto factor = static_cast<std::int32_t>(std::lround(std::sqrt(passes)));
        if (factor > 1) {
            drawer.PrepareOversampling(factor);
        }
        drawn = drawer.RenderToImage();
        if (drawn) {
            *target = std::move(picture);
        }
    }
    FreeHandleArray(handles);
    return drawn;
}

Object_** GetHandleArray(const std::vector<zvhObjectWrapper>& objects, std::uint32_t* count) {
    *count = static_cast<std::uint32_t>(objects.size());
    if (objects.empty()) {
        return nullptr;
    }
    auto** array = new Object_*[objects.size() + 1];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        array[i] = objects[i].Get();
    }
    array[objects.size()] = nullptr;
    return array;
}

void FreeHandleArray(Object_** array) {
    delete[] array;
}

void ForEachHandle(const std::vector<zvhObjectWrapper>& objects,
                   const std::function<void(Object_*)>& callback) {
    for (const zvhObjectWrapper& object : objects) {
        callback(object.Get());
    }
}

void CollectPartMaterials(const std::vector<zvhObjectWrapper>& objects,
                          std::vector<zvhMaterialWrapper>* materials) {
    for (const zvhObjectWrapper& object : objects) {
        Material_** parts = nullptr;
        std::uint32_t count = 0;
        if (base::Failed(ZVGetObjectMaterials(object.Get(), &parts, &count))) {
            continue;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            materials->emplace_back(parts[i]);
        }
        auto** asParts = reinterpret_cast<LoadedPart_**>(parts);
        ZVReleasePartArray(&asParts, count);
    }
}

void ReplaceAllByClones(std::vector<zvhObjectWrapper>& objects) {
    for (zvhObjectWrapper& object : objects) {
        zvhObjectWrapper clone;
        if (base::Succeeded(ZVCloneObject(clone.GetAddress(), object.Get()))) {
            object = std::move(clone);
        }
    }
}

}  // namespace zoruvis
