#pragma once
// The texture picker: the material tree of a database, listing only materials that name a
// texture; choosing one shows the pictures of its textures as thumbnails, each captioned with
// its position and its size ("1. - 128x128"), and the thumbnail chosen is the selection. The
// alternative button picks a texture file instead.

#include <QImage>
#include <string>
#include <vector>

#include "dbui/db_open_dialog.h"

namespace dbui {

inline constexpr std::uint32_t kTemplateTextureOpen = 2149;
inline constexpr std::uint32_t kIdThumbnails = 2171;
// Thumbnails are at most this wide and high.
inline constexpr int kThumbnailLimit = 128;

class CZFTextureDBOpenDlg final : public CZFGenericDBOpenDlg {
  public:
    struct Thumbnail {
        QImage image;
        std::string key;
        std::string name;
    };

    // `startNames` (may be null) are shown as thumbnails when the dialog opens.
    CZFTextureDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database, bool okAfterChoice,
                        const std::vector<std::string>* startNames);

    RootFilter GetRootFilter() const override;
    bool IsNodeListed(CHierNodeBase& node) override;
    void OnListNodeSelected(CHierNodeBase* node) override;
    void SelectNode(CHierNodeBase* node) override;
    // A texture file.
    int OnAlternative() override;

    const std::vector<Thumbnail>& Thumbnails() const { return thumbnails_; }
    // The caption of the thumbnail at the position (from 0).
    std::string ThumbnailCaption(int index) const;

  protected:
    bool OnInitDialog() override;
    void OnDestroyContents() override;

  private:
    // The texture names of a node's material: base, bump source, reflection map.
    static std::vector<std::string> TextureNames(CHierNodeBase& node);
    void AddThumbnail(const std::string& text);
    void BuildThumbnailList();
    void ClearThumbnails();
    void OnThumbnailChosen(int index);

    bool okAfterChoice_;
    const std::vector<std::string>* startNames_;
    std::vector<Thumbnail> thumbnails_;
    int largestWidth_ = 0;
    int largestHeight_ = 0;
};

// Runs the texture picker over the database (the manager's cache when null and the
// application allows it); true when OK was pressed with a key.
bool ZFSelectTextureFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                           std::string& name, bool okAfterChoice,
                           const std::vector<std::string>* startNames);

}  // namespace dbui
