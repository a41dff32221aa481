#include "converter/document/layer_stack.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace converter {

std::optional<std::size_t> LayerStack::BackIndex() const {
    if (selection_ < 1 || static_cast<std::size_t>(selection_) > back_.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selection_ - 1);
}

std::optional<std::size_t> LayerStack::FrontIndex() const {
    if (selection_ >= 0 || static_cast<std::size_t>(~selection_) >= front_.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(~selection_);
}

void LayerStack::Select(std::int32_t code) {
    selection_ = code;
    if (!BackIndex() && !FrontIndex()) {
        selection_ = kBackground;
    }
}

ImageLayerRecord* LayerStack::SelectedLayer() const {
    if (const auto index = BackIndex()) {
        return back_[*index].get();
    }
    if (const auto index = FrontIndex()) {
        return front_[*index].get();
    }
    return nullptr;
}

bool LayerStack::IsLayerSelected(std::size_t index, bool front) const {
    return front ? FrontIndex() == index : BackIndex() == index;
}

std::vector<std::int32_t> LayerStack::Rows() const {
    std::vector<std::int32_t> rows;
    for (std::size_t i = 0; i < back_.size(); ++i) {
        rows.push_back(BackCode(i));
    }
    rows.push_back(kBackground);
    for (std::size_t i = 0; i < front_.size(); ++i) {
        rows.push_back(FrontCode(i));
    }
    return rows;
}

void LayerStack::Add(std::unique_ptr<ImageLayerRecord> layer) {
    if (layer) {
        back_.push_back(std::move(layer));
        selection_ = BackCode(back_.size() - 1);
    }
}

bool LayerStack::Remove(const std::function<void(const ImageLayerRecord&)>& beforeRemoval) {
    ImageLayerRecord* layer = SelectedLayer();
    if (layer == nullptr) {
        return false;
    }
    if (beforeRemoval) {
        beforeRemoval(*layer);
    }
    if (const auto index = FrontIndex()) {
        front_.erase(front_.begin() + static_cast<std::ptrdiff_t>(*index));
        selection_ += 1;  // the front layer above, or the background
    } else if (const auto at = BackIndex()) {
        back_.erase(back_.begin() + static_cast<std::ptrdiff_t>(*at));
        // The back layer now in its place, or the new last one, or the background.
        selection_ = std::min(selection_, static_cast<std::int32_t>(back_.size()));
    }
    return true;
}

bool LayerStack::CanMoveUp() const {
    return FrontIndex().has_value() || BackIndex().value_or(0) >= 1 ||
           (selection_ == kBackground && !back_.empty());
}

bool LayerStack::CanMoveDown() const {
    if (BackIndex()) {
        return true;
    }
    if (const auto index = FrontIndex()) {
        return *index + 1 < front_.size();
    }
    return selection_ == kBackground && !front_.empty();
}

bool LayerStack::MoveUp() {
    if (!CanMoveUp()) {
        return false;
    }
    if (const auto index = FrontIndex()) {
        if (*index == 0) {
            // Over the background: it becomes the last back layer.
            back_.push_back(std::move(front_.front()));
            front_.erase(front_.begin());
            selection_ = BackCode(back_.size() - 1);
        } else {
            std::swap(front_[*index], front_[*index - 1]);
            selection_ += 1;
        }
    } else if (const auto at = BackIndex()) {
        std::swap(back_[*at], back_[*at - 1]);
        selection_ -= 1;
    } else {
        front_.insert(front_.begin(), std::move(back_.back()));
        back_.pop_back();
    }
    return true;
}

bool LayerStack::MoveDown() {
    if (!CanMoveDown()) {
        return false;
    }
    if (const auto index = FrontIndex()) {
        std::swap(front_[*index], front_[*index + 1]);
        selection_ -= 1;
    } else if (const auto at = BackIndex()) {
        if (*at + 1 == back_.size()) {
            // Under the background: it becomes the first front layer.
            front_.insert(front_.begin(), std::move(back_.back()));
            back_.pop_back();
            selection_ = FrontCode(0);
        } else {
            std::swap(back_[*at], back_[*at + 1]);
            selection_ += 1;
        }
    } else {
        back_.push_back(std::move(front_.front()));
        front_.erase(front_.begin());
    }
    return true;
}

QImage MakeLayerThumbnail(const QImage& picture) {
    QImage thumbnail(kLayerThumbnailSide, kLayerThumbnailSide, QImage::Format_ARGB32);
    thumbnail.fill(Qt::transparent);
    if (picture.isNull()) {
        return thumbnail;
    }
    const double aspect = static_cast<double>(picture.width()) / picture.height();
    QRect target(0, 0, kLayerThumbnailSide, kLayerThumbnailSide);
    if (aspect <= 1) {
        const int width = static_cast<int>(std::lround(kLayerThumbnailSide * aspect));
        target = QRect((kLayerThumbnailSide - width) / 2, 0, width, kLayerThumbnailSide);
    } else {
        const int height = static_cast<int>(std::lround(kLayerThumbnailSide / aspect));
        target = QRect(0, (kLayerThumbnailSide - height) / 2, kLayerThumbnailSide, height);
    }
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return thumbnail;
}

std::string LayerFileName(const std::string& path) {
    for (char separator : {'\\', '/'}) {
        if (const std::size_t at = path.rfind(separator); at != std::string::npos) {
            return path.substr(at + 1);
        }
    }
    return path;
}

void LayerBlink::Start(ImageLayerRecord& layer) {
    Stop();
    layer_ = &layer;
    savedVisible_ = layer.visible;
    layer.visible = layer.visible != 0 ? 0 : 1;
    count_ = 0;
}

bool LayerBlink::Tick() {
    if (layer_ == nullptr) {
        return false;
    }
    if (++count_ < kTicks) {
        layer_->visible = layer_->visible != 0 ? 0 : 1;
        return true;
    }
    Stop();
    return false;
}

void LayerBlink::Stop() {
    if (layer_ != nullptr) {
        layer_->visible = savedVisible_;
        layer_ = nullptr;
    }
}

}  // namespace converter
