#include "platform/ui/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cctype>
#include <map>
#include <unordered_map>

#include "platform/ui/resource_names.h"
#include "platform/ui/toolbar_source.h"

namespace ui {

std::optional<std::uint32_t> Resources::IdOf(std::string_view name) {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::uint32_t> map;
        for (const ResourceName& n : kResourceNames) {
            map.emplace(n.name, n.id);
        }
        return map;
    }();
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return static_cast<std::uint32_t>(std::stoul(std::string(name)));
    }
    auto it = table.find(name);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

namespace {

// Splits a line into words and quoted texts (with \n, \t, \" and \\ inside quotes). Returns
// false for an unterminated quote. A '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                text.push_back(d);
            }
            if (!closed) {
                return false;
            }
            out.push_back(std::move(text));
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) {
                ++end;
            }
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> ReadLines(const QString& path, bool* ok) {
    QFile file(path);
    std::vector<std::string> lines;
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok) {
        return lines;
    }
    const QList<QByteArray> raw = file.readAll().split('\n');
    for (const QByteArray& l : raw) {
        std::string line = l.toStdString();
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The leading number of a file name ("2005_container.ui" -> 2005).
std::optional<std::uint32_t> LeadingId(const QString& fileName) {
    int digits = 0;
    while (digits < fileName.size() && fileName[digits].isDigit()) {
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return fileName.left(digits).toUInt();
}

}  // namespace

class ResourcePack {
  public:
    explicit ResourcePack(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    bool Load(std::string* error) {
        const QDir dir(QString::fromStdString(root_));
        if (!dir.exists()) {
            return Fail(error, "no such folder");
        }
        for (const QFileInfo& f : QDir(dir.filePath("strings")).entryInfoList({"*.txt"})) {
            if (!LoadStrings(f.filePath(), error)) {
                return false;
            }
        }
        for (const QFileInfo& f : QDir(dir.filePath("menus")).entryInfoList({"*.txt"})) {
            if (!LoadMenus(f.filePath(), error)) {
                return false;
            }
        }
        for (const QFileInfo& f : QDir(dir.filePath("toolbars")).entryInfoList({"*.txt"})) {
            if (!LoadToolbars(f.filePath(), error)) {
                return false;
            }
        }
        for (const char* folder : {"templates", "images"}) {
            auto& map = std::string_view(folder) == "templates" ? templates_ : images_;
            for (const QFileInfo& f : QDir(dir.filePath(folder)).entryInfoList(QDir::Files)) {
                if (auto id = LeadingId(f.fileName())) {
                    map.emplace(*id, f.filePath());
                }
            }
        }
        return true;
    }

    std::map<std::uint32_t, std::string> strings_;
    std::map<std::uint32_t, std::shared_ptr<Menu>> menus_;
    std::map<std::uint32_t, std::vector<Accelerator>> accelerators_;
    std::map<std::uint32_t, QString> templates_;
    std::map<std::uint32_t, QString> images_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> toolbars_;

  private:
    static bool Fail(std::string* error, const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }

    bool LoadStrings(const QString& path, std::string* error) {
        bool ok = false;
        const auto lines = ReadLines(path, &ok);
        if (!ok) {
            return Fail(error, path.toStdString() + ": cannot be read");
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string line = Trim(lines[n]);
            if (line.empty() || line[0] == '#') {
                continue;
            }
            const auto eq = line.find('=');
            const auto id =
                eq == std::string::npos ? std::nullopt : Resources::IdOf(Trim(line.substr(0, eq)));
            if (!id) {
                return Fail(error, path.toStdString() + ":" + std::to_string(n + 1) +
                                       ": expected a known name, '=' and the text");
            }
            strings_[*id] = Unescape(Trim(line.substr(eq + 1)));
        }
        return true;
    }

    bool LoadToolbars(const QString& path, std::string* error) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return Fail(error, path.toStdString() + ": cannot be read");
        }
        std::string why;
        if (!CompileToolbarSource(file.readAll().toStdString(), toolbars_, &why)) {
            return Fail(error, path.toStdString() + ": " + why);
        }
        return true;
    }

    // menu NAME / popup "text" / item NAME "text" / separator / end;
    // accelerators NAME / "keys" NAME / end.
    bool LoadMenus(const QString& path, std::string* error) {
        bool ok = false;
        const auto lines = ReadLines(path, &ok);
        if (!ok) {
            return Fail(error, path.toStdString() + ": cannot be read");
        }
        std::vector<std::shared_ptr<Menu>> stack;
        std::vector<Accelerator>* accel = nullptr;
        std::vector<std::string> t;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string where = path.toStdString() + ":" + std::to_string(n + 1) + ": ";
            if (!Tokenize(lines[n], t)) {
                return Fail(error, where + "unterminated quote");
            }
            if (t.empty()) {
                continue;
            }
            const std::string& word = t[0];
            auto idOf = [&](std::size_t i) {
                return i < t.size() ? Resources::IdOf(t[i]) : std::nullopt;
            };
            if (stack.empty() && accel == nullptr) {
                const auto id = idOf(1);
                if (!id || t.size() != 2 || (word != "menu" && word != "accelerators")) {
                    return Fail(error, where + "expected 'menu NAME' or 'accelerators NAME'");
                }
                if (word == "menu") {
                    stack.push_back(std::make_shared<Menu>());
                    menus_[*id] = stack.back();
                } else {
                    accel = &accelerators_[*id];
                    accel->clear();
                }
            } else if (word == "end" && t.size() == 1) {
                if (accel != nullptr) {
                    accel = nullptr;
                } else {
                    stack.pop_back();
                }
            } else if (accel != nullptr) {
                const auto id = idOf(1);
                QKeySequence keys(QString::fromStdString(word), QKeySequence::PortableText);
                if (!id || t.size() != 2 || keys.isEmpty()) {
                    return Fail(error, where + "expected '\"KEYS\" COMMAND'");
                }
                accel->push_back({keys, *id});
            } else if (word == "separator" && t.size() == 1) {
                stack.back()->Append(MenuItem::Separator());
            } else if (word == "popup" && t.size() == 2) {
                auto sub = std::make_shared<Menu>();
                stack.back()->Append(MenuItem::Popup(t[1], sub));
                stack.push_back(sub);
            } else if (word == "item" && t.size() == 3 && idOf(1)) {
                stack.back()->Append(MenuItem::Command(*idOf(1), t[2]));
            } else {
                return Fail(error, where + "cannot read '" + Trim(lines[n]) + "'");
            }
        }
        if (!stack.empty() || accel != nullptr) {
            return Fail(error, path.toStdString() + ": a block has no 'end'");
        }
        return true;
    }

    std::string root_;
};

