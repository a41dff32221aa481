#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "container_test_util.h"
#include "persistence/drawing_element.h"
#include "persistence/loader.h"
#include "persistence/saver.h"
#include "platform/base/random.h"

namespace persistence {
namespace {

using testing::Bytes;
using testing::Container;

struct SavedContainer {
    CzoStorageMem storage;
    CzoSaver saver{storage, {}, 0, 0};

    std::vector<std::uint8_t> Write() {
        EXPECT_TRUE(saver.WriteFile(true));
        return storage.TakeBytes();
    }
};

// A container read back, its maps loaded.
struct Loaded : testing::Loaded {
    explicit Loaded(std::vector<std::uint8_t> b) : testing::Loaded(std::move(b)) {
        EXPECT_TRUE(loader.Load());
    }
};

std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Records whose every field is in the range that the stored forms keep.
zopLine SampleLine(std::uint32_t lineType) {
    zopLine line(0xFF102030, lineType, 0.25f);
    line.startCap = 0x14;
    line.endCap = 0x11;
    line.lineJoin = 3;
    line.penAlignment = 1;
    line.flag2 = 1;
    line.flag3 = 1;
    line.pattern = {0.005f,
                    0.001f,
                    1,
                    {1, 2, 3, 4},
                    {0.1f, 0.2f, 0.3f, 0.4f},
                    {0.5f, 0.25f, 0.5f, 0.75f, 0, 1},
                    {1, 0, 1, 0},
                    1};
    return line;
}

zopFill SampleFill() {
    zopFill fill;
    fill.kind = 3;
    fill.color = 0x80FF0000;
    fill.secondValue = 7;
    fill.value5 = 5;
    fill.value6 = 6.5f;
    fill.value7 = 7;
    fill.value8 = 8.5f;
    fill.value9 = 9.5f;
    fill.value10 = 2;
    fill.value11 = 3;
    fill.value12 = 12;
    fill.flagA = 0;
    fill.flagB = 1;
    fill.name = "Brick";
    fill.flagC = 0;
    fill.extra1 = 0;  // not stored
    fill.extra2 = 0;
    return fill;
}

zopHatch SampleHatch() {
    zopHatch hatch(1);
    hatch.entries[1].enabled = 0;
    hatch.entries[2].value = 0.02f;
    hatch.line = zopLine(0xFF00FF00, 2, 0.1f);
    hatch.value = 45;
    hatch.pattern.color = 0xFF445566;
    hatch.pattern.switch1 = 1;
    hatch.pattern.penEnabled = {1, 0, 0, 1};
    hatch.pattern.lineType = 9;
    return hatch;
}

zopFont SampleFont() {
    zopFont font(12.5f, 3, 0.75f);
    font.logFont.SetFaceName("DejaVu Sans");
    font.logFont.weight = kBoldWeight;
    font.logFont.italic = 1;
    font.logFont.strikeOut = 1;
    font.flagE = 0;
    font.flagI = 1;
    font.scaleX = 1.5f;
    font.scaleY = 0.5f;
    return font;
}

zopPartList SamplePartList() {
    zopPartList part(4, 5);
    part.byteC = 6;
    part.byteD = 0;
    part.byteE = 8;
    part.byteF = 9;
    part.texts = {"a", "", " ", "d", "e", "f"};
    part.amount = 2.5;
    part.text7 = "m2";
    part.text8 = "oak";
    return part;
}

TEST(IdMaps, EveryStyleSurvivesARoundTrip) {
    zopSnap snap;
    snap.settings = {0, 1, 2, 3};
    snap.value = 25;
    snap.switches = {0, 1, 0, 1};
    snap.angle = 0.5f;
    zopLineNFill lineNFill{SampleLine(7), SampleFill(), SampleHatch()};
    zopPoly poly{lineNFill};
    poly.lineNFill.line.flag2 = 0;

    SavedContainer saved;
    EXPECT_EQ(saved.saver.GetLineID(SampleLine(3)), 0);
    EXPECT_EQ(saved.saver.GetLineID(SampleLine(3)), 0);
    EXPECT_EQ(saved.saver.GetLineID(SampleLine(7)), 1);
    EXPECT_EQ(saved.saver.GetFillID(SampleFill()), 0);
    EXPECT_EQ(saved.saver.GetHatchID(SampleHatch()), 0);
    EXPECT_EQ(saved.saver.GetFontID(SampleFont()), 0);
    EXPECT_EQ(saved.saver.GetPartListID(SamplePartList()), 0);
    EXPECT_EQ(saved.saver.GetSnapID(snap), 0);
    EXPECT_EQ(saved.saver.GetLineNFillID(lineNFill), 0);
    EXPECT_EQ(saved.saver.GetPolyID(poly), 0);
    Loaded loaded(saved.Write());
    const IzoLoader& loader = loaded.loader;

    EXPECT_EQ(loader.GetLine(0), SampleLine(3));
    EXPECT_EQ(loader.GetLine(1), SampleLine(7));
    EXPECT_EQ(loader.GetFill(0), SampleFill());
    EXPECT_EQ(loader.GetHatch(0), SampleHatch());
    EXPECT_EQ(loader.GetFont(0), SampleFont());
    EXPECT_EQ(loader.GetPartList(0), SamplePartList());
    EXPECT_EQ(loader.GetSnap(0), snap);
    EXPECT_EQ(loader.GetLineNFill(0), lineNFill);
    EXPECT_EQ(loader.GetPoly(0), poly);

    // The hatch's line went into the line map; the polygon's line-and-fill into its own map.
    const auto lines = loaded.loader.ReadChunk(chunk_id::kLines);
    ASSERT_TRUE(lines);
    // Lines 3 and 7, then as the maps are written: the polygon's line (flag 2 clear) and the
    // hatch's line.
    EXPECT_EQ(WordAt(*lines, 8), 4u);
    EXPECT_EQ(loader.GetLine(2), poly.lineNFill.line);
    EXPECT_EQ(loader.GetLine(3), SampleHatch().line);

    zopLineNFill copy;
    EXPECT_TRUE(loader.GetLineNFillCopy(0, copy));
    EXPECT_EQ(copy, lineNFill);
    EXPECT_FALSE(loader.GetLineNFillCopy(2, copy));
}

TEST(IdMaps, UnknownIdsAnswerDefaultRecords) {
    SavedContainer saved;
    saved.saver.GetLineID(SampleLine(1));
    Loaded loaded(saved.Write());
    EXPECT_EQ(loaded.loader.GetLine(1), zopLine{});
    EXPECT_EQ(loaded.loader.GetFont(0), zopFont{});
    EXPECT_EQ(loaded.loader.GetHatch(9), zopHatch{});
}

TEST(IdMaps, StylesThatDifferInTheLastBitGetTwoIds) {
    SavedContainer saved;
    EXPECT_EQ(saved.saver.GetLineID(zopLine(0xFF000000, 0, 0.25f)), 0);
    EXPECT_EQ(saved.saver.GetLineID(zopLine(0xFF000000, 0, 0.2500001f)), 1);
}

TEST(IdMaps, StoredLineKeepsDashTypesInThePackedWord) {
    SavedContainer saved;
    saved.saver.GetLineID(SampleLine(7));
    saved.saver.GetLineID(SampleLine(3));
    Loaded loaded(saved.Write());
    const auto chunk = loaded.loader.ReadChunk(chunk_id::kLines);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(WordAt(*chunk, 0), 20u + 2 * 104);
    EXPECT_EQ(WordAt(*chunk, 12), 104u);
    const std::size_t first = 20;
    const std::size_t second = 20 + 104;
    // flags 1 to 3, caps 0x14 and 0x11, join 3, inset
    const std::uint32_t packed = 0x7u | 0x14u << 12 | 0x11u << 20 | 3u << 28 | 1u << 30;
    EXPECT_EQ(WordAt(*chunk, first), packed);
    EXPECT_EQ(WordAt(*chunk, first + 96), 7u);
    EXPECT_EQ(WordAt(*chunk, second), packed | 3u << 8);
    EXPECT_EQ(WordAt(*chunk, second + 96), 3u);
    EXPECT_EQ(WordAt(*chunk, first + 80), 0x3F800000u);  // pen 1 enabled as 1.0
    EXPECT_EQ(WordAt(*chunk, first + 84), 0u);
}

TEST(IdMaps, FontsKeepOnlyTheWeightClass) {
    zopFont font;
    font.logFont.weight = 600;
    SavedContainer saved;
    saved.saver.GetFontID(font);
    Loaded loaded(saved.Write());
    const auto chunk = loaded.loader.ReadChunk(chunk_id::kFonts);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(WordAt(*chunk, 20) & 1u, 0u);
    EXPECT_EQ(loaded.loader.GetFont(0).logFont.weight, kNormalWeight);
}

TEST(IdMaps, PartListAmountIsStoredAsText) {
    EXPECT_EQ(FormatPartListAmount(0), "");
    EXPECT_EQ(FormatPartListAmount(2.5), "2.500000");
    EXPECT_EQ(FormatPartListAmount(-1e-7), "-0.000000");
    EXPECT_EQ(ParsePartListAmount("  -1.5kg"), -1.5);
    EXPECT_EQ(ParsePartListAmount("+3"), 3.0);
    EXPECT_EQ(ParsePartListAmount(""), 0.0);
    EXPECT_EQ(ParsePartListAmount("--3"), 0.0);

    SavedContainer saved;
    zopPartList none;
    saved.saver.GetPartListID(none);
    Loaded loaded(saved.Write());
    const auto chunk = loaded.loader.ReadChunk(chunk_id::kPartLists);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(WordAt(*chunk, 20 + 36), kEmptyStringId);
    EXPECT_EQ((*chunk)[20 + 30], 0);  // byte d is 1
}

// Id-map chunks as other versions of the program may have written them.
TEST(IdMaps, ReaderAcceptsOtherRecordAndHeaderSizes) {
    const zopLine line = SampleLine(3);
    SavedContainer saved;
    saved.saver.GetLineID(line);
    Loaded reference(saved.Write());
    const auto stored = *reference.loader.ReadChunk(chunk_id::kLines);
    const std::vector<std::uint8_t> record(stored.begin() + 20, stored.end());

    const auto lineChunk = [&](std::uint32_t headerSize, std::uint32_t count,
                               std::uint32_t recordSize, const std::vector<std::uint8_t>& body) {
        Bytes b;
        b.Words({0, headerSize, count, recordSize, 0}).Zeros(headerSize - 20).Raw(body);
        return Container({{chunk_id::kLines, b.get()}});
    };
    const std::vector<std::uint8_t> shorter(record.begin(), record.begin() + 96);
    std::vector<std::uint8_t> longer = record;
    longer.resize(112, 0xEE);

    zopLine padded = line;
    padded.lineType = 3;  // the full type word is cut off; the packed word still says 3
    padded.pattern.parametersSet = 0;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t loaded;
        zopLine first;
    };
    const std::vector<Case> cases = {
        {"header of 24 bytes", lineChunk(24, 1, 104, record), 1, line},
        {"96-byte records are padded",
         lineChunk(20, 2, 96,
                   [&] {
                       auto two = shorter;
                       two.insert(two.end(), shorter.begin(), shorter.end());
                       return two;
                   }()),
         2, padded},
        {"112-byte records are cut", lineChunk(20, 1, 112, longer), 1, line},
        {"record size 0", lineChunk(20, 5, 0, {}), 0, zopLine{}},
        {"count past the data", lineChunk(20, 2, 104, record), 0, zopLine{}},
        {"header below 20",
         Container({{chunk_id::kLines, Bytes().Words({16, 16, 1, 104}).Raw(record).get()}}), 0,
         zopLine{}},
    };
    for (const auto& c : cases) {
        Loaded loaded(c.bytes);
        EXPECT_EQ(loaded.loader.GetLine(0), c.first) << c.what;
        EXPECT_EQ(loaded.loader.GetLine(1) == c.first && c.loaded == 2, c.loaded == 2) << c.what;
        EXPECT_EQ(loaded.loader.GetLine(static_cast<std::uint16_t>(c.loaded)), zopLine{}) << c.what;
    }

