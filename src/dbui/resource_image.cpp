#include "dbui/resource_image.h"

#include "framework/app.h"
#include "platform/ui/resources.h"

namespace dbui {

QImage ProgramImage(std::uint32_t id) {
    if (auto image = framework::ZFLoadResourceImage(id)) {
        return *image;
    }
    return ui::Resources::Get().Image(id);
}

}  // namespace dbui
