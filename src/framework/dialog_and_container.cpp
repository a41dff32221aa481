#include "framework/dialog_and_container.h"

namespace framework {

namespace {

constexpr std::uint32_t kContainerStyle =
    ui::kStyleChild | ui::kStyleVisible | ui::kStyleClipSiblings | ui::kStyleClipChildren;

}  // namespace

CZFDialogAndContainer::CZFDialogAndContainer(std::uint32_t templateId, ui::Window* parent)
    : CZFDialogImpl(templateId, parent) {}

CZFDialogAndContainer::~CZFDialogAndContainer() {
    Destroy();
}

void CZFDialogAndContainer::SetContainerRect(Margins margins) {
    margins_ = margins;
    if (Exists()) {
        PlaceContainer(ClientRect().GetSize());
    }
}

bool CZFDialogAndContainer::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (container_.Create(this, ClientRect(), kContainerStyle)) {
        CreatePages();
    }
    PlaceContainer(ClientRect().GetSize());
    return result;
}

void CZFDialogAndContainer::OnSize(ui::Size client) {
    CZFDialogImpl::OnSize(client);
    PlaceContainer(client);
}

void CZFDialogAndContainer::PlaceContainer(ui::Size client) {
    if (container_.Exists()) {
        container_.Move({margins_.left, margins_.top, client.width - margins_.right,
                         client.height - margins_.bottom});
    }
    LayoutItems(client);
}

}  // namespace framework
