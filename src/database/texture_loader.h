#pragma once
// Textures named by object reference text ("*0;DBID;ID;{GUID};"), read out of the libraries:
// a texture object's chunk 1 holds the bytes of its image file.

#include <cstdint>
#include <string_view>
#include <vector>

#include "database/database.h"

namespace database {

class CutilDBITexLoad {
  public:
    // Holds a reference to the cache (or one database) while it lives.
    explicit CutilDBITexLoad(CZDBDatabase* databases) : databases_(databases) {}

    // False when the text is no reference, its database is not open or the object has no
    // image data.
    bool OnLoadTexture(std::string_view reference, std::vector<std::uint8_t>& out);

  private:
    DBRef<CZDBDatabase> databases_;
};

}  // namespace database
