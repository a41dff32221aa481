#include "platform/ui/document.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/mdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace ui {

namespace {
QString Arg(const std::string& format, const std::string& a, const std::string& b = {}) {
    QString s = QString::fromStdString(format).arg(QString::fromStdString(a));
    return b.empty() ? s : s.arg(QString::fromStdString(b));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// View

namespace {

// What print set-up chooses and every job starts from: the printer or the file, the paper and
// the copies.
void CopyPrinterSetUp(const QPrinter& from, QPrinter& to) {
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
        to.setOutputFileName(from.outputFileName());
    } else {
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
    }
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPageOrder(from.pageOrder());
    to.setFullPage(from.fullPage());
}

// Why a job on the printer cannot start; empty when nothing that can be seen before it starts
// stands in its way.
std::string WhyPrintingCannotStart(const QPrinter& printer) {
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (!printer.outputFileName().isEmpty()) {
            return {};
        }
        return LoadString(noPrinter ? res::str::PrintNoPrinter : res::str::PrintNoOutputFile);
    }
    if (noPrinter) {
        return LoadString(res::str::PrintNoPrinter);
    }
    if (printer.printerName().isEmpty() || !printer.isValid()) {
        return Arg(LoadString(res::str::PrintPrinterMissing), printer.printerName().toStdString())
            .toStdString();
    }
    return {};
}

// What the job was to go to, for a message.
std::string PrintTarget(const QPrinter& printer) {
    return (printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                          : printer.printerName())
        .toStdString();
}

}  // namespace

View::View() {
    // The standard printing commands: with the print dialog, straight to the printer, and as
    // a preview. Each starts from the application's printer, so what page and print set-up
    // chose holds; without an application a job uses the default printer. A job that cannot
    // start says why.
    Commands().On(res::cmd::FilePrint, [this] {
        WithPrinter([this](QPrinter& printer) {
            QPrintDialog dialog(&printer, widget());
            if (dialog.exec() == QDialog::Accepted) {
                PrintTo(printer);
            }
        });
    });
    Commands().On(res::cmd::FilePrintDirect,
                  [this] { WithPrinter([this](QPrinter& printer) { PrintTo(printer); }); });
    Commands().On(res::cmd::FilePrintPreview, [this] {
        WithPrinter([this](QPrinter& printer) {
            QPrintPreviewDialog preview(&printer, widget());
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [this](QPrinter* p) { PrintTo(*p, true); });
            preview.exec();
        });
    });
}

// Each job has a printer of its own, set up as the application's: a printer whose job failed
// to start refuses every later change, and must not be the next job's. What the job's print
// dialog chose is kept for the next one.
void View::WithPrinter(const std::function<void(QPrinter&)>& job) {
    QPrinter printer(QPrinter::HighResolution);
    Application* app = Application::Current();
    if (app != nullptr) {
        CopyPrinterSetUp(app->Printer(), printer);
    }
    job(printer);
    if (app != nullptr) {
        CopyPrinterSetUp(printer, app->Printer());
    }
}

View::~View() {
    if (document_ != nullptr) {
        document_->RemoveView(*this);
    }
}

ChildFrame* View::GetParentFrame() const {
    for (Window* w = Parent(); w != nullptr; w = w->Parent()) {
        if (auto* frame = dynamic_cast<ChildFrame*>(w)) {
            return frame;
        }
    }
    return nullptr;
}

void View::AppendRoute(std::vector<CommandTarget*>& route) {
    route.push_back(this);
    if (document_ != nullptr) {
        document_->AppendRoute(route);
    }
}

void View::PostNcDestroy() {
    if (document_ != nullptr) {
        Document* doc = document_;
        doc->RemoveView(*this);
        // The last view of a document closes it.
        if (doc->Views().empty() && doc->Template() != nullptr) {
            doc->Template()->RemoveDocument(*doc);
        }
    }
    if (autoDelete_) {
        delete this;
    }
}

void View::OnFocus(bool gained) {
    if (!gained) {
        return;
    }
    if (ChildFrame* frame = GetParentFrame()) {
        frame->SetActiveView(this);
    }
}

