#pragma once
// The two names the engine keeps for a loaded part (a texture, a model): the name it was asked
// to load and the name of the file it was found in. The engine hands out copies that its caller
// frees; this takes both, keeps them as text and frees the engine's copies before it returns.

#include <optional>
#include <string>

class LoadedPart_;

namespace zoruvis {

struct LoadedPartNames {
    std::string requested;  // empty when the engine keeps no such name
    std::string resolved;   // empty when the engine keeps no such name

    // The file the part was found in, else the name it was asked for; empty without either.
    const std::string& ResolvedOrRequested() const {
        return resolved.empty() ? requested : resolved;
    }
    // The name the part was asked for, else the file it was found in; empty without either.
    const std::string& RequestedOrResolved() const {
        return requested.empty() ? resolved : requested;
    }
};

// Nothing for a null part, a part without loaded data (one made from pixels or a colour) and
// while the engine is not started.
std::optional<LoadedPartNames> GetLoadedPartNames(LoadedPart_* part);

}  // namespace zoruvis
