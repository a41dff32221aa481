#pragma once
// How material searches decide that a stored material matches a reference: by the texture
// names of the base, bump and reflection slots, byte for byte; two absent names are equal,
// an absent and a present one are not.

#include "database/database.h"

namespace database {

bool SameTextureNames(const MaterialDesc& a, const MaterialDesc& b);

// Reads chunk 1 of `object` as a material description and compares it with `reference`;
// false when the chunk is missing or is no material.
bool ChunkMatchesTextures(CZDBDatabase& database, const DBObjID& object,
                          const MaterialDesc& reference);

}  // namespace database
