#pragma once
// A counted record with one free text, which materials and textures carry as their extended
// information (set and read through the material and texture wrappers).

#include <string>

#include "persistence/ref_counted.h"

namespace zoruvis {

class CXFPExtendedInfo : public persistence::RefCounted {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

  private:
    std::string text_;
};

}  // namespace zoruvis