Resources::Resources() {
    AddPack(":/zenor");
}

Resources::~Resources() = default;

Resources& Resources::Get() {
    static Resources* resources = new Resources;
    return *resources;
}

bool Resources::AddPack(const std::string& root, std::string* error) {
    auto pack = std::make_unique<ResourcePack>(root);
    std::string why;
    if (!pack->Load(&why)) {
        if (error != nullptr) {
            *error = root + ": " + why;
        }
        return false;
    }
    RemovePack(root);
    packs_.push_back(std::move(pack));
    return true;
}

bool Resources::RemovePack(const std::string& root) {
    for (auto it = packs_.begin(); it != packs_.end(); ++it) {
        if ((*it)->root() == root) {
            packs_.erase(it);
            return true;
        }
    }
    return false;
}

namespace {
template <typename Map>
auto FindIn(const std::vector<std::unique_ptr<ResourcePack>>& packs, Map ResourcePack::*map,
            std::uint32_t id) -> const typename Map::mapped_type* {
    for (auto it = packs.rbegin(); it != packs.rend(); ++it) {
        const Map& m = (**it).*map;
        if (auto found = m.find(id); found != m.end()) {
            return &found->second;
        }
    }
    return nullptr;
}
}  // namespace

std::optional<std::string> Resources::String(std::uint32_t id) const {
    if (const auto* s = FindIn(packs_, &ResourcePack::strings_, id)) {
        return *s;
    }
    return std::nullopt;
}

std::shared_ptr<Menu> Resources::LoadMenu(std::uint32_t id) const {
    if (const auto* m = FindIn(packs_, &ResourcePack::menus_, id)) {
        return (*m)->Clone();
    }
    return nullptr;
}

std::optional<std::vector<Accelerator>> Resources::Accelerators(std::uint32_t id) const {
    if (const auto* a = FindIn(packs_, &ResourcePack::accelerators_, id)) {
        return *a;
    }
    return std::nullopt;
}

std::optional<QByteArray> Resources::Template(std::uint32_t id) const {
    const QString* path = FindIn(packs_, &ResourcePack::templates_, id);
    if (path == nullptr) {
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<std::vector<std::uint8_t>> Resources::Toolbar(std::uint32_t id) const {
    if (const auto* t = FindIn(packs_, &ResourcePack::toolbars_, id)) {
        return *t;
    }
    return std::nullopt;
}

QImage Resources::Image(std::uint32_t id, Size size) const {
    const QString* path = FindIn(packs_, &ResourcePack::images_, id);
    if (path == nullptr) {
        return {};
    }
    if (path->endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgRenderer svg(*path);
        if (!svg.isValid()) {
            return {};
        }
        const QSize pixels = size.IsEmpty() ? svg.defaultSize() : QSize(size.width, size.height);
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    QImageReader reader(*path);
    if (!size.IsEmpty()) {
        reader.setScaledSize(QSize(size.width, size.height));
    }
    return reader.read();
}

QIcon Resources::Icon(std::uint32_t id) const {
    const QString* path = FindIn(packs_, &ResourcePack::images_, id);
    return path != nullptr ? QIcon(*path) : QIcon();
}

std::string LoadString(std::uint32_t id) {
    return Resources::Get().Text(id);
}

std::string PromptText(std::uint32_t id) {
    const std::string s = LoadString(id);
    return s.substr(0, s.find('\n'));
}

std::string TipText(std::uint32_t id) {
    const std::string s = LoadString(id);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

}  // namespace ui
