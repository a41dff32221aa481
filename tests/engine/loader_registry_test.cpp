#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_memory.h"
#include "engine/loaders/all_loaders.h"
#include "engine/loaders/builtin_file_loader.h"

namespace {

// A loader over named strings in memory that counts its reads.
struct MemoryLoader {
    std::map<std::string, std::string> files;
    int reads = 0;
    int frees = 0;
    int answer = kLoaderNotFound;  // for names it does not have

    static int Read(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                    std::uintptr_t* loaderName, std::uintptr_t*) {
        auto* self = static_cast<MemoryLoader*>(request->userData);
        auto found = self->files.find(request->name);
        if (found == self->files.end()) {
            return self->answer;
        }
        ++self->reads;
        auto* bytes = engine_memory::AllocateArray<std::uint8_t>(found->second.size());
        std::copy(found->second.begin(), found->second.end(), bytes);
        *data = bytes;
        *size = static_cast<std::uint32_t>(found->second.size());
        *loaderName =
            reinterpret_cast<std::uintptr_t>(engine_memory::DuplicateString("MEM>" + found->first));
        return kLoaderLoaded;
    }
    static void Free(void* userData, void* data, std::uintptr_t loaderName, std::uintptr_t,
                     LoadedPart_*) {
        ++static_cast<MemoryLoader*>(userData)->frees;
        engine_memory::Free(data);
        engine_memory::Free(reinterpret_cast<void*>(loaderName));
    }
    LoaderDescStruct_TYP Desc() {
        LoaderDescStruct_TYP desc;
        desc.read = Read;
        desc.free = Free;
        desc.userData = this;
        return desc;
    }
};

class TestPart : public LoadedPart_ {
  public:
    explicit TestPart(LoadedDataStruct_TYP* block, int* destroyed)
        : LoadedPart_(block), destroyed_(destroyed) {}
    ~TestPart() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

class LoaderRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        SetCurrentLoaders(&loaders);
        loaders.CreateLoader(kKindMaterial, memory.Desc(), false);
    }
    void TearDown() override {
        loaders.TearDown();
        SetCurrentLoaders(nullptr);
    }
    // Loads a name and builds its part the way every builder does.
    LoadedPart_* Open(const std::string& name) {
        LoadedDataStruct_TYP* block = nullptr;
        if (loaders.LoadFile(kKindMaterial, name, &block) != 0) {
            return nullptr;
        }
        if (block->part != nullptr) {
            return block->part;
        }
        auto* part = new TestPart(block, &destroyed);
        loaders.FreeLoadedData(block, part);
        return part;
    }

    MemoryLoader memory;
    AllLoaders_ loaders;
    int destroyed = 0;
};

TEST_F(LoaderRegistry, ASecondLoadRevivesTheParkedPartWithoutReading) {
    memory.files["wood.mat"] = "four";
    LoadedPart_* first = Open("wood.mat");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadedPart_::Release(first), 0);
    EXPECT_EQ(loaders.parkedCount(), 1u);
    EXPECT_EQ(destroyed, 0);

    LoadedPart_* second = Open("WOOD.MAT");
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_EQ(memory.reads, 1);
    EXPECT_EQ(loaders.parkedCount(), 0u);
    // The resolved name is the loader's, upper-cased; the block's bytes were freed once built.
    EXPECT_EQ(second->loadedData()->resolvedName, "MEM>WOOD.MAT");
    EXPECT_EQ(second->loadedData()->data, nullptr);
    EXPECT_EQ(second->loadedData()->size, 4u);
    LoadedPart_::Release(second);
}

