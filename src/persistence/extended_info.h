#pragma once
// A counted record with one free text, which materials and textures carry as their extended
// information (set and read through the material and texture wrappers).

#include <string>

#include "engine/loaders/loaded_part.h"
#include "persistence/ref_counted.h"

namespace zoruvis {

class CXFPExtendedInfo : public persistence::RefCounted, public PartUserObject {
  public:
    // Engine objects hold the record through their user objects.
    void AddRef() override { persistence::RefCounted::AddRef(); }
    void Release() override { persistence::RefCounted::Release(); }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

  private:
    std::string text_;
};

}  // namespace zoruvis
