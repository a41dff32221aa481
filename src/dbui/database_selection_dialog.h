#pragma once
// The choice of databases whose references an export keeps: every listed database that is no
// write target, with its id and name, checked when the list holds its id. OK rebuilds the list
// from the checked rows, in the manager's order; Cancel leaves it as it was.

#include <cstdint>
#include <vector>

#include "database/manager.h"
#include "platform/ui/dialog.h"

namespace dbui {

inline constexpr std::uint32_t kTemplateStandardDatabases = 4038;
inline constexpr std::uint32_t kIdStandardDatabaseList = 4037;
inline constexpr std::uint32_t kIdCheckAllDatabases = 4039;
inline constexpr std::uint32_t kIdUncheckAllDatabases = 4040;

class CStdDBSelectionDlg final : public ui::Dialog {
  public:
    CStdDBSelectionDlg(ui::Window* parent, std::vector<database::CZDBManager::DBDescription> listed,
                       std::vector<std::uint32_t>& chosen);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnOK() override;

  private:
    void CheckAll(bool checked);

    std::vector<database::CZDBManager::DBDescription> listed_;
    std::vector<std::uint32_t>& chosen_;
};

}  // namespace dbui
