#include <gtest/gtest.h>

#include <bzlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/p3d/container_format.h"
#include "database/p3d/container_reader.h"
#include "database/p3d/container_writer.h"
#include "database/p3d/sha512.h"
#include "platform/base/byte_writer.h"

namespace database::p3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

const base::Guid kAccepted[] = {kObjectContainerType};

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A header assembled field by field from the layout table, not through WriteHeader.
Bytes HandHeader(std::uint32_t version = 3, std::uint32_t kind = 1,
                 const base::Guid& type = kObjectContainerType) {
    base::ByteWriter out;
    const std::uint8_t md5OfFourZeros[16] = {0xf1, 0xd3, 0xff, 0x84, 0x43, 0x29, 0x77, 0x32,
                                             0x86, 0x2d, 0xf2, 0x1d, 0xc4, 0xe5, 0x72, 0x62};
    out.Bytes(md5OfFourZeros, 16);
    out.U32(version);
    out.U32(kind);
    out.U32(0x11223344);  // time stamp, low half
    out.U32(0x01D9AABB);  // time stamp, high half
    out.Zeros(8);
    out.U32(type.data1);
    out.U16(type.data2);
    out.U16(type.data3);
    out.Bytes(type.data4, 8);
    out.Zeros(16);  // container GUID
    out.Zeros(4);
    return out.Take();
}

void AppendBlock(Bytes& file, std::uint32_t kind, std::uint32_t dataSize,
                 std::span<const std::uint8_t> payload, std::uint32_t crc) {
    base::ByteWriter out;
    out.U32(1);
    out.U32(kind);
    out.U32(dataSize);
    out.U32(static_cast<std::uint32_t>(payload.size()));
    out.U32(crc);
    out.Bytes(payload);
    file.insert(file.end(), out.bytes().begin(), out.bytes().end());
}

void AppendStored(Bytes& file, std::span<const std::uint8_t> data) {
    AppendBlock(file, 0x20000000, static_cast<std::uint32_t>(data.size()), data, Crc32(data));
}

void AppendEnd(Bytes& file) {
    AppendBlock(file, 0x80008000, 208, {}, 0);
    file.resize(file.size() + 208, 0);
}

Bytes Records(std::initializer_list<std::pair<std::uint32_t, Bytes>> records) {
    base::ByteWriter out;
    for (const auto& [type, data] : records) {
        out.U32(type);
        out.U32(static_cast<std::uint32_t>(data.size()));
        out.Bytes(data);
    }
    return out.Take();
}

std::vector<std::uint32_t> TypesOf(const ParsedContainer& parsed) {
    std::vector<std::uint32_t> types;
    for (const Record& record : parsed.records) {
        types.push_back(record.type);
    }
    return types;
}

