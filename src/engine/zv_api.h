#pragma once
// The engine's flat API. Every function returns an HRESULT: kOk on success, kFail when the
// engine is not started or a needed object is missing, kInvalidArg for a null required
// argument. Functions that need a started engine test that first, before any argument.
//
// Handles are counted engine objects; a Release function takes the address of the caller's
// handle and always nulls it. Memory that the engine hands out (strings, blobs, arrays) comes
// from one allocator and goes back through any of the ZVFree functions.

#include <cstddef>
#include <cstdint>

#include <string>

#include "engine/core/engine_root.h"
#include "engine/core/start_params.h"
#include "engine/filter_plugin.h"
#include "engine/loaders/loader.h"
#include "engine/render/render_api.h"
#include "engine/render/scene_pick.h"
#include "engine/resources/background_blob.h"
#include "engine/resources/material_desc.h"
#include "engine/resources/texture_sources.h"
#include "platform/base/result.h"
#include "platform/base/zoru_vector.h"
#include "platform/gfx/types.h"
#include "platform/image/bitmap.h"
#include "platform/math/types.h"

class BackBuffer_;
class Background_;
class CellGraph_;
class DeviceWindow;
class Light_;
class Material_;
class Model_;
class Object_;
class PSFilter_;
class Texture_;
class View_;
struct AnimationStruct_TYP;
struct ExtraRecord;
struct ModelInfo;
struct PlaneSettings;
struct ViewDesc;
namespace geometry_block {
struct GeometryAnalysis;
}

// --- Image filter plug-ins -------------------------------------------------------------------

// Loads a filter. `status` gets 0, the system's error number when the library cannot be
// loaded, or -1 when it carries no usable property list (then kFail and a null handle).
// Category and name, when asked for, are fresh copies (free with ZVFreeImageFilterNames).
base::HResult ZVLoadImageFilter(const char* fileName, char** category, char** name,
                                PSFilter_** filter, std::int32_t* status);
base::HResult ZVFreeImageFilterNames(char** category, char** name);
base::HResult ZVReleaseImageFilter(PSFilter_** filter);
// Runs a filter over a copy of a 32-bit image (B, G, R, A bytes, rows of `rowBytes`). The copy
// with the result comes back in `result` (free with ZVFreeArray), also when the plug-in fails.
// kFail when the plug-in's result is negative; `pluginResult` gets that result.
using ZVFilterProgress = bool (*)(float progress, std::uint32_t cookie);
base::HResult ZVApplyImageFilter(PSFilter_* filter, std::uint8_t reuseParameters,
                                 ZVFilterProgress progress, std::uint32_t cookie,
                                 const std::uint8_t* pixels, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t rowBytes,
                                 std::uint8_t** result, std::int32_t* pluginResult);

// --- Memory handed out by the engine ---------------------------------------------------------

// Frees a string or name list and nulls the pointer; a null address is accepted.
base::HResult ZVFreeString(char** text);
// Frees an array and nulls the pointer; S_OK for a null array.
base::HResult ZVFreeArray(std::uint8_t** array);

// --- Engine root and life cycle ---------------------------------------------------------------

// Zero is the default of every field.
base::HResult ZVInitStartParams(StartParams* params);
// The first start builds the engine (null: all defaults); later ones only count and return the
// first one's result. kOk when the device layer started, else its status (0xFFFFFFFF: no
// driver, 0xFFFFFFFE: no usable adapter or device); a failed start still has to be stopped.
base::HResult ZVStart(const StartParams* params);
// kFail when no engine runs; the stop that matches the last start destroys the engine.
base::HResult ZVStop();
// Marks every device for a reset to its window before its next frame.
base::HResult ZVResetDevices();
// The main back buffer's width and height.
base::HResult ZVGetDeviceInfo(std::uint32_t* width, std::uint32_t* height);
// Whether the main device, as it stands, can draw planar shadows: they are drawn through the
// stencil buffer, so its depth surface must have stencil bits.
base::HResult ZVCanDrawShadows(bool* usable);
// Exchanges the process-wide option byte with the caller's; needs no started engine.
base::HResult ZVSwapGlobalOption(std::uint8_t* option);

// Storage for 4 x 4 float matrices on 16-byte boundaries; null when memory is exhausted.
math::Mat4* AllocAlignedMatrix();
math::Mat4* AllocAlignedMatrixArray(std::size_t count);
void FreeAlignedMatrix(math::Mat4* matrix);

// --- Back buffers -----------------------------------------------------------------------------

