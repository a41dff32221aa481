#pragma once
// One conversion of a loaded file: its objects, and how the scene is lit and shadowed.
//
// The job keeps two object sets, the main one that is written out and the one the player
// control shows. Both hold the same object handles, so a change made through either is the
// change of both; callers that change a part change it once.
//
// The scene's lights are the job's lamps, each an engine light with the light groups it shines
// in (bit g of its mask: group g), and a light table with the standard lights of each group. A
// light group is one lighting situation of the scene; the view shows one group at a time.

#include <cstdint>
#include <vector>

#include "converter/document/image_layer.h"
#include "converter/document/object_set.h"
#include "converter/player/player_control.h"
#include "engine/render/light_rig.h"

namespace converter {

// A group mask of the first group alone.
inline constexpr std::uint32_t kFirstLightGroup = 1;
// The light-group commands reach this many groups.
inline constexpr std::uint32_t kMaxLightGroups = 3;
// Standard lights one group of the light table holds at most.
inline constexpr std::size_t kStandardLightsPerGroup = 3;

// The standard lights of one light group; a slot may be empty.
using StandardLights = std::vector<zoruvis::zvhLightWrapper>;

class Ck4vConversionJob {
  public:
    Ck4vConversionJob();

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
    // The light group shown, kept both in the option word and in the scene settings.
    void SetLightGroup(std::uint32_t group) {
        optionWord_ = (optionWord_ & ~3u) | (group & 3u);
        sceneSettings_.lightMode = group;
    }

    // --- Lamps.
    std::size_t GetLampCount() const { return lamps_.size(); }
    // The lamp's light (with a reference for the caller) and its group mask; false past the
    // end. Either out pointer may be null.
    bool GetLamp(std::size_t index, Light_** light, std::uint32_t* groups) const;
    bool SetLampGroups(std::size_t index, std::uint32_t groups);
    // Holds the light with a reference of its own; a null light is not taken.
    void AddLamp(Light_* light, std::uint32_t groups);
    bool RemoveLamp(std::size_t index);
    // New engine lights, copies of the lamps that shine in a group of the mask (description and
    // placement), for the player; the caller owns them. A copy that the engine refuses is left
    // out.
    std::vector<zoruvis::zvhLightWrapper> CreateSceneLights(std::uint32_t groupMask) const;
    // Lamps made of the light sources that the loaded objects' models carry: point lights of
    // the source's colour at its place, in the first group.
    void TakeLampsFromObjects();

    // --- The light table: per group its standard lights.
    // Replaces the table; each group keeps at most kStandardLightsPerGroup lights.
    void SetLightTable(std::vector<StandardLights> groups);
    bool HasLight(std::size_t group, std::size_t index) const;
    // Empties the slot; false when it held nothing.
    bool ReleaseLight(std::size_t group, std::size_t index);
    // The table for the player; null while it has no group.
    const std::vector<StandardLights>* GetNonEmptyList() const;

    // The number of light groups the scene distinguishes (the table's groups and those its
    // lamps name), at most kMaxLightGroups; 0 and 1 both mean one lighting.
    std::uint32_t GetLightGroupCount() const;

    // The light-buffer options and the flags word kept beside them (bits 0-1 the light group
    // shown at start, bits 2 and 3 two switches of the light-buffer renderer). Loaded from the
    // stored defaults when the job is made.
    ZVLightBufferOptions& GetLightBufferOptions() { return lightBufferOptions_; }
    std::uint32_t& GetLightBufferFlags() { return lightBufferFlags_; }

    // The image layers behind the scene and in front of it.
    void GetResultLists(ImageLayerList** back, ImageLayerList** front) {
        *back = &backLayers_;
        *front = &frontLayers_;
    }

  private:
    struct Lamp {
        zoruvis::zvhLightWrapper light;
        std::uint32_t groups = 0;
    };

    CLoadedObjectSet objects_;
    std::uint32_t optionWord_ = 0;
    SceneSettings sceneSettings_;
    std::vector<Lamp> lamps_;
    std::vector<StandardLights> lightTable_;
    ZVLightBufferOptions lightBufferOptions_;
    std::uint32_t lightBufferFlags_ = 0;
    ImageLayerList backLayers_;
    ImageLayerList frontLayers_;
};

}  // namespace converter
