#pragma once
// References to models that come from object files: a container stores the file name, and a
// reader loads the model again from it. Plain references (chunk 21) also store the names the
// engine loaded the model under; extended ones (chunk 20) carry a vector (the model's size by
// default) and three flags of the object placed from it. Ids count from 0.
//
// Plain references with the same name share one id, whatever their flags and models. Extended
// references are ordered by name, then by vector and flags (NaNs equal to each other, after
// every number): equal ones share one id.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine_client/handles.h"
#include "persistence/id_map.h"
#include "platform/math/types.h"

namespace zoruvis {

struct ModelLoadRef {
    std::string name;
    std::string secondText;
    std::uint8_t useCache = 1;
    std::uint8_t allow3ds = 1;
    std::uint32_t reserved = 0;
    zvhModelWrapper model;

    ModelLoadRef() = default;
    // Loads the model from `name` at once; one that does not load leaves `model` empty.
    ModelLoadRef(std::string_view name, std::uint8_t useCache, std::uint8_t allow3ds,
                 const char* secondText);

    // The names the engine keeps for the loaded model; the reference's name without a model
    // or without names.
    std::string GetRequestName() const;
    std::string GetResolvedName() const;

    // Equal names and second texts, and the same model (or none on both sides).
    bool SameAs(const ModelLoadRef& other) const;
    friend bool operator<(const ModelLoadRef& a, const ModelLoadRef& b) { return a.name < b.name; }
};

struct ModelLoadRefEx : ModelLoadRef {
    std::uint8_t flag0 = 0;
    math::Vec3 vector{1, 1, 1};
    std::uint8_t flag3 = 1;
    std::uint8_t flag4 = 1;
    std::uint32_t reservedEx = 0;
    zvhObjectWrapper object;

    ModelLoadRefEx() = default;
    // Loads the model; the vector is the size of its bounding box, (1, 1, 1) without a model
    // or with an empty box.
    ModelLoadRefEx(std::string_view name, const char* secondText);

    friend bool operator<(const ModelLoadRefEx& a, const ModelLoadRefEx& b);
};

}  // namespace zoruvis

namespace persistence {

struct ModelLoadRefST {
    static constexpr std::uint32_t kSize = 12;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zoruvis::ModelLoadRef& ref, base::ByteWriter& out);
    static zoruvis::ModelLoadRef Read(IzoLoader& loader, base::ByteReader& in);
};

struct ModelLoadRefExST {
    static constexpr std::uint32_t kSize = 20;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zoruvis::ModelLoadRefEx& ref, base::ByteWriter& out);
    static zoruvis::ModelLoadRefEx Read(IzoLoader& loader, base::ByteReader& in);
};

// Read without loading models: only the names are taken.
struct ModelLoadRefQueryST : ModelLoadRefST {
    static zoruvis::ModelLoadRef Read(IzoLoader& loader, base::ByteReader& in);
};
struct ModelLoadRefExQueryST : ModelLoadRefExST {
    static zoruvis::ModelLoadRefEx Read(IzoLoader& loader, base::ByteReader& in);
};

using CModelLoadRefID = CObjToID<zoruvis::ModelLoadRef, ModelLoadRefST>;
using CModelLoadRefExID = CObjToID<zoruvis::ModelLoadRefEx, ModelLoadRefExST>;
using CModelLoadRefIDQuery = CObjToID<zoruvis::ModelLoadRef, ModelLoadRefQueryST>;
using CModelLoadRefExIDQuery = CObjToID<zoruvis::ModelLoadRefEx, ModelLoadRefExQueryST>;

}  // namespace persistence
