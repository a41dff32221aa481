// The toolbar manager's side of the configuration file: what it writes, what it takes back,
// and the blocks it keeps for their consumers.

#include <algorithm>

#include "framework/main_frame.h"
#include "framework/toolbar_config.h"
#include "framework/toolbar_manager.h"
#include "platform/base/file.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kCapabilityNoConfigFile = 318;
constexpr std::uint32_t kStrEasyModeSuffix = 2425;
constexpr char kConfigSection[] = "TBConfig";
constexpr char kDisableKey[] = "DisableTBC";
constexpr std::uint16_t kFloatingDock = 0xFFFF;
constexpr std::uint32_t kUnknownDock = 0xFFFFFFFF;

bool ConfigFileSwitchedOff() {
    return ZFIsFeatureAvailable(kCapabilityNoConfigFile);
}

void AppendPair(std::vector<std::uint8_t>& out, std::uint32_t a, std::uint32_t b) {
    for (std::uint32_t v : {a, b}) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
}

std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

std::filesystem::path CZFToolBarManager::GetConfigFilePath() const {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return {};
    }
    std::string name = app->GetModuleBaseName() + std::to_string(app->GetCurrentLanguageId());
    if (app->GetEasyMode()) {
        name += ui::LoadString(kStrEasyModeSuffix);
    }
    return app->ProfileFileName().parent_path() / (name + ".tbc");
}

bool CZFToolBarManager::SaveConfigFileIfEnabled() {
    if (ConfigFileSwitchedOff()) {
        return true;
    }
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr || app->GetProfileInt(kConfigSection, kDisableKey, 0) != 0) {
        return false;
    }
    return SaveConfigFile(GetConfigFilePath());
}

std::vector<std::uint8_t> CZFToolBarManager::GetBarVisibilityState() const {
    std::vector<std::uint8_t> out;
    AppendPair(out, kSelectorLayoutMaskKey, selectorLayoutMask_);
    AppendPair(out, kContainerBarId, selectorContainerVisible_ ? 1 : 0);
    for (const auto& r : records_) {
        AppendPair(out, r->id, r->visible ? 1 : 0);
    }
    return out;
}

std::vector<std::uint8_t> CZFToolBarManager::BuildUserChunks() {
    std::vector<std::uint8_t> out;
    for (const ChunkClient& c : chunkClients_) {
        std::vector<std::uint8_t> bytes;
        if (c.client == nullptr || !c.client->WriteChunk(c.firstKey, c.secondKey, bytes) ||
            bytes.empty()) {
            continue;
        }
        AppendPair(out, c.firstKey, c.secondKey);
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(bytes.size() >> shift));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

bool CZFToolBarManager::WritePlacement(const ToolbarRecord& r, TbcPlacementRecord& out) const {
    if (r.bar == nullptr || !r.bar->Exists()) {
        return false;
    }
    ui::Window* parent = r.bar->Parent();
    const bool floating = r.bar->IsFloating();
    if (!floating && !r.moved && parent != nullptr && parent->Id() == r.dockBarId) {
        return false;
    }
    out.toolbarId = static_cast<std::uint16_t>(r.id);
    out.checksum = r.checksum;
    ui::Rect rect = r.bar->WindowRect();
    if (floating) {
        out.dockBarId = kFloatingDock;
        const ui::Window* main = parent_;
        const ui::Point origin = main != nullptr ? main->WindowRect().TopLeft() : ui::Point{};
        rect = rect.Offset(-origin.x, -origin.y);
    } else if (r.dockStyle != 0 && parent != nullptr) {
        out.dockBarId = static_cast<std::uint16_t>(parent->Id());
        const ui::Point origin = parent->WindowRect().TopLeft();
        rect = rect.Offset(-origin.x, -origin.y);
    }
    out.left = static_cast<std::int16_t>(rect.left);
    out.top = static_cast<std::int16_t>(rect.top);
    out.right = static_cast<std::int16_t>(rect.right);
    out.bottom = static_cast<std::int16_t>(rect.bottom);
    out.buttons = r.buttonPlacements;
    out.controls = r.controlPlacements;
    out.imageItems = r.imagePlacements;
    return true;
}

bool CZFToolBarManager::SaveConfigFile(const std::filesystem::path& file) {
    if (ConfigFileSwitchedOff()) {
        return true;
    }
    // The frame hands over its selector's state as the user block.
    if (auto* frame = dynamic_cast<CZFMainFrame*>(parent_)) {
        frame->SaveSelectorState();
    }
    TbcFile out;
    out.blocks.emplace_back(kTbcBarVisibility, GetBarVisibilityState());
    if (userBlob_) {
        out.blocks.emplace_back(kTbcUserBlock, *userBlob_);
        userBlob_.reset();
    }
    // Written also without layouts.
    out.blocks.emplace_back(kTbcMenuBlock, BuildMenuBlock());
    if (std::vector<std::uint8_t> chunks = BuildUserChunks(); !chunks.empty()) {
        out.blocks.emplace_back(kTbcUserChunks, std::move(chunks));
    }
    for (auto& r : records_) {
        BuildPlacements(*r);
        TbcPlacementRecord record;
        if (WritePlacement(*r, record)) {
            out.records.push_back(std::move(record));
        }
    }
    const std::vector<std::uint8_t> bytes = WriteTbc(out);
    base::AtomicFileWriter writer;
    if (!writer.Open(file) || !writer.Write(bytes) || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}

void CZFToolBarManager::ReleaseHeldBlocks() {
    visibilityBlob_.reset();
    userBlob_.reset();
    menuBlob_.reset();
    userChunksBlob_.reset();
}

bool CZFToolBarManager::LoadDefaultConfigFile() {
    if (ConfigFileSwitchedOff()) {
        configurationLoaded_ = true;
        return true;
    }
    return LoadConfigFile(GetConfigFilePath());
}

bool CZFToolBarManager::LoadConfigFile(const std::filesystem::path& file) {
    ReleaseHeldBlocks();
    configurationLoaded_ = true;
    if (ConfigFileSwitchedOff()) {
        return true;
    }
    base::MappedFile mapped;
    if (!mapped.Open(file)) {
        return false;
    }
    const TbcFile read = ParseTbc(mapped.bytes());
    if (!read.recognised) {
        return true;
    }
    for (const auto& [tag, bytes] : read.blocks) {
        switch (tag) {
            case kTbcBarVisibility:
                visibilityBlob_ = bytes;
                break;
            case kTbcUserBlock:
                userBlob_ = bytes;
                break;
            case kTbcMenuBlock:
                menuBlob_ = bytes;
                break;
            default:
                userChunksBlob_ = bytes;
                DeliverUserChunks();
                break;
        }
    }
    if (!read.placementVersionOk) {
        return false;
    }
    for (const TbcPlacementRecord& record : read.records) {
        if (FindRecord(record.toolbarId) == nullptr) {
            break;  // a bar that is not registered ends the section
        }
        ApplyPlacementRecord(record);
    }
    return true;
}

void CZFToolBarManager::ApplyPlacementRecord(const TbcPlacementRecord& record) {
    ToolbarRecord& r = *FindRecord(record.toolbarId);
    if (ToolbarChecksum(r) != record.checksum) {
        return;  // its description changed since: the bar keeps its default layout
    }
    r.moved = true;
    r.dockBarId = record.dockBarId;
    r.rect = {record.left, record.top, record.right, record.bottom};
    r.buttonPlacements = record.buttons;
    r.controlPlacements = record.controls;
    r.imagePlacements = record.imageItems;
    r.checksum = record.checksum;
    r.placementsBuilt = true;
}

bool CZFToolBarManager::ReloadConfigFile(const std::filesystem::path& file) {
    if (ConfigFileSwitchedOff()) {
        return true;
    }
    ResetPlacements();
    for (auto& r : records_) {
        r->moved = false;
        r->dockBarId = kUnknownDock;
    }
    RestoreRegisteredMenus();
    const bool read = LoadConfigFile(file);
    ApplyConfiguration();
    return read;
}

void CZFToolBarManager::ApplyBarVisibilityState(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) {
        return;
    }
    auto* frame = dynamic_cast<CZFMainFrame*>(parent_);
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const std::uint32_t id = WordAt(bytes, at);
        const std::uint32_t value = WordAt(bytes, at + 4);
        if (id == kSelectorBarId) {
            selectorLayoutMask_ = value != 0 ? 0xFFFFFFFF : 0;
        } else if (id == kSelectorLayoutMaskKey) {
            selectorLayoutMask_ = value;
        } else {
            SetBarVisible(id, value != 0);
        }
        if (frame != nullptr) {
            frame->ShowControlBar(id, value != 0);
        }
    }
}

