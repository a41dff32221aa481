// The application object's files, folders and languages: where the profile lives, which
// language pack the program speaks and the language menu that changes it.

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "database/language_names.h"
#include "framework/app.h"
#include "framework/platform_services.h"
#include "platform/base/background_thread.h"
#include "platform/base/file.h"
#include "platform/base/text_encoding.h"
#include "platform/base/xdg_folders.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kStrAppTitle = 57344;
constexpr std::uint32_t kStrLanguageSystemDefault = 27100;
constexpr std::uint32_t kStrLanguageRestartQuestion = 52000;
constexpr std::string_view kLanguageSection = "Language";
constexpr std::string_view kLanguageKey = "Current";
constexpr std::string_view kResourcePackSuffix = "Res.DLL";
constexpr std::string_view kModuleExtension = ".dll";
constexpr std::string_view kShortcutExtension = ".lnk";
constexpr const char* kLoadFailedFormat = "Could not load resource DLL: %s\r\nError code: 0x%x";

std::string LoadFailedText(const std::string& what, int code) {
    char text[600];
    std::snprintf(text, sizeof text, kLoadFailedFormat, what.c_str(), static_cast<unsigned>(code));
    return text;
}

bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::uint16_t LanguageIdOfLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return kDefaultLanguageId;
    }
    if (std::uint16_t id = database::LanguageOfColumn(locale)) {
        return id;
    }
    return database::LanguageOfColumn(locale.substr(0, locale.find('_')));
}

