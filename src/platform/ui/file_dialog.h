#pragma once
// Open and save prompts. Filters are written "Name|*.a;*.b|Other|*.c||" and match file names
// without regard to case.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;

namespace ui {

class Window;

struct FileDialogRequest {
    bool open = true;
    std::string title;
    std::string filter;  // "Name|*.a;*.b|...||"
    std::string defaultExtension;
    std::filesystem::path initialPath;
    // The folder the prompt opens in; a relative initial path names a file in it.
    std::filesystem::path initialFolder;
    // The filter entry chosen at first, counted from 0; one outside the list chooses the first.
    int filterIndex = 0;
    bool mustExist = true;        // open: the file must exist
    bool overwritePrompt = true;  // save: asks before replacing a file
    // Called with the prompt before it shows (never under a script), to add a panel, say.
    std::function<void(QFileDialog&)> customise;
};

// The chosen path, or nullopt when the user cancelled.
std::optional<std::filesystem::path> PromptForFile(Window* owner, const FileDialogRequest& request);
// A folder, or nullopt when cancelled.
std::optional<std::filesystem::path> PromptForFolder(Window* owner, const std::string& title,
                                                     const std::filesystem::path& start = {});

// Qt name filters ("Name (*.a *.b)") for a filter text, the patterns as written; the prompt
// matches them without regard to case.
std::vector<std::string> QtNameFilters(const std::string& filter);
// Whether the file name matches one of the patterns of "*.a;*.b", ignoring case.
bool MatchesPatterns(const std::string& fileName, const std::string& patterns);

// Tests answer file and folder prompts through a script: the request in, the path out (nullopt
// for cancel). Folder prompts come with open set and the title filled in.
void SetFileDialogScript(
    std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> script);

}  // namespace ui