    // More records than 16-bit ids can reach: the reachable ones load.
    Loaded many(lineChunk(20, 70000, 1, std::vector<std::uint8_t>(70000, 0)));
    EXPECT_EQ(many.loader.GetLine(65535).flag1, 0);  // a padded record, not the default line
    EXPECT_EQ(zopLine{}.flag1, 1);

    // Fonts of an older, shorter size are left out: every id answers the default font.
    Bytes fonts;
    fonts.Words({20 + 2 * 24, 20, 2, 24, 0}).Zeros(48);
    Loaded loaded(Container({{chunk_id::kFonts, fonts.get()}}));
    EXPECT_EQ(loaded.loader.GetFont(0), zopFont{});
}

TEST(IdMaps, OneCorruptChunkIsDroppedAlone) {
    SavedContainer saved;
    saved.saver.GetLineID(SampleLine(3));
    saved.saver.GetFillID(SampleFill());
    auto bytes = saved.Write();

    Loaded intact(bytes);
    const auto entry = intact.loader.GetChunkEntry(chunk_id::kLines);
    ASSERT_TRUE(entry);
    bytes[entry->offset + 16 + 10] ^= 0x01;

    Loaded damaged(bytes);
    EXPECT_EQ(damaged.loader.GetLine(0), zopLine{});
    EXPECT_EQ(damaged.loader.GetFill(0), SampleFill());
    EXPECT_EQ(damaged.loader.GetStringById(100), "Brick");
}

// Every prefix of a container, and containers with bytes changed at random, load without
// reading outside their data (the sanitizer build checks) and answer records or defaults.
TEST(IdMaps, DamagedContainersNeverBreakTheReader) {
    SavedContainer saved;
    saved.saver.GetLineNFillID({SampleLine(7), SampleFill(), SampleHatch()});
    saved.saver.GetPolyID({});
    saved.saver.GetFontID(SampleFont());
    saved.saver.GetPartListID(SamplePartList());
    saved.saver.GetSnapID({});
    const std::uint8_t blob[] = {1, 2, 3, 4};
    saved.saver.GetBlobID(blob, true);
    saved.saver.AddFileChunk("embedded", std::span<const std::uint8_t>(blob));
    const auto bytes = saved.Write();

    const auto readEverything = [](std::vector<std::uint8_t> damaged) {
        testing::Loaded loaded(std::move(damaged));
        if (!loaded.loader.Load()) {
            return;
        }
        for (std::uint16_t id = 0; id < 3; ++id) {
            loaded.loader.GetLine(id);
            loaded.loader.GetPoly(id);
            loaded.loader.GetFont(id);
            loaded.loader.GetPartList(id);
            loaded.loader.GetBlob(id);
        }
        loaded.loader.GetChunkCopy(chunk_id::kFirstEmbeddedFile);
        loaded.loader.GetStringById(100);
    };
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        readEverything(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length));
    }
    base::SeedRand15(7);
    for (int round = 0; round < 3000; ++round) {
        auto damaged = bytes;
        for (int flips = 1 + base::Rand15() % 4; flips > 0; --flips) {
            const std::size_t at = static_cast<std::size_t>(base::Rand15()) * 31 % damaged.size();
            damaged[at] = static_cast<std::uint8_t>(base::Rand15());
        }
        readEverything(std::move(damaged));
    }

    // Damage inside the chunks' data, with their sums made right again, so that the block and
    // record parsers see it.
    const std::uint32_t chunkCount = WordAt(bytes, 32);
    for (int round = 0; round < 3000; ++round) {
        auto damaged = bytes;
        const std::size_t entry = 40 + 20 * (static_cast<std::size_t>(base::Rand15()) % chunkCount);
        const std::uint32_t size = WordAt(bytes, entry + 8);
        const std::uint32_t offset = WordAt(bytes, entry + 16);
        for (int flips = 1 + base::Rand15() % 3; flips > 0; --flips) {
            damaged[offset + 16 + static_cast<std::size_t>(base::Rand15()) % size] =
                static_cast<std::uint8_t>(base::Rand15());
        }
        const std::uint32_t sum =
            ChunkByteSum(std::span<const std::uint8_t>(damaged).subspan(offset + 16, size));
        std::memcpy(damaged.data() + entry + 12, &sum, 4);
        std::memcpy(damaged.data() + offset + 12, &sum, 4);
        readEverything(std::move(damaged));
    }
}

