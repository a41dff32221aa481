#include "framework/dialog_with_children.h"

#include <QWidget>

namespace framework {

namespace {

int Moved(int edge, Anchor anchor, int oldNear, int oldFar, int newNear, int newFar) {
    switch (anchor) {
        case Anchor::kNear:
            return edge + newNear - oldNear;
        case Anchor::kCentre:
            return edge + (newNear + newFar) / 2 - (oldNear + oldFar) / 2;
        case Anchor::kFar:
            return edge + newFar - oldFar;
        case Anchor::kFixed:
            break;
    }
    return edge;
}

ui::Rect RectOf(const QWidget& w) {
    return ui::Rect::FromSize({w.x(), w.y()}, {w.width(), w.height()});
}

}  // namespace

ui::Rect CZFDialogWithChildren::Reposition(const ui::Rect& r, const Anchors& a, const ui::Rect& o,
                                           const ui::Rect& n) {
    return {Moved(r.left, a[0], o.left, o.right, n.left, n.right),
            Moved(r.top, a[1], o.top, o.bottom, n.top, n.bottom),
            Moved(r.right, a[2], o.left, o.right, n.left, n.right),
            Moved(r.bottom, a[3], o.top, o.bottom, n.top, n.bottom)};
}

void CZFDialogWithChildren::AddChildById(std::uint32_t id, Anchors anchors) {
    Record record;
    record.anchors = anchors;
    record.id = id;
    records_.push_back(record);
    if (Exists()) {
        Bind(records_.back());
    }
}

void CZFDialogWithChildren::AddChildByWindow(ui::Window* window, Anchors anchors) {
    if (window == nullptr) {
        return;
    }
    Record record;
    record.anchors = anchors;
    record.window = window->Ref();
    records_.push_back(record);
    if (Exists()) {
        Bind(records_.back());
    }
}

QWidget* CZFDialogWithChildren::WidgetOf(const Record& record) const {
    if (record.id != 0) {
        return ItemWidget(record.id);
    }
    ui::Window* window = record.window.get();
    return window != nullptr ? window->widget() : nullptr;
}

void CZFDialogWithChildren::Bind(Record& record) {
    QWidget* w = WidgetOf(record);
    record.bound = true;
    record.initialClient = ClientRect();
    if (w != nullptr) {
        record.initial = RectOf(*w);
    }
}

bool CZFDialogWithChildren::OnInitDialog() {
    AddChildren();
    for (Record& record : records_) {
        if (!record.bound) {
            Bind(record);
        }
    }
    return CZFDialogImpl::OnInitDialog();
}

void CZFDialogWithChildren::OnSize(ui::Size client) {
    CZFDialogImpl::OnSize(client);
    // A minimised window reports no size; nothing moves then.
    if (client.width == 0 || client.height == 0 || widget() == nullptr || widget()->isMinimized()) {
        return;
    }
    const ui::Rect now = ClientRect();
    // The template's form holds the items; it takes the whole client so that none is cut off.
    for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->property("id").isValid() && child->isWindow() == false &&
            child->findChild<QWidget*>() != nullptr) {
            child->setGeometry(0, 0, now.Width(), now.Height());
        }
    }
    for (const Record& record : records_) {
        QWidget* w = WidgetOf(record);
        // Back at the first size, the children go back to their first rectangles too.
        if (!record.bound || w == nullptr) {
            continue;
        }
        const ui::Rect r = Reposition(record.initial, record.anchors, record.initialClient, now);
        if (r != RectOf(*w)) {
            w->setGeometry(r.left, r.top, r.Width(), r.Height());
        }
    }
}

bool CZFDialogWithClient::OnInitDialog() {
    CZFDialogWithChildren::OnInitDialog();
    ui::Rect rect = ClientRect();
    if (const std::uint32_t placeholder = GetClientPlaceholderId(); placeholder != 0) {
        if (QWidget* item = ItemWidget(placeholder)) {
            const QPoint at = item->mapTo(widget(), QPoint(0, 0));
            rect = ui::Rect::FromSize({at.x(), at.y()}, {item->width(), item->height()});
            item->hide();
            item->setProperty("id", QVariant());
            item->deleteLater();
        }
    }
    Anchors anchors{};
    ui::Window* client = nullptr;
    if (CreateClient(rect, client, anchors) && client != nullptr) {
        client_ = client;
        AddChildByWindow(client, anchors);
    }
    return true;
}

}  // namespace framework
