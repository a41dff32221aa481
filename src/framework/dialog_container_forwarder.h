#pragma once
// A dialog container that hands every operation on to another one: the windows that host a
// container (a docked bar, a side panel) answer for it through this.

#include <memory>

#include "framework/dialog_container_if.h"

namespace framework {

class CZFDialogContainerForwarder : public CZFDialogContainerIF {
  public:
    using CZFDialogContainerIF::AddBand;
    using CZFDialogContainerIF::InsertBand;
    using CZFDialogContainerIF::InsertSubBand;

    ui::Window* GetContainerWnd() override { return Target().GetContainerWnd(); }
    std::size_t GetLayoutStateSize() override { return Target().GetLayoutStateSize(); }
    bool SaveLayoutState(std::span<std::uint8_t> buffer) override {
        return Target().SaveLayoutState(buffer);
    }
    bool LoadLayoutState(std::span<const std::uint8_t> state) override {
        return Target().LoadLayoutState(state);
    }
    void EnableLayout(bool enable) override { Target().EnableLayout(enable); }
    void SetDropTargetMode(int mode) override { Target().SetDropTargetMode(mode); }
    void SetCallback(CZFDialogContainerCallback* callback) override {
        Target().SetCallback(callback);
    }
    bool AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id, ui::Window* dialog,
                 std::uint32_t flags, std::uint32_t group) override {
        const bool done = Target().AddBand(std::move(factory), id, dialog, flags, group);
        AfterBandsChanged();
        return done;
    }
    bool InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position, BandId id,
                    ui::Window* dialog, std::uint32_t flags, std::uint32_t group) override {
        const bool done =
            Target().InsertBand(std::move(factory), position, id, dialog, flags, group);
        AfterBandsChanged();
        return done;
    }
    bool InsertSubBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId parentId, BandId id,
                       ui::Window* dialog, std::uint32_t flags, std::uint32_t group) override {
        const bool done =
            Target().InsertSubBand(std::move(factory), parentId, id, dialog, flags, group);
        AfterBandsChanged();
        return done;
    }
    bool RemoveBand(ui::Window* dialog) override {
        const bool done = Target().RemoveBand(dialog);
        AfterBandsChanged();
        return done;
    }
    bool ReplaceBandDialog(ui::Window* oldDialog, ui::Window* newDialog) override {
        const bool done = Target().ReplaceBandDialog(oldDialog, newDialog);
        AfterBandsChanged();
        return done;
    }
    int FindBandIndexByDialog(ui::Window* dialog) override {
        return Target().FindBandIndexByDialog(dialog);
    }
    int FindBandIndexById(BandId id) override { return Target().FindBandIndexById(id); }
    void EnumBandsByGroup(std::uint32_t group, const BandVisitor& visit) override {
        Target().EnumBandsByGroup(group, visit);
    }
    int GetBandCount() override { return Target().GetBandCount(); }
    BandId GetBandIdOfDialog(ui::Window* dialog) override {
        return Target().GetBandIdOfDialog(dialog);
    }
    std::uint32_t GetBandGroup(ui::Window* dialog) override {
        return Target().GetBandGroup(dialog);
    }
    bool SetBandGroup(ui::Window* dialog, std::uint32_t group) override {
        return Target().SetBandGroup(dialog, group);
    }
    bool SetBandUserValue(BandId id, std::uint32_t value) override {
        return Target().SetBandUserValue(id, value);
    }
    bool SetExclusiveGroup(std::uint32_t userValue, bool keep) override {
        return Target().SetExclusiveGroup(userValue, keep);
    }
    bool ActivateBand(ui::Window* dialog, bool expand) override {
        return Target().ActivateBand(dialog, expand);
    }
    bool ActivateBandById(BandId id, bool expand) override {
        return Target().ActivateBandById(id, expand);
    }
    bool ActivateBandChecked(ui::Window* dialog) override {
        return Target().ActivateBandChecked(dialog);
    }
    bool ActivateBandByIdChecked(BandId id) override {
        return Target().ActivateBandByIdChecked(id);
    }
    bool SetBandVisible(ui::Window* dialog, bool visible) override {
        const bool done = Target().SetBandVisible(dialog, visible);
        AfterBandsChanged();
        return done;
    }
    bool SetBandVisibleById(BandId id, bool visible) override {
        const bool done = Target().SetBandVisibleById(id, visible);
        AfterBandsChanged();
        return done;
    }
    bool IsBandOpen(ui::Window* dialog, bool ignoreExpansion) override {
        return Target().IsBandOpen(dialog, ignoreExpansion);
    }
    bool IsBandOpenById(BandId id, bool ignoreExpansion) override {
        return Target().IsBandOpenById(id, ignoreExpansion);
    }
    bool IsBandPresent(ui::Window* dialog) override { return Target().IsBandPresent(dialog); }
    bool IsBandPresentById(BandId id) override { return Target().IsBandPresentById(id); }
    bool IsBandExpandedByIndex(int index) override { return Target().IsBandExpandedByIndex(index); }
    void SetBandHeight(ui::Window* dialog, int height) override {
        Target().SetBandHeight(dialog, height);
    }
    void SetBandHeightById(BandId id, int height) override {
        Target().SetBandHeightById(id, height);
    }
    int GetBandMinHeight(ui::Window* dialog) override { return Target().GetBandMinHeight(dialog); }
    int GetBandMinHeightById(BandId id) override { return Target().GetBandMinHeightById(id); }
    bool SetBandFlags(ui::Window* dialog, std::uint32_t mask, std::uint32_t value) override {
        return Target().SetBandFlags(dialog, mask, value);
    }
    bool SetBandFlagsById(BandId id, std::uint32_t mask, std::uint32_t value) override {
        return Target().SetBandFlagsById(id, mask, value);
    }
    std::uint32_t GetBandFlags(ui::Window* dialog) override {
        return Target().GetBandFlags(dialog);
    }
    bool SetSideImage(std::uint32_t imageId) override { return Target().SetSideImage(imageId); }
    int GetPreferredWidth(bool includeCaptionWidth) override {
        return Target().GetPreferredWidth(includeCaptionWidth);
    }
    int GetPreferredHeight() override { return Target().GetPreferredHeight(); }

  protected:
    ~CZFDialogContainerForwarder() = default;
    // The container that does the work.
    virtual CZFDialogContainerIF& Target() = 0;
    // After bands came, went, or were shown or hidden: the host may lay itself out again.
    virtual void AfterBandsChanged() {}
};

}  // namespace framework
