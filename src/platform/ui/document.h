#pragma once
// Documents, their views, and the templates that make documents with their frames and views.
//
// A document holds the data; its views show it, each in a child frame. Commands sent to the
// active view travel on to its document and the document's template. A template knows its
// document string (the resource string with the template's id, in '\n'-separated parts:
// window title, document name, new-file name, filter name, filter pattern) and opens files of
// its type.

#include <QPrinter>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/frame_window.h"
#include "platform/ui/window.h"

class QMdiSubWindow;
class QPainter;

namespace ui {

// The message for a save that failed: the file and why (a reason that names the file already is
// the whole of it), and that the earlier file is kept when there was one. Saves replace a file
// only once the whole new one is written, so a failed save has left the earlier file as it was.
std::string FailedSaveMessage(const std::filesystem::path& target, const std::string& error,
                              bool hadEarlierFile);

class ChildFrame;
class DocTemplate;
class Document;
class MdiFrame;

// What a view's printing handlers share for one print job.
struct PrintInfo {
    QPrinter* printer = nullptr;
    bool preview = false;
    int minPage = 1;
    int maxPage = 1;
    int currentPage = 1;
    Rect pageRect;  // in the printer's device pixels
    // A handler may clear it to stop after the current page.
    bool continuePrinting = true;
};

class View : public Window {
  public:
    View();
    ~View() override;

    Document* GetDocument() const { return document_; }
    // The child frame the view sits in; null when it has none.
    ChildFrame* GetParentFrame() const;

    // Called once the view, its frame and its document exist, before the frame is shown.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    // The document changed; sender is the view that changed it (or null).
    virtual void OnUpdate(View* sender, LParam hint) {
        (void)sender;
        (void)hint;
        Invalidate();
    }
    virtual void OnActivateView(bool activate, View* activated, View* deactivated) {
        (void)activated;
        (void)deactivated;
        if (activate) {
            SetFocus();
        }
    }

    // Printing: prepare (answer false to cancel), begin, one call per page, end.
    virtual bool OnPreparePrinting(PrintInfo& info) {
        (void)info;
        return true;
    }
    virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info) {
        (void)painter;
        (void)info;
    }
    virtual void OnPrint(QPainter& painter, PrintInfo& info);
    virtual void OnEndPrinting(QPainter& painter, PrintInfo& info) {
        (void)painter;
        (void)info;
    }
    // Prints to the printer (a PDF file, say) without asking; false when cancelled or failed.
    // A job that cannot start (no printer, no file, a file that cannot be written) says why.
    bool PrintTo(QPrinter& printer, bool preview = false);

    void AppendRoute(std::vector<CommandTarget*>& route) override;
    // Set by the template for views it makes: the view deletes itself once destroyed.
    void SetAutoDelete(bool on) { autoDelete_ = on; }

  protected:
    void PostNcDestroy() override;
    void OnFocus(bool gained) override;

  private:
    friend class Document;
    // Runs a print job on the application's printer, or on the default printer without one.
    static void WithPrinter(const std::function<void(QPrinter&)>& job);

    Document* document_ = nullptr;
    bool autoDelete_ = false;
};

class Document : public CommandTarget {
  public:
    Document();
    ~Document() override;

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    const std::filesystem::path& PathName() const { return path_; }
    // Sets the path and the title (the file name); adds the file to the recent files.
    void SetPathName(const std::filesystem::path& path, bool addToRecent = true);
    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }
    DocTemplate* Template() const { return template_; }

    void AddView(View& view);
    void RemoveView(View& view);
    const std::vector<View*>& Views() const { return views_; }
    void UpdateAllViews(View* sender, LParam hint = 0);

    // Hooks of the document's life. Failures give false and, where asked, the reason.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::filesystem::path& path, std::string* error);
    virtual bool OnSaveDocument(const std::filesystem::path& path, std::string* error);
    // Closes every frame of the document; the template then deletes the document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks to save a changed document: true to go on (saved or not wanted), false to stop.
    virtual bool SaveModified();
    // Whether the frame may close: the last frame of the document asks SaveModified.
    virtual bool CanCloseFrame(ChildFrame& frame);
    // Saves under the path, or asks for one when it is empty or replace is set.
    bool DoSave(const std::filesystem::path& path, bool replace);

    void AppendRoute(std::vector<CommandTarget*>& route) override;

  protected:
    // An open that the user called off fails without an error; `told`, when given, is said as
    // information once the scenes are as they were before.
    void MarkOpenCancelled(std::string told = {}) {
        openCancelled_ = true;
        openCancelTold_ = std::move(told);
    }

  private:
    friend class DocTemplate;
    bool openCancelled_ = false;
    std::string openCancelTold_;
    std::string title_;
    std::filesystem::path path_;
    bool modified_ = false;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
};

// Makes the document, frame and view objects of one kind of document.
struct DocTemplateClasses {
    std::function<std::unique_ptr<Document>()> document;
    std::function<std::unique_ptr<ChildFrame>()> frame;
    std::function<std::unique_ptr<View>()> view;
};

class DocTemplate : public CommandTarget {
  public:
    enum DocStringIndex { kWindowTitle, kDocName, kFileNewName, kFilterName, kFilterExt };

    DocTemplate(std::uint32_t resourceId, DocTemplateClasses classes);
    ~DocTemplate() override;

    std::uint32_t ResourceId() const { return resourceId_; }
    // A new view of the template's view class, not yet created; null when it has none.
    std::unique_ptr<View> CreateView() const { return classes_.view ? classes_.view() : nullptr; }
    // A part of the document string; empty when there is none.
    std::string DocString(DocStringIndex index) const;
    // Whether a file name matches the template's filter pattern (case ignored).
    bool MatchesFile(const std::filesystem::path& path) const;

    // Loads what the template shows: its menu (the menu with the template's id), which the
    // main frame shows while a frame of this template is active. The application calls it
    // when the template is added.
    virtual void LoadTemplate();
    std::shared_ptr<Menu> SharedMenu() const { return menu_; }

    // Opens the file, or makes a new document for an empty path, with a frame and a view in
    // the application's main frame. Failures are shown to the user and give null.
    virtual Document* OpenDocumentFile(const std::filesystem::path& path, bool makeVisible = true);
    // A new frame (with its view) on the document; other is a frame to copy the size of.
    virtual ChildFrame* CreateNewFrame(Document& document, ChildFrame* other);
    virtual void InitialUpdateFrame(ChildFrame& frame, Document& document, bool makeVisible = true);
    // Closes every document of this template (asks nothing).
    void CloseAllDocuments();
    bool SaveAllModified();
    std::vector<Document*> Documents() const;
    void RemoveDocument(Document& document);

  private:
    std::uint32_t resourceId_;
    DocTemplateClasses classes_;
    std::shared_ptr<Menu> menu_;
    std::vector<std::unique_ptr<Document>> documents_;
    int untitledCount_ = 0;
};

}  // namespace ui
