#include "converter/view/image_filters.h"

#include <QPainter>
#include <algorithm>

#include "engine/zv_api.h"
#include "framework/progress_dialog.h"
#include "platform/base/format.h"
#include "platform/base/profile.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr char kSection[] = "Photoshop Filter Plugins";
constexpr char kSelectedKey[] = "selected";
constexpr char kPathKey[] = "DLLPath";
constexpr char kCategoryKey[] = "PluginMajName";
constexpr char kNameKey[] = "PluginMinName";

std::string KeyOf(const char* word, std::uint32_t id) {
    return base::Format("%s%u", word, id);
}

std::string MenuName(const std::string& category, const std::string& name) {
    return category.empty() ? name : category + " " + name;
}

bool IsFilterCommand(ui::CommandId id) {
    return id == res::cmd::ConvFilterAdd || id == res::cmd::ConvFilterApplyAgain ||
           id == res::cmd::ConvFilterDelete;
}

// The filter reports its progress to the dialog shown meanwhile; Cancel stops it.
bool ReportFilterProgress(float fraction, std::uint32_t cookie) {
    (void)cookie;
    framework::CZFProgressDialog* dialog = framework::CZFProgressDialog::Current();
    return dialog == nullptr || dialog->SetProgress(fraction);
}

}  // namespace

void FilterRelease::operator()(PSFilter_* filter) const {
    ZVReleaseImageFilter(&filter);
}

void FilterPluginList::Load() {
    entries_.clear();
    for (std::uint32_t id = 0; id < kMaxFilterPlugins; ++id) {
        const std::string path = profile_.GetString(kSection, KeyOf(kPathKey, id), "");
        if (path.empty()) {
            continue;
        }
        entries_.push_back({id,
                            MenuName(profile_.GetString(kSection, KeyOf(kCategoryKey, id), ""),
                                     profile_.GetString(kSection, KeyOf(kNameKey, id), "")),
                            path, nullptr});
    }
    selected_ = profile_.GetInt(kSection, kSelectedKey, -1);
}

void FilterPluginList::Refresh() {
    std::vector<FilterPlugin> before = std::move(entries_);
    Load();
    for (FilterPlugin& entry : entries_) {
        const auto same = std::find_if(before.begin(), before.end(), [&](const FilterPlugin& old) {
            return old.id == entry.id && old.path == entry.path;
        });
        if (same != before.end()) {
            entry.filter = std::move(same->filter);
        }
    }
}

void FilterPluginList::Select(int position) {
    selected_ = position;
    profile_.SetInt(kSection, kSelectedKey, position);
}

bool FilterPluginList::Add(const std::filesystem::path& path, std::string* error) {
    if (entries_.size() >= kMaxFilterPlugins) {
        *error = base::Format(ui::LoadString(res::str::ConvFilterListFull),
                              static_cast<unsigned>(kMaxFilterPlugins));
        return false;
    }
    char* category = nullptr;
    char* name = nullptr;
    PSFilter_* loaded = nullptr;
    std::int32_t status = 0;
    ZVLoadImageFilter(path.string().c_str(), &category, &name, &loaded, &status);
    FilterHandle filter(loaded);
    const std::string categoryText = category != nullptr ? category : "";
    const std::string nameText = name != nullptr ? name : "";
    ZVFreeImageFilterNames(&category, &name);
    if (!filter) {
        *error = ui::LoadString(res::str::ConvFilterNotLoaded);
        return false;
    }
    const std::optional<std::uint32_t> id = FreeId();
    if (!id) {
        *error = base::Format(ui::LoadString(res::str::ConvFilterListFull),
                              static_cast<unsigned>(kMaxFilterPlugins));
        return false;
    }
    if (!categoryText.empty()) {
        profile_.SetString(kSection, KeyOf(kCategoryKey, *id), categoryText);
    }
    profile_.SetString(kSection, KeyOf(kNameKey, *id), nameText);
    profile_.SetString(kSection, KeyOf(kPathKey, *id), path.string());
    entries_.push_back({*id, MenuName(categoryText, nameText), path.string(), std::move(filter)});
    return true;
}

