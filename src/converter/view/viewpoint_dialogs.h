#pragma once
// The dialogs of the document's named viewpoints: naming a new one and choosing one to delete.

#include <cstdint>
#include <string>
#include <vector>

#include "converter/document/document.h"
#include "framework/controls.h"
#include "framework/dialog_impl.h"

namespace converter {

// Asks the name of a new viewpoint. OK is refused while the name is empty (or blanks only).
class CNewPovDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdName = 1126;
    CNewPovDlg(std::string& name, ui::Window* owner);

  protected:
    void OnOK() override;

  private:
    std::string& name_;
};

// Lists the viewpoints by name, with their index as the entries' data; the bound index is -1
// while none is chosen.
class CPovComboBox : public framework::CZFComboBoxTempl<std::int32_t> {
  public:
    CPovComboBox(const std::vector<Viewpoint>& viewpoints, std::int32_t& chosen);

  protected:
    void Fill(std::int32_t& chosen) override;
    // OK with nothing chosen deletes nothing.
    bool AcceptsNoSelection() const override { return true; }

  private:
    const std::vector<Viewpoint>& viewpoints_;
};

// Chooses the viewpoint to delete; the caller deletes it after OK.
class CDelPovDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdViewpoints = 1128;
    CDelPovDlg(const std::vector<Viewpoint>& viewpoints, ui::Window* owner);
    // The chosen index, -1 for none.
    std::int32_t Chosen() const { return chosen_; }

  private:
    std::int32_t chosen_ = -1;
};

}  // namespace converter
