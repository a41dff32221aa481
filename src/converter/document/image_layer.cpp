#include "converter/document/image_layer.h"

#include "converter/document/backdrop.h"
#include "engine/resources/material_desc.h"
#include "engine/zv_api.h"

namespace converter {

namespace {

// Texture coordinates beyond the picture show the border, so that the quad shows the picture
// once.
constexpr std::uint32_t kBorderAddress = 4;
// A picture wider than this share of the view is laid across its middle instead.
constexpr float kWidestShare = 0.8f;

zoruvis::zvhMaterialWrapper MakeLayerMaterial() {
    MaterialDesc desc;
    // Just below one, so that the layer is drawn blended and its picture's alpha counts.
    desc.colours.diffuse = {1, 1, 1, 0.99999f};
    desc.colours.ambient = {1, 1, 1, 1};
    desc.hasBaseTransform = true;
    desc.baseTransform.matrix = math::Mat4::Identity();
    desc.baseTransform.addressU = kBorderAddress;
    desc.baseTransform.addressV = kBorderAddress;
    zoruvis::zvhMaterialWrapper made;
    if (!base::Succeeded(ZVCreateMaterialFromDesc(&desc, made.GetAddress()))) {
        return {};
    }
    return made;
}

}  // namespace

PlayerLayerRecord ToPlayerLayer(const ImageLayerRecord& layer, bool inFront) {
    PlayerLayerRecord record;
    static_cast<LayerGeometry&>(record) = layer;
    record.imageWidth = static_cast<float>(layer.image.width());
    record.imageHeight = static_cast<float>(layer.image.height());
    record.inFront = inFront;
    record.material = layer.material;
    return record;
}

std::optional<LayerPixelRect> LayerRectOnView(const ImageLayerRecord& layer, View_* view,
                                              ui::Size client) {
    return PlaceLayer(ToPlayerLayer(layer, false), view, static_cast<float>(client.width),
                      static_cast<float>(client.height));
}

bool ImageLayerRecord::CreateTextureFromImage() {
    if (image.isNull()) {
        return false;
    }
    zoruvis::zvhMaterialWrapper target = material.IsValid() ? material : MakeLayerMaterial();
    if (!target.IsValid()) {
        return false;
    }
    // The layer keeps its picture as it is; keying works on a copy.
    QImage copy = image.copy();
    const std::uint32_t tolerance = (keyTolerance[0] & 0xFFu) << 16 |
                                    (keyTolerance[1] & 0xFFu) << 8 | (keyTolerance[2] & 0xFFu);
    const KeyedTexture keyed = PrepareKeyedImage(false, path, copy, colourKeyOn != 0, false, 0.0f,
                                                 keyColour, colourKeyOn != 0 ? tolerance : 0);
    if (!keyed.texture.IsValid() ||
        ZVSetMaterialTexture(target.Get(), 0, keyed.texture.Get()) != base::kOk) {
        return false;
    }
    material = target;
    return true;
}

std::unique_ptr<ImageLayerRecord> MakeImageLayer(const std::string& path, QImage image,
                                                 ui::Size view) {
    if (image.isNull() || view.width <= 0 || view.height <= 0) {
        return nullptr;
    }
    auto layer = std::make_unique<ImageLayerRecord>();
    layer->path = path;
    const float rw = static_cast<float>(image.width()) / static_cast<float>(view.width);
    const float rh = static_cast<float>(image.height()) / static_cast<float>(view.height);
    layer->image = std::move(image);
    layer->right = rw;
    layer->bottom = rh;
    if (rw > kWidestShare) {
        const float margin = (1.0f - kWidestShare) / 2;
        layer->left = margin;
        layer->top = margin;
        layer->right = 1.0f - margin;
        // The picture keeps its shape: its height is its width's share of the view times rh / rw.
        layer->bottom = margin + rh * kWidestShare / rw;
    }
    if (!layer->CreateTextureFromImage()) {
        return nullptr;
    }
    return layer;
}

std::vector<PlayerLayerRecord> BuildPlayerLayers(const ImageLayerList& back,
                                                 const ImageLayerList& front,
                                                 const NeedleMarker& marker) {
    std::vector<PlayerLayerRecord> records;
    std::optional<std::size_t> marked;
    const auto add = [&](const ImageLayerRecord& layer, bool inFront) {
        if (&layer == marker.marked) {
            marked = records.size();
        }
        records.push_back(ToPlayerLayer(layer, inFront));
    };
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        if (*it != nullptr && (*it)->visible != 0) {
            add(**it, false);
        }
    }
    for (const auto& layer : front) {
        if (layer != nullptr && layer->visible != 0) {
            add(*layer, true);
        }
    }
    if (marked && marker.marked->pinned != 0 && marker.picture != nullptr) {
        PlayerLayerRecord record = ToPlayerLayer(*marker.picture, true);
        record.pinned = 0;
        record.marksNeedleOf = marked;
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace converter