TEST(Blobs, ChunkLayoutAndIds) {
    const std::vector<std::uint8_t> three = {1, 2, 3};
    const std::vector<std::uint8_t> five = {4, 5, 6, 7, 8};
    SavedContainer saved;
    EXPECT_EQ(saved.saver.GetBlobID(three, true), 1u);
    EXPECT_EQ(saved.saver.GetBlobID(five, false), 2u);
    EXPECT_EQ(saved.saver.GetBlobID(three, true), 3u);  // equal blobs are not shared
    EXPECT_EQ(saved.saver.GetBlobID({}, true), 4u);     // stored, but read back as no blob
    Loaded loaded(saved.Write());

    Bytes expected;
    expected.Words({75, 16, 4, 59})
        .Words({15, 12, 3})
        .Raw(three)
        .Words({17, 12, 5})
        .Raw(five)
        .Words({15, 12, 3})
        .Raw(three)
        .Words({12, 12, 0});
    EXPECT_EQ(loaded.loader.ReadChunk(chunk_id::kBlobs), expected.get());

    const auto blob = loaded.loader.GetBlob(2);
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::vector<std::uint8_t>(blob->bytes.begin(), blob->bytes.end()), five);
    EXPECT_FALSE(loaded.loader.GetBlob(0));
    EXPECT_FALSE(loaded.loader.GetBlob(4));
    EXPECT_FALSE(loaded.loader.GetBlob(5));

    // A record that runs past the chunk makes the whole chunk absent.
    Bytes overrun;
    overrun.Words({0, 16, 1, 0}).Words({15, 12, 9}).Raw(three);
    Loaded broken(Container({{chunk_id::kBlobs, overrun.get()}}));
    EXPECT_FALSE(broken.loader.GetBlob(1));
}