// A back buffer over a window's client area. `status` gets 0, or -8 when the client rectangle
// cannot be read (then kFail and a null handle).
base::HResult ZVCreateBackBuffer(const DeviceWindow* window, BackBuffer_** backBuffer,
                                 std::int32_t* status);
// The same, bound to a monitor; -3 when the monitor is not known.
base::HResult ZVCreateBackBufferOnAdapter(const DeviceWindow* window, std::uint32_t monitor,
                                          BackBuffer_** backBuffer, std::int32_t* status);
base::HResult ZVBackBufferAddRef(BackBuffer_* backBuffer);
base::HResult ZVReleaseBackBuffer(BackBuffer_** backBuffer);
base::HResult ZVGetBackBufferSize(BackBuffer_* backBuffer, std::uint32_t* width,
                                  std::uint32_t* height);

// --- Counted objects --------------------------------------------------------------------------

// AddRef accepts null. Release takes the address of the handle (null address: kInvalidArg),
// drops one reference when the handle is set and always nulls it.
base::HResult ZVTextureAddRef(Texture_* texture);
base::HResult ZVMaterialAddRef(Material_* material);
base::HResult ZVReleaseTexture(Texture_** texture);
base::HResult ZVReleaseMaterial(Material_** material);
// Releases each non-null part of an array the engine handed out, then the array.
base::HResult ZVReleasePartArray(LoadedPart_*** parts, std::uint32_t count);
base::HResult ZVFreeBlob(std::uint8_t** blob);
base::HResult ZVFreePointerArray(const void*** array);

// --- Loaders and the loaded-part cache --------------------------------------------------------

// Registers a loader of a kind, first in the list with `priority`.
base::HResult ZVCreateLoader(std::uint32_t kind, const LoaderDescStruct_TYP* desc,
                             std::uint8_t priority, Loader_** loader);
base::HResult ZVReleaseLoader(Loader_** loader);
// Parked parts of the kind are dropped and its cached blocks are no longer found.
base::HResult ZVRemoveFromLoadCache(std::uint32_t kind);
// Option 0 keeps loaded file bytes in memory; an index from 5 on is kInvalidArg.
base::HResult ZVSetEngineOption(std::uint32_t index, std::uint8_t value);
// The part's block: its size, its bytes (null once freed) and its resolved name, each optional;
// all zero for a part without a block.
base::HResult ZVGetLoadedPartData(LoadedPart_* part, std::uint32_t* size, const std::uint8_t** data,
                                  const char** resolvedName);
base::HResult ZVSetLoadedPartName(LoadedPart_* part, const char* name);
// Copies of the requested and the resolved name (free with ZVFreeTextureFileName); either out
// may be null when only the other is wanted.
base::HResult ZVGetTextureFileName(LoadedPart_* part, char** requestName, char** resolvedName);
base::HResult ZVFreeTextureFileName(char** requestName, char** resolvedName);
// Installs the callback that hears of every texture and material made from loaded data; kFail
// when one is installed and the new one is not null (null clears it).
base::HResult ZVSetTextureWriteProtectCallback(PartCreatedCallback callback);
// A copy of the name the part was loaded under (free with ZVFreeString).
base::HResult ZVGetPartSourceName(LoadedPart_* part, char** name);
base::HResult ZVSetPartUserObject(LoadedPart_* part, std::uint32_t key, PartUserObject* object);
base::HResult ZVGetPartUserObject(LoadedPart_* part, std::uint32_t key, PartUserObject** object);

// --- Textures ---------------------------------------------------------------------------------

base::HResult ZVCreateTextureFromFile(const char* fileName, const TextureLoadParams* params,
                                      Texture_** texture);
base::HResult ZVCreateTextureFromMemory(const std::uint8_t* bytes, std::uint32_t size,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name);
// As ZVCreateTextureFromMemory; 8-bit bitmap files come out upside down.
base::HResult ZVCreateTextureFromImageMemory(const std::uint8_t* bytes, std::uint32_t size,
                                             const TextureLoadParams* params, Texture_** texture,
                                             const char* name);
base::HResult ZVCreateTextureFromBitmap(const image::Bitmap* bitmap,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name);
base::HResult ZVCreateTextureFromPixels(const void* pixels, const std::uint32_t* palette,
                                        std::uint32_t width, std::uint32_t height,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name);
// A 1 x 1 texture of the colour 0x00BBGGRR, shared by name.
base::HResult ZVCreateTextureFromLoaderData(std::uint32_t colour, Texture_** texture,
                                            const char* name);
