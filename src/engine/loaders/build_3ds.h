#pragma once
// Geometry from a parsed 3DS file: meshes placed by their keyframer nodes (or by the unit scale
// alone), parts per face group, materials, spotlights as light records, and the keyframes as
// an animation whose first frame evaluates to the identity.
//
// 3DS units are taken as inches: everything is scaled by the file's master scale times 0.0254,
// so that the model is in metres.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/loaders/import_3ds.h"
#include "engine/loaders/loaded_geometry.h"
#include "platform/base/result.h"

namespace tds {

inline constexpr float kInchesToMetres = 0.0254f;

// One placed mesh. A mesh that several nodes name is placed once per node; when no node places
// a mesh, every mesh is placed by the unit scale alone.
struct MeshEntry {
    const Mesh* mesh = nullptr;
    std::int32_t node = -1;  // index into ImportRecord::nodes; -1 when no node places it
    math::Mat4 placement;    // places the stored vertices, the unit scale included
    math::Mat4 inverseLocalFrame;
    math::Mat4 unitScale;
    math::Vec3 pivot;
};

// The world matrix of a node by its time-0 keys: scale, rotation, translation, then the
// parent's world matrix. Parents are matched by node id; a cycle of parents ends at the node
// where it would come back.
math::Mat4 NodeWorldMatrix(const ImportRecord& record, std::size_t node);

std::vector<MeshEntry> CollectMeshEntries(const ImportRecord& record, float unitScale);

// The material description of a 3DS material.
MaterialDesc Convert3dsMaterial(const Material& material);

// The model's geometry; kFail (with a reason) when the file gives no vertex or triangle. A mesh
// whose placement mirrors it gets the corners of its faces in turned order, so that its faces
// keep their front side.
base::HResult Build3dsGeometry(const ImportRecord& record, LoadedGeometry& out,
                               std::string* error = nullptr);

// The animation "3DS-Animation" of the keyframer nodes, one track per node; null when no node
// has a key. `partTracks` gives the track of every model part.
AnimationStruct_TYP* Create3dsAnimation(const ImportRecord& record,
                                        const std::vector<MeshEntry>& entries,
                                        const std::vector<std::uint32_t>& partTracks);

}  // namespace tds
