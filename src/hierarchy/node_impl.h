#pragma once
// The default node implementation and node constructor. CHierNodeImpl keeps a node's texts,
// images and flags and answers the generic key search; what its children are and how its data
// is stored stays open for the subclasses.
//
// Texts keep only their first line. A name resource id sets both texts from the string
// resources, and the picture of a node with a resource id comes from the image resources: both
// through the HierarchyResources the application installs (none: no texts and no pictures).

#include <cstdint>
#include <string>
#include <vector>

#include "hierarchy/node_interfaces.h"

namespace hierarchy {

class HierarchyResources {
  public:
    virtual std::string LoadString(std::uint32_t id) = 0;
    virtual Picture LoadImage(std::uint32_t id) = 0;

  protected:
    virtual ~HierarchyResources() = default;
};

// The resources of the process; null removes them. Must outlive their use.
void SetHierarchyResources(HierarchyResources* resources);

class CHierNodeImpl : public CHierNodeInterface {
  public:
    CHierNodeImpl(bool isItem, std::string_view displayText, std::string_view secondText);

    CHierNodeBase* CreateObjectChild(CHierNodeBase&, std::string_view, std::string_view,
                                     const Picture&, std::uint32_t,
                                     const std::vector<std::uint8_t>&) override {
        return nullptr;
    }
    CHierNodeBase* CreateFolderChild(CHierNodeBase&, std::string_view, const Picture&) override {
        return nullptr;
    }
    CHierNodeBase* CreateObjectFromSource(CHierNodeBase&, CHierNodeSource&, bool) override {
        return nullptr;
    }
    CHierNodeBase* CopyNodeInto(CHierNodeBase&, std::string_view, CHierNodeBase*) override {
        return nullptr;
    }
    CHierNodeBase* FindNodeByKey(CHierNodeBase* node, std::string_view key) override;
    bool GetObjectRef(NodeObjectRef&) override { return false; }
    database::CZDBDatabase* GetDatabase() override { return nullptr; }
    void Refresh() override {}
    std::string GetDisplayText() override { return displayText_; }
    std::string GetSecondText() override { return secondText_; }
    bool MayContainKey(std::string_view) override { return true; }
    Picture GetPicture() override;
    bool SetPicture(const Picture&) override { return false; }
    void SetNameResourceID(std::uint32_t id) override;
    int SetImage(int image, bool alsoSelected) override;
    int GetImage() override { return image_; }
    bool SetMarkFlag(bool mark) override { return std::exchange(mark_, mark); }
    bool GetMarkFlag() override { return mark_; }
    int SetSelectedImage(int image) override { return std::exchange(selectedImage_, image); }
    int GetSelectedImage() override { return selectedImage_; }
    bool IsDatabaseNode() override { return false; }
    bool IsFolderNode() override { return false; }
    bool IsItemNode() override { return isItem_; }
    Picture GetThumbnail(int size) override;
    bool AttachBaseNode(CHierNodeBase* node) override;
    bool DetachBaseNode(CHierNodeBase* node) override;
    std::uint32_t GetNodeType() override { return 0; }
    persistence::CZORULoaderInterface* CreateLoader(std::vector<std::uint8_t>&,
                                                    std::uint32_t) override {
        return nullptr;
    }
    void ReleaseLoader() override {}
    persistence::CZORUSaverInterface* CreateSaver() override { return nullptr; }
    void ReleaseSaver() override {}
    bool GetProperties(std::vector<database::DBProps::DBPropertyValue>&) override { return false; }
    bool SetProperties(const std::vector<database::DBProps::DBPropertyValue>&, bool) override {
        return false;
    }

    std::uint32_t NameResourceID() const { return nameResource_; }
    const std::vector<CHierNodeBase*>& AttachedNodes() const { return attached_; }

  protected:
    void SetTexts(std::string_view displayText, std::string_view secondText);
    // The picture changed: the next thumbnail is made from the new one.
    void ForgetThumbnail() {
        thumbnail_.reset();
        thumbnailSize_ = 0;
    }

  private:
    std::string displayText_;
    std::string secondText_;
    std::uint32_t nameResource_ = 0;
    int image_ = 0;
    int selectedImage_ = 0;
    bool mark_ = false;
    const bool isItem_;
    Picture thumbnail_;
    int thumbnailSize_ = 0;
    std::vector<CHierNodeBase*> attached_;  // not owned
};

class CHierNodeConstrImpl : public CHierNodeConstructorInterface {
  public:
    bool GetRootKeyText(std::string&) override { return false; }
    bool IsForDatabase(database::CZDBDatabase*) override { return true; }
    bool SortChildren() override { return false; }
};

}  // namespace hierarchy