// Format 60 (V8U8), 61 (L6V5U5) or 62 (X8L8V8U8).
base::HResult ZVCreateBumpMapTexture(Texture_* texture, Texture_** bumpMap, std::uint32_t format);
base::HResult ZVGetTextureSize(Texture_* texture, std::uint32_t* width, std::uint32_t* height);
base::HResult ZVTextureHasAlpha(Texture_* texture, std::uint8_t* hasAlpha);
base::HResult ZVSetTextureWriteProtect(Texture_* texture, std::uint8_t protect);
base::HResult ZVGetTextureWriteProtect(Texture_* texture, std::uint8_t* protect);
// Whether the source turned the image upside down.
base::HResult ZVGetTextureFlag(Texture_* texture, std::uint8_t* flipped);
base::HResult ZVGetTextureImage(Texture_* texture, image::Bitmap* bitmap);
// The texture search path: ";"-separated directories (null clears them) and the recursive flag.
base::HResult ZVSetTextureDirectory(const char* directories, std::uint8_t recursive);

// --- Material descriptions (no started engine needed) -----------------------------------------

base::HResult ZVCreateMaterialDesc(Material_* material, MaterialDesc** desc);
base::HResult ZVGetMaterialDesc(Material_* material, MaterialDesc* desc);
base::HResult ZVCopyMaterialDesc(const MaterialDesc* source, MaterialDesc* destination);
base::HResult ZVFreeMaterialDesc(MaterialDesc** desc);
base::HResult ZVClearMaterialDesc(MaterialDesc* desc);
base::HResult ZVCompareMaterialDescs(const MaterialDesc* a, const MaterialDesc* b,
                                     std::uint8_t* equal);
base::HResult ZVMaterialDescToBlob(const MaterialDesc* desc, std::uint8_t** blob,
                                   std::uint32_t* size);
base::HResult ZVMaterialDescFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                     MaterialDesc** desc);
base::HResult ZVMaterialDescFromBlobInPlace(const std::uint8_t* blob, std::uint32_t size,
                                            MaterialDesc* desc);

// --- Materials --------------------------------------------------------------------------------

base::HResult ZVCreateMaterial(float r, float g, float b, float a, Material_** material);
base::HResult ZVCreateMaterialFromD3D(const MaterialColours* colours, Texture_* baseTexture,
                                      Material_** material);
// The texture goes to the reflection map when `environment` is set, else to the base texture.
base::HResult ZVCreateMaterialWithTextures(const MaterialColours* colours, Texture_* texture,
                                           std::uint8_t keepColour, std::uint8_t twoSided,
                                           std::uint8_t alphaTest, std::uint8_t environment,
                                           Material_** material);
base::HResult ZVCreateMaterialFromDesc(const MaterialDesc* desc, Material_** material);
// A material that lays the picture of a projected backdrop (kinds 2, 1002 to 1004) onto the
// object as the view sees it, unshaded by the lights; beyond the picture the object shows the
// backdrop's colour. Part, face and the view word are not read. kInvalidArg for a missing
// object, view, backdrop or out; kFail for another kind or a backdrop without a picture.
base::HResult ZVCreateProjectedMaterial(Object_* object, std::uint32_t part, std::uint32_t face,
                                        std::uint32_t viewWord, View_* view, Background_* projector,
                                        Material_** out);
// A material blob file, or an image file as the base texture of a default material.
base::HResult ZVCreateMaterialFromFile(const char* path, Material_** material);
base::HResult ZVSetMaterialDesc(const MaterialDesc* desc, Material_* material);
// Slots 0 base texture, 1 reflection map, 2 bump map, 3 bump source; others are ignored.
base::HResult ZVGetMaterialTexture(Material_* material, std::uint32_t slot, Texture_** texture);
base::HResult ZVSetMaterialTexture(Material_* material, std::uint32_t slot, Texture_* texture);
base::HResult ZVCompareMaterials(Material_* a, Material_* b, std::uint8_t* same);
base::HResult ZVGetMaterialFactor(Material_* material, std::uint8_t* transparent,
                                  float* transparency);
base::HResult ZVGetMaterialTimeBase(Material_* material, float* seconds);
base::HResult ZVSetMaterialTimeBase(Material_* material, float seconds);
base::HResult ZVSetMaterialDirectory(const char* directories, std::uint8_t recursive);
base::HResult ZVGetTexEffectCount(std::uint32_t* count);
base::HResult ZVGetTexEffectInfo(std::uint32_t index, std::uint32_t* count, const float** defaults,
                                 const float** minimums, const float** maximums);

// The material list blob "ZOMA". Texture names pass through `mapNames` when given.
class MaterialNameMapper {
  public:
    virtual std::string MapTextureName(const std::string& name) = 0;

