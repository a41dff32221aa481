#include "database/texture_loader.h"

namespace database {

bool CutilDBITexLoad::OnLoadTexture(std::string_view reference, std::vector<std::uint8_t>& out) {
    out.clear();
    HierObjInfoItem item;
    if (!databases_ || !databases_->ParseObjectReference(reference, item)) {
        return false;
    }
    return databases_->ReadChunk(item.Id(), 1, out) && !out.empty();
}

}  // namespace database
