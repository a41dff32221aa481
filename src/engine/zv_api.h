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

#include "engine/filter_plugin.h"
#include "platform/base/result.h"

class PSFilter_;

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
