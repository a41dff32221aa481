#include "persistence/blob_map.h"

#include <limits>

#include "persistence/container_format.h"
#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"

namespace persistence {

bool WriteBlobRecords(const std::vector<std::span<const std::uint8_t>>& records,
                      base::ByteWriter& out) {
    std::uint64_t total = 0;
    for (const auto& record : records) {
        total += kBlobRecordHeaderSize + record.size();
    }
    if (kBlobChunkHeaderSize + total > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    out.U32(static_cast<std::uint32_t>(kBlobChunkHeaderSize + total));
    out.U32(kBlobChunkHeaderSize);
    out.U32(static_cast<std::uint32_t>(records.size()));
    out.U32(static_cast<std::uint32_t>(total));
    for (const auto& record : records) {
        out.U32(static_cast<std::uint32_t>(kBlobRecordHeaderSize + record.size()));
        out.U32(kBlobRecordHeaderSize);
        out.U32(static_cast<std::uint32_t>(record.size()));
        out.Bytes(record);
    }
    return true;
}

std::optional<std::vector<std::span<const std::uint8_t>>> ReadBlobRecords(
    std::span<const std::uint8_t> data) {
    auto block = ReadBlock(data, kBlobChunkHeaderSize);
    if (!block) {
        return std::nullopt;
    }
    const std::uint32_t count = block->header.U32();
    auto& in = block->payload;
    if (!in.CanRead(count, kBlobRecordHeaderSize)) {
        return std::nullopt;
    }
    std::vector<std::span<const std::uint8_t>> records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto record = ReadBlock(in.bytes().subspan(in.position()), kBlobRecordHeaderSize);
        if (!record) {
            break;
        }
        auto header = record->header;
        const std::uint32_t size = header.U32();
        auto payload = record->payload;
        const auto bytes = payload.Bytes(size);
        if (!payload.ok()) {
            return std::nullopt;
        }
        records.push_back(bytes);
        in.Skip(in.remaining() - payload.remaining());
    }
    return records;
}

std::uint32_t CBlobID::GetBlobID(std::span<const std::uint8_t> data, bool copy) {
    auto record = std::make_unique<Record>();
    if (copy) {
        record->owned.assign(data.begin(), data.end());
        record->view = record->owned;
    } else {
        record->view = data;
    }
    records_.push_back(std::move(record));
    return GetCount();
}

std::optional<std::span<const std::uint8_t>> CBlobID::GetBlob(std::uint32_t id) const {
    if (id == 0 || id > records_.size()) {
        return std::nullopt;
    }
    return records_[id - 1]->view;
}

bool CBlobID::Serialize(IzoSaver&, base::ByteWriter& out) {
    std::vector<std::span<const std::uint8_t>> views;
    views.reserve(records_.size());
    for (const auto& record : records_) {
        views.push_back(record->view);
    }
    return WriteBlobRecords(views, out);
}

bool CBlobID::Parse(IzoLoader&, std::span<const std::uint8_t> data) {
    const auto records = ReadBlobRecords(data);
    if (!records) {
        return false;
    }
    for (const auto bytes : *records) {
        GetBlobID(bytes, true);
    }
    return true;
}

void BlobRefST::Write(IzoSaver& saver, const std::string& name, base::ByteWriter& out) {
    out.U32(saver.GetStringID(name));
}

std::string BlobRefST::Read(IzoLoader& loader, base::ByteReader& in) {
    return std::string(loader.GetStringById(in.U32()).value_or(""));
}

void CBlobRefID::AddReference(const std::string& name) {
    GetID(name);
    if (handler_ != nullptr) {
        handler_->OnBlobReference(name);
    }
}

}  // namespace persistence
