#include "framework/dialog_container.h"

#include <QFontDatabase>
#include <QWidget>
#include <algorithm>

#include "framework/app.h"
#include "framework/caption_button.h"
#include "framework/caption_fonts.h"
#include "framework/dialog_impl.h"
#include "platform/ui/resources.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tab_control.h"

namespace framework {

namespace {

constexpr std::uint32_t kPlaceholderTextId = 2056;
constexpr std::uint32_t kTileImage = 3248;
// Application behaviours that turn exclusive expansion off, and the one that also keeps bands
// collapsed when they are shown or inserted collapsed.
constexpr std::uint32_t kBehaviourNoExclusiveExpansion = 61;
constexpr std::uint32_t kBehaviourKeepCollapsed = 117;
// The application feature that shows the big-version mark on captions.
constexpr std::uint32_t kFeatureBigVersionMark = 324;

// The caption images, in the order the container keeps them: resource id and fallback.
struct CaptionImageSource {
    std::uint32_t id;
    std::uint32_t fallback;
};
constexpr CaptionImageSource kCaptionImageSources[] = {
    {3200, 0}, {3242, 3200}, {3201, 0}, {3243, 3201}, {3203, 0}, {3202, 0}, {3222, 0},
    {3213, 0}, {3211, 0},    {3216, 0}, {3204, 0},    {3218, 0}, {3205, 0}, {3206, 0},
    {3207, 0}, {3217, 0},    {3208, 0}, {3244, 3208}, {3214, 0}, {3215, 0}, {3219, 0},
    {3220, 0}, {3221, 0},    {3212, 0}, {3223, 0},    {3224, 0}, {3225, 0}, {3226, 0},
    {3227, 0}, {3228, 0},    {3229, 0}, {3230, 0},    {3231, 0}, {3232, 0}, {3233, 0},
    {3234, 0}, {3235, 0},    {3236, 0}, {3237, 0},    {3560, 0}, {3561, 0},
};
constexpr std::size_t kCaptionImageCount = std::size(kCaptionImageSources);
static_assert(kCaptionImageCount == CZFDlgExpandButton::kImageCount);

// The order in which a caption button receives the container's images (indexes into the
// container's list).
constexpr std::size_t kButtonImageOrder[] = {
    0,  1,  2,  3,  4,  5,  10, 11, 6,  7,  8,  9,  18, 19, 12, 13, 14, 15, 16, 17, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
};
static_assert(std::size(kButtonImageOrder) == CZFDlgExpandButton::kImageCount);

QImage LoadContainerImage(std::uint32_t id) {
    if (CZFWinAppImpl* app = ZFGetApp()) {
        if (std::unique_ptr<QImage> image = app->LoadResourceImage(id)) {
            return *image;
        }
        return {};
    }
    return ui::Resources::Get().Image(id);
}

}  // namespace

// One set of images for all containers: made with the first, gone with the last.
struct SharedContainerImages {
    std::vector<QImage> captions;
    QImage tile;

    static std::shared_ptr<SharedContainerImages> Acquire() {
        static std::weak_ptr<SharedContainerImages> current;
        if (auto images = current.lock()) {
            return images;
        }
        auto images = std::make_shared<SharedContainerImages>();
        for (const CaptionImageSource& source : kCaptionImageSources) {
            QImage image = LoadContainerImage(source.id);
            if (image.isNull() && source.fallback != 0) {
                image = LoadContainerImage(source.fallback);
            }
            images->captions.push_back(std::move(image));
        }
        images->tile = LoadContainerImage(kTileImage);
        current = images;
        return images;
    }
};

// ---------------------------------------------------------------------------------------------
// Construction

CZFDialogContainer::CZFDialogContainer(bool tabMode) : tabMode_(tabMode) {
    placeholderText_ = ui::LoadString(kPlaceholderTextId);
    images_ = SharedContainerImages::Acquire();
    for (const QImage& image : images_->captions) {
        captionImages_.push_back(image.isNull() ? nullptr : &image);
    }
    tileImage_ = images_->tile.isNull() ? nullptr : &images_->tile;
    exclusiveExpansion_ = !ZFAppHasBehaviour(kBehaviourNoExclusiveExpansion) &&
                          !ZFAppHasBehaviour(kBehaviourKeepCollapsed);
    RegisterMessageHandlers();
}

CZFDialogContainer::~CZFDialogContainer() {
    Destroy();
}

bool CZFDialogContainer::Create(ui::Window* parent, const ui::Rect& rect, std::uint32_t style,
                                std::uint32_t id) {
    return ui::Window::Create(parent, rect, id, style & ~(ui::kStyleHScroll | ui::kStyleVScroll),
                              "ZFDialogContainer");
}

bool CZFDialogContainer::OnCreate() {
    scrollBar_ = std::make_unique<ui::ScrollBar>();
    if (!scrollBar_->Create(this, {}, kScrollBarId, ui::kStyleChild)) {
        return false;
    }
    scrollBar_->Hide();
    scrollBarShown_ = false;
    const QImage* bar = captionImages_.empty() ? nullptr : captionImages_[0];
    if (bar != nullptr) {
        captionWidth_ = bar->width();
        captionHeight_ = bar->height();
    }
    if (!tabMode_) {
        CreateFonts();
        if (captionHeight_ == 0) {
            // Without the caption image, a caption is as high as its text needs.
            captionHeight_ = QFontMetrics(captionFont_ ? *captionFont_ : QFont()).height() + 6;
        }
    }
    return true;
}

void CZFDialogContainer::CreateFonts() {
    const int dpi = widget() != nullptr ? widget()->logicalDpiY() : 96;
    CaptionFonts fonts = LoadCaptionFonts(dpi, captionTextOffset_);
    captionFont_ = fonts.caption;
    smallFont_ = fonts.small;
    captionTextOffset_ = fonts.textOffset;
}

void CZFDialogContainer::OnDestroy() {
    ReleaseTabs();
    for (auto* list : {&tabsInUse_, &spareTabs_}) {
        for (auto& tab : *list) {
            tab->Destroy();
        }
        list->clear();
    }
    tabFont_.reset();
}

void CZFDialogContainer::PostNcDestroy() {
    sizeDrag_.reset();
    drop_.reset();
    // The caption buttons' windows went with the container's; their objects go with the bands.
    bands_.clear();
}

// ---------------------------------------------------------------------------------------------
// Finding bands

CZFDialogContainer::Location CZFDialogContainer::FindByDialog(ui::Window* dialog) {
    if (dialog == nullptr) {
        return {};
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& band = bands_[i];
        // A band with sub-bands only mirrors its active sub-band's dialog.
        for (BandRecord& sub : band.subBands) {
            if (sub.dialog == dialog) {
                return {&sub, &band, static_cast<int>(i)};
            }
        }
        if (!band.HasSubBands() && band.dialog == dialog) {
            return {&band, nullptr, static_cast<int>(i)};
        }
    }
    return {};
}

CZFDialogContainer::Location CZFDialogContainer::FindById(BandId id) {
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& band = bands_[i];
        if (band.id == id) {
            return {&band, nullptr, static_cast<int>(i)};
        }
        for (BandRecord& sub : band.subBands) {
            if (sub.id == id) {
                return {&sub, &band, static_cast<int>(i)};
            }
        }
    }
    return {};
}

