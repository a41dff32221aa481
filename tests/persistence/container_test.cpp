#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "container_test_util.h"
#include "persistence/loader.h"
#include "persistence/saver.h"
#include "platform/base/file.h"

namespace persistence {
namespace {

using testing::Bytes;
using testing::Container;
using testing::Loaded;
using testing::RawChunk;

std::vector<std::uint8_t> Save(const std::function<void(CzoSaver&)>& fill,
                               const base::Guid& type = {}) {
    CzoStorageMem storage;
    CzoSaver saver(storage, type, 0, 0);
    fill(saver);
    EXPECT_TRUE(saver.WriteFile(true));
    return storage.TakeBytes();
}

TEST(Container, EmptyContainerIsFileHeaderAndEmptyDirectory) {
    const auto bytes = Save([](CzoSaver&) {});
    Bytes expected = testing::FileHeader();
    expected.Words({12, 0, 20});
    EXPECT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes, expected.get());
}

TEST(Container, ByteSumWrapsAt32Bits) {
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(ChunkByteSum(abc), 294u);
    EXPECT_EQ(ChunkByteSum({}), 0u);
    const std::vector<std::uint8_t> ones(16843010, 0xFF);
    EXPECT_EQ(ChunkByteSum(ones), 254u);
}

TEST(Container, ChunksAreLaidOutAsTheDirectorySays) {
    const std::vector<std::uint8_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<std::uint8_t> five = {0xFF, 0, 0x80, 1, 2};
    const base::Guid type = *base::Guid::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    const auto bytes = Save(
        [&](CzoSaver& saver) {
            EXPECT_TRUE(saver.AddChunk(500, ten));
            EXPECT_FALSE(saver.AddChunk(501, {}));  // an empty chunk stays out of the directory
            EXPECT_TRUE(saver.AddChunk(502, five));
        },
        type);

    Bytes expected;
    expected.Text("ZORU")
        .Words({0x01234567, 0xCDEF89AB, 0x67452301, 0xEFCDAB89})
        .Words({0, 28})
        .Words({12, 2, 20})
        .Words({500, 0, 10, 55, 80})
        .Words({502, 0, 5, 386, 106})
        .Words({500, 0, 10, 55})
        .Raw(ten)
        .Words({502, 0, 5, 386})
        .Raw(five);
    EXPECT_EQ(bytes, expected.get());
}

TEST(Container, StringTableChunk) {
    const auto bytes = Save([](CzoSaver& saver) {
        EXPECT_EQ(saver.GetStringID("ab"), 100u);
        EXPECT_EQ(saver.GetStringID("c"), 101u);
        EXPECT_EQ(saver.GetStringID("ab"), 100u);
        EXPECT_EQ(saver.GetStringID(""), 1u);
        EXPECT_EQ(saver.GetStringID(" "), 2u);
        EXPECT_EQ(saver.GetStringID("AB"), 102u);
    });
    Bytes data;
    data.Words({20, 12, 3}).Text("ab").Zeros(1).Text("c").Zeros(1).Text("AB").Zeros(1);
    EXPECT_EQ(bytes, Container({{1, data.get()}}));

    // Only the fixed texts: no string table at all.
    EXPECT_EQ(Save([](CzoSaver& saver) {
                  saver.GetStringID("");
                  saver.GetStringID(" ");
              }).size(),
              40u);

    Bytes two;
    two.Words({17, 12, 2}).Text("ab").Zeros(1).Text("c").Zeros(1);
    EXPECT_EQ(two.size(), 17u);
    Loaded loaded(Container({{1, two.get()}}));
    ASSERT_TRUE(loaded.loader.Load());
    EXPECT_EQ(loaded.loader.GetStringById(0), std::nullopt);
    EXPECT_EQ(loaded.loader.GetStringById(1), "");
    EXPECT_EQ(loaded.loader.GetStringById(2), " ");
    EXPECT_EQ(loaded.loader.GetStringById(50), std::nullopt);
    EXPECT_EQ(loaded.loader.GetStringById(100), "ab");
    EXPECT_EQ(loaded.loader.GetStringById(101), "c");
    EXPECT_EQ(loaded.loader.GetStringById(102), std::nullopt);
}

TEST(Container, TextIsStoredInWindows1252) {
    const auto bytes = Save([](CzoSaver& saver) { saver.GetStringID("caf\xC3\xA9"); });
    Bytes data;
    data.Words({17, 12, 1}).Text("caf\xE9").Zeros(1);
    EXPECT_EQ(bytes, Container({{1, data.get()}}));
    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.loader.Load());
    EXPECT_EQ(loaded.loader.GetStringById(100), "caf\xC3\xA9");
}

