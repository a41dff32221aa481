#pragma once
// Hands the container reader and writer to the client layer's viewer.

namespace database::p3d {

void RegisterClientEntries();

}  // namespace database::p3d