BandRecord* CZFDialogContainer::Band(int index) {
    return index >= 0 && index < GetBandCount() ? &bands_[static_cast<std::size_t>(index)]
                                                : nullptr;
}

const BandRecord* CZFDialogContainer::Band(int index) const {
    return const_cast<CZFDialogContainer*>(this)->Band(index);
}

CZFDialogContainer* CZFDialogContainer::FromWindow(ui::Window* window) {
    if (window == nullptr || window->Send(IsDialogContainerMessage()) == 0) {
        return nullptr;
    }
    return reinterpret_cast<CZFDialogContainer*>(window->Send(CastToDialogContainerMessage()));
}

// ---------------------------------------------------------------------------------------------
// Band states

bool CZFDialogContainer::HasCaption(const BandRecord& band) const {
    // A dialog still to be made counts: its caption is how the user asks for it.
    const bool hasDialog = band.dialog != nullptr || band.NeedsRealizing();
    return hasDialog && band.caption && !band.hidden && !band.Has(kBandNoCaption) &&
           !band.Has(kBandSinglePage);
}

bool CZFDialogContainer::IsShown(const BandRecord& band) const {
    if (band.hidden || !band.expanded) {
        return false;
    }
    if (band.Has(kBandPlaceholder) && band.dialog == nullptr && !band.NeedsRealizing()) {
        return openWhenEmpty_;
    }
    if (band.dialog != nullptr || !band.HasSubBands()) {
        return true;
    }
    return std::any_of(band.subBands.begin(), band.subBands.end(),
                       [this](const BandRecord& sub) { return IsShown(sub); });
}

bool CZFDialogContainer::InMode(const BandRecord& band) const {
    return (band.modeMask & modeMask_) == modeMask_;
}

bool CZFDialogContainer::IsShownOrCaptioned(const BandRecord& band) const {
    if (tabMode_) {
        return band.dialog != nullptr && !band.hidden;
    }
    return HasCaption(band) || IsShown(band);
}

// ---------------------------------------------------------------------------------------------
// Inserting and realizing bands

void CZFDialogContainer::MarkBigVersion(ui::Window* dialog, std::uint32_t& flags) const {
    if (CZFDialogImpl* impl = ZFGetDialogImpl(dialog)) {
        if (!impl->IsBigAlternateVersion() && impl->HasBigAlternateVersion()) {
            flags |= kBandHasBigVersion;
        }
    }
}

void CZFDialogContainer::TellStandard(ui::Window* dialog, std::uint32_t flags) const {
    if (dialog != nullptr && (flags & kBandStandard) != 0) {
        dialog->Send(BandIsStandardMessage(), 1, 0);
    }
}

void CZFDialogContainer::TakeInDialog(BandRecord& band, ui::Window* dialog) {
    (void)band;
    if (dialog == nullptr || !dialog->Exists() || !Exists()) {
        return;
    }
    if (dialog->Parent() != this) {
        dialog->SetParent(this);
    }
    dialog->ModifyStyle(0, ui::kStyleChild);
}

void CZFDialogContainer::MeasureDialog(BandRecord& band) {
    if (band.dialog == nullptr || !band.dialog->Exists()) {
        return;
    }
    const ui::Rect rect = band.dialog->WindowRect();
    band.height = band.naturalHeight = band.minHeight = rect.Height();
    band.width = rect.Width();
}

void CZFDialogContainer::FitDialog(BandRecord& band) {
    if (band.dialog == nullptr || !band.dialog->Exists() || band.Has(kBandKeepWidth)) {
        return;
    }
    band.dialog->Resize({band.width, band.height});
}

void CZFDialogContainer::RealizeBand(BandRecord& band) {
    if (BandRecord* active = band.ActiveSubBand()) {
        if (active->NeedsRealizing()) {
            RealizeBand(*active);
            MirrorSubBand(band, *active);
        }
        return;
    }
    if (!band.factory) {
        return;
    }
    std::unique_ptr<CZFBandDialogFactory> factory = std::move(band.factory);
    std::unique_ptr<ui::Window> made = factory->CreateBandDialog(band.dialog, *this);
    if (made) {
        band.ownedDialog = std::move(made);
        band.dialog = band.ownedDialog.get();
    }
    if (band.dialog == nullptr) {
        return;
    }
    MarkBigVersion(band.dialog, band.flags);
    TellStandard(band.dialog, band.flags);
    TakeInDialog(band, band.dialog);
    MeasureDialog(band);
    FitDialog(band);
}

void CZFDialogContainer::RealizePending(bool expandedOnly) {
    for (BandRecord& band : bands_) {
        if ((!expandedOnly || band.expanded) && band.NeedsRealizing()) {
            RealizeBand(band);
        }
        for (BandRecord& sub : band.subBands) {
            if ((!expandedOnly || sub.expanded) && sub.factory) {
                RealizeBand(sub);
                if (&sub == band.ActiveSubBand()) {
                    MirrorSubBand(band, sub);
                }
            }
        }
    }
}

BandRecord CZFDialogContainer::MakeBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id,
                                        ui::Window* dialog, std::uint32_t flags,
                                        std::uint32_t group) {
    const bool direct = dialog != nullptr && !factory;
    BandRecord band;
    band.id = id;
    band.dialog = dialog;
    band.factory = std::move(factory);
    band.hidden = (flags & kBandStartHidden) != 0;
    band.flags = flags & ~kBandStartHidden;
    band.expanded = true;
    if (direct) {
        TakeInDialog(band, dialog);
    }
    const bool otherExpanded = std::any_of(
        bands_.begin(), bands_.end(), [](const BandRecord& b) { return !b.hidden && b.expanded; });
    const bool startCollapsed =
        (band.Has(kBandStartCollapsed) && !ZFAppHasBehaviour(kBehaviourKeepCollapsed)) ||
        (exclusiveExpansion_ && otherExpanded);
    if (startCollapsed) {
        band.expanded = false;
        band.flags &= ~kBandStartCollapsed;
        if (direct && dialog->Exists()) {
            dialog->Hide();
        }
    }
    if (direct) {
        MeasureDialog(band);
    }
    band.group = group != 0 ? group : BandCaptionStringId(id);
    return band;
}