TEST(Sha512, MatchesPublishedVectors) {
    const std::string abc = "abc";
    EXPECT_EQ(Hex(Sha512::Of({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()})),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(Hex(Sha512::Of({})),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    // Two blocks, fed in pieces that straddle the block boundary.
    const std::string twoBlocks =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
        "lmnopqrsmnopqrstnopqrstu";
    Sha512 pieces;
    auto* text = reinterpret_cast<const std::uint8_t*>(twoBlocks.data());
    pieces.Update({text, 100});
    pieces.Update({text + 100, twoBlocks.size() - 100});
    EXPECT_EQ(Hex(pieces.Final()),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
              "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}

TEST(ContainerReader, HeaderAndEndBlockAloneParseAsEmpty) {
    Bytes file = HandHeader();
    AppendEnd(file);
    ASSERT_EQ(file.size(), 304u);
    auto parsed = ParseContainer(file, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->records.empty());
    EXPECT_EQ(parsed->header.timeLow, 0x11223344u);
    EXPECT_EQ(parsed->header.timeHigh, 0x01D9AABBu);
    EXPECT_EQ(parsed->header.type, kObjectContainerType);
}

TEST(ContainerReader, RefusesBadHeaders) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<base::Guid> accepted;
    };
    Bytes badSignature = HandHeader();
    badSignature[3] ^= 1;
    Bytes shortHeader = HandHeader();
    shortHeader.pop_back();
    const std::vector<base::Guid> documentOnly = {kObjectContainerType};
    const Case cases[] = {
        {"signature", badSignature, documentOnly},
        {"version 2", HandHeader(2), documentOnly},
        {"header kind 2", HandHeader(3, 2), documentOnly},
        {"type not accepted", HandHeader(3, 1, kViewerSceneType), documentOnly},
        {"empty accepted list", HandHeader(), {}},
        {"75 bytes", shortHeader, documentOnly},
        {"nothing", {}, documentOnly},
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        if (file.size() == kHeaderSize) {
            AppendEnd(file);
        }
        EXPECT_FALSE(ParseContainer(file, c.accepted)) << c.what;
    }
    Bytes viewer = HandHeader(3, 1, kViewerSceneType);
    const base::Guid both[] = {kObjectContainerType, kViewerSceneType};
    EXPECT_TRUE(ParseContainer(viewer, both));
}

TEST(ContainerReader, TakesRecordsFromStoredAndCompressedBlocks) {
    const Bytes first = Records({{12, {1, 0, 0, 0}}, {16, {9, 9}}, {0, {}}, {2, {7}}});
    const Bytes second = Records({{13, {5, 6, 7}}});

    std::vector<char> packed(second.size() + 600);
    unsigned int packedSize = static_cast<unsigned int>(packed.size());
    ASSERT_EQ(
        BZ2_bzBuffToBuffCompress(packed.data(), &packedSize,
                                 const_cast<char*>(reinterpret_cast<const char*>(second.data())),
                                 static_cast<unsigned int>(second.size()), 9, 0, 0),
        BZ_OK);
    const Bytes packedBytes(packed.begin(), packed.begin() + packedSize);

    Bytes file = HandHeader();
    AppendStored(file, first);
    AppendBlock(file, 0x10000000, static_cast<std::uint32_t>(second.size()), packedBytes,
                Crc32(packedBytes));
    AppendEnd(file);

    auto parsed = ParseContainer(file, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(TypesOf(*parsed), (std::vector<std::uint32_t>{12, 2, 13}));
    EXPECT_EQ(parsed->records[1].data, Bytes{7});
    EXPECT_EQ(parsed->records[2].data, (Bytes{5, 6, 7}));
}

TEST(ContainerReader, DamagedBlocksAreDroppedAndLaterBlocksStillCount) {
    const Bytes good = Records({{12, {1, 0, 0, 0}}});
    const Bytes flipped = Records({{11, Bytes(24, 1)}});
    Bytes file = HandHeader();
    const std::size_t flippedAt = file.size() + kBlockHeaderSize + 9;
    AppendStored(file, flipped);
    // A payload with a matching CRC that is no bzip2 stream.
    const Bytes notBzip2 = {1, 2, 3, 4, 5};
    AppendBlock(file, 0x10000000, 40, notBzip2, Crc32(notBzip2));
    // A real stream cut short, its CRC taken over what is left.
    auto packed = Bzip2Compress(Records({{12, Bytes(400, 3)}}), 9);
    ASSERT_TRUE(packed);
    packed->resize(packed->size() / 2);
    AppendBlock(file, 0x10000000, 408, *packed, Crc32(*packed));
    AppendStored(file, good);
    file[flippedAt] ^= 0x40;

    // No end block: the data simply ends.
    auto parsed = ParseContainer(file, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(TypesOf(*parsed), (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(parsed->skippedBlocks, 3u);
}

TEST(ContainerReader, SizesThatRunPastTheirDataEndTheWalkSafely) {
    // A record claiming more than its block: the block ends at the record before it.
    Bytes block = Records({{12, {1, 0, 0, 0}}});
    base::ByteWriter overlong;
    overlong.U32(13);
    overlong.U32(0xFFFFFFF0);
    overlong.Bytes(Bytes{1, 2});
    block.insert(block.end(), overlong.bytes().begin(), overlong.bytes().end());
    Bytes file = HandHeader();
    AppendStored(file, block);
    // A block whose payload claims more than the file holds.
    AppendStored(file, Records({{12, {2, 0, 0, 0}}}));
    file.resize(file.size() - 3);

    auto parsed = ParseContainer(file, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(TypesOf(*parsed), (std::vector<std::uint32_t>{12}));

    // A block of another kind ends the walk; the blocks before it stand.
    Bytes other = HandHeader();
    AppendStored(other, Records({{12, {1, 0, 0, 0}}}));
    AppendBlock(other, 0x40000000, 0, {}, 0);
    AppendStored(other, Records({{2, {1}}}));
    parsed = ParseContainer(other, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(TypesOf(*parsed), (std::vector<std::uint32_t>{12}));
}

TEST(ContainerWriter, WritesTheLayoutAndATrailerOfItsOwnDigest) {
    Header header;
    header.timeLow = 5;
    header.timeHigh = 6;
    header.type = kObjectContainerType;
    header.container = base::Guid::Create();
    ContainerWriter writer(header);
    EXPECT_TRUE(writer.CloseBlock());  // an empty block writes nothing
    const Bytes values = {1, 0, 0, 0, 2, 0, 0, 0};
    writer.AddRecord(RecordType::ValueList, values);
    ASSERT_TRUE(writer.CloseBlock());
    writer.AddRecord(RecordType::ObjectExtras, Bytes(5000, 0));
    ASSERT_TRUE(writer.CloseBlockWithThreshold(2.0f));  // compresses well: compressed
    Bytes noise(3000);
    std::uint32_t state = 1;
    for (auto& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    writer.AddRecord(RecordType::ObjectExtras, noise);
    ASSERT_TRUE(writer.CloseBlockWithThreshold(2.0f));  // does not: stored
    auto file = writer.Finish();
    ASSERT_TRUE(file);

    EXPECT_EQ(Hex({file->data(), 4}), "f1d3ff84");
    base::ByteReader in(*file);
    in.Skip(kHeaderSize);
    std::vector<std::uint32_t> kinds;
    while (in.remaining() > kTrailerSize) {
        const BlockHeader block = ReadBlockHeader(in);
        kinds.push_back(block.kind);
        in.Skip(block.payloadSize);
        if (block.kind == 0x20000000) {
            EXPECT_EQ(block.dataSize, block.payloadSize);
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0x10000000, 0x10000000, 0x20000000, 0x80008000}));
    EXPECT_EQ(in.remaining(), kTrailerSize);

    // The last 228 bytes: the end block header, the digest, zeros.
    const std::size_t trailerAt = file->size() - kTrailerSize;
    base::ByteReader end(file->data() + trailerAt - kBlockHeaderSize, kBlockHeaderSize);
    const BlockHeader endBlock = ReadBlockHeader(end);
    EXPECT_EQ(endBlock.dataSize, 208u);
    EXPECT_EQ(endBlock.payloadSize, 0u);
    const auto digest = Sha512::Of({file->data(), trailerAt});
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), file->begin() + trailerAt));
    EXPECT_TRUE(std::all_of(file->begin() + trailerAt + 64, file->end(),
                            [](std::uint8_t byte) { return byte == 0; }));

    auto parsed = ParseContainer(*file, kAccepted);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(TypesOf(*parsed), (std::vector<std::uint32_t>{12, 13, 13}));
    EXPECT_EQ(parsed->records[0].data, values);
    EXPECT_EQ(parsed->records[2].data, noise);
    EXPECT_EQ(parsed->header.container, header.container);
}

}  // namespace
}  // namespace database::p3d
