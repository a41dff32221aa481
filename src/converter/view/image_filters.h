#pragma once
// The view's image-filter plug-ins: the list the user added (kept in the profile), its entries
// in the menu, and a picture run through one of them.
//
// Each plug-in has an id, the number of its keys in the profile, unique within the list; a new
// one takes the smallest free id. The list holds at most kMaxFilterPlugins, so that every id
// is read again at the next start and every entry has a command of its own.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/menu.h"

class PSFilter_;

namespace base {
class Profile;
}

namespace converter {

inline constexpr std::size_t kMaxFilterPlugins = 100;

struct FilterRelease {
    void operator()(PSFilter_* filter) const;
};
using FilterHandle = std::unique_ptr<PSFilter_, FilterRelease>;

struct FilterPlugin {
    std::uint32_t id = 0;
    std::string name;  // the category, a blank and the filter's name (only the name without one)
    std::string path;
    FilterHandle filter;  // loaded on first use
};

class FilterPluginList {
  public:
    explicit FilterPluginList(base::Profile& profile) : profile_(profile) {}

    // Reads the list and the selected entry from the profile.
    void Load();
    // Reads them again, for plug-ins another view added or deleted meanwhile; an entry whose id
    // and file are unchanged keeps its loaded plug-in (and with it its last run's settings).
    void Refresh();
    const std::vector<FilterPlugin>& Entries() const { return entries_; }
    std::size_t Count() const { return entries_.size(); }
    // The selected entry, -1 for none; any other value out of the list counts as none.
    int Selected() const { return selected_; }
    bool HasSelected() const { return selected_ >= 0 && selected_ < static_cast<int>(Count()); }
    void Select(int position);

    // Loads the plug-in and adds it with the smallest free id. False with the reason when the
    // list is full or the file holds no filter this program runs.
    bool Add(const std::filesystem::path& path, std::string* error);
    // Removes the entry and its keys; the selection is dropped.
    void Remove(std::size_t position);
    // The entry's filter, loaded when it is first asked for; null when it does not load.
    PSFilter_* Filter(std::size_t position);

  private:
    // The smallest id that neither this list nor the profile uses; none when all are taken.
    std::optional<std::uint32_t> FreeId() const;

    base::Profile& profile_;
    std::vector<FilterPlugin> entries_;
    int selected_ = -1;
};

// In the first popup of the bar that ends in the add, apply-again or delete entry, the entries
// above its first separator become the plug-ins (numbered by position), followed by a
// separator when there are any.
void BuildFilterMenu(ui::Menu& bar, const std::vector<FilterPlugin>& plugins);

// The picture run through the filter (with the parameters of its last run when `repeat` is
// set), laid over opaque white. A null image with the reason when the plug-in fails or stops.
QImage ApplyFilterToPicture(PSFilter_* filter, const QImage& picture, bool repeat,
                            std::string* error);

}  // namespace converter
