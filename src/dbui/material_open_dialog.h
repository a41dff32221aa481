#pragma once
// The material picker: the material tree of a database, with an optional button for "no
// material", and OK enabled only once a row of the list was chosen (when asked for).

#include "dbui/db_open_dialog.h"

namespace dbui {

inline constexpr std::uint32_t kTemplateMaterialOpen = 2208;

class CZFMaterialDBOpenDlg final : public CZFGenericDBOpenDlg {
  public:
    CZFMaterialDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database, bool offerNoMaterial,
                         std::string initialSelection, bool okAfterChoice);
    CZFMaterialDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy, bool offerNoMaterial,
                         std::string initialSelection, bool okAfterChoice);

    RootFilter GetRootFilter() const override;
    void OnListNodeSelected(CHierNodeBase* node) override;
    // "No material": an empty key, confirmed.
    int OnAlternative() override;

  protected:
    bool OnInitDialog() override;

  private:
    bool offerNoMaterial_;
    bool okAfterChoice_;
};

// Runs the material picker over the database (the manager's cache when null) with the key as
// the first selection. 0: cancelled; 1: a material was chosen (key and name written back);
// 2: "no material" (an empty key).
int ZFSelectMaterialFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                           std::string& name, bool offerNoMaterial);
// The same over a given hierarchy; 0 at once without one.
int ZFSelectMaterialFromDBEx(ui::Window* parent, RefPtr<CHierarchy> hierarchy, std::string& key,
                             std::string& name, bool offerNoMaterial);

}  // namespace dbui
