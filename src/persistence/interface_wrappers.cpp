#include "persistence/interface_wrappers.h"

#include "persistence/model_load_refs.h"

namespace persistence {
namespace {

// Default records for every getter the wrapped root interface cannot answer.
template <typename T>
const T& DefaultRecord() {
    static const T record{};
    return record;
}

}  // namespace

std::optional<std::string_view> CzoLoaderWrapper::GetStringById(std::uint32_t stringId) const {
    if (!loader_.GetStringCopy(stringId, lastString_)) {
        lastString_.clear();
    }
    return std::string_view(lastString_);
}

const zopSnap& CzoLoaderWrapper::GetSnap(std::uint16_t) const {
    return DefaultRecord<zopSnap>();
}
const zopPartList& CzoLoaderWrapper::GetPartList(std::uint16_t) const {
    return DefaultRecord<zopPartList>();
}
const zopLine& CzoLoaderWrapper::GetLine(std::uint16_t) const {
    return DefaultRecord<zopLine>();
}
const zopFill& CzoLoaderWrapper::GetFill(std::uint16_t) const {
    return DefaultRecord<zopFill>();
}
const zopHatch& CzoLoaderWrapper::GetHatch(std::uint16_t) const {
    return DefaultRecord<zopHatch>();
}
const zopFont& CzoLoaderWrapper::GetFont(std::uint16_t) const {
    return DefaultRecord<zopFont>();
}
const zopLineNFill& CzoLoaderWrapper::GetLineNFill(std::uint16_t) const {
    return DefaultRecord<zopLineNFill>();
}
const zopPoly& CzoLoaderWrapper::GetPoly(std::uint16_t) const {
    return DefaultRecord<zopPoly>();
}
const zoruvis::zvhTextureWrapper& CzoLoaderWrapper::GetTexture(std::uint16_t) const {
    return DefaultRecord<zoruvis::zvhTextureWrapper>();
}
const zoruvis::ModelLoadRef& CzoLoaderWrapper::GetModelLoadRef(std::uint16_t) const {
    return DefaultRecord<zoruvis::ModelLoadRef>();
}
const zoruvis::ModelLoadRefEx& CzoLoaderWrapper::GetModelLoadRefEx(std::uint16_t) const {
    return DefaultRecord<zoruvis::ModelLoadRefEx>();
}
const std::string& CzoLoaderWrapper::GetName() const {
    return DefaultRecord<std::string>();
}

}  // namespace persistence
