#include "hierarchy/node_impl.h"

#include <algorithm>

#include "hierarchy/hierarchy.h"
#include "platform/image/transform.h"

namespace hierarchy {
namespace {

HierarchyResources*& Resources() {
    static HierarchyResources* resources = nullptr;
    return resources;
}

// The text before the first line feed; the whole text when that is empty.
std::string FirstLine(std::string_view text) {
    const std::string_view first = text.substr(0, text.find('\n'));
    return std::string(first.empty() ? text : first);
}

}  // namespace

void SetHierarchyResources(HierarchyResources* resources) {
    Resources() = resources;
}

CHierNodeImpl::CHierNodeImpl(bool isItem, std::string_view displayText, std::string_view secondText)
    : isItem_(isItem) {
    SetTexts(displayText, secondText);
}

void CHierNodeImpl::SetTexts(std::string_view displayText, std::string_view secondText) {
    displayText_ = FirstLine(displayText);
    secondText_ = FirstLine(secondText);
}

void CHierNodeImpl::SetNameResourceID(std::uint32_t id) {
    nameResource_ = id;
    if (id != 0 && Resources() != nullptr) {
        const std::string text = Resources()->LoadString(id);
        displayText_ = text;
        secondText_ = text;
    }
}

int CHierNodeImpl::SetImage(int image, bool alsoSelected) {
    const int previous = std::exchange(image_, image);
    if (alsoSelected) {
        selectedImage_ = image;
    }
    return previous;
}

Picture CHierNodeImpl::GetPicture() {
    if (nameResource_ == 0 || Resources() == nullptr) {
        return nullptr;
    }
    return Resources()->LoadImage(nameResource_);
}

Picture CHierNodeImpl::GetThumbnail(int size) {
    if (thumbnail_ && thumbnailSize_ == size) {
        return thumbnail_;
    }
    thumbnail_.reset();
    thumbnailSize_ = 0;
    const Picture picture = GetPicture();
    if (!picture || picture->empty() || size <= 0) {
        return nullptr;
    }
    thumbnail_ = std::make_shared<const image::Bitmap>(image::Resize(*picture, size, size));
    thumbnailSize_ = size;
    return thumbnail_;
}

bool CHierNodeImpl::AttachBaseNode(CHierNodeBase* node) {
    if (node == nullptr || std::find(attached_.begin(), attached_.end(), node) != attached_.end()) {
        return false;
    }
    attached_.push_back(node);
    return true;
}

bool CHierNodeImpl::DetachBaseNode(CHierNodeBase* node) {
    const auto end = std::remove(attached_.begin(), attached_.end(), node);
    if (node == nullptr || end == attached_.end()) {
        return false;
    }
    attached_.erase(end, attached_.end());
    return true;
}

CHierNodeBase* CHierNodeImpl::FindNodeByKey(CHierNodeBase* node, std::string_view key) {
    if (node == nullptr) {
        return nullptr;
    }
    std::string text;
    if (GetKeyText(text) && text == key) {
        return node;
    }
    if (!MayContainKey(key)) {
        return nullptr;
    }
    for (const auto& child : node->GetChildren()) {
        if (CHierNodeBase* found = child->Impl().FindNodeByKey(child.get(), key)) {
            return found;
        }
    }
    NodeList items;
    node->GetFilteredChildren(items);
    for (const auto& item : items) {
        if (item->Impl().GetKeyText(text) && text == key) {
            return item.get();
        }
    }
    return nullptr;
}

}  // namespace hierarchy