bool CZFDialogContainer::AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id,
                                 ui::Window* dialog, std::uint32_t flags, std::uint32_t group) {
    return InsertBand(std::move(factory), GetBandCount(), id, dialog, flags, group);
}

bool CZFDialogContainer::InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position,
                                    BandId id, ui::Window* dialog, std::uint32_t flags,
                                    std::uint32_t group) {
    const bool direct = dialog != nullptr && !factory;
    if (direct) {
        MarkBigVersion(dialog, flags);
    }
    tabWidth_ = tabHeight_ = 0;
    if (direct) {
        TellStandard(dialog, flags);
    }
    BandRecord band = MakeBand(std::move(factory), id, dialog, flags, group);
    const int at = std::clamp(position, 0, GetBandCount());
    if (!band.Has(kBandNoCaption) && !tabMode_) {
        CreateBandCaption(at, band);
    }
    if (direct) {
        FitDialog(band);
    }
    bands_.insert(bands_.begin() + at, std::move(band));
    RefreshCaptions();
    if (direct) {
        RecalcLayout();
    }
    return true;
}

bool CZFDialogContainer::InsertSubBand(std::unique_ptr<CZFBandDialogFactory> factory,
                                       BandId parentId, BandId id, ui::Window* dialog,
                                       std::uint32_t flags, std::uint32_t group) {
    if (parentId == 0) {
        EnableLayout(false);
        const bool added = AddBand(std::move(factory), id, dialog, flags, group);
        EnableLayout(true);
        return added;
    }
    const Location where = FindById(parentId);
    if (where.band == nullptr) {
        return false;
    }
    const bool direct = dialog != nullptr && !factory;
    if (direct) {
        MarkBigVersion(dialog, flags);
        TellStandard(dialog, flags);
    }
    tabWidth_ = tabHeight_ = 0;
    EnableLayout(false);
    BandRecord sub = MakeBand(std::move(factory), id, dialog, flags, group);
    if (direct) {
        FitDialog(sub);
    }
    BandRecord& parent = bands_[static_cast<std::size_t>(where.index)];
    if (!parent.HasSubBands()) {
        MakeOwnFirstSubBand(parent);
    }
    parent.subBands.push_back(std::move(sub));
    SyncSubBands(parent);
    RefreshCaptions();
    RecalcLayout();
    EnableLayout(true);
    return true;
}

void CZFDialogContainer::MakeOwnFirstSubBand(BandRecord& band) {
    BandRecord first;
    first.factory = std::move(band.factory);
    first.ownedDialog = std::move(band.ownedDialog);
    first.dialog = band.dialog;
    first.flags = band.flags;
    first.top = band.top;
    first.height = band.height;
    first.naturalHeight = band.naturalHeight;
    first.width = band.width;
    first.minHeight = band.minHeight;
    first.expanded = band.expanded;
    first.hidden = band.hidden;
    first.id = band.id;
    first.group = band.group;
    first.userValue = band.userValue;
    first.modeMask = band.modeMask;
    // The caption stays with the band.
    band.dialog = nullptr;
    band.group = 0;
    band.flags = 0;
    band.userValue = 0;
    band.naturalHeight = 0;
    band.subBands.push_back(std::move(first));
    band.activeSubBand = 0;
}

void CZFDialogContainer::MirrorSubBand(BandRecord& band, BandRecord& sub) {
    band.dialog = sub.dialog;
    band.group = sub.group;
    band.flags = sub.flags;
    band.userValue = sub.userValue;
    band.naturalHeight = sub.naturalHeight;
    if (band.width == 0) {
        band.width = sub.width;
    }
    if (band.height == 0) {
        band.height = sub.height;
    }
}

void CZFDialogContainer::SyncSubBands(BandRecord& band) {
    if (!band.HasSubBands()) {
        return;
    }
    BandRecord* active = band.ActiveSubBand();
    if (active == nullptr || active->hidden) {
        const auto visible = std::find_if(band.subBands.begin(), band.subBands.end(),
                                          [](const BandRecord& s) { return !s.hidden; });
        band.activeSubBand =
            visible != band.subBands.end()
                ? static_cast<int>(visible - band.subBands.begin())
                : (band.activeSubBand >= 0 && band.activeSubBand < (int)band.subBands.size()
                       ? band.activeSubBand
                       : 0);
        active = band.ActiveSubBand();
    }
    std::vector<BandId> ids;
    int selection = -1;
    int largestMinimum = 0;
    for (BandRecord& sub : band.subBands) {
        if (!tabMode_ && sub.factory) {
            RealizeBand(sub);
        }
        if (sub.caption && sub.caption->Exists()) {
            sub.caption->Hide();
        }
        if (sub.dialog != nullptr && sub.dialog->Exists() && &sub != active) {
            TakeInDialog(sub, sub.dialog);
            sub.dialog->Hide();
        }
        if (!sub.hidden) {
            if (&sub == active) {
                selection = static_cast<int>(ids.size());
            }
            ids.push_back(sub.id);
            largestMinimum = std::max(largestMinimum, sub.minHeight);
        }
    }
    if (active != nullptr) {
        MirrorSubBand(band, *active);
    }
    band.minHeight = std::max(band.minHeight, largestMinimum);
    band.height = std::max(band.height, largestMinimum);
    if (band.caption) {
        band.caption->SetSubBands(std::move(ids), selection);
    }
}

void CZFDialogContainer::SelectSubBand(BandRecord& band, int subIndex) {
    if (subIndex < 0 || subIndex >= static_cast<int>(band.subBands.size())) {
        return;
    }
    if (BandRecord* old = band.ActiveSubBand()) {
        old->height = band.height;
    }
    if (band.dialog != nullptr && band.dialog->Exists()) {
        band.dialog->Hide();
    }
    band.activeSubBand = subIndex;
    BandRecord& sub = band.subBands[static_cast<std::size_t>(subIndex)];
    MirrorSubBand(band, sub);
    band.height = sub.height != 0 ? sub.height : band.height;
    const int index = static_cast<int>(&band - bands_.data());
    if (!band.caption && !tabMode_) {
        CreateBandCaption(index, band);
        SyncSubBands(band);
    }
    if (band.caption) {
        ApplyButtonStyle(*band.caption, sub.flags, sub.group);
        if (!tabMode_) {
            SyncSubBands(band);
        }
    }
    if (Parent() != nullptr) {
        Parent()->Post(kMsgSubBandSwitched, 0, 0);
    }
    RecalcLayout();
}

