#pragma once
// The sub-positions of a database object: numbered lines, each with a count and up to eight
// property values, edited cell by cell in a grid. A click beside the lines adds one; Delete
// removes the chosen line; Enter, Tab and Escape commit, move on and cancel a cell's edit.
// OK drops empty values and the lines left without any, and writes the rest back.
//
// An object the database may not change is shown without editing, and OK closes it as Cancel
// does. A write the database refuses is reported, and the dialog stays open.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "database/database.h"
#include "framework/dialog_impl.h"

class QTableWidget;

namespace framework {
class CZFControl;
}

namespace dbui {

inline constexpr std::uint32_t kTemplateSubPositions = 4357;
inline constexpr std::uint32_t kIdSubPositionGrid = 4358;
// Says what the library cannot store, before anything is typed.
inline constexpr std::uint32_t kIdSubPositionNote = 4360;
inline constexpr int kSubPositionColumns = 9;

class CEditSubPositionsDlg final : public framework::CZFDialogImpl {
  public:
    CEditSubPositionsDlg(const database::DBObjID& object, database::CZDBDatabase* database,
                         ui::Window* parent);
    ~CEditSubPositionsDlg() override;

    bool IsEditable() const { return editable_; }
    // Whether the library defines the column's property, so that a value typed there is kept.
    bool IsColumnStored(int column) const;
    // Grid access for the callers' checks: rows, and a cell's text.
    int RowCount() const;
    std::string CellText(int row, int column) const;
    // The open cell edit's row and column; -1 when none is open.
    int EditRow() const { return editRow_; }
    int EditColumn() const { return editColumn_; }

    // The steps the mouse and keys run.
    void AddLine();
    void DeleteSelectedLine();
    void OpenEdit(int row, int column);
    void CommitEdit();
    void CancelEdit();

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

  private:
    class ClickFilter;
    QTableWidget* Grid() const;
    void SetUpColumns();
    // Which columns the object's library can store, and the note that names the others.
    void CheckStoredColumns();
    void ReadLines();
    int RowOfKey(std::uint32_t key) const;
    std::uint32_t KeyOfRow(int row) const;
    database::DBProps::DBSupPropHeader* HeaderOf(std::uint32_t key);
    database::DBProps::DBPropertyValue& ValueFor(std::uint32_t key, int column);
    std::string CellDisplay(const database::DBProps::DBPropertyValue& value, int column) const;
    void DropEmptyValues();
    // A key pressed in the grid or in a cell's edit; true when it was used.
    bool OnGridKey(int key);

    database::DBObjID object_;
    database::DBRef<database::CZDBDatabase> database_;
    bool editable_ = false;
    std::vector<database::DBProps::DBSupPropHeader> headers_;
    std::vector<database::DBProps::DBPropertyValue> values_;
    std::vector<database::DBProps::DBPropertyHeader> properties_;
    std::array<bool, kSubPositionColumns> storedColumns_{};
    std::unique_ptr<framework::CZFControl> edit_;
    std::vector<std::unique_ptr<framework::CZFControl>> closedEdits_;
    std::int32_t editedCount_ = 0;
    int editRow_ = -1;
    int editColumn_ = -1;
    std::unique_ptr<ClickFilter> clickFilter_;
};

// The column's property; none for column 0 (the count).
const base::Guid* SubPositionColumnGuid(int column);

}  // namespace dbui
