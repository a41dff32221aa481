#pragma once
// Backdrops: pictures that stand in the scene as flat, textured rectangles (a garden behind a
// house, a person, a tree). A backdrop keeps its placement record, the image's name, the keyed
// image, the texture made from it and, optionally, a material of its own. The document keeps a
// list of them with their engine objects and stores them in renderer projects.
//
// The placement record is 81 packed little-endian bytes and is stored as it is; its stored form
// follows it with the image name (docs/project-files.md).

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "platform/math/matrix.h"

namespace converter {

class Ck4vConvDoc;

#pragma pack(push, 1)
struct BackDropPlacement {
    std::uint32_t version = 1;
    std::uint32_t recordSize = 81;
    float x = 0, y = 0, z = 0;  // the picture's centre; z is the height above ground
    float width = 1.0f;
    float height = 1.0f;
    std::uint8_t keepAspect = 1;  // the height follows the image's aspect ratio
    float rotationZ = 0;
    float rotationX = 0;
    std::uint8_t billboard = 0;  // the engine turns the object towards the camera
    std::uint8_t projected = 0;  // shows the document's background projected onto it
    std::uint8_t useImageAlpha = 1;
    std::uint8_t colourKeyOn = 0;
    std::uint32_t keyColour = 0xFF000000;
    std::uint32_t keyTolerance = 0xFF0A0A0A;  // per channel
    float alphaThreshold = 0;                 // 0..1
    std::uint32_t materialReference = 0;      // written when saving
    std::uint8_t alignToSurface = 0;
    float rotationY = 0;
    std::uint8_t reserved[19] = {};
};
#pragma pack(pop)
static_assert(sizeof(BackDropPlacement) == 81);

// Turns names and materials into the ids a project stores, and back.
class BackDropReferenceCollector {
  public:
    virtual std::uint32_t StringId(const std::string& text) = 0;
    virtual std::uint32_t MaterialId(Material_* material) = 0;

  protected:
    ~BackDropReferenceCollector() = default;
};
class BackDropReferenceResolver {
  public:
    virtual std::string Text(std::uint32_t stringId) = 0;
    // The material of the id with a reference for the caller; null when there is none.
    virtual Material_* Material(std::uint32_t materialId) = 0;

  protected:
    ~BackDropReferenceResolver() = default;
};

// What keying a picture found: the texture made from it, and whether any pixel was see-through.
struct KeyedTexture {
    zoruvis::zvhTextureWrapper texture;
    bool hasTransparency = false;
};

// Keys the picture in place (made 32-bit ARGB first): pixels matching the key colour within
// the tolerance (both bounds inclusive) and pixels at or below the alpha threshold become
// see-through. With `forceOpaque` every other pixel becomes opaque and see-through ones become
// white with alpha 1, and the texture keeps that white beyond its edges.
KeyedTexture PrepareKeyedImage(bool forceOpaque, const std::string& name, QImage& image,
                               bool colourKeyOn, bool useImageAlpha, float alphaThreshold,
                               std::uint32_t keyColour, std::uint32_t keyTolerance);

// A material that shows the background on one face's part as the view sees it, projected from
// the view; null when the background or the material cannot be made.
zoruvis::zvhMaterialWrapper ProjectBackground(const BackgroundSettings& background, Object_* object,
                                              std::uint32_t part, std::uint32_t face, View_* view);

struct PickRecord;

// What the backdrop dialog shows of a backdrop.
struct BackDropDescription {
    math::Vec3 position;
    float width = 0;
    // With keep aspect, the height that the picture's shape gives the width.
    float height = 0;
    // The material it is drawn with; none while it is projected.
    zoruvis::zvhMaterialWrapper material;
    float rotationX = 0;
    float rotationY = 0;
    float rotationZ = 0;
    bool billboard = false;
    bool projected = false;
};

class CBackDrop {
  public:
    // The defaults, with width and height scaled.
    explicit CBackDrop(float scale = 1.0f);
    // The record's bytes as they are; the defaults without one.
    explicit CBackDrop(const BackDropPlacement* placement);

    // The picture of the name (the document's own pictures first, then the file); an
    // unreadable one leaves the backdrop without picture and texture, but with the name.
    void LoadImage(Ck4vConvDoc& document, const std::string& name);
    void SetPosition(float x, float y, float z);
    // Stands the picture on the picked point, turned towards the camera (the eye P seen from
    // the target Q). With align to surface it lies instead a hundredth above the hit face,
    // turned to face along the face's normal; a face the engine cannot give leaves it facing
    // the camera.
    void PlaceAtPick(const PickRecord& pick, math::Vec3 cameraP, math::Vec3 cameraQ);
    // Turns the picture about z so that it faces from Q towards P.
    void FaceTowards(math::Vec3 cameraP, math::Vec3 cameraQ);
    BackDropDescription GetDescription() const;
    BackDropPlacement& Placement() { return placement_; }
    const BackDropPlacement& Placement() const { return placement_; }
    const std::string& GetFileName() const { return fileName_; }
    // The name after its last separator.
    std::string GetFileTitle() const;
    bool HasImage() const { return !image_.isNull(); }
    // The keyed picture.
    const QImage& Image() const { return image_; }
    bool HasTransparency() const { return hasTransparency_; }
    Texture_* GetTexture() const { return texture_.Get(); }

    // The stored form: the record, then the name (inline without a collector, else its string
    // id); the record's material id is set from the collector.
    std::vector<std::uint8_t> SaveToBuffer(BackDropReferenceCollector* collector);
    // False for a blob shorter than the record.
    bool LoadFromBuffer(Ck4vConvDoc& document, std::span<const std::uint8_t> blob,
                        BackDropReferenceResolver* resolver);

    // The material it is drawn with: its own, else a new default image material.
    zoruvis::zvhMaterialWrapper GetMaterial() const;
    void SetMaterial(Material_* material);
    bool IsProjected() const { return placement_.projected != 0; }
    bool IsBillboard() const { return placement_.billboard != 0; }
    // Scaling, rotations about y, x and z, then the position; with keep aspect the stored
    // height is fitted to the texture first.
    math::Mat4 BuildTransform();
    // A unit square in the x-z plane with the material, placed by BuildTransform; null when
    // the engine cannot make it.
    zoruvis::zvhObjectWrapper CreateObject();
    // For a projected backdrop: gives the object the document's background projected onto it
    // as the view sees it. False when nothing was applied.
    bool ApplyProjectedMaterial(const BackgroundSettings* background, View_* view,
                                Object_* object) const;

  private:
    void UpdateTexture();

    BackDropPlacement placement_;
    std::string fileName_;
    QImage image_;
    zoruvis::zvhTextureWrapper texture_;
    zoruvis::zvhMaterialWrapper material_;
    bool hasTransparency_ = false;
};

// A new backdrop of the picture standing on the point, facing the camera (from Q towards P),
// an eighth of the extent wide (rounded to two significant digits).
std::unique_ptr<CBackDrop> CreateBackDropAt(Ck4vConvDoc& document, math::Vec3 point,
                                            math::Vec3 cameraP, math::Vec3 cameraQ,
                                            const std::string& name, float extent);

// The name stored at the position: a string id through the resolver, else a length and the
// characters. "<<Error reading string>>" when the blob ends too soon.
std::string ReadBlobString(BackDropReferenceResolver* resolver, std::span<const std::uint8_t> blob,
                           std::size_t& position);

}  // namespace converter
