#pragma once
// The object statistics of a container file: how its bytes are spent, as a tree of names with
// their values in a column beside them. A file that cannot be read as an object container
// gives a message naming it instead of the dialog. A large file is read under the progress
// window, whose Cancel stops the read and shows nothing.

#include <memory>
#include <optional>
#include <string>

#include "converter/document/container_export.h"
#include "converter/view/list_tree_view.h"
#include "converter/view/statistics_nodes.h"
#include "framework/dialog_with_children.h"

namespace converter {

class Ck4vStatsDialog : public framework::CZFDialogWithClient {
  public:
    static constexpr std::uint32_t kIdClient = 581;

    // Reads the file's statistics, telling the progress how far it is (the wait cursor shows
    // without one).
    Ck4vStatsDialog(std::string path, ui::Window* parent, const ProgressCallback& progress = {});
    ~Ck4vStatsDialog() override;

    // Whether the progress answered false: there is nothing to show, and nothing to tell.
    bool ReadCancelled() const { return cancelled_; }
    // Empty when the file was read or the read was cancelled; else why not.
    const std::string& ReadError() const { return readError_; }
    bool ReadSucceeded() const { return stats_.has_value(); }
    // Made when the dialog initialises.
    Ck4vStatsHierNode* Root() const { return root_.get(); }
    Ck4vStatsHierarchyViewer* Viewer() const { return viewer_.get(); }

  protected:
    bool OnInitDialog() override;
    void AddChildren() override;
    std::uint32_t GetClientPlaceholderId() override { return kIdClient; }
    bool CreateClient(const ui::Rect& rect, ui::Window*& client,
                      framework::Anchors& anchors) override;

  private:
    // The names' column as wide as the widest name.
    void FitNameColumn(CZFListTreeFrame& frame);

    std::string path_;
    std::optional<database::p3d::ContainerStatistics> stats_;
    std::string readError_;
    bool cancelled_ = false;
    hierarchy::RefPtr<Ck4vStatsHierNode> root_;
    std::unique_ptr<Ck4vStatsHierarchyViewer> viewer_;
    int nameColumnDeficit_ = 0;  // pixels the dialog lacks for the names and their values
};

// Nothing for an empty path; else the file is read under the progress window over the parent
// (the main window without one), and the dialog runs modally, or the message says why the file
// cannot be shown. A read cancelled, or a quit asked for meanwhile, shows nothing.
void ShowObjectStatistics(const std::string& path, ui::Window* parent);

}  // namespace converter