  protected:
    ~MaterialNameMapper() = default;
};
base::HResult ZVMaterialsToBlob(Material_* const* materials, std::uint32_t count,
                                std::uint8_t** blob, std::uint32_t* size,
                                MaterialNameMapper* mapNames);
// An array of `count` material references (empty entries null), freed with ZVReleasePartArray.
base::HResult ZVCreateMaterialsFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                        Material_*** materials, std::uint32_t* count,
                                        std::uint32_t* consumed);
// Pointers into the blob's name table (no copies), freed with ZVFreePointerArray.
base::HResult ZVGetMaterialsBlobTextureNames(const std::uint8_t* blob, std::uint32_t size,
                                             const char*** names, std::uint32_t* count);

// --- Background blobs -------------------------------------------------------------------------

base::HResult InitBackgroundSettings(BackgroundSettings* settings);
// True when the magic matches and the blob fits its own sizes; `consumed` gets the bytes read.
bool ZVLoadBackgroundBlob(const std::uint8_t* blob, std::uint32_t size,
                          BackgroundSettings* settings, std::uint32_t* consumed);
// A new copy holding one reference of each of its textures.
base::HResult ZVCopyBackgroundSettings(const BackgroundSettings* settings,
                                       BackgroundSettings** copy);
// Releases the texture references and frees the block; null is accepted.
base::HResult ZVFreeBackgroundDesc(BackgroundSettings** settings);
base::HResult ZVBackgroundSettingsToBlob(const BackgroundSettings* settings, std::uint8_t** blob,
                                         std::uint32_t* size, BackgroundNameVisitor* visitor);
base::HResult ZVCreateBackgroundHeader(const BackgroundSettings* settings, std::uint8_t** blob,
                                       std::uint32_t* size);
base::HResult ZVFillSettingsBlock(const std::uint8_t* record, std::uint32_t size,
                                  BackgroundSettings* settings);

// --- Picking through a view ------------------------------------------------------------------

// The object that the ray through `point` (normalised: x and y from -1 to +1, y growing
// downwards) meets first, or last with `farthest`; with cells, only objects the view sees
// through them. kInvalidArg without a view, result or point. The result's material carries a
// reference for the caller.
base::HResult ZVPickObjects(bool farthest, View_* view, std::uint32_t reserved,
                            std::uint32_t pickOption, CellGraph_* cells, std::uint32_t objectCount,
                            Object_* const* objects, const math::Vec3* point,
                            std::uint32_t pickFlags, PickResult* result);
// As ZVPickObjects for the nearest hit at a point in screen coordinates of the context's window.
base::HResult ZVPickAtWindowPoint(const PickViewContext* context, std::uint32_t objectCount,
                                  Object_* const* objects, std::int32_t screenX,
                                  std::int32_t screenY, std::uint32_t pickFlags,
                                  PickResult* result);

// --- Backgrounds -------------------------------------------------------------------------------

// A new backdrop built from the settings (null: an all-zero block); engine check first.
base::HResult ZVCreateBackground(const BackgroundSettings* settings, Background_** background);
// Reads a "ZVBG" blob of `size` bytes and builds its backdrop; kFail for a blob that does not
// read. `consumed` gets the bytes read.
base::HResult ZVCreateBackgroundFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                         Background_** background, std::uint32_t* consumed);
// Drops one reference and nulls the handle (a null handle is accepted).
base::HResult ZVReleaseBackground(Background_** background);
base::HResult ZVReleaseCountedBlock(Background_** block);
// The backdrop's settings as a new block holding one reference of each of its textures.
base::HResult ZVCopyBackgroundDesc(const Background_* background, BackgroundSettings** copy);
// The backdrop's settings as a "ZVBG" blob (free with ZVFreeArray).
base::HResult ZVBackgroundDescToBlob(const Background_* background, std::uint8_t** blob,
                                     std::uint32_t* size, BackgroundNameVisitor* visitor);

// --- Models ------------------------------------------------------------------------------------

