#include "persistence/id_map.h"

#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"

namespace persistence {

bool CObjToIDBase::LoadIdMapFromChunk(IzoLoader& loader, std::uint32_t chunkId) {
    loadAttempted_ = true;
    if (!loader.HasChunk(chunkId)) {
        return false;
    }
    chunkFound_ = true;
    const auto data = loader.ReadChunk(chunkId);
    return data && Parse(loader, *data);
}

bool CObjToIDBase::SaveIdMapToChunk(IzoSaver& saver, std::uint32_t chunkId) {
    if (IsEmpty()) {
        return true;
    }
    base::ByteWriter block;
    return Serialize(saver, block) && saver.AddChunkBlock(chunkId, block.bytes());
}

}  // namespace persistence
