#pragma once
// Resources by id: strings, menus, accelerator tables, dialog templates and images.
//
// They come from packs: folders laid out like the source tree's resources/ folder, either on
// disk or inside the program (the built-in English pack at ":/zenor"). A pack added later is
// searched first, so a language pack only needs to hold what it changes. Entries are named by
// their number or by their name in resources/ids.txt.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/menu.h"

class QIcon;

namespace ui {

class ResourcePack;

class Resources {
  public:
    // The program's resources, with the built-in pack in place.
    static Resources& Get();

    // Adds a pack (a folder or a ":/" path); false, with the reason in *error, when it cannot
    // be read. Lines that cannot be read make the whole pack fail: a pack is never half-used.
    bool AddPack(const std::string& root, std::string* error = nullptr);
    bool RemovePack(const std::string& root);

    std::optional<std::string> String(std::uint32_t id) const;
    // The string, or an empty text when there is none.
    std::string Text(std::uint32_t id) const { return String(id).value_or(std::string()); }
    std::shared_ptr<Menu> LoadMenu(std::uint32_t id) const;  // a fresh copy; null when none
    std::optional<std::vector<Accelerator>> Accelerators(std::uint32_t id) const;
    // The bytes of the dialog template (a Qt Designer file); nullopt when none.
    std::optional<QByteArray> Template(std::uint32_t id) const;
    // A toolbar description compiled from its source (toolbar_source.h); nullopt when none.
    std::optional<std::vector<std::uint8_t>> Toolbar(std::uint32_t id) const;
    // An image, rendered at the given size for vector images (their own size when empty).
    // A null image when there is none or it cannot be decoded.
    QImage Image(std::uint32_t id, Size size = {}) const;
    QIcon Icon(std::uint32_t id) const;

    // The id of a name of resources/ids.txt.
    static std::optional<std::uint32_t> IdOf(std::string_view name);

  private:
    Resources();
    ~Resources();
    std::vector<std::unique_ptr<ResourcePack>> packs_;  // searched from the back
};

// Shorthand for Resources::Get().Text(id).
std::string LoadString(std::uint32_t id);
// The part of a command prompt before its first line break: the status-bar text.
std::string PromptText(std::uint32_t id);
// The part after it: the tool tip (the whole prompt when there is no line break).
std::string TipText(std::uint32_t id);

}  // namespace ui