// ---------------------------------------------------------------------------------------------
// Captions

void CZFDialogContainer::ApplyButtonImages(CZFDlgExpandButton& button) const {
    CZFDlgExpandButton::Images images{};
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t source = kButtonImageOrder[i];
        images[i] = source < captionImages_.size() ? captionImages_[source] : nullptr;
    }
    button.SetImages(images);
}

std::unique_ptr<CZFDlgExpandButton> CZFDialogContainer::CreateCaptionButton(int index, BandId id,
                                                                            std::uint32_t flags,
                                                                            bool expanded,
                                                                            std::uint32_t group) {
    auto button =
        std::make_unique<CZFDlgExpandButton>(CaptionFont(), SmallFont(), captionTextOffset_);
    button->SetIndex(index);
    InitCaptionButton(*button, index, id, flags, group);
    if (Exists()) {
        const std::uint32_t style =
            ui::kStyleChild |
            ((flags & kBandSinglePage) != 0 ? 0u : std::uint32_t(ui::kStyleVisible));
        button->Create(this, {}, CZFDlgExpandButton::kControlId, style);
        // Captions lie above the dialogs they cover when a band reaches in from above.
        button->BringToTop();
    }
    if (!expanded) {
        button->SetExpanded(false);
    }
    return button;
}

CZFDlgExpandButton* CZFDialogContainer::CreateBandCaption(int index, BandRecord& band) {
    if (tabMode_) {
        return nullptr;
    }
    band.caption = CreateCaptionButton(index, band.id, band.flags, band.expanded, band.group);
    return band.caption.get();
}

void CZFDialogContainer::InitCaptionButton(CZFDlgExpandButton& button, int index, BandId id,
                                           std::uint32_t flags, std::uint32_t group) const {
    button.SetCaption(index, id);
    ApplyButtonImages(button);
    ApplyButtonStyle(button, flags, group != 0 ? group : id);
}

void CZFDialogContainer::ApplyButtonStyle(CZFDlgExpandButton& button, std::uint32_t flags,
                                          std::uint32_t value) const {
    using B = CZFDlgExpandButton;
    constexpr std::uint32_t kStyleBitsSet = 0x731;
    std::uint32_t style = button.StyleWord() & ~kStyleBitsSet;
    if (value != 0) {
        style |= B::kStyleHasGroup;
    }
    if ((flags & (kBandPropertiesChanged | kBandPropertiesUnchanged)) != 0) {
        style |= B::kStylePropertyMark;
    }
    if ((flags & kBandCaptionDefaults) != 0) {
        style |= B::kStyleDefaults;
    }
    style |= flags & (kBandCaptionMarkFirst | kBandCaptionMarkSecond);
    if ((flags & kBandHasBigVersion) != 0 && ZFIsFeatureAvailable(kFeatureBigVersionMark)) {
        style |= B::kStyleBigVersion;
    }
    if ((flags & kBandNoExpandToggle) != 0) {
        style &= ~B::kStyleToggles;
    }
    button.SetStyle(style);
    if ((flags & kBandNoExpandToggle) != 0) {
        button.SetNoToggle();
    }
    if ((style & B::kStylePropertyMark) != 0) {
        button.SetPropertyMark((flags & kBandPropertiesChanged) != 0);
    }
    button.SetGroup(value);
}

void CZFDialogContainer::RefreshCaptions(bool syncSubBands) {
    if (tabMode_) {
        return;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& band = bands_[i];
        if (!band.caption) {
            continue;
        }
        band.caption->SetIndex(static_cast<int>(i));
        if (band.Has(kBandNoExpandToggle)) {
            band.caption->SetNoToggle();
        } else {
            band.caption->AllowToggle();
            band.caption->SetStyle(band.caption->StyleWord() | CZFDlgExpandButton::kStyleToggles);
        }
    }
    if (syncSubBands) {
        for (BandRecord& band : bands_) {
            SyncSubBands(band);
        }
    }
    std::vector<BandRecord*> counted;
    for (BandRecord& band : bands_) {
        if (IsShownOrCaptioned(band)) {
            counted.push_back(&band);
        }
    }
    if (counted.size() == 1) {
        // A single band cannot be collapsed.
        BandRecord& only = *counted.front();
        only.expanded = true;
        if (only.caption) {
            only.caption->SetStyle(only.caption->StyleWord() & ~CZFDlgExpandButton::kStyleToggles);
            only.caption->SetExpanded(true);
        }
        return;
    }
    for (BandRecord* band : counted) {
        if (!band->caption || band->Has(kBandNoExpandToggle)) {
            continue;
        }
        band->caption->SetStyle(band->caption->StyleWord() | CZFDlgExpandButton::kStyleToggles);
        band->caption->SetExpanded(band->dialog != nullptr && !band->hidden && band->expanded);
    }
}

void CZFDialogContainer::EnsureCaption(int index, BandRecord& band) {
    if (!band.caption && !band.Has(kBandNoCaption) && !band.Has(kBandSinglePage) && !tabMode_) {
        CreateBandCaption(index, band);
    }
}

void CZFDialogContainer::AdoptCaption(BandRecord& band) {
    if (!band.caption) {
        return;
    }
    band.caption->SetFonts(CaptionFont(), SmallFont(), captionTextOffset_);
    if (band.caption->Exists()) {
        band.caption->SetParent(this);
    } else if (Exists()) {
        band.caption->Create(this, {}, CZFDlgExpandButton::kControlId, ui::kStyleChild);
    }
    ApplyButtonImages(*band.caption);
}

// ---------------------------------------------------------------------------------------------
// Removing bands

void CZFDialogContainer::DestroyRecordWindows(BandRecord& band) {
    band.factory.reset();
    if (band.caption) {
        band.caption->Destroy();
        band.caption.reset();
    }
}

