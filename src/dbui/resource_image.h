#pragma once
// The program's images by id: the application's own, else the built-in pack's.

#include <QImage>
#include <cstdint>

namespace dbui {

// A null image when neither has the id.
QImage ProgramImage(std::uint32_t id);

}  // namespace dbui