TEST_F(LoaderRegistry, ParkingPastTheBudgetEvictsTheOldestFirst) {
    loaders.set_budget(10);
    memory.files = {{"a", "1234"}, {"b", "5678"}, {"c", "9abc"}, {"big", std::string(20, 'x')}};
    for (const char* name : {"a", "b", "c"}) {
        LoadedPart_::Release(Open(name));
    }
    EXPECT_EQ(destroyed, 1);  // "a" went to make room for "c"
    EXPECT_EQ(loaders.parkedBytes(), 8u);
    LoadedPart_* b = Open("b");
    EXPECT_EQ(memory.reads, 3);  // still parked, not read again
    LoadedPart_::Release(b);

    LoadedPart_::Release(Open("big"));  // larger than the budget: parked alone
    EXPECT_EQ(loaders.parkedCount(), 1u);
    EXPECT_EQ(loaders.parkedBytes(), 20u);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(LoaderRegistry, RemovingAKindFromTheCacheReadsAgainAndTheOldPartDiesOnRelease) {
    memory.files["m"] = "ab";
    LoadedPart_* old = Open("m");
    loaders.RemoveFromLoadCache(kKindMaterial);
    LoadedPart_* fresh = Open("m");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(memory.reads, 2);
    LoadedPart_::Release(old);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(loaders.parkedCount(), 0u);
    LoadedPart_::Release(fresh);
}

TEST_F(LoaderRegistry, LoadersThatDeclineNeverChangeTheReportedError) {
    MemoryLoader declining;
    declining.answer = kLoaderNotMine;
    loaders.CreateLoader(kKindMaterial, declining.Desc(), true);
    LoadedDataStruct_TYP* block = nullptr;
    EXPECT_EQ(loaders.LoadFile(kKindMaterial, "missing", &block), kLoaderNotFound);
    memory.answer = -7;
    EXPECT_EQ(loaders.LoadFile(kKindMaterial, "missing", &block), -7);
    EXPECT_EQ(loaders.LoadFile(kKindMaterial, "", &block), kLoaderNotFound);
    EXPECT_EQ(block, nullptr);
}

TEST_F(LoaderRegistry, ReleasingALoaderDetachesItsBlocks) {
    memory.files["m"] = "ab";
    loaders.SetOption(AllLoaders_::kOptionKeepFileData, 1);  // bytes stay with the block
    LoadedPart_* part = Open("m");
    ASSERT_NE(part->loadedData()->data, nullptr);
    Loader_* loader = loaders.loaders().front();
    EXPECT_EQ(loaders.ReleaseLoader(loader), base::kOk);
    EXPECT_EQ(part->loadedData()->loader, nullptr);
    EXPECT_EQ(part->loadedData()->data, nullptr);
    EXPECT_EQ(memory.frees, 1);
    EXPECT_FALSE(loaders.SetOption(AllLoaders_::kOptionCount, 1));

    auto* stray = new Loader_(kKindMaterial, memory.Desc());
    EXPECT_EQ(loaders.ReleaseLoader(stray), base::kFail);  // deleted all the same
    LoadedPart_::Release(part);
}

TEST(BuiltinFileLoader, FindsNamesThroughItsDirectoriesAndResolvesTheFoundNameAgain) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zr_loader_" + std::to_string(getpid()));
    fs::create_directories(root / "Textures" / "Deep");
    std::ofstream(root / "Textures" / "Deep" / "wood.png") << "pixels";

    SearchPathStruct_TYP path;
    const std::string stored = root.string() + "\\TEXTURES";
    path.directories = "X:\\NOWHERE;" + stored;

    // Not directly in the folder: found only by the recursive pass.
    EXPECT_EQ(ResolveThroughSearchPath(path, "WOOD.PNG").result, kLoaderNotFound);
    path.recursive = true;
    const FileReadResult found = ResolveThroughSearchPath(path, "WOOD.PNG");
    ASSERT_EQ(found.result, kLoaderLoaded);
    EXPECT_EQ(std::string(found.bytes.begin(), found.bytes.end()), "pixels");
    EXPECT_EQ(found.foundName, stored + ">Deep\\WOOD.PNG");

    path.recursive = false;
    const FileReadResult again = ResolveThroughSearchPath(path, found.foundName);
    EXPECT_EQ(again.result, kLoaderLoaded);
    EXPECT_EQ(std::string(again.bytes.begin(), again.bytes.end()), "pixels");

    for (const char* rejected : {" ", "*WOOD.PNG", ""}) {
        EXPECT_EQ(ResolveThroughSearchPath(path, rejected).result, kLoaderNotFound) << rejected;
    }
    fs::remove_all(root);
}

TEST(BuiltinFileLoader, ReadsEveryByteOfSmallAndLargeFilesIntoOrdinaryBlocks) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("zr_loader_bytes_" + std::to_string(getpid()));
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 2 * kMiB - 1, 2 * kMiB,
                                   2 * kMiB + 1, 5 * kMiB + 123, 17 * kMiB + 5}) {
        std::vector<char> written(size);
        for (std::size_t i = 0; i < size; ++i) {
            written[i] = static_cast<char>((i * 131) ^ (i >> 12));
        }
        std::ofstream(file, std::ios::binary).write(written.data(), written.size());

        EngineFileBytes bytes;
        ASSERT_TRUE(bytes.Read(file)) << size;
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(
            std::equal(written.begin(), written.end(), reinterpret_cast<const char*>(bytes.data())))
            << size;
        // The block is the engine's like any other: it grows, keeps its bytes and is freed.
        const std::size_t kept = bytes.size();
        void* block = engine_memory::Reallocate(bytes.Release(), kept + kMiB);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), static_cast<const char*>(block)))
            << size;
        engine_memory::Free(block);
    }
    fs::remove(file);
}

}  // namespace