bool CZFDialogContainer::RemoveLocated(const Location& where) {
    if (where.band == nullptr) {
        return false;
    }
    if (where.parent == nullptr) {
        DestroyRecordWindows(*where.band);
        bands_.erase(bands_.begin() + where.index);
        return true;
    }
    BandRecord& parent = *where.parent;
    const auto subIndex = static_cast<int>(where.band - parent.subBands.data());
    const bool wasActive = subIndex == parent.activeSubBand;
    DestroyRecordWindows(*where.band);
    parent.subBands.erase(parent.subBands.begin() + subIndex);
    if (parent.activeSubBand > subIndex) {
        --parent.activeSubBand;
    }
    if (parent.subBands.empty()) {
        DestroyRecordWindows(parent);
        bands_.erase(bands_.begin() + where.index);
        return true;
    }
    if (parent.subBands.size() == 1) {
        // The last sub-band takes the band's place, and its caption.
        BandRecord last = std::move(parent.subBands.front());
        last.caption = std::move(parent.caption);
        last.top = parent.top;
        last.expanded = parent.expanded;
        if (last.caption) {
            last.caption->SetSubBands({}, -1);
            InitCaptionButton(*last.caption, where.index, last.id, last.flags, last.group);
        }
        parent = std::move(last);
        return true;
    }
    if (wasActive) {
        parent.activeSubBand = -1;
        parent.dialog = nullptr;
    }
    SyncSubBands(parent);
    return true;
}

bool CZFDialogContainer::RemoveBand(ui::Window* dialog) {
    if (!RemoveLocated(FindByDialog(dialog))) {
        return false;
    }
    tabWidth_ = tabHeight_ = 0;
    RefreshCaptions();
    if (Parent() != nullptr) {
        Parent()->Post(SizeChangedMessage(), 0, 0);
    }
    // Nobody may answer the notice (a container dialog does not), so the bands close up here.
    RecalcLayout();
    return true;
}

