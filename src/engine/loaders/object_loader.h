#pragma once
// The engine's one entry for object files: a name becomes a model. The file is read through the
// loader registry (kind 2), its format recognised by content, and the model built by that
// format's reader. While one load runs, the object's directory is also searched for the
// textures and materials it names.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/mesh/child_process.h"

class Material_;
class Model_;
class LoadedPart_;
struct LoadedDataStruct_TYP;
struct LoadedGeometry;

inline constexpr base::HResult kObject3dsNotAllowed = -2;

// What a loader of kind 4 hands for an object file of the raw mesh container or "Z3DD" kind:
// data entries that travel beside the file. Their bytes are copied while the object loads.
struct TypedDataChunk;
inline constexpr std::uint32_t kObjectSideDataKind = 4;
struct ObjectSideData {
    std::uint32_t count = 0;
    const TypedDataChunk* entries = nullptr;
};

struct ObjectLoadSettings {
    bool useCache = true;  // look up and enter the loader cache
    bool allow3ds = true;  // accept 3DS chunk files
    std::uint8_t modelFlags = 0;
    bool noLod = false;           // attach no levels of detail
    bool noAlternatives = false;  // attach no alternatives
    // When given, why the file was not read, in the user's words: "it is not a format this
    // program reads", or the reader's own reason.
    std::string* reason = nullptr;
    // Asked while a reader that runs in a process of its own works; false stops it.
    mesh::ChildWaitHook keepWaiting;
};

// A model newly made from a file gets the levels of detail that the loaders report (ascending
// by value) and its alternatives, each loaded the same way; one that fails is skipped. Neither
// a level nor an alternative gets alternatives, and a level gets no levels.
// kOk with the model (one reference for the caller), kFail when no format matched,
// kObject3dsNotAllowed for a 3DS file without `allow3ds`, a reader's or loader's error
// otherwise. The output is nulled first.
base::HResult LoadObjectFile(const char* name, const ObjectLoadSettings& settings, Model_** model);

// Builds a model from a reader's geometry: one new material per material description, the
// parts taking references to theirs. `rotate` gives the model's objects the half-turn about z.
base::HResult BuildModelFromLoadedGeometry(LoadedGeometry& geometry, bool rotate, Model_& model);

// The same with the materials already made, indexed by the parts' material indices (one
// reference each, taken over; entries may be null). The geometry's animation goes onto the
// model, its parts' tracks found by part index or, with `animationBySourceId`, by part number.
// The geometry's vertices and indices are taken over: both are empty afterwards.
base::HResult BuildModelWithMaterials(LoadedGeometry& geometry, std::vector<Material_*> materials,
                                      bool rotate, bool animationBySourceId, Model_& model);

// The model a material names, loaded through the object loader with its cache; null when it does
// not load, and while such a load is already under way (a model whose materials name models).
LoadedPart_* LoadModelForMaterial(const std::string& name);
