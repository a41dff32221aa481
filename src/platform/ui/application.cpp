#include "platform/ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input_router.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace ui {

namespace {
Application* g_app = nullptr;

QString Arg(const std::string& format, const std::string& a, const std::string& b = {}) {
    QString s = QString::fromStdString(format).arg(QString::fromStdString(a));
    return b.empty() ? s : s.arg(QString::fromStdString(b));
}
}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {
bool g_quit = false;
int g_frameHolds = 0;
}  // namespace

void PreferX11Platform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

void PostQuitMessage(int code) {
    g_quit = true;
    QCoreApplication::exit(code);
}

bool QuitRequested() {
    return g_quit;
}

bool PumpPendingMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_quit;
}

FrameHold::FrameHold() {
    ++g_frameHolds;
}

FrameHold::~FrameHold() {
    --g_frameHolds;
}

bool FramesHeld() {
    return g_frameHolds > 0;
}

void RecentFileList::Add(const std::filesystem::path& path) {
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    files_.insert(files_.begin(), path);
    if (static_cast<int>(files_.size()) > capacity_) {
        files_.resize(static_cast<std::size_t>(capacity_));
    }
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(files_.size())) {
        files_.erase(files_.begin() + index);
    }
}

void RecentFileList::Load(
    const std::function<std::optional<std::string>(const std::string& key)>& read) {
    files_.clear();
    for (int i = 1; i <= capacity_; ++i) {
        if (auto value = read("File" + std::to_string(i)); value && !value->empty()) {
            files_.emplace_back(*value);
        }
    }
}

void RecentFileList::Save(
    const std::function<void(const std::string& key, const std::string& value)>& write) const {
    for (int i = 1; i <= capacity_; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        write("File" + std::to_string(i), at < files_.size() ? files_[at].string() : "");
    }
}

void RecentFileList::UpdateMenu(Menu& menu, int index) const {
    const auto isRecent = [](const MenuItem& item) {
        return item.kind == MenuItem::Kind::Command && item.id >= res::cmd::FileRecentFirst &&
               item.id <= res::cmd::FileRecentLast;
    };
    while (index < menu.Count() && isRecent(menu.Item(index))) {
        menu.Remove(index);
    }
    if (files_.empty()) {
        MenuItem none =
            MenuItem::Command(res::cmd::FileRecentFirst, LoadString(res::str::NoRecentFiles));
        none.disabled = true;
        menu.Insert(index, std::move(none));
        return;
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const std::string text = "&" + std::to_string(i + 1) + " " + files_[i].filename().string();
        menu.Insert(index + static_cast<int>(i),
                    MenuItem::Command(res::cmd::FileRecentFirst + static_cast<CommandId>(i), text));
    }
}

// ---------------------------------------------------------------------------------------------

Application::Application() {
    g_app = this;
    if (qApp != nullptr) {
        QApplication::setWindowIcon(Resources::Get().Icon(res::img::AppIcon));
    }
    SetPreTranslateHook([](Window* target, const KeyEvent& e, bool down) {
        return g_app != nullptr ? g_app->PreTranslateKey(target, e, down)
                                : WalkPreTranslate(target, e, down);
    });
    Commands().On(res::cmd::FileNew, [this] { OnFileNew(); });
    Commands().On(res::cmd::FileOpen, [this] { OnFileOpen(); });
    Commands().On(res::cmd::AppExit, [this] { OnAppExit(); });
    Commands().On(res::cmd::FilePageSetup, [this] { OnFilePageSetup(); });
    Commands().On(res::cmd::FilePrintSetup, [this] { OnFilePrintSetup(); });
    Commands().OnRange(res::cmd::FileRecentFirst, res::cmd::FileRecentLast,
                       [this](CommandId id) { OnOpenRecentFile(id); });
    Commands().OnUpdateRange(res::cmd::FileRecentFirst, res::cmd::FileRecentLast,
                             [this](CommandUI& ui) {
                                 if (ui.menu != nullptr && ui.id == res::cmd::FileRecentFirst) {
                                     // Shown in the menu: the entries replace their items.
                                     recent_.UpdateMenu(*ui.menu, ui.index);
                                     ui.enabled = !recent_.Files().empty();
                                     ui.menu = nullptr;
                                 }
                             });
}

Application::~Application() {
    templates_.clear();
    if (g_app == this) {
        g_app = nullptr;
        SetPreTranslateHook({});
    }
}

Application* Application::Current() {
    return g_app;
}

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    docTemplate->LoadTemplate();
    templates_.push_back(std::move(docTemplate));
}

