#pragma once
// The engine objects that the saver and loader interfaces name, declared only.

class Material_;

namespace zoruvis {
class zvhMaterialWrapper;
class zvhTextureWrapper;
struct ModelLoadRef;
struct ModelLoadRefEx;
}  // namespace zoruvis
