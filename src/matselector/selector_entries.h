#pragma once
// The material selector's entry functions: the rest of the program opens the selector and
// builds its preview objects only through these. Every entry answers a result code.
//
// A description handed out belongs to the receiver and is freed with ZMSFreeMaterialDesc (or
// ZVFreeMaterialDesc). The selector starts from the given description, else from the one last
// confirmed (profile "MaterialSelector", "Data"), else from a blue default; a stored value that
// does not parse counts as absent.

#include <cstdint>
#include <string>

#include "engine/zv_api.h"
#include "platform/base/result.h"

namespace database {
class CZDBDatabase;
}
namespace image {
struct Bitmap;
}

namespace matselector {

class CZMSDialogCreatorInterface;
class CZMSCurrentViewState;

// The page mask with every page a plain application offers, and with those of feature 273.
inline constexpr std::uint32_t kCapabilityMaskPlain = 0x107;
inline constexpr std::uint32_t kCapabilityMaskFull = 0x3FF;

base::HResult ZMSSetDialogCreator(CZMSDialogCreatorInterface* creator);
CZMSDialogCreatorInterface* ZMSGetDialogCreator();
// kFail for a null pointer or description; else frees it and clears the pointer.
base::HResult ZMSFreeMaterialDesc(MaterialDesc** desc);
base::HResult ZMSGetCapabilityMask(std::uint32_t* mask);
// The description's own model when it names one that loads (its material then does not
// apply), else a copy of the shared preview cube in the description's material.
base::HResult ZMSCreateMaterialPreviewObject(const MaterialDesc* desc, Object_** object);
// Six labels around the box, one on each side at the length of its diagonal from its centre.
// The array (freed with ZMSFreeObjectArray) holds a reference to each; count 0 and a null array
// when the label could not be made. Nothing happens for a null out-parameter.
base::HResult ZMSCreateTextMarkerObjects(const float boxMin[3], const float boxMax[3],
                                         Object_*** objects, std::uint32_t* count);
void ZMSFreeObjectArray(Object_** objects);
// The description as the selector edits it: blocks without their own transform wear the
// identity, address modes of 0 wrap.
void NormaliseDescription(MaterialDesc& desc);
// Releases the shared preview cube and label (the application's exit does it too).
void ZMSReleaseSharedObjects();

struct SelectorRequest {
    const MaterialDesc* initial = nullptr;  // null: the last confirmed material
    MaterialDesc** result = nullptr;        // receives the confirmed description, or null
    database::CZDBDatabase* database = nullptr;
    image::Bitmap* previewImage = nullptr;
    std::string* name = nullptr;
    Object_* const* targets = nullptr;
    std::uint32_t targetCount = 0;
    Material_** currentMaterial = nullptr;
    CZMSCurrentViewState* viewStateHost = nullptr;
    std::int32_t startMode = 1;  // 0 clears the template flag, 2 sets it
    std::int32_t pageMask = -1;  // -1: the capability mask
};

// Runs the selector modally: kOk when the user confirmed (the material is then stored as the
// next start, with the dialog's layout), kFail otherwise (result null, profile unchanged).
base::HResult ZMSShowMaterialSelector(const SelectorRequest& request);
// The same with start mode 0: the template flag is cleared.
base::HResult ZMSOpenMaterialSelector(const MaterialDesc* initial, MaterialDesc** result,
                                      database::CZDBDatabase* database, image::Bitmap* previewImage,
                                      std::string* name, Object_* const* targets,
                                      std::uint32_t targetCount, Material_** currentMaterial,
                                      CZMSCurrentViewState* viewStateHost, std::int32_t pageMask);

// The description the selector starts from without one: the profile's, else the default.
MaterialDesc StartingDescription();
// The default: blue, power 14, identity transforms with the colour word 0xFF00008C.
MaterialDesc DefaultSelectorDescription();

}  // namespace matselector
