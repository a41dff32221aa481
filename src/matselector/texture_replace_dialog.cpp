#include "matselector/texture_replace_dialog.h"

namespace matselector {

CTexReplDlg::CTexReplDlg(ui::Window* owner, std::vector<std::string> names)
    : ui::Dialog(kTextureReplaceTemplate, owner), names_(std::move(names)) {
    if (names_.size() > kTextureNameFieldCount) {
        names_.resize(kTextureNameFieldCount);
    }
}

bool CTexReplDlg::OnInitDialog() {
    for (std::size_t field = 0; field < kTextureNameFieldCount; ++field) {
        const auto id = static_cast<std::uint32_t>(kFirstTextureNameField + field);
        const bool used = field < names_.size();
        ShowItem(id, used);
        SetItemText(id, used ? names_[field] : std::string());
    }
    return true;
}

void CTexReplDlg::OnOK() {
    for (std::size_t field = 0; field < names_.size(); ++field) {
        names_[field] = ItemText(static_cast<std::uint32_t>(kFirstTextureNameField + field));
    }
    ui::Dialog::OnOK();
}

}  // namespace matselector
