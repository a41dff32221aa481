#include "persistence/default_material.h"

#include <memory>
#include <vector>

#include "persistence/material_services.h"

namespace persistence {

CStdMatCleaner::CStdMatCleaner(zoruvis::zvhMaterialWrapper material)
    : material_(std::move(material)) {
    registered_ = RegisterExitCleaner(this);
}

const zoruvis::zvhMaterialWrapper& DefaultMapMaterial() {
    // Cleaners stay alive to the end of the process: the application's list may still point at
    // one that has already released its material.
    static std::vector<std::unique_ptr<CStdMatCleaner>>* const cleaners =
        new std::vector<std::unique_ptr<CStdMatCleaner>>();
    if (cleaners->empty() || !cleaners->back()->material().IsValid()) {
        zoruvis::zvhMaterialWrapper material = zoruvis::MakeDefaultMaterial();
        if (!material.IsValid()) {
            static const zoruvis::zvhMaterialWrapper empty;
            return empty;
        }
        cleaners->push_back(std::make_unique<CStdMatCleaner>(std::move(material)));
    }
    return cleaners->back()->material();
}

}  // namespace persistence
