#pragma once
// The click tools: each acts on the element clicked (pressed and released over it) and stays
// active for further clicks, except where said.
//
// The document's objects and the shown ones are the same handles, so a tool changes an object
// once. A pick whose object index lies beyond the document's objects (a backdrop) is left
// alone by the tools that change geometry records.

#include "converter/tools/tool.h"
#include "platform/ui/window.h"

struct BackgroundSettings;
class Material_;

namespace converter {

class CLoadedObjectSet;
class Ck4vConvDoc;

// Whether the material is a mirror: its reflection factor is set.
bool HasReflectionFactor(Material_* material);

// Adds a mirror reflection on the plane of the clicked face, with the given strength.
class CToolAddReflection : public CToolWithClickOnLButtonUp {
  public:
    CToolAddReflection(CPlayerControl* control, CLoadedObjectSet* objects, float strength);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;
    void SetStrength(float strength) { strength_ = strength; }
    float Strength() const { return strength_; }

  private:
    CLoadedObjectSet* objects_;
    float strength_;
};

// Removes the reflection of the clicked part.
class CToolRemoveReflection : public CToolWithClickOnLButtonUp {
  public:
    CToolRemoveReflection(CPlayerControl* control, CLoadedObjectSet* objects);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;

  private:
    CLoadedObjectSet* objects_;
};

// Makes the clicked face's part a plane that receives shadows. The plane faces the viewer.
class CToolAddShadow : public CToolWithClickOnLButtonUp {
  public:
    CToolAddShadow(CPlayerControl* control, CLoadedObjectSet* objects, ui::Window* view);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;

  private:
    CLoadedObjectSet* objects_;
    ui::Window* view_;
};

// Removes the shadow of the clicked part.
class CToolRemoveShadow : public CToolWithClickOnLButtonUp {
  public:
    CToolRemoveShadow(CPlayerControl* control, CLoadedObjectSet* objects);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;

  private:
    CLoadedObjectSet* objects_;
};

// Copies the clicked part's material to the clipboard; the view then starts the painting tool.
class CToolMaterialFromElement : public CToolWithClickOnLButtonUp {
  public:
    explicit CToolMaterialFromElement(CPlayerControl* control);
    ~CToolMaterialFromElement() override;
    std::uint32_t GetCommandId() const override;
    bool Execute(ui::Point point, const PickRecord& pick) override;
    bool UpdateCommandUI(ui::CommandUI& item) override;
};

// Paints the clipboard's material onto every part clicked; with Shift down onto every part that
// wears the clicked part's material. A backdrop clicked takes it as its own material.
class CToolMaterialToElement : public CToolWithClickOnLButtonUp {
  public:
    CToolMaterialToElement(CPlayerControl* control, Ck4vConvDoc* document, Ck4vConvChildView* view);
    ~CToolMaterialToElement() override;
    bool KeepsViewState() const override { return true; }
    bool ExecutesOnButtonUp() const override { return false; }
    bool OnClick(ui::Point point, const PickRecord& pick) override;
    bool Execute(ui::Point point, const PickRecord& pick) override { return OnClick(point, pick); }
    bool UpdateCommandUI(ui::CommandUI& item) override;

  private:
    Ck4vConvDoc* document_;
    Ck4vConvChildView* view_;
};

// Paints the background's picture onto the clicked part as the current view sees it, so that
// the part seems to vanish into the background. Stays active for further clicks.
class CToolBackGroundBrush : public CToolWithClickOnLButtonUp {
  public:
    CToolBackGroundBrush(CPlayerControl* control, Ck4vConvDoc* document, Ck4vConvChildView* view);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;

  private:
    Ck4vConvDoc* document_;
    Ck4vConvChildView* view_;
};

// Whether the background shows a picture that can be painted onto parts.
bool IsPictureBackground(const BackgroundSettings* background);

}  // namespace converter
