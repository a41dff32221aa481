#pragma once
// The job's two layer lists as one stack with a selection, as the layer list shows them: the
// back layers from the first to the last, then the background, then the front layers from the
// first to the last. (Drawing runs the other way round behind the scene: the background, then
// the back layers from the last to the first, the scene, the front layers.)
//
// The selection is one code: 0 the background, s >= 1 the back layer s - 1, s < 0 the front
// layer ~s. Every command checks that the selection names a layer it may act on, and a selection
// never names a layer past the end of its list.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/image_layer.h"

namespace converter {

class LayerStack {
  public:
    static constexpr std::int32_t kBackground = 0;
    // The selection code of a back or front layer.
    static constexpr std::int32_t BackCode(std::size_t index) {
        return static_cast<std::int32_t>(index) + 1;
    }
    static constexpr std::int32_t FrontCode(std::size_t index) {
        return ~static_cast<std::int32_t>(index);
    }

    // The lists stay the caller's (the job's).
    LayerStack(ImageLayerList& back, ImageLayerList& front) : back_(back), front_(front) {}

    std::int32_t Selection() const { return selection_; }
    // Selects the code; one that names no layer selects the background.
    void Select(std::int32_t code);
    // The selected layer; null for the background.
    ImageLayerRecord* SelectedLayer() const;
    // Whether the layer is the selected one.
    bool IsLayerSelected(std::size_t index, bool front) const;
    // The selection codes in the list's order.
    std::vector<std::int32_t> Rows() const;
    std::size_t LayerCount() const { return back_.size() + front_.size(); }

    // A new layer at the end of the back list, selected. Null adds nothing.
    void Add(std::unique_ptr<ImageLayerRecord> layer);
    bool CanRemove() const { return SelectedLayer() != nullptr; }
    // Removes the selected layer, calling `beforeRemoval` with it while it still exists (to let
    // go of it elsewhere). The selection moves to the layer above a front layer, or to the
    // background, and to the back layer now at the removed one's place, or the background.
    bool Remove(const std::function<void(const ImageLayerRecord&)>& beforeRemoval = {});
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    // Moves the selected layer one row up or down the list, where it stays selected; with the
    // background selected, the neighbouring layer changes sides around it instead.
    bool MoveUp();
    bool MoveDown();

  private:
    std::optional<std::size_t> BackIndex() const;
    std::optional<std::size_t> FrontIndex() const;

    ImageLayerList& back_;
    ImageLayerList& front_;
    std::int32_t selection_ = kBackground;
};

// The edge of a layer's thumbnail in the layer list.
inline constexpr int kLayerThumbnailSide = 96;
// The picture scaled to fit a transparent square of kLayerThumbnailSide with its shape kept and
// centred across the short side; an empty picture gives the empty square.
QImage MakeLayerThumbnail(const QImage& picture);
// The name the list shows for a layer's file: the text after the last "\", else after the last
// "/", else the whole path.
std::string LayerFileName(const std::string& path);

// The blink that shows which layer was selected: the layer's visible byte flips at the start
// and at each of four ticks, and the fifth gives it back its own value. A hidden layer blinks
// too; the list then gives the selection back (ReturnsSelection).
class LayerBlink {
  public:
    static constexpr int kTicks = 5;
    static constexpr int kIntervalMs = 80;

    // Starts on the layer, ending a blink that runs on another one first.
    void Start(ImageLayerRecord& layer);
    // One tick of the interval; false once the blink has ended.
    bool Tick();
    // Ends at once, the layer's own value given back.
    void Stop();
    bool IsRunning() const { return layer_ != nullptr; }
    const ImageLayerRecord* Layer() const { return layer_; }
    // Whether the layer was hidden, so the selection goes back where it was.
    bool ReturnsSelection() const { return savedVisible_ == 0; }

  private:
    ImageLayerRecord* layer_ = nullptr;
    int count_ = 0;
    std::uint8_t savedVisible_ = 1;
};

}  // namespace converter
