#pragma once
// CZFDlgExpandButton: the caption bar of a dialog-container band.
//
// It shows the band's title (the first line of the caption string) and, in a smaller font, the
// text of the high 16 bits of the id, and tells its parent container what the user does with
// it: a click toggles the band (kMsgExpandBand, when toggling is allowed), picking one of the
// band's sub-bands selects it (kMsgExpandBand, then kMsgSelectSubBand), and dragging the caption
// out of its container tears the band off (kMsgTearOff). Images and fonts are not owned; a
// missing image is drawn with plain colours.

#include <QFont>
#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/dialog_container_if.h"
#include "platform/ui/window.h"

namespace framework {

class CZFDlgExpandButton : public ui::Window {
  public:
    // The control id of caption buttons a container makes.
    static constexpr std::uint32_t kControlId = 52004;
    static constexpr std::size_t kImageCount = 41;
    // The images in the order a container hands them over; the first is the caption bar of an
    // expanded band, the third that of a collapsed one, the fifth and sixth their arrows.
    using Images = std::array<const QImage*, kImageCount>;
    enum ImageSlot : std::size_t {
        kImageExpandedBar = 0,
        kImageExpandedBarHot = 1,
        kImageCollapsedBar = 2,
        kImageCollapsedBarHot = 3,
        kImageExpandedArrow = 4,
        kImageCollapsedArrow = 5,
    };

    enum StateBit : std::uint32_t {
        kStateExpanded = 0x1,
        kStateAfterVariableBand = 0x4,
    };
    enum StyleBit : std::uint32_t {
        kStyleHasGroup = 0x1,
        kStyleToggles = 0x2,
        kStylePropertyMark = 0x10,
        kStyleDefaults = 0x20,
        kStyleMarkFirst = 0x100,
        kStyleMarkSecond = 0x200,
        kStyleBigVersion = 0x400,
    };

    CZFDlgExpandButton(const QFont* captionFont, const QFont* smallFont, ui::Point textOffset);
    ~CZFDlgExpandButton() override;

    void SetIndex(int index) { index_ = index; }
    int Index() const { return index_; }
    // The index, and the texts of the band id; the id becomes the group value.
    void SetCaption(int index, BandId id);
    void SetImages(const Images& images);
    // The fonts and text offset of the container it now belongs to.
    void SetFonts(const QFont* captionFont, const QFont* smallFont, ui::Point textOffset);

    std::uint32_t StateWord() const { return state_; }
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return (state_ & kStateExpanded) != 0; }
    void SetAfterVariableBand(bool after);

    std::uint32_t StyleWord() const { return style_; }
    void SetStyle(std::uint32_t style);
    // Toggling by a click is possible only with kStyleToggles and until SetNoToggle.
    bool Toggles() const { return (style_ & kStyleToggles) != 0 && !noToggle_; }
    void SetNoToggle();
    void AllowToggle() { noToggle_ = false; }

    std::uint32_t Group() const { return group_; }
    void SetGroup(std::uint32_t group) { group_ = group; }
    bool PropertyMark() const { return propertyMark_; }
    void SetPropertyMark(bool mark);
    const std::string& Title() const { return title_; }
    const std::string& SecondText() const { return secondText_; }

    // The sub-bands the user can pick, and the one picked (-1 none).
    void SetSubBands(std::vector<BandId> ids, int selection);
    const std::vector<BandId>& SubBands() const { return subBands_; }
    int SelectedSubBand() const { return selection_; }
    // Picks entry i as the user would.
    void SelectSubBand(int i);
    void ReselectSubBand();

    // A dragged caption's text shown as the place where it would join; cleared again.
    void ShowDropMark(const std::string& text);
    void ClearDropMark();
    const std::string& DropMark() const { return dropMark_; }

    // The help id of a point in the client area: the caption string's, 0 outside.
    std::uint32_t HelpIdAt(ui::Point client) const;
    void InvalidateCache();

  protected:
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnDoubleClick(const ui::MouseEvent& e) override { OnMouseDown(e); }
    void OnCaptureLost(Window* newOwner) override;

  private:
    ui::Rect SubBandChooserRect() const;
    void ChooseSubBand();
    void Toggle();
    void TearOff(ui::Point screen);
    void PaintBar(QPainter& painter, const ui::Rect& client) const;
    void PaintTexts(QPainter& painter, const ui::Rect& client) const;

    const QFont* captionFont_ = nullptr;
    const QFont* smallFont_ = nullptr;
    ui::Point textOffset_;
    Images images_{};
    int index_ = 0;
    std::uint32_t state_ = kStateExpanded;
    std::uint32_t style_ = 0;
    std::uint32_t group_ = 0;
    bool noToggle_ = false;
    bool propertyMark_ = false;
    BandId id_ = 0;
    std::string title_;
    std::string secondText_;
    std::vector<BandId> subBands_;
    int selection_ = -1;
    std::string dropMark_;
    // A press that may become a click or a drag.
    bool pressed_ = false;
    bool dragging_ = false;
    // This drag has asked its container to tear the band off once.
    bool tearOffAsked_ = false;
    ui::Point pressScreen_;
};

}  // namespace framework
