#pragma once
// The dialog that offers to replace the texture names of a material before it is exported:
// one text field per name (at most four), the fields without a name hidden.

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace matselector {

inline constexpr std::uint32_t kTextureReplaceTemplate = 751;
inline constexpr std::uint32_t kFirstTextureNameField = 752;
inline constexpr std::size_t kTextureNameFieldCount = 4;

class CTexReplDlg final : public ui::Dialog {
  public:
    CTexReplDlg(ui::Window* owner, std::vector<std::string> names);
    // The names as the fields hold them after OK; the given names before.
    const std::vector<std::string>& Names() const { return names_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    std::vector<std::string> names_;
};

}  // namespace matselector
