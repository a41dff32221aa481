#pragma once
// Windows that keep a few bytes of their state in the toolbar configuration file. A keyed
// client registers with the toolbar manager under its two keys (unless both are 0) and goes
// away from it when destroyed. A command client keeps the checked state of one command of a
// window, so that a toggle such as a view mode is as the user left it after a restart: when the
// file's byte differs from the command's state, the command is sent once.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/toolbar_manager.h"

namespace ui {
class Window;
}

namespace framework {

class CZFTBCUserChunkClientImpl : public CZFTBCUserChunkClient {
  public:
    CZFTBCUserChunkClientImpl(std::uint32_t firstKey, std::uint32_t secondKey,
                              CZFToolBarManager& manager);
    ~CZFTBCUserChunkClientImpl() override;
    CZFTBCUserChunkClientImpl(const CZFTBCUserChunkClientImpl&) = delete;
    CZFTBCUserChunkClientImpl& operator=(const CZFTBCUserChunkClientImpl&) = delete;

    // Registers with the manager (a chunk already read is handed over at once).
    void RegisterUserChunkClient();
    bool WriteChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                    std::vector<std::uint8_t>& bytes) override;
    void ReadChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                   std::span<const std::uint8_t> bytes) override;
    virtual bool SaveState(std::vector<std::uint8_t>& bytes) = 0;
    // No bytes: the file held nothing for the client.
    virtual bool LoadState(std::span<const std::uint8_t> bytes) = 0;

  private:
    std::uint32_t firstKey_, secondKey_;
    CZFToolBarManager& manager_;
    bool registered_ = false;
};

class CUserChunkClientCMD : public CZFTBCUserChunkClientImpl {
  public:
    CUserChunkClientCMD(std::uint32_t firstKey, std::uint32_t secondKey, std::uint32_t command,
                        ui::Window& window, CZFToolBarManager& manager);
    bool SaveState(std::vector<std::uint8_t>& bytes) override;
    // One byte: the state wanted; any other length is refused (false) and changes nothing.
    bool LoadState(std::span<const std::uint8_t> bytes) override;
    // The command's check state as the window's update pass reports it (0 or 1).
    std::uint8_t GetState();
    // Sends the command once when the state differs from the one wanted.
    void SetState(std::uint8_t desired);

  private:
    std::uint8_t savedState_ = 0;
    std::uint32_t command_;
    ui::Window& window_;
};

// The command clients of one window, all under the window's first key.
class CZFTBCUserChunkClients {
  public:
    explicit CZFTBCUserChunkClients(std::uint32_t firstKey,
                                    CZFToolBarManager& manager = ZFGetToolBarManager())
        : firstKey_(firstKey), manager_(manager) {}
    void AddCommandClient(std::uint32_t secondKey, std::uint32_t command, ui::Window& window);

  private:
    std::uint32_t firstKey_;
    CZFToolBarManager& manager_;
    std::vector<std::unique_ptr<CZFTBCUserChunkClientImpl>> clients_;
};

}  // namespace framework
