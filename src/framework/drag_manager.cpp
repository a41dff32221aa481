#include "framework/drag_manager.h"

#include <QApplication>
#include <QWidget>

namespace framework {

ui::Window* WindowAtScreenPoint(ui::Point screen) {
    QWidget* under = QApplication::widgetAt(QPoint(screen.x, screen.y));
    return under != nullptr ? ui::Window::FromWidget(under) : nullptr;
}

bool CZFDragManager::BeginDrag(CDragClientInterface* client) {
    EndDrag();
    client_ = client;
    return client_ != nullptr;
}

bool CZFDragManager::QueryTarget(ui::Point screen) {
    SetNoTarget();
    if (client_ == nullptr || cancelled_) {
        return false;
    }
    ui::Window* window = WindowAtScreenPoint(screen);
    if (window == nullptr) {
        return false;
    }
    const ui::Point client = window->ScreenToClient(screen);
    if (!client_->AcceptTarget(*window, client) || !client_->DragOverWindow(*window, client)) {
        return false;
    }
    target_ = window->Ref();
    return true;
}

void CZFDragManager::EndDrag() {
    client_ = nullptr;
    cancelled_ = false;
    SetNoTarget();
}

bool CZFDragManager::DropAt(ui::Point screen) {
    if (client_ == nullptr || cancelled_) {
        return false;
    }
    ui::Window* window = WindowAtScreenPoint(screen);
    if (window == nullptr) {
        return false;
    }
    const ui::Point client = window->ScreenToClient(screen);
    return client_->AcceptTarget(*window, client) && client_->DropOnWindow(*window, client);
}

ui::CursorShape CZFDragManager::GetDragCursor() const {
    if (client_ == nullptr || cancelled_ || !target_) {
        return ui::CursorShape::Arrow;
    }
    return client_->GetDropCursor();
}

void CZFDragManager::OnRightButtonDown(ui::Point) {
    if (client_ != nullptr) {
        cancelled_ = true;
        SetNoTarget();
    }
}

void CZFDragManager::OnRightButtonUp(ui::Point) {}

}  // namespace framework
