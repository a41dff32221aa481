#pragma once
// The folders where textures are looked for when they are not found beside their object: a
// list that the user adds folders to, removes them from and orders.

#include <string>
#include <vector>

#include "framework/dialog_impl.h"

namespace converter {

class CdlgTexturePaths : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdFolders = 1000;
    static constexpr std::uint32_t kIdAdd = 1001;
    static constexpr std::uint32_t kIdRemove = 1002;
    static constexpr std::uint32_t kIdMoveUp = 1003;
    static constexpr std::uint32_t kIdMoveDown = 1004;

    // Edits `paths`, which takes the list only when the dialog ends with OK. A folder that is
    // listed already is not added twice.
    CdlgTexturePaths(std::vector<std::string>& paths, ui::Window* owner);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnOK() override;

  private:
    void AddFolder();
    void RemoveSelected();
    void MoveSelected(int step);
    void ShowList(int selected);
    void UpdateButtons();

    std::vector<std::string>& target_;
    std::vector<std::string> edited_;
};

}  // namespace converter
