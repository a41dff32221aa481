#pragma once
// File prompts of the framework: the plain one, one for images and textures that shows a
// preview of the file under the cursor with its size in pixels, and one for 3D objects that
// shows the object under the cursor rendered, with its triangle count. Filters are written
// "Name|*.a;*.b|...||" and ignore case. Tests answer them through ui::SetFileDialogScript.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

class QFileDialog;

namespace ui {
class Dialog;
class Window;
}  // namespace ui

namespace framework {

class CZFFileDialog {
  public:
    CZFFileDialog(bool open, std::string defaultExtension, std::filesystem::path fileName,
                  std::string filter, ui::Window* parent = nullptr);
    virtual ~CZFFileDialog();

    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetInitialFolder(std::filesystem::path folder) { initialFolder_ = std::move(folder); }
    // The filter entry chosen when the prompt opens, counted from 0.
    void SetFilterIndex(int index) { filterIndex_ = index; }
    // Extra controls below the file list: the caller's dialog, made from its template as a
    // child of the prompt when it opens (its handlers are the prompt's hook) and destroyed when
    // the prompt closes; a framework dialog first stores its values when the user chose a file.
    // Not owned; null for none.
    void SetExtraControls(ui::Dialog* panel) { extraControls_ = panel; }
    // kIdOk with a chosen path, kIdCancel without one.
    int DoModal();
    const std::filesystem::path& GetPathName() const { return path_; }

  protected:
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    // A side panel the prompt shows next to its file list; null for none.
    virtual QWidget* CreatePreview() { return nullptr; }
    virtual void OnCurrentFile(const std::filesystem::path& file) { (void)file; }

  private:
    void AddExtraControls(QFileDialog& dialog);
    bool open_;
    std::string defaultExtension_;
    std::filesystem::path initial_;
    std::filesystem::path initialFolder_;
    int filterIndex_ = 0;
    std::string filter_;
    std::string title_;
    ui::Window* parent_;
    ui::Dialog* extraControls_ = nullptr;
    std::filesystem::path path_;
};

// A prompt with a picture and a caption beside its list for the file under the cursor.
class CZFPreviewFileDialog : public CZFFileDialog {
  public:
    using CZFFileDialog::CZFFileDialog;
    // Shows the file in the preview, as the prompt does when the cursor moves to it.
    void Preview(const std::filesystem::path& file);
    // What the preview shows: the picture (null when there is none) and its caption.
    const QImage& PreviewImage() const { return image_; }
    std::string PreviewCaption() const { return caption_; }
    QWidget* PreviewWidget() const { return panel_.data(); }

  protected:
    QWidget* CreatePreview() override;
    void OnCurrentFile(const std::filesystem::path& file) override { Preview(file); }
    // The picture and caption of the file.
    virtual void MakePreview(const std::filesystem::path& file, QImage& image,
                             std::string& caption) = 0;

  private:
    QPointer<QWidget> panel_;
    QPointer<QLabel> picture_;
    QPointer<QLabel> captionLabel_;
    QImage image_;
    std::string caption_;
};

// The prompt for images and textures: the picture with its size in pixels.
class CZFImageFileDialog : public CZFPreviewFileDialog {
  public:
    using CZFPreviewFileDialog::CZFPreviewFileDialog;
    // Appends "All images" with the patterns of every image format the program reads, then
    // one entry for each of those formats.
    virtual void AppendOpenFilters(std::string& filter) const;
    // Lists the image formats (and every file when asked), then runs the prompt.
    int DoModalWithFilter(bool addAllFiles);

  protected:
    void MakePreview(const std::filesystem::path& file, QImage& image,
                     std::string& caption) override;
};

// The prompt for the pictures of a panorama background: the image prompt whose last entry also
// lists panorama files ("*.PAN").
class CZFPanoramaFileDialog : public CZFImageFileDialog {
  public:
    using CZFImageFileDialog::CZFImageFileDialog;
    void AppendOpenFilters(std::string& filter) const override;
};

// The texture prompt is the image prompt; the name says what the caller picks.
using CZFTextureFileDialog = CZFImageFileDialog;

// The prompt for 3D object files: the object rendered from the default direction, with its
// triangle count (no picture when the file does not load or the engine cannot render).
class CZF3DObjectFileDialog : public CZFPreviewFileDialog {
  public:
    using CZFPreviewFileDialog::CZFPreviewFileDialog;
    // Lists the object files the engine reads (and every file when asked), then runs the prompt.
    int DoModalWithFilter(bool addAllFiles);
    // The filter DoModalWithFilter uses.
    static std::string ObjectFilter(bool addAllFiles);

  protected:
    void MakePreview(const std::filesystem::path& file, QImage& image,
                     std::string& caption) override;
};

// A folder, or nullopt when the user cancelled.
std::optional<std::filesystem::path> BrowseForFolder(ui::Window* owner, const std::string& title,
                                                     const std::filesystem::path& start = {});

}  // namespace framework