class Element : public IzoDrawingElement {
  public:
    std::mutex mutex;
    bool store = true;
    bool skip = false;
    std::vector<std::uint32_t> values = {0xA1, 0xA2, 0xA3};
    mutable int lockedReads = 0;

    std::mutex& DataLock() const override { return const_cast<std::mutex&>(mutex); }
    bool StoreFlag() const override { return store; }
    bool SkipFlag() const override { return skip; }
    std::array<std::uint32_t, 16> Block() const override {
        std::array<std::uint32_t, 16> block{};
        for (std::uint32_t i = 0; i < 16; ++i) {
            block[i] = 0x100 + i;
        }
        return block;
    }
    std::span<const std::uint32_t> Values() const override {
        // The saver holds the element's lock while it reads.
        if (!const_cast<std::mutex&>(mutex).try_lock()) {
            ++lockedReads;
        } else {
            const_cast<std::mutex&>(mutex).unlock();
        }
        return values;
    }
    std::array<std::uint32_t, 10> OwnerWords() const override {
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
};

TEST(DrawingElements, SnapshotsBecomeBlobsOnce) {
    Element element;
    Element emptyElement;
    emptyElement.values.clear();
    Element unflagged;
    unflagged.store = false;
    Element skipped;
    skipped.skip = true;

    SavedContainer saved;
    EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, nullptr), 0u);
    EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, &element), 1u);
    EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, &element), 1u);
    EXPECT_GT(element.lockedReads, 0);
    for (Element* refused : {&emptyElement, &unflagged, &skipped}) {
        EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, refused), 0u);
    }
    // Once refused, always refused for this saver.
    emptyElement.values = {1};
    unflagged.store = true;
    EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, &emptyElement), 0u);
    EXPECT_EQ(saved.saver.GetDrawingElementID(saved.saver, &unflagged), 0u);

    Loaded loaded(saved.Write());
    Bytes snapshot;
    snapshot.Words({128, 116});
    for (std::uint32_t i = 0; i < 16; ++i) {
        snapshot.Words({0x100 + i});
    }
    snapshot.Words({3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xA1, 0xA2, 0xA3});
    Bytes chunk;
    chunk.Words({16 + 140, 16, 1, 140, 140, 12, 128}).Raw(snapshot.get());
    EXPECT_EQ(loaded.loader.ReadChunk(chunk_id::kBlobs), chunk.get());
}

}  // namespace
}  // namespace persistence