base::HResult ZVModelAddRef(Model_* model);
base::HResult ZVReleaseModel(Model_** model);
base::HResult ZVGetModelPartCount(Model_* model, std::uint32_t* count);
// The part's material with a reference added (null when it has none); kFail past the parts.
base::HResult ZVGetModelPartMaterial(Model_* model, std::uint32_t part, Material_** material);
// Replaces part i's material by a clone with template i applied, for i below both counts
// (engine check; kInvalidArg for a count of 0).
base::HResult ZVSetModelMaterials(Model_* model, Material_* const* templates, std::uint32_t count);
base::HResult ZVGetModelBoundingBox(Model_* model, math::Vec3* min, math::Vec3* max);
base::HResult ZVGetModelFlipFlag(Model_* model, std::uint8_t* flag);
base::HResult ZVGetModelFlag(Model_* model, std::uint8_t* flag);
// The model's light sources; with `records`, a copy (free with ZVFreeArray) in which a rotated
// model's x and y are negated.
base::HResult ZVGetModelLightSources(Model_* model, std::uint32_t* count, float** records);
// Keeps a copy of a list of NUL-terminated names ended by an empty one (null: no list).
base::HResult ZVSetModelNameList(Model_* model, const char* list);
// Growth of the model's objects from the ratios a / b (width) and c / d (height) at time 0 to
// full size at `endTime`.
base::HResult ZVSetModelGrowth(Model_* model, float a, float b, float c, float d, float endTime);
// "*.e3d;...": the file patterns of models the engine opens (with `extended`, also 3DS and
// projects). The text is a fresh copy (free with ZVFreeString).
base::HResult ZVGetSupportedFileFilter(std::uint8_t extended, char** text);

// A named value of a model.
struct ModelProperty {
    std::string name;
    std::string value;
};
// Replaces the model's properties by those of the collection, in its order (engine check).
base::HResult ZVSetModelProperties(Model_* model,
                                   const base::IzoruVector<ModelProperty>* properties);

// Statistics of the built geometry (0xFFFFFFF7 for a model without), and the matrix that fits the
// model into the cube from -1 to 1. Either output may be null.
base::HResult ZVGetModelInfo(Model_* model, ModelInfo* info, math::Mat4* fit);
// Appends the addresses of each part's two reference slots; returns the part count.
std::uint32_t ZVVisitModelPartMaterials(Model_* model, base::IzoruVector<void**>* slots);
// Part i's slots take entries 2i and 2i + 1; false unless there are two entries per part.
bool ZVSetModelPartMaterials(Model_* model, std::uint32_t count,
                             const base::IzoruVector<void*>* slots);
// The directories searched for object files (as given; null clears them). kFail when no
// engine runs or no object-file loader is registered.
base::HResult ZVSetModelFileExtensions(const char* directories, std::uint8_t flag);

// Extra records: copies in and out, or the blob form (see geometry/extra_record.h).
base::HResult ZVSetModelExtraRecords(Model_* model, const ExtraRecord* records,
                                     std::uint32_t count);
base::HResult ZVSetModelExtraRecordsFromBlob(Model_* model, const std::uint8_t* blob,
                                             std::uint32_t size);
// Either pair of outputs may be null. Free records with ZVFreeModelExtraRecords, the blob with
// ZVFreeBlob.
base::HResult ZVGetModelExtraRecords(Model_* model, ExtraRecord** records, std::uint32_t* count,
                                     std::uint8_t** blob, std::uint32_t* size);
base::HResult ZVHasModelExtraRecords(Model_* model, std::uint8_t* has);
base::HResult ZVFreeModelExtraRecords(std::uint32_t count, ExtraRecord** records,
                                      std::uint8_t** second);
// Moves each record's position by `matrix` and its flagged vectors as directions.
base::HResult ZVTransformVertices(ExtraRecord* records, std::uint32_t count,
                                  const math::Mat4* matrix);

// Part planes and mirror planes.
base::HResult ZVGetModelPartPlane(Model_* model, std::uint32_t part, std::uint32_t face,
                                  math::Plane* plane);
base::HResult ZVGetModelPartMirror(Model_* model, std::uint32_t part, std::uint32_t* kind,
                                   PlaneSettings* settings);
base::HResult ZVSetModelPartMirror(Model_* model, std::uint32_t part, std::uint32_t kind,
                                   const PlaneSettings* settings);

// Recomputes the normals so that faces meeting at up to `angle` radians share them (angles
// below 0 or above 2 pi / 3 give pi / 6). With `smoothed` the result is a new model.
base::HResult ZVSmoothModel(Model_* model, float angle, Model_** smoothed);
// One model from the placed objects' geometry (limits 0 select 65280); with `mergeParts`, parts
// of equal materials and planes become one. A count of 0 gives a null model and kOk.
base::HResult ZVCreateModelFromSource(Object_* const* objects, std::uint32_t count,
                                      std::uint32_t vertexLimit, std::uint32_t faceLimit,
                                      Model_** model, std::uint8_t mergeParts);

