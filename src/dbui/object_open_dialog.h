#pragma once
// The object picker: a database's tree of objects of one kind, with a 3D preview of the chosen
// object in place of the template's preview control; the alternative button picks an object
// file instead.

#include "dbui/db_open_dialog.h"

namespace zoruvis {
class zoru3DViewerImpl;
}

namespace dbui {

inline constexpr std::uint32_t kTemplateObjectOpen = 2149;
inline constexpr std::uint32_t kIdObjectPreview = 2171;

class CZFObjectDBOpenDlg final : public CZFGenericDBOpenDlg {
  public:
    CZFObjectDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                       std::uint32_t objectKind);

    RootFilter GetRootFilter() const override;
    void OnListNodeSelected(CHierNodeBase* node) override;
    // An object file.
    int OnAlternative() override;
    zoruvis::zoru3DViewerImpl* Preview() const { return preview_; }

  protected:
    bool OnInitDialog() override;
    void OnDestroyContents() override;

  private:
    std::uint32_t objectKind_;
    zoruvis::zoru3DViewerImpl* preview_ = nullptr;  // released with the dialog's contents
};

// Runs the object picker over the database (the manager's cache when null); true when OK was
// pressed with a key (an object reference, or the path of a chosen file).
bool ZFSelectObjectFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                          std::string& name, std::uint32_t objectKind);

}  // namespace dbui
