#include "converter/view/selector_creator.h"

#include "converter/application/app.h"
#include "engine/zv_api.h"
#include "matselector/selector_entries.h"

namespace converter {

Ck4vZMSDialogCreator& ConverterDialogCreator() {
    static Ck4vZMSDialogCreator creator;
    return creator;
}

MaterialDesc* EditMaterialInSelector(const MaterialDesc* initial) {
    constexpr std::int32_t kAllPages = -1;
    CK4VConverterApp* app = CK4VConverterApp::Get();
    MaterialDesc* edited = nullptr;
    if (matselector::ZMSOpenMaterialSelector(
            initial, &edited, app != nullptr ? app->GetActiveMaterialDatabase() : nullptr, nullptr,
            nullptr, nullptr, 0, nullptr, nullptr, kAllPages) != base::kOk) {
        ZVFreeMaterialDesc(&edited);
    }
    return edited;
}

}  // namespace converter
