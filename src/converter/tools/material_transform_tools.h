#pragma once
// Tools that drag the texture of a part's material: scale it, turn it, or slide it along the
// face. The drag starts at the button press over a part with a texture placement that is not
// projective, changes the material itself on every move (so every part that wears it follows),
// and is kept at the release. A drag that ends any other way (Escape, another tool, the view
// closing, the mouse taken away) gives the material back the description it had at the press.

#include <cstdint>
#include <optional>

#include "converter/tools/tool.h"
#include "engine/resources/material_desc.h"
#include "engine_client/handles.h"
#include "platform/math/types.h"

namespace converter {

// How the drag changes the placement: at most one of the three is given.
struct TexturePlacementChange {
    std::optional<float> angle;
    std::optional<math::Vec2> pan;
    std::optional<math::Vec2> scale;
};

// The texture matrix with the change applied to the texture's placement on the part (the
// inverse of the matrix): turned, slid or scaled about its origin.
math::Mat4 ComposeTexTransform(const math::Mat4& source, const TexturePlacementChange& change);

// A point through the upper 4 x 3 part of the matrix, with its translation, without division.
math::Vec3 TransformPointAffine(math::Vec3 point, const math::Mat4& matrix);

// The map from world space to the face's texture coordinates, from its corners and their
// texture coordinates; none for a degenerate face.
std::optional<math::Mat4> FaceTextureFrame(const math::Vec3 corners[3], const math::Vec2 uvs[3]);

class CToolMaterialTransform : public CToolImpl {
  public:
    CToolMaterialTransform(CPlayerControl* control, std::uint32_t commandId,
                           std::uint32_t cursorImage);
    ~CToolMaterialTransform() override;

    bool IsFinished() const override { return dragCount_ > 0; }
    bool WantsMouseMoves() const override { return true; }
    bool NeedsRedraw() const override { return true; }
    bool ExecutesOnButtonUp() const override { return false; }
    bool KeepsViewState() const override { return true; }
    bool CanExecuteAt(ui::Point point, const PickRecord& pick) override;
    bool OnClick(ui::Point point, const PickRecord& pick) override;
    bool OnMouseMove(ui::Point point, const PickRecord& pick) override;
    bool Execute(ui::Point point, const PickRecord& pick) override;
    bool Reset() override;

    bool IsDragging() const { return dragCount_ > 0; }

  protected:
    // The change that the mouse at the point makes, from the press on; none changes nothing.
    virtual std::optional<TexturePlacementChange> ChangeAt(ui::Point point) = 0;
    // The mouse's way up the screen since the press, in screen heights.
    float RiseInScreenHeights(ui::Point point) const;
    ui::Point StartPoint() const { return startPoint_; }
    math::Vec3 StartHit() const { return startHit_; }
    Object_* HitObject() const { return object_.Get(); }
    std::uint32_t HitPart() const { return part_; }
    std::uint32_t HitFace() const { return face_; }

  private:
    void RestoreSavedMaterial();

    std::int32_t dragCount_ = 0;
    zoruvis::zvhMaterialWrapper picked_;
    zoruvis::zvhObjectWrapper object_;
    MaterialDesc saved_;
    MaterialDesc working_;
    std::uint32_t part_ = 0;
    std::uint32_t face_ = 0;
    math::Vec3 startHit_;
    ui::Point startPoint_;
    bool committed_ = false;
};

// Dragging up by the screen's height makes the texture e^4 times smaller on the part.
class CToolMaterialScale : public CToolMaterialTransform {
  public:
    explicit CToolMaterialScale(CPlayerControl* control);

  protected:
    std::optional<TexturePlacementChange> ChangeAt(ui::Point point) override;
};

// Dragging over the screen's height turns the texture once.
class CToolMaterialRotate : public CToolMaterialTransform {
  public:
    explicit CToolMaterialRotate(CPlayerControl* control);

  protected:
    std::optional<TexturePlacementChange> ChangeAt(ui::Point point) override;
};

// The texture follows the mouse along the plane of the face it was taken at.
class CToolMaterialMovePan : public CToolMaterialTransform {
  public:
    explicit CToolMaterialMovePan(CPlayerControl* control);

  protected:
    std::optional<TexturePlacementChange> ChangeAt(ui::Point point) override;
};

}  // namespace converter