void View::OnPrint(QPainter& painter, PrintInfo& info) {
    // The default prints what the window shows, scaled to the page.
    if (widget() == nullptr) {
        return;
    }
    const QPixmap shot = widget()->grab();
    const QRect page = ToQt(info.pageRect);
    const QSize fitted = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), fitted), shot);
}

bool View::PrintTo(QPrinter& printer, bool preview) {
    PrintInfo info;
    info.printer = &printer;
    info.preview = preview;
    // A preview draws on the screen: it needs no printer and no file.
    if (const std::string why = preview ? std::string() : WhyPrintingCannotStart(printer);
        !why.empty()) {
        MessageBox(this, why, kMbOk | kMbIconError);
        return false;
    }
    if (!OnPreparePrinting(info)) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        MessageBox(
            this, Arg(LoadString(res::str::PrintCouldNotStart), PrintTarget(printer)).toStdString(),
            kMbOk | kMbIconError);
        return false;
    }
    info.pageRect =
        FromQt(printer.pageLayout().paintRectPixels(printer.resolution())).MovedTo({0, 0});
    OnBeginPrinting(painter, info);
    for (info.currentPage = info.minPage; info.currentPage <= info.maxPage && info.continuePrinting;
         ++info.currentPage) {
        if (info.currentPage > info.minPage) {
            printer.newPage();
        }
        OnPrint(painter, info);
    }
    OnEndPrinting(painter, info);
    return painter.end();
}

// ---------------------------------------------------------------------------------------------
// Document

Document::Document() {
    Commands().On(res::cmd::FileSave, [this] { DoSave(path_, path_.empty()); });
    Commands().On(res::cmd::FileSaveAs, [this] { DoSave(path_, true); });
    Commands().On(res::cmd::FileClose, [this] {
        if (SaveModified()) {
            OnCloseDocument();
        }
    });
}

Document::~Document() {
    for (View* v : views_) {
        v->document_ = nullptr;
    }
}

void Document::SetTitle(std::string title) {
    title_ = std::move(title);
    for (View* v : views_) {
        if (ChildFrame* frame = v->GetParentFrame()) {
            frame->OnUpdateFrameTitle();
        }
    }
}

void Document::SetPathName(const std::filesystem::path& path, bool addToRecent) {
    path_ = path;
    SetTitle(path.filename().string());
    if (addToRecent && Application::Current() != nullptr) {
        Application::Current()->AddToRecentFiles(path);
    }
}

void Document::AddView(View& view) {
    if (view.document_ == this) {
        return;
    }
    if (view.document_ != nullptr) {
        view.document_->RemoveView(view);
    }
    views_.push_back(&view);
    view.document_ = this;
}

void Document::RemoveView(View& view) {
    views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
    if (view.document_ == this) {
        view.document_ = nullptr;
    }
}

void Document::UpdateAllViews(View* sender, LParam hint) {
    for (View* v : std::vector<View*>(views_)) {
        if (v != sender) {
            v->OnUpdate(sender, hint);
        }
    }
}

std::string FailedSaveMessage(const std::filesystem::path& target, const std::string& error,
                              bool hadEarlierFile) {
    std::string text =
        error.find(target.string()) != std::string::npos
            ? error
            : Arg(LoadString(res::str::SaveFailed), target.string(), error).toStdString();
    if (hadEarlierFile) {
        text += "\n" + LoadString(res::str::SaveKeptEarlier);
    }
    return text;
}

bool Document::OnNewDocument() {
    DeleteContents();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error != nullptr) {
            *error = "The file does not exist.";
        }
        return false;
    }
    DeleteContents();
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const std::filesystem::path&, std::string*) {
    modified_ = false;
    return true;
}

void Document::OnCloseDocument() {
    // Destroying the last frame removes the document (through its last view); hold the
    // template to finish the job when there was no view.
    DocTemplate* t = template_;
    std::vector<ChildFrame*> frames;
    for (View* v : views_) {
        if (ChildFrame* f = v->GetParentFrame();
            f != nullptr && std::find(frames.begin(), frames.end(), f) == frames.end()) {
            frames.push_back(f);
        }
    }
    if (frames.empty()) {
        if (t != nullptr) {
            t->RemoveDocument(*this);
        }
        return;
    }
    for (ChildFrame* f : frames) {
        f->Destroy();
    }
}