// The model's geometry as a geometry block (geometry_block.h) in a new engine block, freed with
// ZVFreeBlob. Bit widths of 0 select 12, 10 and 10; with `detectUntextured` parts whose material
// has no base texture store no texture coordinates. kFail for a model without geometry.
base::HResult ZVSaveModelGeometry(Model_* model, std::uint32_t positionBits,
                                  std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                  std::uint8_t detectUntextured, float creaseAngle,
                                  std::uint8_t** block, std::uint32_t* size);
// The same; the encoding has no use for `option`, which callers of the wider form pass.
base::HResult ZVSaveModelGeometryEx(Model_* model, std::uint32_t positionBits,
                                    std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                    std::uint8_t detectUntextured, float creaseAngle,
                                    std::uint32_t option, std::uint8_t** block,
                                    std::uint32_t* size);
// A model from a geometry block; `modelFlags` bit 0 keeps the computed normals unsmoothed. The
// animation, when given, is the model's (it takes a reference of its own). kInvalidArg for a null
// block, a zero size or a null output; the decoder's result otherwise.
base::HResult ZVCreateModelFromData(const std::uint8_t* block, std::uint32_t size,
                                    std::uint8_t modelFlags, AnimationStruct_TYP* animation,
                                    Model_** model);
// As ZVCreateModelFromData, telling `progress` how far the build is (0 to 1) between its steps and
// chunks, on the calling thread, often enough for a window to stay painted. Its false stops the
// build: kAbort, and no model.
using ZVBuildProgress = bool (*)(float done, void* cookie);
base::HResult ZVCreateModelFromDataWithProgress(const std::uint8_t* block, std::uint32_t size,
                                                std::uint8_t modelFlags,
                                                AnimationStruct_TYP* animation,
                                                ZVBuildProgress progress, void* cookie,
                                                Model_** model);

// --- Object files ----------------------------------------------------------------------------

// Loads an object file through the loader registry; the format is recognised by content ("ZO3D"
// and "Z3DD" object containers, SP3D files, X data, 3DS chunk files, compressed compact bodies,
// ZCO and LMO blobs, raw mesh containers). kFail when no format matches, -2 for a 3DS file
// without `allow3ds`. The output is nulled first and holds one reference on success.
base::HResult ZVLoadModelEx2(const char* name, std::uint8_t useCache, std::uint8_t allow3ds,
                             std::uint8_t modelFlags, Model_** model);
base::HResult ZVLoadModelEx(const char* name, std::uint8_t useCache, std::uint8_t allow3ds,
                            Model_** model);
// With the cache and 3DS files.
base::HResult ZVLoadModel(const char* name, Model_** model);

// A typed data chunk of a model: its type, its bytes and their size.
struct TypedDataChunk {
    std::uint32_t id = 0;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
};

// Object containers ("Z3DD", raw mesh containers): a copy of the name list (free with
// ZVFreeString; null for other object blobs and for an empty list), kFail for data that is no
// object blob. `rawContainer`, when given, tells whether it was a raw mesh container.
base::HResult ZVGetObjectBlobEmbeddedData(const std::uint8_t* blob, std::uint32_t size,
                                          std::uint8_t* rawContainer, char** names);
// A copy of the container with its name list replaced (free with ZVFreeBuffer); kFail for other
// data and for a container whose list is empty.
base::HResult ZVGetObjectBlobNamedData(const std::uint8_t* blob, std::uint32_t size,
                                       const char* names, std::uint8_t** out,
                                       std::uint32_t* outSize);
// A "Z3DD" container of the model (free with ZVFreeBuffer): its geometry block stored with the
// given bits (ZVSaveModelGeometry), the name list of its material files (null for none) and its
// animation. ZVSaveModelToBlob stores positions in 15 bits, texture coordinates in 14, no
// texture coordinates for untextured parts, and smooths at pi / 6.
base::HResult ZVSaveModelToBlobEx(Model_* model, const char* names, std::uint32_t positionBits,
                                  std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                  std::uint8_t detectUntextured, float creaseAngle,
                                  std::uint8_t** blob, std::uint32_t* size);
base::HResult ZVSaveModelToBlob(Model_* model, const char* names, std::uint8_t** blob,
                                std::uint32_t* size);
// The index of a geometry block: its size and header in bits, its model records (the light
// records), and each chunk's place in bits with what its decoder finds (free with
// ZVFreeGeometryData). kFail and no index for a block under 12 bytes, with an unknown magic or
// shorter than its minimum size.
base::HResult ZVParseGeometryBlob(const std::uint8_t* blob, std::uint32_t size,
                                  geometry_block::GeometryAnalysis** index);
