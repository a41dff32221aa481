#pragma once
// Opaque byte blobs of a container (chunk 19), and the saver's list of named blob references.
//
// Blob chunk (the material chunk shares the layout):
//   block size (16 + T), header size (16), record count, T = sum of (12 + record size)
//   each record: {12 + size, 12, size}, then its bytes
//
// Blob ids count from 1 in the order the blobs were handed in; equal blobs are not shared.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/id_map.h"

namespace persistence {

class IBlobReferenceHandler;

inline constexpr std::uint32_t kBlobChunkHeaderSize = 16;
inline constexpr std::uint32_t kBlobRecordHeaderSize = 12;

// Appends the blob layout of `records` to `out`; false when it would not fit in a chunk.
bool WriteBlobRecords(const std::vector<std::span<const std::uint8_t>>& records,
                      base::ByteWriter& out);
// The records of a blob-layout chunk, as views into `data`; nullopt when the chunk is not one,
// or when a record runs past its data. A record header shorter than 12 bytes ends the list.
std::optional<std::vector<std::span<const std::uint8_t>>> ReadBlobRecords(
    std::span<const std::uint8_t> data);

class CBlobID : public CObjToIDBase {
  public:
    // Saver side. Without `copy` the caller's bytes must live until the container is written.
    std::uint32_t GetBlobID(std::span<const std::uint8_t> data, bool copy);

    // Loader side: the bytes of ids 1 to count; nullopt for 0 and unknown ids.
    std::optional<std::span<const std::uint8_t>> GetBlob(std::uint32_t id) const;
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(records_.size()); }

    bool IsEmpty() const override { return records_.empty(); }
    bool Serialize(IzoSaver& saver, base::ByteWriter& out) override;
    bool Parse(IzoLoader& loader, std::span<const std::uint8_t> data) override;

  private:
    struct Record {
        std::vector<std::uint8_t> owned;
        std::span<const std::uint8_t> view;
    };
    // Records keep their place when the vector grows, so views of owned bytes stay valid.
    std::vector<std::unique_ptr<Record>> records_;
};

struct BlobRefST {
    static constexpr std::uint32_t kSize = 4;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const std::string& name, base::ByteWriter& out);
    static std::string Read(IzoLoader& loader, base::ByteReader& in);
};

// The names of blobs that a save refers to; kept for the handler, never written.
class CBlobRefID : public CObjToID<std::string, BlobRefST> {
  public:
    void SetHandler(IBlobReferenceHandler* handler) { handler_ = handler; }
    IBlobReferenceHandler* handler() const { return handler_; }
    // Enters the name and tells the handler.
    void AddReference(const std::string& name);

  private:
    IBlobReferenceHandler* handler_ = nullptr;
};

}  // namespace persistence