// What the reader makes of containers that differ from what this writer produces.
TEST(Container, ReaderHonoursStoredSizesAndRefusesBrokenHeaders) {
    const std::vector<std::uint8_t> data = {7, 8, 9};
    const auto header = [] { return testing::FileHeader(); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool loads;
        bool chunkReadable;
    };
    const std::vector<Case> cases = {
        {"plain", Container({{600, data}}), true, true},
        {"directory header of 16 bytes",
         header()
             .Words({16, 1, 20, 0xDEAD})
             .Words({600, 0, 3, 24, 64})
             .Words({600, 0, 3, 24})
             .Raw(data)
             .get(),
         true, true},
        {"entries of 24 bytes",
         header()
             .Words({12, 1, 24})
             .Words({600, 0, 3, 24, 64, 0xBEEF})
             .Words({600, 0, 3, 24})
             .Raw(data)
             .get(),
         true, true},
        {"file header size 20 counts as 28",
         testing::FileHeader(20)
             .Words({12, 1, 20})
             .Words({600, 0, 3, 24, 60})
             .Words({600, 0, 3, 24})
             .Raw(data)
             .get(),
         true, true},
        {"file header of 32 bytes",
         testing::FileHeader(32)
             .Words({0})
             .Words({12, 1, 20})
             .Words({600, 0, 3, 24, 64})
             .Words({600, 0, 3, 24})
             .Raw(data)
             .get(),
         true, true},
        {"reserved word differs on disk",
         header()
             .Words({12, 1, 20})
             .Words({600, 0, 3, 24, 60})
             .Words({600, 1, 3, 24})
             .Raw(data)
             .get(),
         true, false},
        {"wrong checksum",
         header()
             .Words({12, 1, 20})
             .Words({600, 0, 3, 25, 60})
             .Words({600, 0, 3, 25})
             .Raw(data)
             .get(),
         true, false},
        {"chunk data cut short",
         header()
             .Words({12, 1, 20})
             .Words({600, 0, 3, 24, 60})
             .Words({600, 0, 3, 24})
             .Raw({7, 8})
             .get(),
         true, false},
        {"offset past the end",
         header().Words({12, 1, 20}).Words({600, 0, 3, 24, 0xFFFFFFF0}).get(), true, false},
        {"wrong magic", Bytes().Text("ZORV").Zeros(16).Words({0, 28, 12, 0, 20}).get(), false,
         false},
        {"file header cut short", Bytes().Text("ZORU").Zeros(10).get(), false, false},
        {"directory cut short", header().Words({12, 2, 20}).Words({600, 0, 3, 24, 60}).get(), false,
         false},
        {"directory count past the end", header().Words({12, 0xFFFFFFFF, 20}).get(), false, false},
        {"directory header below 12", header().Words({8, 1, 20}).get(), false, false},
        {"entry size below 20", header().Words({12, 1, 16}).Words({600, 0, 3, 24}).get(), false,
         false},
    };
    for (const auto& c : cases) {
        Loaded loaded(c.bytes);
        EXPECT_EQ(loaded.loader.Load(), c.loads) << c.what;
        EXPECT_EQ(loaded.loader.HasChunk(600), c.loads) << c.what;
        const auto read = loaded.loader.ReadChunk(600);
        EXPECT_EQ(read.has_value(), c.chunkReadable) << c.what;
        if (read) {
            EXPECT_EQ(*read, data) << c.what;
        }
    }
}

TEST(Container, FirstOfTwoEntriesWithOneIdCounts) {
    const std::vector<std::uint8_t> first = {1};
    const std::vector<std::uint8_t> second = {2, 2};
    Loaded loaded(Container({{600, first}, {600, second}}));
    ASSERT_TRUE(loaded.loader.Load());
    EXPECT_EQ(loaded.loader.ReadChunk(600), first);
}