std::optional<std::uint32_t> FilterPluginList::FreeId() const {
    for (std::uint32_t id = 0; id < kMaxFilterPlugins; ++id) {
        const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                        [id](const FilterPlugin& entry) { return entry.id == id; });
        // Another open view may have stored a plug-in under an id this list does not know yet.
        if (!listed && profile_.GetString(kSection, KeyOf(kPathKey, id), "").empty()) {
            return id;
        }
    }
    return std::nullopt;
}

void FilterPluginList::Remove(std::size_t position) {
    if (position >= entries_.size()) {
        return;
    }
    const std::uint32_t id = entries_[position].id;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    for (const char* word : {kCategoryKey, kNameKey, kPathKey}) {
        profile_.DeleteKey(kSection, KeyOf(word, id));
    }
    Select(-1);
}

PSFilter_* FilterPluginList::Filter(std::size_t position) {
    if (position >= entries_.size()) {
        return nullptr;
    }
    FilterPlugin& entry = entries_[position];
    if (!entry.filter) {
        PSFilter_* loaded = nullptr;
        std::int32_t status = 0;
        ZVLoadImageFilter(entry.path.c_str(), nullptr, nullptr, &loaded, &status);
        entry.filter.reset(loaded);
    }
    return entry.filter.get();
}

void BuildFilterMenu(ui::Menu& bar, const std::vector<FilterPlugin>& plugins) {
    for (int i = 0; i < bar.Count(); ++i) {
        ui::Menu* popup = bar.SubMenu(i);
        if (popup == nullptr || popup->IsEmpty() ||
            !IsFilterCommand(popup->Item(popup->Count() - 1).id)) {
            continue;
        }
        // The old entries and the separator below them go.
        while (!popup->IsEmpty() && popup->Item(0).kind == ui::MenuItem::Kind::Command &&
               !IsFilterCommand(popup->Item(0).id)) {
            popup->Remove(0);
        }
        if (!popup->IsEmpty() && popup->Item(0).kind == ui::MenuItem::Kind::Separator) {
            popup->Remove(0);
        }
        if (!plugins.empty()) {
            popup->Insert(0, ui::MenuItem::Separator());
        }
        const std::size_t listed = std::min(plugins.size(), kMaxFilterPlugins);
        for (std::size_t k = listed; k-- > 0;) {
            popup->Insert(
                0, ui::MenuItem::Command(res::cmd::ConvFilterFirst + static_cast<ui::CommandId>(k),
                                         plugins[k].name));
        }
        return;
    }
}

QImage ApplyFilterToPicture(PSFilter_* filter, const QImage& picture, bool repeat,
                            std::string* error) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (filter == nullptr || source.isNull()) {
        *error = ui::LoadString(res::str::ConvFilterNotLoaded);
        return {};
    }
    framework::CZFProgressDialog progress;
    progress.SetTextId(res::str::ConvFilterRunning);
    progress.Start(nullptr, 0, 0, true);
    std::uint8_t* filtered = nullptr;
    std::int32_t pluginResult = 0;
    const base::HResult ran = ZVApplyImageFilter(
        filter, repeat ? 1 : 0, ReportFilterProgress, 0, source.constBits(),
        static_cast<std::uint32_t>(source.width()), static_cast<std::uint32_t>(source.height()),
        static_cast<std::uint32_t>(source.bytesPerLine()), &filtered, &pluginResult);
    const bool cancelled = progress.Cancelled();
    progress.Finish();
    if (ran != base::kOk || filtered == nullptr || cancelled) {
        ZVFreeArray(&filtered);
        *error = cancelled ? ui::LoadString(res::str::ConvFilterStopped)
                           : base::Format(ui::LoadString(res::str::ConvFilterFailed), pluginResult);
        return {};
    }
    QImage result(source.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    {
        const QImage over(filtered, source.width(), source.height(), source.bytesPerLine(),
                          QImage::Format_ARGB32);
        QPainter painter(&result);
        painter.drawImage(0, 0, over);
    }
    ZVFreeArray(&filtered);
    return result;
}

}  // namespace converter
