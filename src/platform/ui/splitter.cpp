#include "platform/ui/splitter.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace ui {

bool SplitterWindow::CreateStatic(Window* parent, int rows, int columns, std::uint32_t id,
                                  std::uint32_t style) {
    if (rows < 1 || columns < 1 || rows > kMaxRowsOrColumns || columns > kMaxRowsOrColumns) {
        return false;
    }
    rows_.assign(static_cast<std::size_t>(rows), Track{});
    columns_.assign(static_cast<std::size_t>(columns), Track{});
    const Rect rect = parent != nullptr ? parent->ClientRect() : Rect{0, 0, 200, 200};
    return Create(parent, rect, id, style | kStyleClipChildren);
}

Window* SplitterWindow::GetPane(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return nullptr;
    }
    return Child(IdFromRowCol(row, column));
}

void SplitterWindow::SetRowInfo(int row, int ideal, int minimum) {
    if (row >= 0 && row < Rows()) {
        rows_[static_cast<std::size_t>(row)] = {std::max(0, ideal), std::max(0, minimum)};
    }
}

void SplitterWindow::SetColumnInfo(int column, int ideal, int minimum) {
    if (column >= 0 && column < Columns()) {
        columns_[static_cast<std::size_t>(column)] = {std::max(0, ideal), std::max(0, minimum)};
    }
}

int SplitterWindow::RowIdeal(int row) const {
    return row >= 0 && row < Rows() ? rows_[static_cast<std::size_t>(row)].ideal : 0;
}

int SplitterWindow::ColumnIdeal(int column) const {
    return column >= 0 && column < Columns() ? columns_[static_cast<std::size_t>(column)].ideal : 0;
}

std::vector<std::pair<int, int>> SplitterWindow::Share(const std::vector<Track>& tracks,
                                                       int total) {
    std::vector<std::pair<int, int>> out;
    const int n = static_cast<int>(tracks.size());
    int at = 0;
    int left = std::max(0, total - (n - 1) * kBarSize);
    for (int i = 0; i < n; ++i) {
        int length = left;
        if (i + 1 < n) {
            // Leave the later tracks their minimums where there is room for them.
            int later = 0;
            for (int j = i + 1; j < n; ++j) {
                later += tracks[static_cast<std::size_t>(j)].minimum;
            }
            const Track& t = tracks[static_cast<std::size_t>(i)];
            length = std::max(t.ideal, t.minimum);
            length = std::min(length, std::max(t.minimum, left - later));
            length = std::clamp(length, 0, left);
        }
        out.emplace_back(at, length);
        at += length + kBarSize;
        left -= length;
    }
    return out;
}

Rect SplitterWindow::PaneRect(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return {};
    }
    const Rect c = ClientRect();
    const auto ys = Share(rows_, c.Height());
    const auto xs = Share(columns_, c.Width());
    const auto [y, h] = ys[static_cast<std::size_t>(row)];
    const auto [x, w] = xs[static_cast<std::size_t>(column)];
    return Rect::FromSize({x, y}, {w, h});
}

void SplitterWindow::RecalcLayout() {
    for (int r = 0; r < Rows(); ++r) {
        for (int c = 0; c < Columns(); ++c) {
            if (Window* pane = GetPane(r, c)) {
                pane->Move(PaneRect(r, c));
            }
        }
    }
    Invalidate();
}

void SplitterWindow::OnSize(Size) {
    RecalcLayout();
}

void SplitterWindow::OnPaint(QPainter& painter, const Rect&) {
    painter.fillRect(ToQt(ClientRect()), widget()->palette().color(QPalette::Window));
}

std::pair<int, int> SplitterWindow::BarAt(Point p) const {
    std::pair<int, int> bar{-1, -1};
    for (int c = 0; c + 1 < Columns(); ++c) {
        const Rect pane = PaneRect(0, c);
        if (p.x >= pane.right && p.x < pane.right + kBarSize) {
            bar.first = c;
        }
    }
    for (int r = 0; r + 1 < Rows(); ++r) {
        const Rect pane = PaneRect(r, 0);
        if (p.y >= pane.bottom && p.y < pane.bottom + kBarSize) {
            bar.second = r;
        }
    }
    return bar;
}

void SplitterWindow::OnSetCursor(Point p) {
    const auto [column, row] =
        dragColumn_ >= 0 || dragRow_ >= 0 ? std::pair<int, int>{dragColumn_, dragRow_} : BarAt(p);
    SetCursor(column >= 0 && row >= 0 ? CursorShape::SizeAll
              : column >= 0           ? CursorShape::SizeHorizontal
              : row >= 0              ? CursorShape::SizeVertical
                                      : CursorShape::Arrow);
}

void SplitterWindow::OnMouseDown(const MouseEvent& e) {
    if (e.button != kLeftButton) {
        return;
    }
    std::tie(dragColumn_, dragRow_) = BarAt(e.pos);
    if (dragColumn_ >= 0 || dragRow_ >= 0) {
        SetCapture();
    }
}

void SplitterWindow::OnMouseMove(const MouseEvent& e) {
    if (!HasCapture()) {
        return;
    }
    if (dragColumn_ >= 0) {
        auto& t = columns_[static_cast<std::size_t>(dragColumn_)];
        t.ideal = std::max(t.minimum, e.pos.x - PaneRect(0, dragColumn_).left);
    }
    if (dragRow_ >= 0) {
        auto& t = rows_[static_cast<std::size_t>(dragRow_)];
        t.ideal = std::max(t.minimum, e.pos.y - PaneRect(dragRow_, 0).top);
    }
    RecalcLayout();
}

void SplitterWindow::OnMouseUp(const MouseEvent&) {
    ReleaseCapture();
}

void SplitterWindow::OnCaptureLost(Window*) {
    dragColumn_ = -1;
    dragRow_ = -1;
}

}  // namespace ui
