#include "engine/geometry/extra_record.h"

#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/math/matrix.h"

math::Vec3 ExtraRecord::Vector(std::size_t firstWord) const {
    float f[3];
    std::memcpy(f, &words[firstWord], sizeof f);
    return {f[0], f[1], f[2]};
}

void ExtraRecord::SetVector(std::size_t firstWord, math::Vec3 v) {
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(&words[firstWord], f, sizeof f);
}

base::HResult ReadExtraRecordBlob(std::span<const std::uint8_t> blob,
                                  std::vector<ExtraRecord>& records) {
    base::ByteReader reader(blob);
    if (reader.remaining() < 8 || reader.U32() != kExtraRecordMagic) {
        return base::kFail;
    }
    const std::uint32_t count = reader.U32();
    for (std::uint32_t r = 0; r < count; ++r) {
        base::ByteReader packed = reader.Sub(kPackedExtraRecordSize);
        if (!reader.ok()) {
            return base::kFail;
        }
        ExtraRecord record;
        for (auto& word : record.words) {
            word = packed.U32();
        }
        record.bytes[0] = packed.U8();
        record.bytes[1] = packed.U8();
        record.bytes[2] = packed.U8();
        const std::uint32_t arrayCount = packed.U32();
        record.bytes[3] = packed.U8();
        record.value = packed.U32();
        if (!reader.CanRead(arrayCount, 4)) {
            return base::kFail;
        }
        record.values.resize(arrayCount);
        for (auto& value : record.values) {
            value = reader.U32();
        }
        records.push_back(std::move(record));
    }
    return base::kOk;
}

std::vector<std::uint8_t> WriteExtraRecordBlob(std::span<const ExtraRecord> records) {
    base::ByteWriter writer;
    writer.U32(kExtraRecordMagic);
    writer.U32(static_cast<std::uint32_t>(records.size()));
    for (const ExtraRecord& record : records) {
        for (std::uint32_t word : record.words) {
            writer.U32(word);
        }
        writer.U8(record.bytes[0]);
        writer.U8(record.bytes[1]);
        writer.U8(record.bytes[2]);
        writer.U32(static_cast<std::uint32_t>(record.values.size()));
        writer.U8(record.bytes[3]);
        writer.U32(record.value);
        for (int i = 0; i < 35; ++i) {
            writer.U8(0);
        }
        for (std::uint32_t value : record.values) {
            writer.U32(value);
        }
    }
    return writer.Take();
}

void TransformExtraRecords(std::span<ExtraRecord> records, const math::Mat4& m) {
    const math::Mat4 normals = math::Transpose(math::Inverse(m).value_or(math::Mat4{}));
    for (ExtraRecord& record : records) {
        record.SetVector(ExtraRecord::kPositionWord,
                         math::TransformCoord(record.Vector(ExtraRecord::kPositionWord), m));
        for (std::size_t k = 0; k < 3; ++k) {
            if (record.bytes[k] != 0) {
                const std::size_t word = ExtraRecord::kVectorWords[k];
                record.SetVector(word, math::TransformNormal(record.Vector(word), normals));
            }
        }
    }
}
