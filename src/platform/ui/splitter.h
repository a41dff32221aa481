#pragma once
// A splitter: a grid of panes with bars between them that the user drags to share the space.
//
// The panes are the splitter's children with the ids IdFromRowCol(row, column); whoever makes
// the views creates them there (a pane may itself be a splitter). Each row and column has an
// ideal size; the last row and column take what is left. Sizes are never below the minimum
// unless the splitter is too small for all minimums.

#include <vector>

#include "platform/ui/control_bar.h"
#include "platform/ui/window.h"

namespace ui {

class SplitterWindow : public Window {
  public:
    static constexpr int kMaxRowsOrColumns = 16;
    static constexpr int kBarSize = 5;

    // Creates a static grid of rows x columns panes (1 to 16 each) as a child of the parent.
    bool CreateStatic(Window* parent, int rows, int columns, std::uint32_t id = kIdPaneFirst,
                      std::uint32_t style = kStyleChild | kStyleVisible);
    int Rows() const { return static_cast<int>(rows_.size()); }
    int Columns() const { return static_cast<int>(columns_.size()); }

    static std::uint32_t IdFromRowCol(int row, int column) {
        return kIdPaneFirst + static_cast<std::uint32_t>(row * 16 + column);
    }
    Window* GetPane(int row, int column) const;
    // Where the layout puts the pane, in the splitter's client coordinates.
    Rect PaneRect(int row, int column) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    int RowIdeal(int row) const;
    int ColumnIdeal(int column) const;
    // Places the panes; runs by itself when the splitter's size changes.
    void RecalcLayout();

  protected:
    void OnSize(Size client) override;
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnMouseDown(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnSetCursor(Point client) override;
    void OnCaptureLost(Window* next) override;

  private:
    struct Track {
        int ideal = 0;
        int minimum = 0;
    };
    // The start and length of each row or column for a total length.
    static std::vector<std::pair<int, int>> Share(const std::vector<Track>& tracks, int total);
    // The bar under the point: {vertical bar index, horizontal bar index}, -1 for none.
    std::pair<int, int> BarAt(Point p) const;

    std::vector<Track> rows_;
    std::vector<Track> columns_;
    int dragColumn_ = -1;  // the column left of the dragged bar
    int dragRow_ = -1;     // the row above it
};

}  // namespace ui