std::optional<LanguageChoice> ChooseLanguage(const std::vector<std::uint16_t>& found,
                                             std::uint16_t stored, std::uint16_t user) {
    const auto index = [&](auto&& match) -> int {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (match(found[i])) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    if (stored != 0) {
        if (int i = index([&](std::uint16_t id) { return id == stored; }); i >= 0) {
            return LanguageChoice{i, false};
        }
    }
    constexpr std::uint16_t kPrimaryMask = 0x3FF;
    int i = index([&](std::uint16_t id) { return id == user; });
    if (i < 0) {
        i = index([&](std::uint16_t id) { return (id & kPrimaryMask) == (user & kPrimaryMask); });
    }
    if (i < 0) {
        return std::nullopt;
    }
    return LanguageChoice{i, true};
}

// ---------------------------------------------------------------------------------------------
// Files and folders

fs::path CZFWinAppImpl::GetExecutablePath() {
    return QCoreApplication::instance() != nullptr
               ? fs::path(QCoreApplication::applicationFilePath().toStdString())
               : fs::read_symlink("/proc/self/exe");
}

std::string CZFWinAppImpl::GetModuleBaseName() {
    return GetExecutablePath().stem().string();
}

fs::path CZFWinAppImpl::GetModuleFolder() {
    return GetExecutablePath().parent_path();
}

fs::path CZFWinAppImpl::GetUserDataFolder(int folderId, std::uint32_t companyStringId,
                                          std::uint32_t productStringId) {
    fs::path folder;
    if (folderId == kFolderAppData) {
        folder = base::XdgHome(base::XdgFolder::Config);
    } else if (folderId == kFolderLocalAppData) {
        folder = base::XdgHome(base::XdgFolder::Data);
    } else {
        return {};
    }
    const auto company =
        companyStringId != 0 ? ui::Resources::Get().String(companyStringId) : std::nullopt;
    if (company) {
        folder /= *company;
    }
    const auto product =
        productStringId != 0 ? ui::Resources::Get().String(productStringId) : std::nullopt;
    folder /= product ? *product : GetModuleBaseName();
    return IsDirectory(folder) ? folder : fs::path();
}

fs::path CZFWinAppImpl::GetAppDataFolder(std::uint32_t companyStringId,
                                         std::uint32_t productStringId) {
    fs::path folder = GetUserDataFolder(kFolderAppData, companyStringId, productStringId);
    return folder.empty() ? GetModuleFolder() : folder;
}

fs::path CZFWinAppImpl::GetLocalizedFileName(std::string_view extension) {
    return GetLocalizedFileNameEx(GetModuleBaseName(), extension);
}

fs::path CZFWinAppImpl::GetLocalizedFileNameEx(std::string_view baseName,
                                               std::string_view extension) {
    return GetModuleFolder() / (std::string(baseName) + std::to_string(GetCurrentLanguageId()) +
                                "." + std::string(extension));
}

CZFWinAppImpl::Sibling CZFWinAppImpl::ResolveSiblingFile(fs::path& path) {
    fs::path link = path;
    link += kShortcutExtension;
    if (auto target = ResolveShortcut(link)) {
        path = *target;
        return Sibling::Shortcut;
    }
    return IsFile(path) ? Sibling::File : Sibling::Missing;
}

fs::path CZFWinAppImpl::MakeModuleSiblingPath(std::string_view extension, bool useLanguage) {
    const fs::path folder = GetModuleFolder();
    const std::string base = GetModuleBaseName();
    fs::path path;
    if (useLanguage && !languages_.empty()) {
        path = folder / (base + std::to_string(GetCurrentLanguageId()) + std::string(extension));
        if (ResolveSiblingFile(path) != Sibling::Missing) {
            return path;
        }
    }
    path = folder / (base + std::string(extension));
    ResolveSiblingFile(path);
    return path;
}

void CZFWinAppImpl::SetProfileFileName() {
    const fs::path folder = GetAppDataFolder(0, 0);
    fs::path path = folder / (GetModuleBaseName() + ".ini");
    if (folder.empty() || !IsFile(path)) {
        path = MakeModuleSiblingPath(".ini", false);
    }
    // An unreadable profile reads as empty; its settings take their defaults.
    (void)profile_.Open(path);
}

void CZFWinAppImpl::SetHelpFileName() {
    helpFile_ = MakeModuleSiblingPath(".chm", true);
}

// ---------------------------------------------------------------------------------------------
// Languages

std::uint16_t CZFWinAppImpl::UserDefaultLanguageId() {
    const std::uint16_t id = LanguageIdOfLocale(QLocale::system().name().toStdString());
    return id != 0 ? id : kDefaultLanguageId;
}

std::uint16_t CZFWinAppImpl::GetCurrentLanguageId() {
    if (languageIndex_ >= 0 && static_cast<std::size_t>(languageIndex_) < languages_.size()) {
        return languages_[static_cast<std::size_t>(languageIndex_)];
    }
    return UserDefaultLanguageId();
}

bool CZFWinAppImpl::LoadLanguageModule(std::uint16_t language) {
    const fs::path pack =
        GetModuleFolder() / (GetModuleBaseName() + std::to_string(language) + ".dll");
    return ui::Resources::Get().AddPack(pack.string());
}

bool CZFWinAppImpl::ScanLanguageDlls() {
    const fs::path folder = GetModuleFolder();
    const std::string base = GetModuleBaseName();
    languages_.clear();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < base.size() + kModuleExtension.size() ||
            !base::AsciiEqualNoCase(std::string_view(name).substr(0, base.size()), base) ||
            !base::AsciiEqualNoCase(
                std::string_view(name).substr(name.size() - kModuleExtension.size()),
                kModuleExtension)) {
            continue;
        }
        unsigned value = 0;
        const char* digits = name.data() + base.size();
        std::from_chars(digits, name.data() + name.size(), value);
        if (value != 0) {
            languages_.push_back(static_cast<std::uint16_t>(value));
        }
    }
    if (languages_.empty()) {
        const int code = error ? error.value() : ENOENT;
        ReportStartUpError(LoadFailedText((folder / (base + "*.dll")).string(), code));
        return false;
    }
    const auto modulePath = [&](std::uint16_t id) {
        return (folder / (base + std::to_string(id) + ".dll")).string();
    };
    if (languages_.size() == 1) {
        languageIndex_ = 0;
        languageFromSystemDefault_ = false;
        if (!LoadLanguageModule(languages_[0])) {
            ReportStartUpError(LoadFailedText(modulePath(languages_[0]), ENOENT));
            return false;
        }
    } else {
        const int stored = GetProfileInt(kLanguageSection, kLanguageKey, 0);
        const std::uint16_t user = UserDefaultLanguageId();
        auto choice = ChooseLanguage(languages_, static_cast<std::uint16_t>(stored), user);
        if (!choice) {
            return false;
        }
        languageIndex_ = choice->index;
        languageFromSystemDefault_ = choice->fromSystemDefault;
        bool loaded = LoadLanguageModule(languages_[static_cast<std::size_t>(choice->index)]);
        if (!loaded && !choice->fromSystemDefault) {
            // The stored choice is gone: the system's language decides.
            choice = ChooseLanguage(languages_, 0, user);
            if (!choice) {
                return false;
            }
            languageIndex_ = choice->index;
            languageFromSystemDefault_ = true;
            loaded = LoadLanguageModule(languages_[static_cast<std::size_t>(choice->index)]);
        }
        if (!loaded) {
            ReportStartUpError(LoadFailedText(
                modulePath(languages_[static_cast<std::size_t>(languageIndex_)]), ENOENT));
            return false;
        }
    }
    appTitle_ = ui::Resources::Get().String(kStrAppTitle).value_or(GetExecutablePath().filename());
    return !AbortAfterLanguage();
}

