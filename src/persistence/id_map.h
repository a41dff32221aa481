#pragma once
// Object-to-id maps: objects that many drawing elements share are written once into a
// container and referred to by a 16-bit id.
//
// On the saver side a map hands out ids in first-use order, equal records sharing one, and
// writes its records as one id-map chunk:
//
//   block size (20 + count x record size), header size (20), count, record size, block size
//   count records of record size bytes
//
// On the loader side it reads the chunk back into a table of records by id. A missing or
// corrupt chunk leaves the table empty, and every id then answers the map's default record.
// Records of another size than the type's are accepted: longer ones are read from their first
// bytes; shorter ones are either laid over the type's default stored record (padded) or left
// out (skipped), according to the record type. A chunk whose count runs past its data, or whose
// record size is 0, counts as absent.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "persistence/container_format.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace persistence {

class IzoSaver;
class IzoLoader;

inline constexpr std::uint32_t kIdMapHeaderSize = 20;
// Ids are 16-bit.
inline constexpr std::size_t kMaxIdMapRecords = 65536;

class CObjToIDBase {
  public:
    virtual ~CObjToIDBase() = default;

    virtual bool IsEmpty() const = 0;
    // Appends the map's block; false when it cannot be written (a map that ran out of ids).
    virtual bool Serialize(IzoSaver& saver, base::ByteWriter& out) = 0;
    // Reads the map's block; false when the block is not a valid map.
    virtual bool Parse(IzoLoader& loader, std::span<const std::uint8_t> data) = 0;

    // Loads the map from its chunk; false when the chunk is absent, corrupt or not a map.
    bool LoadIdMapFromChunk(IzoLoader& loader, std::uint32_t chunkId);
    // Adds the map's chunk; an empty map adds none and succeeds.
    bool SaveIdMapToChunk(IzoSaver& saver, std::uint32_t chunkId);

    bool loadAttempted() const { return loadAttempted_; }
    bool chunkFound() const { return chunkFound_; }

  protected:
    void MarkLoadedFromOutside() { loadAttempted_ = chunkFound_ = true; }

  private:
    bool loadAttempted_ = false;
    bool chunkFound_ = false;
};

enum class ShorterRecords { Padded, Skipped };

// Told of every record a map adds: on the saver side when a record gets its id, on the loader
// side when a stored record is read back.
template <typename T>
class IzoRecordListener {
  public:
    virtual void OnRecordAdded(const T& record) = 0;

  protected:
    virtual ~IzoRecordListener() = default;
};

// `Stored` describes the fixed-size stored form of T:
//   static constexpr std::uint32_t kSize;
//   static constexpr ShorterRecords kShorter;
//   static std::array<std::uint8_t, kSize> DefaultStored();   (padded types only)
//   static void Write(IzoSaver&, const T&, base::ByteWriter&);   appends exactly kSize bytes
//   static T Read(IzoLoader&, base::ByteReader&);                 reads from kSize bytes
template <typename T, typename Stored>
class CObjToID : public CObjToIDBase {
  public:
    explicit CObjToID(T defaultRecord = T{}) : default_(std::move(defaultRecord)) {}

    // The id of an equal record, else a new one. A map that holds 65,536 records answers 0
    // for a new one and can no longer be written.
    std::uint16_t GetID(const T& record) {
        if (const auto found = ids_.find(record); found != ids_.end()) {
            return found->second;
        }
        if (records_.size() >= kMaxIdMapRecords) {
            full_ = true;
            return 0;
        }
        return AddRecord(record);
    }

    std::uint16_t AddRecord(const T& record) {
        const auto id = static_cast<std::uint16_t>(records_.size());
        records_.push_back(record);
        ids_.emplace(record, id);
        if (listener_ != nullptr) {
            listener_->OnRecordAdded(records_.back());
        }
        return id;
    }

    // Null removes the listener; the map does not own it.
    void SetListener(IzoRecordListener<T>* listener) { listener_ = listener; }

    // The record of a loaded id, or the default record.
    const T& Get(std::uint32_t id) const { return id < records_.size() ? records_[id] : default_; }
    bool Has(std::uint32_t id) const { return id < records_.size(); }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(records_.size()); }
    const T& GetDefault() const { return default_; }

    bool IsEmpty() const override { return records_.empty(); }

    bool Serialize(IzoSaver& saver, base::ByteWriter& out) override {
        if (full_) {
            return false;
        }
        const std::uint64_t size = kIdMapHeaderSize + std::uint64_t{GetCount()} * Stored::kSize;
        if (size > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        out.U32(static_cast<std::uint32_t>(size));
        out.U32(kIdMapHeaderSize);
        out.U32(GetCount());
        out.U32(Stored::kSize);
        out.U32(static_cast<std::uint32_t>(size));
        // Writing a record may hand out ids in other maps, never in this one.
        for (std::size_t i = 0; i < records_.size(); ++i) {
            Stored::Write(saver, records_[i], out);
        }
        return !full_;
    }

    bool Parse(IzoLoader& loader, std::span<const std::uint8_t> data) override {
        auto block = ReadBlock(data, kIdMapHeaderSize);
        if (!block) {
            return false;
        }
        const std::uint32_t count = block->header.U32();
        const std::uint32_t recordSize = block->header.U32();
        auto& in = block->payload;
        if (recordSize == 0 || !in.CanRead(count, recordSize)) {
            return false;
        }
        if (recordSize < Stored::kSize && Stored::kShorter == ShorterRecords::Skipped) {
            return true;
        }
        // Ids are 16-bit: records past the last id could never be asked for, so they are not
        // built (a chunk of tiny records must not turn into millions of styles).
        const std::uint32_t reachable = std::min<std::uint32_t>(count, kMaxIdMapRecords);
        for (std::uint32_t i = 0; i < reachable; ++i) {
            const auto stored = in.Bytes(recordSize);
            AddRecord(ReadRecord(loader, stored));
        }
        return true;
    }

  private:
    static T ReadRecord(IzoLoader& loader, std::span<const std::uint8_t> stored) {
        if (stored.size() >= Stored::kSize) {
            base::ByteReader reader(stored.first(Stored::kSize));
            return Stored::Read(loader, reader);
        }
        if constexpr (Stored::kShorter == ShorterRecords::Padded) {
            auto padded = Stored::DefaultStored();
            std::copy(stored.begin(), stored.end(), padded.begin());
            base::ByteReader reader(padded);
            return Stored::Read(loader, reader);
        } else {
            return T{};  // not reached: skipped sizes are left out before
        }
    }

    std::map<T, std::uint16_t> ids_;
    std::vector<T> records_;
    T default_;
    IzoRecordListener<T>* listener_ = nullptr;
    bool full_ = false;
};

}  // namespace persistence