void CZFToolBarManager::ApplyBarVisibilityBlob() {
    if (visibilityBlob_) {
        const std::vector<std::uint8_t> bytes = std::move(*visibilityBlob_);
        visibilityBlob_.reset();
        ApplyBarVisibilityState(bytes);
    }
}

std::optional<std::vector<std::uint8_t>> CZFToolBarManager::TakeMenuBlob() {
    std::optional<std::vector<std::uint8_t>> blob = std::move(menuBlob_);
    menuBlob_.reset();
    return blob;
}

bool CZFToolBarManager::AddUserChunkClient(std::uint32_t firstKey, std::uint32_t secondKey,
                                           CZFTBCUserChunkClient* client) {
    if (client == nullptr) {
        return false;
    }
    chunkClients_.push_back({firstKey, secondKey, client, false});
    if (userChunksBlob_) {
        for (const UserChunk& chunk : ParseUserChunks(*userChunksBlob_)) {
            if (chunk.firstKey == firstKey && chunk.secondKey == secondKey) {
                client->ReadChunk(firstKey, secondKey, chunk.bytes);
                chunkClients_.back().served = true;
                break;
            }
        }
    }
    return true;
}

bool CZFToolBarManager::RemoveUserChunkClient(std::uint32_t firstKey, std::uint32_t secondKey) {
    const auto found = std::find_if(
        chunkClients_.begin(), chunkClients_.end(),
        [&](const ChunkClient& c) { return c.firstKey == firstKey && c.secondKey == secondKey; });
    if (found == chunkClients_.end()) {
        return false;
    }
    chunkClients_.erase(found);
    return true;
}

void CZFToolBarManager::DeliverUserChunks() {
    for (ChunkClient& c : chunkClients_) {
        c.served = false;
    }
    for (const UserChunk& chunk : ParseUserChunks(*userChunksBlob_)) {
        for (ChunkClient& c : chunkClients_) {
            if (c.firstKey == chunk.firstKey && c.secondKey == chunk.secondKey) {
                c.client->ReadChunk(c.firstKey, c.secondKey, chunk.bytes);
                c.served = true;
                break;
            }
        }
    }
    for (ChunkClient& c : chunkClients_) {
        if (!c.served) {
            c.client->ReadChunk(c.firstKey, c.secondKey, {});
        }
    }
}

}  // namespace framework
