#pragma once
// The application object: the end of every command route, the owner of the document
// templates, the recent-file list and the main window, and the first to see every key press.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/input.h"

class QPrinter;

namespace ui {

// Chooses the X11 platform plugin where a display is there and nothing else was asked for: the
// program needs global window positions, which other platforms do not give. Call before the
// Qt application object is made.
void PreferX11Platform();

// Asks every event loop to end with the code, and remembers that the program is quitting.
void PostQuitMessage(int code);
bool QuitRequested();
// Handles the events that are waiting and returns; false once a quit has been asked for.
// Long operations call it to keep windows painted and Cancel buttons working.
bool PumpPendingMessages();

// Long work that keeps the windows painted from a loop of its own (the read of a file under its
// progress window) holds their frames while it lives: a view whose frame costs much shows the
// last one it drew, so that the work and its window are not held up, and draws anew once no
// hold is left. Holds nest.
class FrameHold {
  public:
    FrameHold();
    ~FrameHold();
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
};
bool FramesHeld();

class DocTemplate;
class Document;
class FrameWindow;
class Menu;
class Window;

// The most recently used files, newest first, without duplicates (paths compare as given).
class RecentFileList {
  public:
    explicit RecentFileList(int capacity = 4) : capacity_(capacity) {}

    int Capacity() const { return capacity_; }
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    void Add(const std::filesystem::path& path);
    void Remove(int index);

    // Reads and writes the entries through the caller's settings: keys "File1", "File2", ...
    void Load(const std::function<std::optional<std::string>(const std::string& key)>& read);
    void Save(
        const std::function<void(const std::string& key, const std::string& value)>& write) const;

    // Puts the entries into a menu in place of the item with the first recent-file command
    // and the entries put there before; with no files, a greyed "(No recent files)".
    void UpdateMenu(Menu& menu, int index) const;

  private:
    int capacity_;
    std::vector<std::filesystem::path> files_;
};

class Application : public CommandTarget {
  public:
    Application();
    ~Application() override;

    // The application object, or null when there is none.
    static Application* Current();

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return templates_; }

    FrameWindow* MainWindow() const { return mainWindow_; }
    void SetMainWindow(FrameWindow* frame) { mainWindow_ = frame; }

    RecentFileList& RecentFiles() { return recent_; }
    void AddToRecentFiles(const std::filesystem::path& path) { recent_.Add(path); }

    // Opens a file with the template whose filter matches it (case ignored), else the first
    // template; a document already open on the path is brought forward instead.
    virtual Document* OpenDocumentFile(const std::filesystem::path& path);
    // The command line (without the program name): the first argument that is not an option
    // is a file to open; without one, a new document is made when the program wants one.
    virtual bool ProcessCommandLine(const std::vector<std::string>& args);
    virtual bool NewDocumentAtStart() const { return true; }

    // The filter of all templates for the open prompt ("Name|*.x|...||"), all files last.
    std::string OpenFilter() const;
    bool SaveAllModified();
    // The printer the page and print set-up commands adjust; every print job of a view starts
    // from it, so paper, orientation and printer chosen once hold for the rest of the session.
    QPrinter& Printer();
    void CloseAllDocuments();

    // Every key press is offered here before it is dispatched; the default offers it to the
    // window it is for and its ancestors. Answer true to swallow it.
    virtual bool PreTranslateKey(Window* target, const KeyEvent& e, bool down);
    // Help for a context id; the default does nothing.
    virtual void WinHelp(std::uint32_t data, std::uint32_t command) {
        (void)data;
        (void)command;
    }

  protected:
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnOpenRecentFile(CommandId id);
    virtual void OnAppExit();
    virtual void OnFilePageSetup();
    virtual void OnFilePrintSetup();

  private:
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    FrameWindow* mainWindow_ = nullptr;
    RecentFileList recent_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace ui
