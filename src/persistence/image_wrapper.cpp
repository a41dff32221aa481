#include "persistence/image_wrapper.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/image/codec.h"
#include "platform/image/qimage_bridge.h"

namespace persistence {
namespace {

// The frames of an animation through Qt's sequential reader; empty when the file is not one.
std::vector<image::Bitmap> ReadAnimationFrames(std::span<const std::uint8_t> bytes,
                                               std::uint32_t& delay, std::uint16_t& loops) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.supportsAnimation() || reader.imageCount() < 2) {
        return {};
    }
    std::vector<image::Bitmap> frames;
    std::int64_t pixels = 0;
    while (reader.canRead()) {
        const QImage frame = reader.read();
        if (frame.isNull()) {
            break;
        }
        pixels += std::int64_t{frame.width()} * frame.height();
        if (pixels > image::kMaxImagePixels) {
            return {};
        }
        if (frames.empty()) {
            delay = static_cast<std::uint32_t>(std::max(reader.nextImageDelay(), 0) / 10);
        }
        frames.push_back(image::FromQImage(frame));
    }
    // The file's 0 (for ever) is Qt's -1.
    const int count = reader.loopCount();
    loops = count < 0 ? 0 : static_cast<std::uint16_t>(std::min(count, 0xFFFF));
    return frames;
}

}  // namespace

std::optional<FramedImage> FramedImage::Decode(std::span<const std::uint8_t> fileBytes) {
    FramedImage out;
    if (image::SniffFormat(fileBytes) == image::ImageFormat::Gif) {
        out.frames_ = ReadAnimationFrames(fileBytes, out.frameDelay_, out.loopCount_);
    }
    if (out.frames_.empty()) {
        auto still = image::Decode(fileBytes);
        if (!still) {
            return std::nullopt;
        }
        out.frames_.push_back(std::move(still->bitmap));
        out.frameDelay_ = 0;
        out.loopCount_ = 0;
    }
    return out;
}

void CzoImageWrapper::Forget() {
    infoRead_ = false;
    info_ = {};
}

void CzoImageWrapper::SetImage(std::unique_ptr<FramedImage> owned) {
    if (owned.get() == image_) {
        return;
    }
    owned_ = std::move(owned);
    image_ = owned_.get();
    Forget();
}

void CzoImageWrapper::SetImage(const FramedImage* borrowed) {
    if (borrowed == image_) {
        return;
    }
    owned_.reset();
    image_ = borrowed;
    Forget();
}

bool CzoImageWrapper::GetAnimationInfo(AnimationInfo* out) {
    if (!infoRead_ && image_ != nullptr) {
        info_.frameCount = static_cast<std::uint32_t>(image_->frameCount());
        if (info_.frameCount > 1) {
            info_.animated = true;
            info_.currentFrame = 0;
            info_.frameDelay = image_->frameDelay();
            info_.loopCount = image_->loopCount();
        }
        infoRead_ = true;
    }
    if (out != nullptr) {
        *out = info_;
    }
    return info_.animated;
}

std::uint32_t CzoImageWrapper::GetFrameDelay(std::uint32_t fallback) {
    if (GetAnimationInfo() && info_.frameDelay != 0) {
        return info_.frameDelay * 10;
    }
    return fallback;
}

bool CzoImageWrapper::SelectFrame(std::uint32_t index) {
    if (!GetAnimationInfo() || index >= info_.frameCount) {
        return false;
    }
    info_.currentFrame = index;
    return true;
}

bool CzoImageWrapper::NextFrame(bool loop) {
    if (!GetAnimationInfo()) {
        return false;
    }
    std::uint32_t next = info_.currentFrame + 1;
    if (next >= info_.frameCount) {
        if (!loop) {
            return false;
        }
        next = 0;
    }
    return SelectFrame(next);
}

const image::Bitmap* CzoImageWrapper::CurrentFrame() const {
    if (image_ == nullptr || image_->frameCount() == 0) {
        return nullptr;
    }
    return &image_->frame(std::min<std::size_t>(info_.currentFrame, image_->frameCount() - 1));
}

}  // namespace persistence
