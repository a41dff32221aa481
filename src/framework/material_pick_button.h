#pragma once
// A push button that shows its material rendered on the material's own preview model (or a cube)
// and lets the user pick another one. The objects handed over with SetMaterialData wear the
// button's material; a pick gives the new material to every part of them that wore the old one.
// The default pick asks for a material file; an application with a material selector overrides
// OnPickMaterial. After a change the parent hears "ZFWmUpdateDisplay" (button, 0).

#include <QImage>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "engine_client/handles.h"
#include "framework/controls.h"

namespace framework {

class CZFMaterialPickButton : public CZFControl {
  public:
    CZFMaterialPickButton();

    // Shows the material; the button holds a reference of its own (none for null).
    void SetEngineMaterial(Material_* material);
    Material_* EngineMaterial() const { return material_.Get(); }
    // The objects whose parts wear the material, and the material itself. With `applyToObjects`
    // a picked material replaces it in those parts; without, only the button changes.
    void SetMaterialData(Object_* const* objects, std::uint32_t count, Material_* material,
                         bool applyToObjects);
    std::size_t ObjectCount() const { return objects_.size(); }
    // A word of the owner's, kept for it.
    void SetOwnerData(std::uint32_t word) { ownerData_ = word; }
    std::uint32_t OwnerData() const { return ownerData_; }

    // Takes a new material as a pick does: the objects' parts that wore the old one get it, the
    // button shows it and the change is told. A null or unchanged material changes nothing.
    void ExchangeMaterial(Material_* material);
    // What the button shows: the rendered preview (null while there is no material or the
    // engine cannot render). A preview still waiting to be drawn is drawn first.
    const QImage& PreviewImage() const;

    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}
    void OnAttached() override;

  protected:
    // The user clicked: puts the material to use into `picked` and answers true, or false for
    // no change. The default asks for a material file and loads it.
    virtual bool OnPickMaterial(zoruvis::zvhMaterialWrapper& picked);
    // The material has changed; the default tells the parent.
    virtual void OnMaterialChanged();
    void OnSize(ui::Size client) override;

  private:
    // A change of material or size asks for one drawing, made once the events already waiting
    // (a window's first layout and paint among them) are handled, so that a dialog being built
    // and laid out draws its preview once, at its final size, and not before the view's frame.
    void RequestPreview();
    void RenderPreview();
    void ShowPreview();

    QTimer pending_;
    zoruvis::zvhMaterialWrapper material_;
    std::vector<zoruvis::zvhObjectWrapper> objects_;
    bool applyToObjects_ = false;
    std::uint32_t ownerData_ = 0;
    QImage preview_;
};

}  // namespace framework