bool CZFDialogContainer::ReplaceBandDialog(ui::Window* oldDialog, ui::Window* newDialog) {
    const Location where = FindByDialog(oldDialog);
    if (where.band == nullptr || newDialog == nullptr) {
        return false;
    }
    // A dialog the band's factory made goes with the band's hold on it, but only after its
    // place and visibility have been handed to the new one.
    std::unique_ptr<ui::Window> madeByFactory;
    if (where.band->ownedDialog.get() == oldDialog) {
        madeByFactory = std::move(where.band->ownedDialog);
    }
    where.band->dialog = newDialog;
    if (where.parent != nullptr && where.parent->ActiveSubBand() == where.band) {
        where.parent->dialog = newDialog;
    }
    const bool wasVisible = oldDialog->Exists() && oldDialog->IsVisible();
    if (newDialog->Exists()) {
        if (newDialog->Parent() != oldDialog->Parent()) {
            newDialog->SetParent(oldDialog->Parent());
        }
        newDialog->Show(wasVisible);
    }
    madeByFactory.reset();
    RecalcLayout();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries of the interface

int CZFDialogContainer::FindBandIndexByDialog(ui::Window* dialog) {
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        if (dialog != nullptr && bands_[i].dialog == dialog) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CZFDialogContainer::FindBandIndexById(BandId id) {
    return FindById(id).index;
}

void CZFDialogContainer::EnumBandsByGroup(std::uint32_t group, const BandVisitor& visit) {
    for (BandRecord& band : bands_) {
        if (!band.HasSubBands()) {
            if (band.group == group) {
                visit(band.id, band.dialog);
            }
            continue;
        }
        for (BandRecord& sub : band.subBands) {
            if (sub.group == group) {
                visit(sub.id, sub.dialog);
            }
        }
    }
}

BandId CZFDialogContainer::GetBandIdOfDialog(ui::Window* dialog) {
    const Location where = FindByDialog(dialog);
    return where.band != nullptr ? where.band->id : 0;
}

std::uint32_t CZFDialogContainer::GetBandGroup(ui::Window* dialog) {
    const BandRecord* band = Band(FindBandIndexByDialog(dialog));
    return band != nullptr ? band->group : 0;
}

bool CZFDialogContainer::SetBandGroup(ui::Window* dialog, std::uint32_t group) {
    const Location where = FindByDialog(dialog);
    if (where.band == nullptr) {
        return false;
    }
    where.band->group = group;
    BandRecord& top = bands_[static_cast<std::size_t>(where.index)];
    if (where.parent == nullptr || top.ActiveSubBand() == where.band) {
        top.group = group;
        if (top.caption) {
            top.caption->SetGroup(group);
        }
    }
    return true;
}

bool CZFDialogContainer::SetBandUserValue(BandId id, std::uint32_t value) {
    const Location where = FindById(id);
    if (where.band == nullptr) {
        return false;
    }
    where.band->userValue = value;
    if (where.parent != nullptr && where.parent->ActiveSubBand() == where.band) {
        where.parent->userValue = value;
    }
    tabWidth_ = tabHeight_ = 0;
    return true;
}

bool CZFDialogContainer::SetExclusiveGroup(std::uint32_t userValue, bool keep) {
    const auto found = std::find(exclusiveGroups_.begin(), exclusiveGroups_.end(), userValue);
    if (keep && found == exclusiveGroups_.end()) {
        exclusiveGroups_.push_back(userValue);
    } else if (!keep && found != exclusiveGroups_.end()) {
        exclusiveGroups_.erase(found);
    }
    if (!exclusiveExpansion_) {
        return false;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const BandRecord& band = bands_[i];
        const bool member =
            band.userValue == userValue ||
            std::any_of(band.subBands.begin(), band.subBands.end(),
                        [&](const BandRecord& s) { return s.userValue == userValue; });
        if (member) {
            ApplyExclusiveExpansion(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// A band is open when it is shown and expanded; a sub-band when its parent is open too.
bool CZFDialogContainer::IsOpen(const Location& where, bool ignoreExpansion) {
    if (where.band == nullptr || where.band->hidden) {
        return false;
    }
    if (ignoreExpansion) {
        return true;
    }
    if (where.parent != nullptr) {
        return where.parent->dialog != nullptr && !where.parent->hidden && where.parent->expanded;
    }
    return where.band->expanded;
}

bool CZFDialogContainer::IsBandOpen(ui::Window* dialog, bool ignoreExpansion) {
    return IsOpen(FindByDialog(dialog), ignoreExpansion);
}

bool CZFDialogContainer::IsBandOpenById(BandId id, bool ignoreExpansion) {
    return IsOpen(FindById(id), ignoreExpansion);
}

bool CZFDialogContainer::IsBandPresent(ui::Window* dialog) {
    return IsVisible() && IsBandOpen(dialog, true);
}

bool CZFDialogContainer::IsBandPresentById(BandId id) {
    return IsVisible() && IsBandOpenById(id, true);
}

bool CZFDialogContainer::IsBandExpandedByIndex(int index) {
    const BandRecord* band = Band(index);
    return band != nullptr && band->expanded;
}

void CZFDialogContainer::SetBandHeight(ui::Window* dialog, int height) {
    BandRecord* band = Band(FindBandIndexByDialog(dialog));
    if (band == nullptr) {
        return;
    }
    band->height = std::max(height, band->minHeight);
    RecalcLayout();
}

void CZFDialogContainer::SetBandHeightById(BandId id, int height) {
    const Location where = FindById(id);
    if (where.band == nullptr || where.parent != nullptr) {
        return;
    }
    const int newHeight = std::max(height, where.band->minHeight);
    if (newHeight != where.band->height) {
        where.band->height = newHeight;
        RecalcLayout();
    }
}

int CZFDialogContainer::GetBandMinHeight(ui::Window* dialog) {
    const BandRecord* band = Band(FindBandIndexByDialog(dialog));
    return band != nullptr ? band->minHeight : 0;
}

int CZFDialogContainer::GetBandMinHeightById(BandId id) {
    const Location where = FindById(id);
    return where.band != nullptr && where.parent == nullptr ? where.band->minHeight : 0;
}

bool CZFDialogContainer::SetBandFlags(ui::Window* dialog, std::uint32_t mask, std::uint32_t value) {
    const Location where = FindByDialog(dialog);
    if (where.band == nullptr) {
        return false;
    }
    where.band->flags = (where.band->flags & ~mask) | value;
    BandRecord& top = bands_[static_cast<std::size_t>(where.index)];
    if (where.parent != nullptr && top.ActiveSubBand() == where.band) {
        top.flags = where.band->flags;
    }
    if (top.caption) {
        ApplyButtonStyle(*top.caption, top.flags, top.group);
        top.caption->Show(!top.Has(kBandSinglePage) && HasCaption(top));
    }
    if (GetBandCount() == 1 && !top.HasSubBands() && Parent() != nullptr) {
        Parent()->Post(BandFlagsChangedMessage(), 0, 0);
    }
    RecalcLayout();
    return true;
}

bool CZFDialogContainer::SetBandFlagsById(BandId id, std::uint32_t mask, std::uint32_t value) {
    const Location where = FindById(id);
    return where.band != nullptr && where.band->dialog != nullptr
               ? SetBandFlags(where.band->dialog, mask, value)
               : false;
}

std::uint32_t CZFDialogContainer::GetBandFlags(ui::Window* dialog) {
    const Location where = FindByDialog(dialog);
    return where.band != nullptr ? where.band->flags : 0;
}

bool CZFDialogContainer::SetSideImage(std::uint32_t imageId) {
    QImage image = LoadContainerImage(imageId);
    if (image.isNull()) {
        return false;
    }
    sideImage_ = std::move(image);
    leftStripWidth_ = sideImage_.width();
    sideImageHeight_ = sideImage_.height();
    background_ = QImage();
    RecalcLayout();
    return true;
}

int CZFDialogContainer::GetPreferredWidth(bool includeCaptionWidth) {
    if (tabMode_) {
        if (tabWidth_ == 0 && tabHeight_ == 0) {
            MeasureTabs();
        }
        return tabWidth_;
    }
    int width = includeCaptionWidth ? captionWidth_ : 0;
    for (const BandRecord& band : bands_) {
        width = std::max(width, band.width);
    }
    return width + leftStripWidth_ + (scrollBarShown_ ? GetScrollBarWidth() : 0);
}

int CZFDialogContainer::GetPreferredHeight() {
    if (tabMode_) {
        if (tabWidth_ == 0 && tabHeight_ == 0) {
            MeasureTabs();
        }
        return tabHeight_;
    }
    int height = 0;
    for (const BandRecord& band : bands_) {
        height += (HasCaption(band) ? captionHeight_ : 0) + (IsShown(band) ? band.height : 0);
    }
    return height;
}

// ---------------------------------------------------------------------------------------------
// Bands by index and questions over all bands

const BandRecord* CZFDialogContainer::GetBandRecord(int index) const {
    return Band(index);
}

ui::Window* CZFDialogContainer::GetBandDialogByIndex(int index) const {
    const BandRecord* band = Band(index);
    return band != nullptr ? band->dialog : nullptr;
}

std::uint32_t CZFDialogContainer::GetBandFlagsByIndex(int index) const {
    const BandRecord* band = Band(index);
    return band != nullptr ? band->flags : 0;
}

void CZFDialogContainer::SetBandFlagsByIndex(int index, std::uint32_t flags) {
    BandRecord* band = Band(index);
    if (band == nullptr || band->flags == flags) {
        return;
    }
    band->flags = flags;
    if (!band->caption && !band->Has(kBandNoCaption) && !tabMode_) {
        CreateBandCaption(index, *band);
    }
    if (band->caption) {
        ApplyButtonStyle(*band->caption, band->flags, band->group);
    }
    if (band->Has(kBandSinglePage) && !band->expanded && !band->hidden) {
        band->expanded = true;
    }
    RecalcLayout();
}

std::uint32_t CZFDialogContainer::GetBandCaptionIdByIndex(int index, std::uint32_t* group) const {
    const BandRecord* band = Band(index);
    if (band == nullptr) {
        return 0;
    }
    if (group != nullptr) {
        *group = band->group;
    }
    return BandCaptionStringId(band->id);
}

std::uint32_t CZFDialogContainer::GetBandTitleId(const BandRecord& band) {
    for (std::uint32_t candidate : {band.group >> 16, band.group, band.id >> 16, band.id}) {
        if (candidate != 0) {
            return candidate;
        }
    }
    return 0;
}

void CZFDialogContainer::ToggleBandModeMask(int index) {
    BandRecord* band = Band(index);
    if (band == nullptr) {
        return;
    }
    band->modeMask = InMode(*band) ? band->modeMask & ~modeMask_ : band->modeMask | modeMask_;
    RecalcLayout();
}

bool CZFDialogContainer::IsBandInModeByIndex(int index) const {
    const BandRecord* band = Band(index);
    return band != nullptr && InMode(*band);
}

bool CZFDialogContainer::HasVariableHeightBand() const {
    return std::any_of(bands_.begin(), bands_.end(), [](const BandRecord& band) {
        return band.Has(kBandVariableHeight) ||
               std::any_of(band.subBands.begin(), band.subBands.end(),
                           [](const BandRecord& s) { return s.Has(kBandVariableHeight); });
    });
}

bool CZFDialogContainer::HasVisibleDialog() const {
    return std::any_of(bands_.begin(), bands_.end(), [](const BandRecord& band) {
        return (band.dialog != nullptr && !band.hidden) ||
               std::any_of(band.subBands.begin(), band.subBands.end(),
                           [](const BandRecord& s) { return s.dialog != nullptr && !s.hidden; });
    });
}

bool CZFDialogContainer::HasBandWithDialog(ui::Window* dialog) const {
    return const_cast<CZFDialogContainer*>(this)->FindByDialog(dialog).band != nullptr;
}

bool CZFDialogContainer::HasBandWithId(BandId id) const {
    return const_cast<CZFDialogContainer*>(this)->FindById(id).band != nullptr;
}

int CZFDialogContainer::FirstShownBandIndex() const {
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        if (IsShownOrCaptioned(bands_[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CZFDialogContainer::CountShownBands() const {
    return static_cast<int>(
        std::count_if(bands_.begin(), bands_.end(),
                      [this](const BandRecord& b) { return IsShownOrCaptioned(b); }));
}

int CZFDialogContainer::GetTallestBandHeight() const {
    if (tabMode_) {
        return const_cast<CZFDialogContainer*>(this)->GetPreferredHeight();
    }
    int tallest = 0;
    for (const BandRecord& band : bands_) {
        tallest = std::max(tallest, (HasCaption(band) ? captionHeight_ : 0) + band.height);
    }
    return tallest;
}

int CZFDialogContainer::GetContentHeight() const {
    if (tabMode_) {
        return const_cast<CZFDialogContainer*>(this)->GetPreferredHeight();
    }
    int height = 0;
    for (const BandRecord& band : bands_) {
        height += HasCaption(band) ? captionHeight_ : 0;
        if (!IsShown(band)) {
            continue;
        }
        const CZFDialogImpl* page = ZFGetDialogImpl(band.dialog);
        height += page != nullptr ? page->GetContentHeight() : band.height;
    }
    return height;
}

namespace {

// The keyboard goes to a dialog's first control that takes it, else to the dialog.
void FocusFirstControl(ui::Window& dialog) {
    QWidget* root = dialog.widget();
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->isEnabled() &&
            child->isVisibleTo(root)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    dialog.SetFocus();
}

}  // namespace

bool CZFDialogContainer::FocusNextBand(ui::Window* from, bool backwards, bool openClosed) {
    const int count = GetBandCount();
    if (count == 0) {
        return false;
    }
    int start = backwards ? count : -1;
    if (from != nullptr && from != this) {
        for (int i = 0; i < count; ++i) {
            ui::Window* dialog = bands_[static_cast<std::size_t>(i)].dialog;
            for (ui::Window* w = from; w != nullptr && w != this; w = w->Parent()) {
                if (w == dialog) {
                    start = i;
                }
            }
        }
    }
    const int step = backwards ? -1 : 1;
    for (int i = start + step; i >= 0 && i < count; i += step) {
        BandRecord& band = bands_[static_cast<std::size_t>(i)];
        if (band.dialog == nullptr || band.hidden || !band.dialog->Exists() ||
            (!band.expanded && !openClosed)) {
            continue;
        }
        if (!band.expanded) {
            SetBandExpanded(i, true, true);
        }
        FocusFirstControl(*band.dialog);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Showing and expanding

bool CZFDialogContainer::SetBandVisible(ui::Window* dialog, bool visible) {
    return dialog != nullptr && SetBandVisibleAt(FindByDialog(dialog), visible);
}

bool CZFDialogContainer::SetBandVisibleById(BandId id, bool visible) {
    return SetBandVisibleAt(FindById(id), visible);
}

bool CZFDialogContainer::SetBandVisibleAt(const Location& where, bool visible) {
    if (where.band == nullptr) {
        return false;
    }
    BandRecord& top = bands_[static_cast<std::size_t>(where.index)];
    const bool hiddenBefore = top.hidden;
    const bool expandedBefore = top.expanded;
    where.band->hidden = !visible;
    if (where.parent != nullptr) {
        SyncSubBands(top);
        top.hidden = std::all_of(top.subBands.begin(), top.subBands.end(),
                                 [](const BandRecord& s) { return s.hidden; });
    }
    if (!top.expanded && !ZFAppHasBehaviour(kBehaviourKeepCollapsed)) {
        top.expanded = true;
    }
    const bool anotherOpen = std::any_of(bands_.begin(), bands_.end(), [&](const BandRecord& b) {
        return &b != &top && !b.hidden && b.expanded;
    });
    if (exclusiveExpansion_ && !top.hidden && top.expanded && anotherOpen) {
        top.expanded = false;
        if (top.caption) {
            top.caption->SetExpanded(false);
        }
    } else if (top.Has(kBandNoCaption) || top.Has(kBandSinglePage)) {
        top.expanded = true;
    }
    const bool windowsShown =
        top.dialog != nullptr && top.dialog->Exists() && top.dialog->IsVisible();
    if (hiddenBefore == top.hidden && expandedBefore == top.expanded &&
        windowsShown == IsShown(top)) {
        return true;
    }
    tabWidth_ = tabHeight_ = 0;
    RefreshCaptions();
    RecalcLayout();
    return true;
}

bool CZFDialogContainer::SetBandVisibleByIndex(int index, bool visible) {
    BandRecord* band = Band(index);
    if (band == nullptr) {
        return false;
    }
    if (band->hidden == !visible) {
        return true;
    }
    band->hidden = !visible;
    tabWidth_ = tabHeight_ = 0;
    RefreshCaptions();
    RecalcLayout();
    return true;
}

void CZFDialogContainer::SetBandExpanded(int index, bool expand, bool updateButton) {
    BandRecord* band = Band(index);
    if (band == nullptr) {
        return;
    }
    band->expanded = expand;
    if (expand && band->Has(kBandVariableHeight)) {
        band->height = band->naturalHeight;
        const int clientHeight = ClientRect().Height();
        for (BandRecord& other : bands_) {
            if (other.top > scrollPosition_ + clientHeight) {
                break;
            }
            if (IsShown(other) && other.Has(kBandVariableHeight) && other.top >= scrollPosition_) {
                other.height = std::max(other.naturalHeight, other.minHeight);
            }
        }
    }
    if (updateButton && band->caption) {
        band->caption->SetExpanded(expand);
    }
    if (exclusiveExpansion_ && expand) {
        ApplyExclusiveExpansion(index);
    }
    if (Parent() != nullptr &&
        Parent()->Send(BarStateChangedMessage(), static_cast<ui::WParam>(index),
                       reinterpret_cast<ui::LParam>(this)) != 0) {
        return;
    }
    RecalcLayout();
}

bool CZFDialogContainer::ExpandBandByIndex(int index, bool expand) {
    if (Band(index) == nullptr) {
        return false;
    }
    SetBandExpanded(index, expand, true);
    return true;
}

void CZFDialogContainer::ApplyExclusiveExpansion(int index) {
    const BandRecord* opened = Band(index);
    if (opened == nullptr) {
        return;
    }
    const std::uint32_t value = opened->userValue;
    const bool grouped = std::find(exclusiveGroups_.begin(), exclusiveGroups_.end(), value) !=
                         exclusiveGroups_.end();
    if (value != 0 && !grouped) {
        return;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& other = bands_[i];
        if (static_cast<int>(i) == index || other.hidden || !other.expanded) {
            continue;
        }
        if (value != 0 && other.userValue != value) {
            continue;
        }
        other.expanded = false;
        if (other.caption) {
            other.caption->SetExpanded(false);
        }
    }
}

void CZFDialogContainer::SetExclusiveExpansion(bool on) {
    exclusiveExpansion_ = on;
    if (!on || bands_.empty()) {
        return;
    }
    const auto open = std::find_if(bands_.begin(), bands_.end(),
                                   [](const BandRecord& b) { return b.expanded && !b.hidden; });
    const int index = open != bands_.end() ? static_cast<int>(open - bands_.begin()) : 0;
    const BandRecord& band = bands_[static_cast<std::size_t>(index)];
    if (band.userValue != 0) {
        SetExclusiveGroup(band.userValue, true);
    } else {
        ApplyExclusiveExpansion(index);
    }
    RecalcLayout();
}

bool CZFDialogContainer::ActivateBand(ui::Window* dialog, bool expand) {
    return ActivateLocated(FindByDialog(dialog), expand);
}

bool CZFDialogContainer::ActivateBandById(BandId id, bool expand) {
    return ActivateLocated(FindById(id), expand);
}

bool CZFDialogContainer::ActivateLocated(const Location& where, bool expand) {
    if (where.band == nullptr) {
        return false;
    }
    if (where.parent == nullptr || where.parent->ActiveSubBand() == where.band) {
        SetBandExpanded(where.index, expand, true);
        return true;
    }
    if (!expand) {
        return true;
    }
    BandRecord& parent = *where.parent;
    const int subIndex = static_cast<int>(where.band - parent.subBands.data());
    if (tabMode_) {
        parent.activeSubBand = subIndex;
        MirrorSubBand(parent, *where.band);
        RecalcLayout();
        return true;
    }
    if (parent.caption) {
        const auto& ids = parent.caption->SubBands();
        const auto entry = std::find(ids.begin(), ids.end(), where.band->id);
        if (entry != ids.end()) {
            parent.caption->SelectSubBand(static_cast<int>(entry - ids.begin()));
            return true;
        }
    }
    SelectSubBand(parent, subIndex);
    return true;
}

bool CZFDialogContainer::ActivateBandChecked(ui::Window* dialog) {
    return HasBandWithDialog(dialog) && ActivateBand(dialog, true);
}

bool CZFDialogContainer::ActivateBandByIdChecked(BandId id) {
    const Location where = FindById(id);
    return where.band != nullptr && where.band->dialog != nullptr && ActivateBandById(id, true);
}

// ---------------------------------------------------------------------------------------------
// Detaching and attaching dialogs

ui::Window* CZFDialogContainer::DetachBandDialog(BandId id, bool hide) {
    const Location where = FindById(id);
    if (where.band == nullptr || where.band->dialog == nullptr) {
        return nullptr;
    }
    ui::Window* dialog = where.band->dialog;
    where.band->dialog = nullptr;
    where.band->flags |= kBandPlaceholder;
    BandRecord& top = bands_[static_cast<std::size_t>(where.index)];
    if (where.parent != nullptr && top.dialog == dialog) {
        top.dialog = nullptr;
        top.userValue = 0;
    }
    if (hide) {
        where.band->hidden = true;
        if (where.parent != nullptr) {
            SyncSubBands(top);
            top.hidden = std::all_of(top.subBands.begin(), top.subBands.end(),
                                     [](const BandRecord& s) { return s.hidden; });
        }
    } else if (where.parent != nullptr &&
               std::all_of(top.subBands.begin(), top.subBands.end(),
                           [](const BandRecord& s) { return s.Has(kBandPlaceholder); })) {
        top.flags |= kBandPlaceholder;
    }
    if (top.caption) {
        top.caption->SetStyle(top.caption->StyleWord() & ~(CZFDlgExpandButton::kStylePropertyMark |
                                                           CZFDlgExpandButton::kStyleDefaults));
    }
    if (dialog->Exists()) {
        dialog->Hide();
    }
    if (hide) {
        RecalcLayout();
    }
    return dialog;
}

bool CZFDialogContainer::AttachBandDialog(BandId id, ui::Window* dialog, std::uint32_t flags,
                                          std::uint32_t group, bool hidden) {
    const Location where = FindById(id);
    if (where.band == nullptr || dialog == nullptr) {
        return false;
    }
    BandRecord& band = *where.band;
    MarkBigVersion(dialog, flags);
    TellStandard(dialog, flags);
    band.dialog = dialog;
    band.flags = flags;
    band.hidden = hidden;
    TakeInDialog(band, dialog);
    const ui::Rect rect = dialog->Exists() ? dialog->WindowRect() : ui::Rect{};
    band.minHeight = rect.Height();
    if (band.width == 0) {
        band.height = band.naturalHeight = rect.Height();
        const int room =
            ClientRect().Width() - leftStripWidth_ - (scrollBarShown_ ? GetScrollBarWidth() : 0);
        band.width = std::max(rect.Width(), room);
    }
    band.group = group != 0 ? group : BandCaptionStringId(id);
    BandRecord& top = bands_[static_cast<std::size_t>(where.index)];
    if (where.parent != nullptr) {
        top.hidden = top.hidden && hidden;
        EnsureCaption(where.index, top);
        SelectSubBand(top, static_cast<int>(where.band - top.subBands.data()));
        return true;
    }
    EnsureCaption(where.index, band);
    if (band.caption) {
        ApplyButtonStyle(*band.caption, band.flags, band.group);
    }
    RefreshCaptions();
    RecalcLayout();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The band of a window

BandId GetDialogBandId(ui::Window* window) {
    ui::Window* child = window;
    for (ui::Window* w = window; w != nullptr; child = w, w = w->Parent()) {
        if (CZFDialogContainer* container = CZFDialogContainer::FromWindow(w)) {
            if (const BandId id = container->GetBandIdOfDialog(child); id != 0) {
                return id;
            }
            break;
        }
    }
    for (ui::Window* w = window; w != nullptr; w = w->Parent()) {
        if (const ui::LResult id = w->Send(GetBandIdMessage()); id != 0) {
            return static_cast<BandId>(id);
        }
    }
    return 0;
}

}  // namespace framework
