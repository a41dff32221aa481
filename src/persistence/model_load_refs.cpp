#include "persistence/model_load_refs.h"

#include <compare>
#include <utility>

#include "engine/geometry/model.h"
#include "engine/geometry/model_info.h"
#include "engine_client/loaded_part_names.h"
#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"
#include "persistence/shared_geometry.h"

namespace zoruvis {
namespace {

// One of the two names the engine keeps for a model, when it keeps them.
std::optional<std::string> EngineName(const zvhModelWrapper& model, bool requested) {
    if (!model.IsValid()) {
        return std::nullopt;
    }
    auto names = GetLoadedPartNames(model.Get());
    if (!names) {
        return std::nullopt;
    }
    return std::move(requested ? names->requested : names->resolved);
}

math::Vec3 BoxSize(const zvhModelWrapper& model) {
    ModelInfo info;
    if (!model.IsValid() || ZVGetModelInfo(model.Get(), &info, nullptr) != base::kOk ||
        !persistence::Vec3GreaterEqual(info.max, info.min)) {
        return {1, 1, 1};
    }
    return {info.max.x - info.min.x, info.max.y - info.min.y, info.max.z - info.min.z};
}

// A total order, so that every pair of references is either equal or ordered: NaNs are equal
// to each other and come after every number.
std::weak_ordering Order(float a, float b) {
    return std::weak_order(a, b);
}
std::weak_ordering Order(std::uint8_t a, std::uint8_t b) {
    return a <=> b;
}

}  // namespace

ModelLoadRef::ModelLoadRef(std::string_view name_, std::uint8_t useCache_, std::uint8_t allow3ds_,
                           const char* secondText_)
    : name(name_),
      secondText(secondText_ != nullptr ? secondText_ : ""),
      useCache(useCache_),
      allow3ds(allow3ds_) {
    Model_* loaded = nullptr;
    if (ZVLoadModelEx(name.c_str(), useCache, allow3ds, &loaded) == base::kOk) {
        model.Attach(loaded, false);
    }
}

std::string ModelLoadRef::GetRequestName() const {
    return EngineName(model, true).value_or(name);
}

std::string ModelLoadRef::GetResolvedName() const {
    return EngineName(model, false).value_or(name);
}

bool ModelLoadRef::SameAs(const ModelLoadRef& other) const {
    return name == other.name && secondText == other.secondText && model.Get() == other.model.Get();
}

ModelLoadRefEx::ModelLoadRefEx(std::string_view name_, const char* secondText_)
    : ModelLoadRef(name_, 1, 1, secondText_), vector(BoxSize(model)) {}

bool operator<(const ModelLoadRefEx& a, const ModelLoadRefEx& b) {
    if (a.name != b.name) {
        return a.name < b.name;
    }
    const std::weak_ordering keys[] = {Order(a.vector.x, b.vector.x), Order(a.vector.y, b.vector.y),
                                       Order(a.vector.z, b.vector.z), Order(a.flag0, b.flag0),
                                       Order(a.flag4, b.flag4),       Order(a.flag3, b.flag3)};
    for (const std::weak_ordering key : keys) {
        if (key != 0) {
            return key < 0;
        }
    }
    return false;
}

}  // namespace zoruvis

namespace persistence {
namespace {

std::string NameOf(IzoLoader& loader, std::uint32_t stringId) {
    const auto text = loader.GetStringById(stringId);
    return text ? std::string(*text) : std::string();
}

std::uint32_t ExFlags(const zoruvis::ModelLoadRefEx& ref) {
    return (ref.flag0 ? 1u : 0u) | (ref.flag3 ? 2u : 0u) | (ref.flag4 ? 4u : 0u);
}

void TakeStoredEx(zoruvis::ModelLoadRefEx& ref, base::ByteReader& in) {
    ref.vector.x = in.F32();
    ref.vector.y = in.F32();
    ref.vector.z = in.F32();
    const std::uint32_t flags = in.U32();
    ref.flag0 = (flags & 1) != 0;
    ref.flag3 = (flags & 2) != 0;
    ref.flag4 = (flags & 4) != 0;
}

}  // namespace

void ModelLoadRefST::Write(IzoSaver& saver, const zoruvis::ModelLoadRef& ref,
                           base::ByteWriter& out) {
    out.U32(saver.GetStringID(ref.name));
    out.U32(saver.GetStringID(ref.GetRequestName()));
    out.U32(saver.GetStringID(ref.GetResolvedName()));
}

zoruvis::ModelLoadRef ModelLoadRefST::Read(IzoLoader& loader, base::ByteReader& in) {
    return zoruvis::ModelLoadRef(NameOf(loader, in.U32()), 1, 1, nullptr);
}

void ModelLoadRefExST::Write(IzoSaver& saver, const zoruvis::ModelLoadRefEx& ref,
                             base::ByteWriter& out) {
    out.U32(saver.GetStringID(ref.name));
    out.F32(ref.vector.x);
    out.F32(ref.vector.y);
    out.F32(ref.vector.z);
    out.U32(ExFlags(ref));
}

zoruvis::ModelLoadRefEx ModelLoadRefExST::Read(IzoLoader& loader, base::ByteReader& in) {
    zoruvis::ModelLoadRefEx ref(NameOf(loader, in.U32()), nullptr);
    TakeStoredEx(ref, in);
    return ref;
}

zoruvis::ModelLoadRef ModelLoadRefQueryST::Read(IzoLoader& loader, base::ByteReader& in) {
    zoruvis::ModelLoadRef ref;
    ref.name = NameOf(loader, in.U32());
    return ref;
}

zoruvis::ModelLoadRefEx ModelLoadRefExQueryST::Read(IzoLoader& loader, base::ByteReader& in) {
    zoruvis::ModelLoadRefEx ref;
    ref.name = NameOf(loader, in.U32());
    return ref;
}

}  // namespace persistence
