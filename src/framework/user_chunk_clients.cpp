#include "framework/user_chunk_clients.h"

#include "platform/ui/window.h"

namespace framework {

CZFTBCUserChunkClientImpl::CZFTBCUserChunkClientImpl(std::uint32_t firstKey,
                                                     std::uint32_t secondKey,
                                                     CZFToolBarManager& manager)
    : firstKey_(firstKey), secondKey_(secondKey), manager_(manager) {}

CZFTBCUserChunkClientImpl::~CZFTBCUserChunkClientImpl() {
    if (registered_) {
        manager_.RemoveUserChunkClient(firstKey_, secondKey_);
    }
}

void CZFTBCUserChunkClientImpl::RegisterUserChunkClient() {
    if ((firstKey_ != 0 || secondKey_ != 0) && !registered_) {
        registered_ = manager_.AddUserChunkClient(firstKey_, secondKey_, this);
    }
}

bool CZFTBCUserChunkClientImpl::WriteChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                                           std::vector<std::uint8_t>& bytes) {
    return firstKey == firstKey_ && secondKey == secondKey_ && SaveState(bytes);
}

void CZFTBCUserChunkClientImpl::ReadChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                                          std::span<const std::uint8_t> bytes) {
    if (firstKey == firstKey_ && secondKey == secondKey_) {
        LoadState(bytes);
    }
}

CUserChunkClientCMD::CUserChunkClientCMD(std::uint32_t firstKey, std::uint32_t secondKey,
                                         std::uint32_t command, ui::Window& window,
                                         CZFToolBarManager& manager)
    : CZFTBCUserChunkClientImpl(firstKey, secondKey, manager), command_(command), window_(window) {
    savedState_ = GetState();
}

std::uint8_t CUserChunkClientCMD::GetState() {
    ui::CommandUI item(command_);
    window_.UpdateCommand(item, true);
    if (item.checkSet && (item.check == 0 || item.check == 1)) {
        savedState_ = static_cast<std::uint8_t>(item.check);
    }
    return savedState_;
}

bool CUserChunkClientCMD::SaveState(std::vector<std::uint8_t>& bytes) {
    bytes.push_back(GetState());
    return true;
}

bool CUserChunkClientCMD::LoadState(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > 1) {
        return false;
    }
    const std::uint8_t desired = bytes.empty() ? savedState_ : bytes[0];
    SetState(desired);
    return true;
}

void CUserChunkClientCMD::SetState(std::uint8_t desired) {
    if (GetState() != desired) {
        ui::SendMessage(&window_, ui::kCommandMessage, command_, 0);
    }
}

void CZFTBCUserChunkClients::AddCommandClient(std::uint32_t secondKey, std::uint32_t command,
                                              ui::Window& window) {
    auto client =
        std::make_unique<CUserChunkClientCMD>(firstKey_, secondKey, command, window, manager_);
    client->RegisterUserChunkClient();
    clients_.push_back(std::move(client));
}

}  // namespace framework