TEST(Container, TypeValidatorDecidesOnNamedTypesOnly) {
    const base::Guid type = base::Guid::Create();
    const auto typed = Save([](CzoSaver&) {}, type);
    const auto untyped = Save([](CzoSaver&) {});
    int asked = 0;
    const auto refuse = [&](const base::Guid& g) {
        ++asked;
        EXPECT_EQ(g, type);
        return false;
    };
    EXPECT_FALSE(Loaded(typed, refuse).loader.Load());
    EXPECT_TRUE(Loaded(untyped, refuse).loader.Load());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Loaded(typed, [](const base::Guid&) { return true; }).loader.Load());
}

TEST(Container, LoadingIsDecidedOnce) {
    Loaded loaded(Bytes().Text("nope").get());
    EXPECT_FALSE(loaded.loader.LoadIdMaps(true));
    EXPECT_FALSE(loaded.loader.Load());
    EXPECT_FALSE(loaded.loader.IsLoaded());
}

TEST(Container, EmbeddedFiles) {
    const std::filesystem::path dir = ::testing::TempDir();
    const auto source = dir / "embedded_source.txt";
    std::ofstream(source, std::ios::binary) << "file body";
    const auto empty = dir / "embedded_empty.txt";
    std::ofstream(empty, std::ios::binary).flush();

    std::uint32_t fromData = 0;
    std::uint32_t fromFile = 0;
    const std::vector<std::uint8_t> body = {0xAA, 0xBB, 0xCC};
    const auto bytes = Save([&](CzoSaver& saver) {
        fromData = saver.AddFileChunk("TEX\\WOOD.JPG", std::span<const std::uint8_t>(body));
        fromFile = saver.AddFileChunk(source.string(), std::nullopt);
        EXPECT_EQ(saver.AddFileChunk(empty.string(), std::nullopt), 0u);
        EXPECT_EQ(saver.AddFileChunk((dir / "missing").string(), std::nullopt), 0u);
        EXPECT_EQ(saver.AddFileChunk("x", std::span<const std::uint8_t>()), 0u);
    });
    EXPECT_EQ(fromData, 32768u);
    EXPECT_EQ(fromFile, 32769u);

    // The chunk starts with {16, 16, name id, size}.
    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.loader.Load());
    Bytes expected;
    expected.Words({16, 16, 100, 3}).Raw(body);
    EXPECT_EQ(loaded.loader.ReadChunk(32768), expected.get());

    const auto first = loaded.loader.GetChunkCopy(32768);
    ASSERT_TRUE(first);
    EXPECT_EQ(loaded.loader.GetStringById(first->nameId), "TEX\\WOOD.JPG");
    EXPECT_EQ(first->bytes, body);
    const auto second = loaded.loader.GetChunkCopy(32769);
    ASSERT_TRUE(second);
    EXPECT_EQ(loaded.loader.GetStringById(second->nameId), source.string());
    EXPECT_EQ(std::string(second->bytes.begin(), second->bytes.end()), "file body");
    EXPECT_FALSE(loaded.loader.GetChunkCopy(32770));

    // A payload size past the chunk's data is refused.
    Bytes overrun;
    overrun.Words({16, 16, 0, 4}).Raw(body);
    EXPECT_FALSE(Loaded(Container({{32768, overrun.get()}})).loader.GetChunkCopy(32768));
}

TEST(Container, RegisteredObjects) {
    Loaded loaded(Container({{600, std::vector<std::uint8_t>(64, 0)}}));
    int p = 0;
    int q = 0;
    EXPECT_TRUE(loaded.loader.RegisterObject(5, &p));
    for (std::uint32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(loaded.loader.GetObject(id), nullptr);
    }
    EXPECT_EQ(loaded.loader.GetObject(5), &p);
    EXPECT_EQ(loaded.loader.GetObject(6), nullptr);
    EXPECT_TRUE(loaded.loader.RegisterObject(5, &p));
    EXPECT_FALSE(loaded.loader.RegisterObject(5, &q));
    EXPECT_EQ(loaded.loader.GetObject(5), &p);
    // No container holds more objects than it has bytes.
    EXPECT_FALSE(loaded.loader.RegisterObject(0xFFFFFFFF, &q));
    EXPECT_FALSE(loaded.loader.RegisterObject(0, &q));
}

