#pragma once
// The view's options panel, shown at the top of the side panel: one part of the scene (chosen
// in its list, or the part the pointer was last over in the view) with its material on a pick
// button that opens the material selector, and buttons that copy the material, save it into
// the material library or start painting it onto other parts.

#include <cstdint>

#include "engine_client/handles.h"
#include "framework/dialog_impl.h"

namespace converter {

class CLoadedObjectSet;
class Ck4vConvChildView;
class Ck4vViewOptionsExpl;

// A part of the scene as one word: the object's index in the loaded set in the low 16 bits,
// the part's index in the high 16 bits.
constexpr std::uint32_t SubObjectCode(std::uint32_t objectIndex, std::uint32_t part) {
    return (part & 0xFFFFu) << 16 | (objectIndex & 0xFFFFu);
}
constexpr std::uint32_t SubObjectIndex(std::uint32_t code) {
    return code & 0xFFFFu;
}
constexpr std::uint32_t SubObjectPart(std::uint32_t code) {
    return code >> 16;
}

// The material the part wears; false for an object index outside the set, an empty object or
// a part without a material.
bool GetSubObjectMaterial(const CLoadedObjectSet& objects, std::uint32_t code,
                          zoruvis::zvhMaterialWrapper& material);

// Lists every part of every object the view's scene has loaded now, by its code.
class CExtSubObjNoCB final : public framework::CZFComboBoxTempl<std::uint32_t> {
  public:
    CExtSubObjNoCB(std::uint32_t& code, const Ck4vViewOptionsExpl& panel);

  protected:
    void Fill(std::uint32_t& code) override;

  private:
    const Ck4vViewOptionsExpl& panel_;
};

// The panel's material: a click opens the material selector on the part, whose edits show on
// the scene at once.
class CMatPickBtn final : public framework::CZFMaterialPickButton {
  public:
    explicit CMatPickBtn(Ck4vViewOptionsExpl& panel) : panel_(panel) {}

  protected:
    bool OnPickMaterial(zoruvis::zvhMaterialWrapper& picked) override;

  private:
    Ck4vViewOptionsExpl& panel_;
};

class Ck4vViewOptionsExpl final : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdSubObjects = 562;
    static constexpr std::uint32_t kIdPickButton = 570;
    static constexpr std::uint32_t kIdSave = 564;
    static constexpr std::uint32_t kIdSaveToShownFolder = 573;
    static constexpr std::uint32_t kIdCopy = 569;
    static constexpr std::uint32_t kIdPaint = 3500;

    // Starts on the first part of the view's scene that wears a material.
    explicit Ck4vViewOptionsExpl(Ck4vConvChildView& view);

    // Shows the part and its material; nothing happens for the part shown already, unless
    // `force` (its material changed), or for an object outside the loaded set. The list is
    // filled anew only with `force`: pointing at another part just chooses its entry.
    void ShowPartMaterial(std::uint32_t objectIndex, std::uint32_t part, bool force);
    // Fills the list anew and shows the current part's material again, after the scene, its
    // parts or the names of their materials may have changed.
    void RefreshParts();
    std::uint32_t CurrentCode() const { return code_; }
    // The shown part's material; empty when the part wears none.
    const zoruvis::zvhMaterialWrapper& CurrentMaterial() const { return material_; }
    Ck4vConvChildView& View() const { return view_; }
    CExtSubObjNoCB* SubObjects() const { return subObjects_; }
    CMatPickBtn* PickButton() const { return pickButton_; }
    // The view's loaded objects; null without a scene. A scene may load others at any time.
    const CLoadedObjectSet* Objects() const;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnControlChanged(std::uint32_t id) override;

  private:
    void ShowCurrentMaterial();
    Ck4vConvChildView& view_;
    std::uint32_t code_ = 0;
    zoruvis::zvhMaterialWrapper material_;
    CExtSubObjNoCB* subObjects_ = nullptr;
    CMatPickBtn* pickButton_ = nullptr;
};

}  // namespace converter