bool Document::SaveModified() {
    if (!modified_) {
        return true;
    }
    const std::string name = title_.empty() ? LoadString(res::str::UntitledDocument) : title_;
    const int answer = MessageBox(
        Application::Current() != nullptr ? Application::Current()->MainWindow() : nullptr,
        Arg(LoadString(res::str::SaveChangesPrompt), name).toStdString(),
        kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdCancel) {
        return false;
    }
    if (answer == kIdYes) {
        return DoSave(path_, path_.empty());
    }
    return true;
}

bool Document::CanCloseFrame(ChildFrame& frame) {
    for (View* v : views_) {
        if (v->GetParentFrame() != &frame) {
            return true;  // another frame still shows the document
        }
    }
    return SaveModified();
}

bool Document::DoSave(const std::filesystem::path& path, bool replace) {
    std::filesystem::path target = path;
    if (target.empty() || replace) {
        FileDialogRequest request;
        request.open = false;
        request.title = TipText(res::cmd::FileSaveAs);
        if (template_ != nullptr) {
            const std::string ext = template_->DocString(DocTemplate::kFilterExt);
            request.filter = template_->DocString(DocTemplate::kFilterName) + "|" + ext + "||";
            const auto dot = ext.find('.');
            if (dot != std::string::npos) {
                request.defaultExtension = ext.substr(dot + 1, ext.find(';') - dot - 1);
            }
        }
        request.initialPath = path.empty() ? std::filesystem::path(title_) : path;
        auto chosen = PromptForFile(nullptr, request);
        if (!chosen) {
            return false;
        }
        target = *chosen;
    }
    std::error_code ec;
    const bool hadEarlierFile = std::filesystem::exists(target, ec);
    std::string error;
    if (!OnSaveDocument(target, &error)) {
        MessageBox(nullptr, FailedSaveMessage(target, error, hadEarlierFile), kMbOk | kMbIconError);
        return false;
    }
    SetPathName(target);
    modified_ = false;
    return true;
}

void Document::AppendRoute(std::vector<CommandTarget*>& route) {
    route.push_back(this);
    if (template_ != nullptr) {
        route.push_back(template_);
    }
}

// ---------------------------------------------------------------------------------------------
// Template

DocTemplate::DocTemplate(std::uint32_t resourceId, DocTemplateClasses classes)
    : resourceId_(resourceId), classes_(std::move(classes)) {}

DocTemplate::~DocTemplate() {
    CloseAllDocuments();
}

void DocTemplate::LoadTemplate() {
    if (!menu_) {
        menu_ = Resources::Get().LoadMenu(resourceId_);
    }
}

std::string DocTemplate::DocString(DocStringIndex index) const {
    const std::string s = LoadString(resourceId_);
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = s.find('\n', start);
        if (start == std::string::npos) {
            return {};
        }
        ++start;
    }
    return s.substr(start, s.find('\n', start) - start);
}

bool DocTemplate::MatchesFile(const std::filesystem::path& path) const {
    const std::string patterns = DocString(kFilterExt);
    return !patterns.empty() && MatchesPatterns(path.filename().string(), patterns);
}

std::vector<Document*> DocTemplate::Documents() const {
    std::vector<Document*> out;
    for (const auto& d : documents_) {
        out.push_back(d.get());
    }
    return out;
}

void DocTemplate::RemoveDocument(Document& document) {
    for (auto it = documents_.begin(); it != documents_.end(); ++it) {
        if (it->get() == &document) {
            std::unique_ptr<Document> gone = std::move(*it);
            documents_.erase(it);
            return;
        }
    }
}

ChildFrame* DocTemplate::CreateNewFrame(Document& document, ChildFrame* other) {
    auto* app = Application::Current();
    auto* main = app != nullptr ? dynamic_cast<MdiFrame*>(app->MainWindow()) : nullptr;
    if (main == nullptr || !classes_.frame || !classes_.view) {
        return nullptr;
    }
    std::unique_ptr<ChildFrame> frame = classes_.frame();
    const Rect rect = other != nullptr ? other->RectInParent() : Rect{0, 0, 480, 360};
    if (!frame->CreateChild(*main, rect, document.Title())) {
        return nullptr;
    }
    frame->SetHelpId(resourceId_);
    std::unique_ptr<View> view = classes_.view();
    document.AddView(*view);
    if (!view->Create(frame.get(), frame->ClientRect(), kIdPaneFirst)) {
        document.RemoveView(*view);
        frame->Destroy();
        return nullptr;
    }
    view->SetAutoDelete(true);
    frame->SetActiveView(view.release());
    frame->SetAutoDelete(true);
    frame->RecalcLayout();
    return frame.release();
}