TEST(Container, ObjectIdsCountFromOneInFirstUseOrder) {
    CzoStorageMem storage;
    CzoSaver saver(storage, {}, 0, 0);
    int a = 0;
    int b = 0;
    EXPECT_EQ(saver.GetObjectID(nullptr), 0u);
    EXPECT_EQ(saver.GetObjectID(&b), 1u);
    EXPECT_EQ(saver.GetObjectID(&a), 2u);
    EXPECT_EQ(saver.GetObjectID(&b), 1u);
}

TEST(Container, FullSaverReplacesTheFileOnlyWhenTheSaveSucceeds) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "full_saver.rtr";
    std::filesystem::remove(path);
    {
        CzoFullSaver full(path);
        ASSERT_NE(full.saver(), nullptr);
        full.saver()->GetLineID(zopLine(0xFF00FF00, 1, 0.5f));
        ASSERT_TRUE(full.WriteFile());
    }
    const auto good = base::ReadFileBytes(path);
    ASSERT_TRUE(good);
    {
        CzoFullLoader loader(path);
        ASSERT_TRUE(loader.Load());
        EXPECT_EQ(loader.loader()->GetLine(0), zopLine(0xFF00FF00, 1, 0.5f));
    }
    {
        // A map that runs out of ids fails the save; the old file stays.
        CzoFullSaver full(path);
        ASSERT_NE(full.saver(), nullptr);
        for (std::uint32_t i = 0; i <= 65536; ++i) {
            full.saver()->GetLineID(zopLine(i, 0, 0));
        }
        EXPECT_FALSE(full.WriteFile());
    }
    {
        // A saver dropped without writing leaves the old file too.
        CzoFullSaver full(path);
        full.saver()->GetStringID("never written");
    }
    EXPECT_EQ(base::ReadFileBytes(path), good);
    EXPECT_EQ(CzoFullSaver(std::filesystem::path("/nonexistent-dir/x.rtr")).saver(), nullptr);
    EXPECT_FALSE(CzoFullLoader(std::filesystem::path("/nonexistent-dir/x.rtr")).Load());
}

struct RecordingClient : IzoSaverClient {
    std::vector<std::string> calls;
    bool pending = false;
    bool saveResult = true;
    void Attach(IzoSaver&) override { calls.push_back("attach"); }
    bool Save(IzoSaver& saver) override {
        calls.push_back("save");
        const std::uint8_t data[] = {42};
        saver.AddChunk(700, data);
        return saveResult;
    }
    void Notify(std::uint32_t word) override { calls.push_back("notify " + std::to_string(word)); }
    bool HasPendingWork() override { return pending; }
};

TEST(Container, ClientsAddTheirChunksBeforeTheMaps) {
    RecordingClient client;
    CzoStorageMem storage;
    CzoSaver saver(storage, {}, 0, 0);
    saver.AttachClient(client);
    saver.NotifyClients(3);
    bool pending = true;
    saver.AddBlobReference("blob", &pending);
    EXPECT_FALSE(pending);
    client.pending = true;
    saver.AddBlobReference("blob", &pending);
    EXPECT_TRUE(pending);
    saver.GetLineID(zopLine{});
    ASSERT_TRUE(saver.WriteFile(false));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"attach", "notify 3", "save"}));
    ASSERT_EQ(saver.chunks().size(), 3u);
    EXPECT_EQ(saver.chunks()[0]->chunkId(), 700u);
    EXPECT_EQ(saver.chunks()[1]->chunkId(), chunk_id::kLines);
    EXPECT_EQ(saver.chunks()[2]->chunkId(), chunk_id::kStringTable);
    EXPECT_FALSE(saver.WriteFile(false));  // a saver writes once

    RecordingClient refusing;
    refusing.saveResult = false;
    CzoStorageMem other;
    CzoSaver failing(other, {}, 0, 0);
    failing.AttachClient(refusing);
    EXPECT_FALSE(failing.WriteFile(true));

    // With the option byte set, blob references never report pending work.
    CzoStorageMem optioned;
    CzoSaver withOption(optioned, {}, 0, 1);
    withOption.AttachClient(client);
    withOption.AddBlobReference("blob", &pending);
    EXPECT_FALSE(pending);
}

}  // namespace
}  // namespace persistence