base::HResult ZVFreeGeometryData(geometry_block::GeometryAnalysis** index);
// The model's typed data chunks as an array of views into the model (free with ZVFreeArray);
// null and 0 without any.
base::HResult ZVGetModelDataEntries(Model_* model, TypedDataChunk** entries, std::uint32_t* count);

// --- Animations ----------------------------------------------------------------------------------

// A "ZOAN" blob of version 1 or 2; kFail (and null) for anything else or a blob cut short.
base::HResult ZVLoadAnimationFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                      AnimationStruct_TYP** animation, std::uint32_t* storedSize);
// Free the blob with ZVFreeBuffer.
base::HResult ZVSaveAnimationToBlob(const AnimationStruct_TYP* animation, std::uint8_t** blob,
                                    std::uint32_t* size);
// The packed block that travels as entry 20 beside the model (free with ZVFreeBuffer): one
// part-track entry per model part, taken from the animation's table at the part's number.
base::HResult ZVSaveAnimationToPackedBlock(const AnimationStruct_TYP* animation, Model_* model,
                                           std::uint8_t** block, std::uint32_t* size);
base::HResult ZVFreeBuffer(std::uint8_t** buffer);
base::HResult ZVReleaseAnimation(AnimationStruct_TYP** animation);
// Adds a reference for the caller; null when the model has none.
base::HResult ZVGetModelAnimation(Model_* model, AnimationStruct_TYP** animation);
// The model takes a reference (null removes its animation); part tracks are found as before.
base::HResult ZVSetModelAnimation(Model_* model, AnimationStruct_TYP* animation);
// kFail without any key.
base::HResult ZVGetAnimationTimeRange(const AnimationStruct_TYP* animation, float* first,
                                      float* last);
// A chunk of type 20 is a packed animation block that replaces the model's animation (a block
// that yields none removes it; no bytes: nothing happens); any other chunk is stored with the
// model.
base::HResult ZVApplyModelAnimation(Model_* model, const TypedDataChunk* chunk);

// --- Objects -----------------------------------------------------------------------------------

// A new object placing the model (engine check).
base::HResult ZVCreateObject(Model_* model, Object_** object, const math::Mat4* placement);
base::HResult ZVCloneObject(Object_** clone, Object_* object);
base::HResult ZVObjectAddRef(Object_* object);
base::HResult ZVReleaseObject(Object_** object);
base::HResult ZVGetObjectModel(Object_* object, Model_** model);

// Placement: the caller's matrix, kept apart from the world matrix (which includes the
// half-turn of a rotated model and the growth).
base::HResult ZVSetObjectTransform(Object_* object, const math::Mat4* placement);
base::HResult ZVSetObjectTransformRaw(Object_* object, const math::Mat4* placement);
base::HResult ZVGetObjectTransform(Object_* object, math::Mat4* placement);
// The world matrix without the growth.
base::HResult ZVGetObjectWorldMatrix(Object_* object, math::Mat4* world);

// Materials of parts. Arrays of materials are freed with ZVReleasePartArray.
base::HResult ZVGetObjectMaterials(Object_* object, Material_*** materials, std::uint32_t* count);
base::HResult ZVGetObjectPartMaterial(Object_* object, std::uint32_t part, Material_** material,
                                      std::uint8_t* isModels);
base::HResult ZVSetObjectPartMaterial(Object_* object, std::uint32_t part, Material_* material);
base::HResult ZVReplaceObjectMaterial(Object_* object, std::uint32_t materialIndex,
                                      Material_* material);
base::HResult ZVSetObjectPartListMaterial(Object_* object, Material_* material,
                                          const std::uint32_t* parts, std::uint32_t count);
base::HResult ZVModifyObjectMaterial(Object_* object, Material_* current, Material_* material);
base::HResult ZVSetObjectMaterial(Object_* object, Material_* material);

// Reflection and shadow records, one per part id.
base::HResult ZVAddObjectReflection(Object_* object, std::uint32_t part, std::uint32_t value,
                                    const math::Plane* plane);
base::HResult ZVAddObjectReflectionAtFace(Object_* object, std::uint32_t part, std::uint32_t face);
base::HResult ZVAddObjectShadow(Object_* object, std::uint32_t part, std::uint32_t value,
                                const float* values, std::uint8_t flag);
base::HResult ZVRemoveObjectReflection(Object_* object, std::uint32_t part);
base::HResult ZVRemoveObjectShadow(Object_* object, std::uint32_t part);
// New arrays of the records' part ids and values (and flags), freed with ZVFreeShadowLists.
base::HResult ZVGetObjectReflections(Object_* object, std::uint32_t* count, std::uint32_t** parts,
                                     std::uint32_t** values);
