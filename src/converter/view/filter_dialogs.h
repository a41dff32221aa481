#pragma once
// The dialog that removes image filters from the list.

#include <cstdint>

#include "converter/view/image_filters.h"
#include "framework/dialog_impl.h"

namespace converter {

// Works on the list itself: each Delete removes the selected filter (and its keys) at once.
// The Delete button is enabled while a filter is selected.
class CDelPluginDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdDelete = 1301;
    static constexpr std::uint32_t kIdFilters = 1303;
    CDelPluginDlg(FilterPluginList& plugins, ui::Window* owner);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    void FillList();
    void UpdateDeleteButton();
    FilterPluginList& plugins_;
};

}  // namespace converter
