#include "converter/application/about_dialog.h"

#include <QLabel>
#include <QPixmap>

#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr std::uint32_t kIconItem = 748;
constexpr std::uint32_t kVersionItem = 749;
constexpr int kIconSize = 64;

}  // namespace

CAboutDlg::CAboutDlg(ui::Window* owner) : CZFDialogImpl(res::dlg::ConvAboutDialog, owner) {}

bool CAboutDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    SetItemText(kVersionItem, base::Format(ItemText(kVersionItem), kProgramVersion));
    if (auto* icon = qobject_cast<QLabel*>(ItemWidget(kIconItem))) {
        const QImage image = ui::Resources::Get().Image(res::img::AppIcon, {kIconSize, kIconSize});
        icon->setPixmap(QPixmap::fromImage(image));
    }
    return result;
}

}  // namespace converter