void DocTemplate::InitialUpdateFrame(ChildFrame& frame, Document& document, bool makeVisible) {
    // Number the frames of a document that has several.
    std::vector<ChildFrame*> frames;
    for (View* v : document.Views()) {
        if (ChildFrame* f = v->GetParentFrame();
            f != nullptr && std::find(frames.begin(), frames.end(), f) == frames.end()) {
            frames.push_back(f);
        }
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i]->SetWindowNumber(frames.size() > 1 ? static_cast<int>(i + 1) : 0);
        frames[i]->OnUpdateFrameTitle();
    }
    for (Window* child : frame.Children()) {
        if (auto* view = dynamic_cast<View*>(child)) {
            view->OnInitialUpdate();
        }
    }
    if (makeVisible && frame.MainFrame() != nullptr) {
        frame.MainFrame()->ActivateChild(frame);
    }
}

Document* DocTemplate::OpenDocumentFile(const std::filesystem::path& path, bool makeVisible) {
    if (!classes_.document) {
        return nullptr;
    }
    std::unique_ptr<Document> owned = classes_.document();
    Document* doc = owned.get();
    doc->template_ = this;
    documents_.push_back(std::move(owned));
    if (path.empty()) {
        const std::string base = DocString(kFileNewName).empty()
                                     ? LoadString(res::str::UntitledDocument)
                                     : DocString(kFileNewName);
        doc->SetTitle(base + std::to_string(++untitledCount_));
    }
    // Making the new frame may restore a maximised sibling; a failed open maximises it again.
    Application* app = Application::Current();
    auto* main = app != nullptr ? dynamic_cast<MdiFrame*>(app->MainWindow()) : nullptr;
    ChildFrame* active = main != nullptr ? main->ActiveChild() : nullptr;
    const WindowRef maximized =
        active != nullptr && active->IsMaximized() ? active->Ref() : WindowRef{};
    ChildFrame* frame = CreateNewFrame(*doc, nullptr);
    std::string error;
    bool ok = path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(path, &error);
    if (!ok) {
        // The scenes are as they were before the message comes: the new frame gone, a
        // maximised sibling maximised again. An open the user called off says nothing.
        const bool cancelled = doc->openCancelled_;
        const std::string cancelTold = doc->openCancelTold_;
        if (frame != nullptr) {
            frame->Destroy();  // takes the document with its last view
        }
        RemoveDocument(*doc);
        if (auto* sibling = dynamic_cast<ChildFrame*>(maximized.get()); sibling != nullptr) {
            main->ActivateChild(*sibling);
            sibling->Maximize(true);
        }
        if (cancelled && !cancelTold.empty()) {
            MessageBox(nullptr, cancelTold, kMbOk | kMbIconInformation);
        }
        if (!path.empty() && !cancelled) {
            // A reason that names the file already is the whole message.
            const std::string text =
                error.find(path.string()) != std::string::npos
                    ? error
                    : Arg(LoadString(res::str::OpenFailed), path.string(), error).toStdString();
            MessageBox(nullptr, text, kMbOk | kMbIconError);
        }
        return nullptr;
    }
    if (!path.empty()) {
        doc->SetPathName(path);
    }
    if (frame != nullptr) {
        InitialUpdateFrame(*frame, *doc, makeVisible);
    }
    return doc;
}

void DocTemplate::CloseAllDocuments() {
    while (!documents_.empty()) {
        Document* doc = documents_.back().get();
        const auto before = documents_.size();
        doc->OnCloseDocument();
        if (documents_.size() == before) {
            RemoveDocument(*doc);
        }
    }
}

bool DocTemplate::SaveAllModified() {
    for (const auto& d : documents_) {
        if (!d->SaveModified()) {
            return false;
        }
    }
    return true;
}

}  // namespace ui