bool Application::PreTranslateKey(Window* target, const KeyEvent& e, bool down) {
    return WalkPreTranslate(target, e, down);
}

Document* Application::OpenDocumentFile(const std::filesystem::path& path) {
    if (templates_.empty()) {
        return nullptr;
    }
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    for (const auto& t : templates_) {
        for (Document* doc : t->Documents()) {
            std::error_code ec2;
            if (!doc->PathName().empty() &&
                std::filesystem::weakly_canonical(doc->PathName(), ec2) == canonical) {
                if (!doc->Views().empty() && doc->Views().front()->GetParentFrame() != nullptr) {
                    ChildFrame* frame = doc->Views().front()->GetParentFrame();
                    if (frame->MainFrame() != nullptr) {
                        frame->MainFrame()->ActivateChild(*frame);
                    }
                }
                return doc;
            }
        }
    }
    DocTemplate* chosen = templates_.front().get();
    for (const auto& t : templates_) {
        if (t->MatchesFile(path)) {
            chosen = t.get();
            break;
        }
    }
    // The document keeps the whole path, so that the recent files and the file dialogs still find
    // it after a change of folder.
    const auto whole = std::filesystem::absolute(path, ec).lexically_normal();
    return chosen->OpenDocumentFile(whole.empty() ? path : whole);
}

bool Application::ProcessCommandLine(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] != '-') {
            return OpenDocumentFile(arg) != nullptr;
        }
    }
    if (NewDocumentAtStart()) {
        OnFileNew();
    }
    return true;
}

std::string Application::OpenFilter() const {
    std::string filter;
    for (const auto& t : templates_) {
        const std::string name = t->DocString(DocTemplate::kFilterName);
        const std::string ext = t->DocString(DocTemplate::kFilterExt);
        if (!name.empty() && !ext.empty()) {
            filter += name + "|" + ext + "|";
        }
    }
    return filter + LoadString(res::str::AllFilesFilter) + "|*||";
}

bool Application::SaveAllModified() {
    return std::all_of(templates_.begin(), templates_.end(),
                       [](const auto& t) { return t->SaveAllModified(); });
}

void Application::CloseAllDocuments() {
    for (const auto& t : templates_) {
        t->CloseAllDocuments();
    }
}

void Application::OnFileNew() {
    if (!templates_.empty()) {
        templates_.front()->OpenDocumentFile({});
    }
}

void Application::OnFileOpen() {
    FileDialogRequest request;
    request.open = true;
    request.title = TipText(res::cmd::FileOpen);
    request.filter = OpenFilter();
    if (auto path = PromptForFile(mainWindow_, request)) {
        OpenDocumentFile(*path);
    }
}

void Application::OnOpenRecentFile(CommandId id) {
    const int index = static_cast<int>(id - res::cmd::FileRecentFirst);
    if (index >= static_cast<int>(recent_.Files().size())) {
        return;
    }
    const std::filesystem::path path = recent_.Files()[static_cast<std::size_t>(index)];
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        MessageBox(mainWindow_,
                   Arg(LoadString(res::str::RecentFileMissing), path.string()).toStdString(),
                   kMbOk | kMbIconWarning);
        recent_.Remove(index);
        return;
    }
    OpenDocumentFile(path);
}

void Application::OnAppExit() {
    if (mainWindow_ != nullptr && mainWindow_->Exists()) {
        if (dynamic_cast<MdiFrame*>(mainWindow_) != nullptr) {
            // The frame's own close path, as its close box takes it: it asks about changed
            // documents and keeps what the frame keeps for the next start.
            mainWindow_->widget()->close();
            if (mainWindow_->Exists()) {
                return;  // the user kept the window
            }
        } else {
            mainWindow_->Destroy();
        }
    }
    PostQuitMessage(0);
}

QPrinter& Application::Printer() {
    if (printer_ == nullptr) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void Application::OnFilePageSetup() {
    QWidget* parent = mainWindow_ != nullptr ? mainWindow_->widget() : nullptr;
    QPageSetupDialog dialog(&Printer(), parent);
    dialog.exec();
}

void Application::OnFilePrintSetup() {
    // The print dialog chooses the printer and its settings; nothing is printed here.
    QWidget* parent = mainWindow_ != nullptr ? mainWindow_->widget() : nullptr;
    QPrintDialog dialog(&Printer(), parent);
    dialog.setWindowTitle(QString::fromStdString(LoadString(res::str::PrintSetupTitle)));
    // The dialog's own button would read "Print"; here it only keeps the choice.
    for (auto* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText(QString::fromStdString(LoadString(res::str::PrintSetupConfirm)));
        }
    }
    dialog.exec();
}

}  // namespace ui
