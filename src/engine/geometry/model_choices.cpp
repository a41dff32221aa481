// The models a model's objects may be drawn with instead of it.

#include "engine/geometry/model.h"

namespace {

std::shared_ptr<Model_> Hold(Model_* model) {
    model->AddRef();
    return {model, [](Model_* held) { LoadedPart_::Release(held); }};
}

}  // namespace

void Model_::AddDetailLevel(Model_* level, float threshold) {
    if (level != nullptr) {
        detailLevels_.push_back({Hold(level), threshold});
    }
}

void Model_::AddAlternative(Model_* alternative, float key) {
    if (alternative != nullptr) {
        alternatives_.push_back({Hold(alternative), key});
    }
}
