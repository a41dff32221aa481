#include "converter/application/conversion_progress.h"

namespace converter {

namespace {

// The label of the progress template that names the work.
constexpr std::uint32_t kMessageItem = 1001;

}  // namespace

bool CConvProgDialog::Start(ui::Window* owner, const std::filesystem::path& source,
                            const std::filesystem::path& target) {
    if (!CZFProgressDialog::Start(owner)) {
        return false;
    }
    SetPaths(source, target);
    return PumpMessages();
}

void CConvProgDialog::SetPaths(const std::filesystem::path& source,
                               const std::filesystem::path& target) {
    SetItemText(kMessageItem, source.string() + "\n" + target.string());
}

ProgressCallback CConvProgDialog::ConversionCallback() {
    return [this](std::uint64_t done, std::uint64_t total) {
        const float fraction =
            total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / total);
        return SetProgress(fraction);
    };
}

}  // namespace converter
