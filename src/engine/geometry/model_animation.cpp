// A model's animation and the other models linked to it.

#include "engine/geometry/model.h"
#include "engine/loaders/animation.h"

void Model_::SetAnimation(AnimationStruct_TYP* animation, bool bySourceId) {
    animationBySourceId_ = bySourceId;
    if (animation != nullptr) {
        AddAnimationRef(animation);
    }
    ReleaseAnimationRef(animation_);
    animation_ = animation;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        PartRecord& part = parts_[i];
        part.animationNode = PartRecord::kNoNode;
        if (animation == nullptr) {
            continue;
        }
        const std::vector<std::uint32_t>& table = animation->partTracks;
        std::size_t entry = table.size();
        if (!bySourceId && table.size() == parts_.size()) {
            entry = i;
        } else if (bySourceId && part.sourceId >= 0) {
            entry = static_cast<std::size_t>(part.sourceId);
        }
        if (entry < table.size() && table[entry] != kNoTrack &&
            table[entry] < animation->tracks.size()) {
            part.animationNode = static_cast<std::int32_t>(table[entry]);
        }
    }
}

void Model_::ReleaseLinkedModels() {
    for (std::vector<LinkedModel>* list : {&levelsOfDetail_, &alternatives_}) {
        for (LinkedModel& linked : *list) {
            LoadedPart_::Release(linked.model);
        }
        list->clear();
    }
}
