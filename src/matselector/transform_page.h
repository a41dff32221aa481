#pragma once
// The transform page of a texture slot: the slot's matrix edited as a placement, by typing or
// by dragging three handles (offset, scale, rotation). A zero scale is refused: it would leave
// the slot without a matrix.

#include "matselector/selector_page.h"

namespace matselector {

// What the two transform pages share: the three handles that the page hit-tests itself (they
// are disabled windows), the cursor over them, and the drag that moves, scales or turns.
class CZMTransformHandles : public CZMPage {
  public:
    static constexpr std::uint32_t kIdOffsetHandle = 19063;
    static constexpr std::uint32_t kIdScaleHandle = 19065;
    static constexpr std::uint32_t kIdRotationHandle = 19067;

    enum class DragMode { kNone = 0, kOffset = 1, kScale = 2, kRotation = 3 };

    using CZMPage::CZMPage;

    void SetEnabled(bool enabled);

  protected:
    // One step of a drag by (dx, dy) pixels from the remembered point; false when it changed
    // nothing. `rememberPoint` says whether the next step counts from here.
    virtual bool DragBy(DragMode mode, int dx, int dy, bool& rememberPoint) = 0;

    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    // Over a handle, or while dragging one, the cursor shows what the handle does.
    void OnSetCursor(ui::Point client) override;

  private:
    DragMode HandleAt(ui::Point point) const;

    DragMode dragMode_ = DragMode::kNone;
    ui::Point pressPoint_{};
    bool enabled_ = true;
};

class CZMTransform : public CZMTransformHandles {
  public:
    static constexpr std::uint32_t kIdScaleX = 19053;
    static constexpr std::uint32_t kIdScaleY = 19054;
    static constexpr std::uint32_t kIdOffsetX = 19046;
    static constexpr std::uint32_t kIdOffsetY = 19050;
    static constexpr std::uint32_t kIdRotation = 19056;
    static constexpr std::uint32_t kIdKeepProportions = 19071;
    static constexpr std::uint32_t kIdResetOffset = 19075;
    static constexpr std::uint32_t kIdResetScale = 19077;
    static constexpr std::uint32_t kIdResetRotation = 19079;

    CZMTransform(MatSelectorEditState& state, std::uint32_t templateId, TextureSlot slot);

    bool KeepsProportions() const { return keepProportions_ != 0; }

  protected:
    void OnPageChanged(std::uint32_t senderId) override;
    bool OnCommand(ui::CommandId id) override;
    bool DragBy(DragMode mode, int dx, int dy, bool& rememberPoint) override;

  private:
    void ResetAndApply(void (*reset)(TexturePlacement&));
    TexturePlacement& Placement() const { return State().Slot(slot_).placement; }

    TextureSlot slot_;
    framework::CZFUFloatEdit* scaleXEdit_ = nullptr;
    framework::CZFUFloatEdit* scaleYEdit_ = nullptr;
    std::uint8_t keepProportions_ = 1;
    float proportion_ = 1;
};

// The object texture's transform page: its matrix as a placement in space (scale x and y,
// offset x, y and z, two turns), typed in or dragged with the same handles, with the same
// keep-proportions toggle and resets.
class CZMObjTransform : public CZMTransformHandles {
  public:
    static constexpr std::uint32_t kIdScaleX = CZMTransform::kIdScaleX;
    static constexpr std::uint32_t kIdScaleY = CZMTransform::kIdScaleY;
    static constexpr std::uint32_t kIdOffsetX = CZMTransform::kIdOffsetX;
    static constexpr std::uint32_t kIdOffsetY = CZMTransform::kIdOffsetY;
    static constexpr std::uint32_t kIdOffsetZ = 19258;
    static constexpr std::uint32_t kIdFirstAngle = CZMTransform::kIdRotation;
    static constexpr std::uint32_t kIdSecondAngle = 19254;

    CZMObjTransform(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    void OnPageChanged(std::uint32_t senderId) override;
    bool OnCommand(ui::CommandId id) override;
    bool DragBy(DragMode mode, int dx, int dy, bool& rememberPoint) override;

  private:
    void ResetAndApply(void (*reset)(ObjectTexturePlacement&));
    ObjectTexturePlacement& Placement() const { return State().objectPlacement; }

    framework::CZFUFloatEdit* scaleXEdit_ = nullptr;
    framework::CZFUFloatEdit* scaleYEdit_ = nullptr;
    std::uint8_t keepProportions_ = 1;
    float proportion_ = 1;
};

}  // namespace matselector
