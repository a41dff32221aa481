#pragma once
// An image file held for showing, with its animation frames: a still image has one frame, an
// animated one (a GIF with several frames) can step through them with the delay and loop count
// that the file stores.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/image/bitmap.h"

namespace persistence {

class FramedImage {
  public:
    // Every frame of the file, or nullopt when it cannot be decoded.
    static std::optional<FramedImage> Decode(std::span<const std::uint8_t> fileBytes);

    std::size_t frameCount() const { return frames_.size(); }
    const image::Bitmap& frame(std::size_t index) const { return frames_[index]; }
    // Hundredths of a second before the second frame; 0 when the file says nothing.
    std::uint32_t frameDelay() const { return frameDelay_; }
    // 0 repeats for ever.
    std::uint16_t loopCount() const { return loopCount_; }

  private:
    std::vector<image::Bitmap> frames_;
    std::uint32_t frameDelay_ = 0;
    std::uint16_t loopCount_ = 0;
};

struct AnimationInfo {
    bool animated = false;
    std::uint32_t frameCount = 0;
    std::uint32_t currentFrame = 0;
    std::uint32_t frameDelay = 0;  // hundredths of a second
    std::uint16_t loopCount = 0;
};

class CzoImageWrapper {
  public:
    CzoImageWrapper() = default;
    explicit CzoImageWrapper(std::unique_ptr<FramedImage> owned) { SetImage(std::move(owned)); }
    // Borrows an image that must outlive the wrapper.
    explicit CzoImageWrapper(const FramedImage* borrowed) { SetImage(borrowed); }

    const FramedImage* GetImage() const { return image_; }
    void SetImage(std::unique_ptr<FramedImage> owned);
    void SetImage(const FramedImage* borrowed);

    // Reads the animation data on first use; true when the image has more than one frame.
    bool GetAnimationInfo(AnimationInfo* out = nullptr);
    bool IsAnimated() { return GetAnimationInfo(); }
    // Milliseconds between frames, or `fallback` for a still image or one without a delay.
    std::uint32_t GetFrameDelay(std::uint32_t fallback);
    bool SelectFrame(std::uint32_t index);
    // Steps to the next frame; after the last one back to the first when `loop` is set, else
    // false.
    bool NextFrame(bool loop);
    // The frame shown now; null without an image.
    const image::Bitmap* CurrentFrame() const;

  private:
    void Forget();

    std::unique_ptr<FramedImage> owned_;
    const FramedImage* image_ = nullptr;
    bool infoRead_ = false;
    AnimationInfo info_;
};

}  // namespace persistence
