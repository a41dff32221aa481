#pragma once
// The items of the material browser: CMatEditNodeConstructor makes them for the nodes of a
// material database, CDBMatNodeLVItem is one folder or material in the list. A material item
// is dragged onto other windows by the registered material messages, copied to the clipboard,
// and exported to a material file; a folder may be given a preview picture.
//
// The item's material is made on demand and cached: from the node's reference text, or, once
// the material was changed through this item, from the material chunk read back. A material
// that cannot be made leaves the cache empty, and a drag then sends nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "engine_client/handles.h"
#include "framework/node_constructor.h"
#include "framework/view_items.h"
#include "matselector/material_drop_messages.h"
#include "matselector/material_records.h"

namespace matselector {

class CMatEditNodeConstructor final : public framework::CZFNodeConstructorDB {
  public:
    // `editable`: whether new children may be made; `records` writes material records (its
    // texture-name translation may be empty).
    CMatEditNodeConstructor(database::CZDBDatabase* database, bool editable,
                            MaterialRecordWriter records = {});

    std::unique_ptr<framework::CTreeViewItem> CreateTreeItem(
        hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) override;
    std::unique_ptr<framework::CListViewItem> CreateListItem(
        hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) override;
    bool CanCreateChildren(hierarchy::CHierNodeBase& parent) override;
    // A new folder, named and pictured through the folder dialog, or a new material made in
    // the material selector and named "New material n" (n counts the program's new materials).
    hierarchy::CHierNodeBase* CreateChild(hierarchy::CHierNodeBase& parent, bool folder,
                                          ui::Window* owner) override;
    void AddNewItemMenuEntry(ui::Menu& menu) override;
    void ReportCreateFailure(ui::Window* owner) override;

    bool IsEditable() const { return editable_; }
    const MaterialRecordWriter& Records() const { return records_; }

  private:
    bool editable_;
    MaterialRecordWriter records_;
};

// A folder of the library's tree: its menu exports it into another database, as the folder's
// picture in the list does.
class CDBMatNodeTVItem final : public framework::CNodeTVItem {
  public:
    CDBMatNodeTVItem(hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer,
                     database::CZDBDatabase* database);

    bool ExecuteCommand(ui::CommandId id) override;
    void BuildContextMenu(ui::Menu& menu) override;

  private:
    database::DBRef<database::CZDBDatabase> database_;
};

class CDBMatNodeLVItem final : public framework::CNodeLVItem {
  public:
    CDBMatNodeLVItem(hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer,
                     database::CZDBDatabase* database);
    ~CDBMatNodeLVItem() override;

    bool ExecuteCommand(ui::CommandId id) override;
    void BuildContextMenu(ui::Menu& menu) override;
    void OnDefaultAction() override;
    void AddExportCommand(ui::Menu& menu) override;

    // The material messages: wParam of the target test is 1 for a material, 0 for a folder;
    // drag and drop hand over the engine material of the item.
    bool TestDropTarget(ui::Window& target, ui::Point client) override;
    bool DragOverWindow(ui::Window& target, ui::Point client) override;
    bool DropOnWindow(ui::Window& target, ui::Point client) override;

    bool IsMaterialObject();
    bool MayChange();
    // The cached material, made when first asked for; empty when it cannot be made.
    const zoruvis::zvhMaterialWrapper& Material();
    // Marks the material as changed through this item: it is read from its chunk from now on.
    void MarkChanged();
    bool IsChanged() const { return changed_; }
    // Edits the stored material in the material selector and stores what the user confirms
    // (name, description and preview). Only a node that may change is edited; a refused write
    // is reported. True when the change was stored.
    bool EditMaterial();

    // The node's preview from an image file, reduced to the list's thumbnail size.
    bool SetPreviewImageFromFile(const std::string& file);
    // Writes the material to a material file, after offering to replace its texture names
    // when it has any. False (the user was told why) when nothing was written.
    bool ExportMaterial(const std::string& file);

  private:
    void ReportRefusedWrite();
    bool SendMaterialMessage(ui::MessageId id, ui::Window& target, ui::Point client);
    void ChoosePreviewImage();
    void ChooseExportFile();
    void AddNewMaterial();
    zoruvis::zvhMaterialWrapper MakeMaterial();
    zoruvis::zvhMaterialWrapper MaterialFromChunk();

    database::DBRef<database::CZDBDatabase> database_;
    zoruvis::zvhMaterialWrapper material_;
    bool changed_ = false;
};

}  // namespace matselector