base::HResult ZVGetObjectShadows(Object_* object, std::uint32_t* count, std::uint32_t** parts,
                                 std::uint32_t** values, std::uint8_t** flags);
// The light at one of the model's light sources: kFail for a slot past the model's light-source
// count; null when none is set. Get adds a reference; Set holds one and releases the light it
// replaces.
base::HResult ZVGetObjectLight(Object_* object, std::uint32_t slot, Light_** light);
base::HResult ZVSetObjectLight(Object_* object, std::uint32_t slot, Light_* light);
base::HResult ZVHasObjectShadowsOrReflections(Object_* object, std::uint8_t* hasShadows,
                                              std::uint8_t* hasReflections);
base::HResult ZVFreeShadowLists(std::uint32_t** parts, std::uint32_t** values,
                                std::uint8_t** flags);

// Queries.
base::HResult ZVGetObjectBoundingBox(Object_* object, math::Vec3* min, math::Vec3* max);
base::HResult ZVGetObjectVertices(Object_* object, base::IzoruVector<math::Vec3>* collector);
// Any output may be null; the plane needs the three positions.
base::HResult ZVGetObjectFace(Object_* object, std::uint32_t part, std::uint32_t face,
                              math::Vec3* p0, math::Vec3* p1, math::Vec3* p2, math::Vec2* uv0,
                              math::Vec2* uv1, math::Vec2* uv2, math::Plane* plane);

// Drawing settings.
base::HResult ZVGetObjectChangedFlag(Object_* object, std::uint8_t* changed);
base::HResult ZVSetObjectBrightness(Object_* object, std::uint8_t on, float factor);
base::HResult ZVSetObjectBillboard(Object_* object, std::uint8_t on);
// The blend factor, clamped to 0..1.
base::HResult ZVSetObjectAlpha(Object_* object, float factor);
// Restarts the object's animation at `time` seconds.
base::HResult ZVSetObjectAnimationTime(Object_* object, float time);
// Releases every object of the collection and empties it.
base::HResult ReleaseObjectCollection(base::IzoruVector<Object_*>* collection);

// --- Views -------------------------------------------------------------------------------------

// A view looking from `eye` at `target`, its window `width` x `height` (in the plane of the
// target for a perspective view).
base::HResult ZVCreateView(const math::Vec3* eye, const math::Vec3* target, const math::Vec3* up,
                           std::uint8_t orthographic, float width, float height, float nearPlane,
                           float farPlane, View_** view);
base::HResult ZVCreateViewFromDesc(const ViewDesc* desc, View_** view);
// Orthographic, from (0, 0, 1) at the origin, window (-1, 1, 1, -1), near 0, far 1.
base::HResult ZVCreateDefaultView(View_** view);
base::HResult ZVViewAddRef(View_* view);
base::HResult ZVReleaseView(View_** view);
base::HResult ZVGetViewWindow(View_* view, float* left, float* right, float* top, float* bottom);
base::HResult ZVSetViewCamera(View_* view, const math::Vec3* eye, const math::Vec3* target,
                              const math::Vec3* up);
base::HResult ZVGetViewCamera(View_* view, math::Vec3* eye, math::Vec3* target, math::Vec3* up);
base::HResult ZVSetViewDesc(View_* view, const ViewDesc* desc);
base::HResult ZVGetViewDesc(View_* view, ViewDesc* desc);
base::HResult ZVGetViewProjectionMatrix(View_* view, math::Mat4* matrix);
base::HResult ZVGetInverseViewProjectionMatrix(View_* view, math::Mat4* matrix);
// value x height / width of the client rectangle; kFail (and 0) for an empty rectangle.
base::HResult ZVScaleByViewportAspect(View_* view, const gfx::Rect* rect, float value, float* out);
base::HResult ZVScaleByInverseViewportAspect(View_* view, const gfx::Rect* rect, float value,
                                             float* out);
// Brings width and height to the rectangle's aspect, growing one side (grow) or shrinking one.
base::HResult ZVFitToViewportAspect(View_* view, const gfx::Rect* rect, std::uint8_t grow,
                                    float* width, float* height);
// Places the camera so that the model points appear at the screen points (normalised
// coordinates). 1 to 3 points are fitted directly, 4 or more by pose estimation (focal 0 searches
// for the best focal length). `focalOut` gets the focal length in half-window units.
base::HResult ZVNavigateView(std::uint32_t count, const math::Vec3* modelPoints,
                             const math::Vec2* screenPoints, std::uint8_t keepOrientation,
                             View_* view, float focal, float* focalOut);
