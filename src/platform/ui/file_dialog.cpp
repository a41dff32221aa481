#include "platform/ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <cctype>

#include "platform/ui/window.h"

namespace ui {

namespace {

std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)>& Script() {
    static std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> script;
    return script;
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            out.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    out.push_back(part);
    return out;
}

bool GlobMatch(const char* pattern, const char* text) {
    for (; *pattern != 0; ++pattern, ++text) {
        if (*pattern == '*') {
            for (const char* t = text;; ++t) {
                if (GlobMatch(pattern + 1, t)) {
                    return true;
                }
                if (*t == 0) {
                    return false;
                }
            }
        }
        if (*text == 0) {
            return false;
        }
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return *text == 0;
}

}  // namespace

bool MatchesPatterns(const std::string& fileName, const std::string& patterns) {
    for (const std::string& p : Split(patterns, ';')) {
        if (!p.empty() && GlobMatch(p.c_str(), fileName.c_str())) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
    std::vector<std::string> out;
    const auto parts = Split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) {
            break;
        }
        std::string patterns;
        for (const std::string& p : Split(parts[i + 1], ';')) {
            if (!p.empty()) {
                patterns += (patterns.empty() ? "" : " ") + p;
            }
        }
        out.push_back(parts[i] + " (" + patterns + ")");
    }
    return out;
}

void SetFileDialogScript(
    std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> script) {
    Script() = std::move(script);
}

std::optional<std::filesystem::path> PromptForFile(Window* owner,
                                                   const FileDialogRequest& request) {
    if (Script()) {
        return Script()(request);
    }
    QFileDialog dialog(owner != nullptr ? owner->widget() : nullptr,
                       QString::fromStdString(request.title));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && request.mustExist ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    if (!request.overwritePrompt) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The patterns are shown as written and match any case; the case is set before the
    // patterns, which take it when they are given.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    QStringList filters;
    for (const std::string& f : QtNameFilters(request.filter)) {
        filters << QString::fromStdString(f);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex > 0 && request.filterIndex < filters.size()) {
            dialog.selectNameFilter(filters[request.filterIndex]);
        }
    }
    if (!request.defaultExtension.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    }
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(QString::fromStdString(request.initialFolder.string()));
    }
    if (!request.initialPath.empty()) {
        dialog.selectFile(QString::fromStdString(request.initialPath.string()));
    }
    if (request.customise) {
        request.customise(dialog);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> PromptForFolder(Window* owner, const std::string& title,
                                                     const std::filesystem::path& start) {
    if (Script()) {
        FileDialogRequest request;
        request.title = title;
        request.initialPath = start;
        return Script()(request);
    }
    const QString dir = QFileDialog::getExistingDirectory(
        owner != nullptr ? owner->widget() : nullptr, QString::fromStdString(title),
        QString::fromStdString(start.string()));
    if (dir.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dir.toStdString());
}

}  // namespace ui
