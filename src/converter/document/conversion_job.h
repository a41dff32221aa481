#pragma once
// One conversion of a loaded file: its objects, and how the scene is lit and shadowed.
//
// The job keeps two object sets, the main one that is written out and the one the player
// control shows. Both hold the same object handles, so a change made through either is the
// change of both; callers that change a part change it once.

#include <cstdint>
#include <vector>

#include "converter/document/image_layer.h"
#include "converter/document/object_set.h"
#include "converter/player/player_control.h"

namespace converter {

class Ck4vConversionJob {
  public:
    CLoadedObjectSet& GetObjectSet() { return objects_; }
    const CLoadedObjectSet& GetObjectSet() const { return objects_; }
    // The objects the player shows: the main set's handles.
    CLoadedObjectSet& GetSecondObjectSet() { return objects_; }
    bool HasLoadedObjects() const { return !objects_.empty(); }
    // Whether the main set's source file can still be opened.
    bool ObjectSetFileExists() const;

    // Bits 0-1: the light group shown; bit 2: shadows on.
    std::uint32_t& GetSceneOptionWord() { return optionWord_; }
    SceneSettings& GetSceneSettings() { return sceneSettings_; }

    // The image layers behind the scene and in front of it.
    void GetResultLists(ImageLayerList** back, ImageLayerList** front) {
        *back = &backLayers_;
        *front = &frontLayers_;
    }

  private:
    CLoadedObjectSet objects_;
    std::uint32_t optionWord_ = 0;
    SceneSettings sceneSettings_;
    ImageLayerList backLayers_;
    ImageLayerList frontLayers_;
};

}  // namespace converter