void CZFWinAppImpl::LoadResourceDll() {
    const fs::path pack =
        GetModuleFolder() / (GetModuleBaseName() + std::string(kResourcePackSuffix));
    if (!IsDirectory(pack) || !ui::Resources::Get().AddPack(pack.string())) {
        return;
    }
    // The pack's images also serve as blobs by id, for those who look up raw resources.
    auto module = std::make_unique<base::ResourceModule>(pack.filename().string());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(pack / "images", error)) {
        unsigned id = 0;
        const std::string name = entry.path().filename().string();
        std::from_chars(name.data(), name.data() + name.size(), id);
        if (id == 0) {
            continue;
        }
        if (auto bytes = base::ReadFileBytes(entry.path())) {
            module->AddCopy(kImageResourceType, id, *bytes);
        }
    }
    resourceModule_ = module.get();
    base::RegisterResourceModule(std::move(module));
}

bool CZFWinAppImpl::BuildLanguageMenu(ui::Menu& menu, bool addDefault) {
    if (menu.Count() == 1 && menu.Item(0).kind == ui::MenuItem::Kind::Command &&
        menu.Item(0).id == 0) {
        menu.Remove(0);
    }
    if (addDefault) {
        menu.Append(ui::MenuItem::Command(kLanguageSystemDefault,
                                          ui::LoadString(kStrLanguageSystemDefault)));
    }
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        const QLocale locale(QString::fromStdString(database::LocaleColumnName(languages_[i])));
        const std::string name = (QLocale::languageToString(locale.language()) + " (" +
                                  QLocale::territoryToString(locale.territory()) + ")")
                                     .toStdString();
        menu.Append(ui::MenuItem::Command(kLanguageFirst + static_cast<ui::CommandId>(i), name));
    }
    return true;
}

void CZFWinAppImpl::OnLanguage(ui::CommandId id) {
    if (id == kLanguageSystemDefault) {
        profile_.DeleteKey(kLanguageSection, kLanguageKey);
    } else if (id >= kLanguageFirst && id <= kLanguageLast &&
               id - kLanguageFirst < languages_.size()) {
        WriteProfileInt(kLanguageSection, kLanguageKey, languages_[id - kLanguageFirst]);
    } else {
        return;
    }
    const int answer = ui::MessageBox(nullptr, ui::LoadString(kStrLanguageRestartQuestion),
                                      ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbTaskModal);
    if (answer == ui::kIdYes && SaveAllModified()) {
        restartPending_ = true;
        RequestQuit();
    }
}

void CZFWinAppImpl::OnUpdateLanguage(ui::CommandUI& item) {
    if (item.id == kLanguageSystemDefault) {
        item.SetCheck(languageFromSystemDefault_ ? 1 : 0);
    } else {
        const int index = static_cast<int>(item.id - kLanguageFirst);
        item.SetCheck(index == languageIndex_ ? 1 : 0);
    }
}

void CZFWinAppImpl::RequestQuit() {
    ui::PostQuitMessage(0);
}

void CZFWinAppImpl::Restart() {
    // The program name and every argument it was started with.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) {
        arguments.removeFirst();
    }
    const QString program = QString::fromStdString(GetExecutablePath().string());
    base::WithoutBackgroundWork([&] { QProcess::startDetached(program, arguments); });
}

}  // namespace framework
