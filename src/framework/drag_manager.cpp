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

ui::Window* CZFDragManager::AcceptingWindowAt(ui::Point screen) {
    for (ui::Window* window = WindowAtScreenPoint(screen); window != nullptr;
         window = window->Parent()) {
        if (client_->AcceptTarget(*window, window->ScreenToClient(screen))) {
            return window;
        }
    }
    return nullptr;
}

bool CZFDragManager::QueryTarget(ui::Point screen) {
    SetNoTarget();
    if (client_ == nullptr || cancelled_) {
        return false;
    }
    ui::Window* window = AcceptingWindowAt(screen);
    if (window == nullptr || !client_->DragOverWindow(*window, window->ScreenToClient(screen))) {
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
    ui::Window* window = AcceptingWindowAt(screen);
    return window != nullptr && client_->DropOnWindow(*window, window->ScreenToClient(screen));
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
