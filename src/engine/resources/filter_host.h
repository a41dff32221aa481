#pragma once
// The host of image filter plug-ins (see engine/filter_plugin.h): loads a filter's shared
// object and its property list, offers the host callbacks and drives the selector sequence over
// a copy of a 32-bit image.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/filter_plugin.h"

// What a property list says about a filter.
struct PiplInfo {
    std::string entryPoint;
    std::string category;
    std::string name;
};
// Parses one property list; nullopt for anything malformed, another kind, or a version above
// 4.0. Every length is checked against the bytes given.
std::optional<PiplInfo> ParsePipl(std::span<const std::uint8_t> bytes);

using FilterProgressCallback = bool (*)(float progress, std::uint32_t cookie);

class PSFilter_ {
  public:
    // Loads the library; `status()` is 0 when a usable filter was found, an error number when
    // the library could not be loaded, -1 when it carries no usable property list.
    explicit PSFilter_(const std::string& fileName);
    virtual ~PSFilter_();
    PSFilter_(const PSFilter_&) = delete;
    PSFilter_& operator=(const PSFilter_&) = delete;

    std::int32_t status() const { return status_; }
    const std::string& category() const { return info_.category; }
    const std::string& name() const { return info_.name; }

    // Runs the filter over `pixels` (B, G, R, A bytes per pixel, rows of `rowBytes`) into
    // `work`, a copy of the same size that receives the result. Returns the plug-in's result.
    std::int16_t Apply(bool reuseParameters, FilterProgressCallback progress, std::uint32_t cookie,
                       const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t rowBytes, std::uint8_t* work);

    // Host side of the callbacks, for the filter being run.
    std::int16_t AdvanceState();
    void Progress(std::int32_t done, std::int32_t total);
    bool Abort();

  private:
    std::int16_t Call(std::int16_t selector);
    void PrepareRecord();
    std::int16_t RunParameters();
    std::int16_t RunPrepare();
    std::int16_t Run();
    void FreeBuffers();

    // Run parameters.
    const std::uint8_t* source_ = nullptr;
    std::uint8_t* work_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t rowBytes_ = 0;
    FilterProgressCallback callback_ = nullptr;
    std::uint32_t cookie_ = 0;
    float progress_ = 0;
    bool stopRequested_ = false;

    FilterRecord record_{};
    intptr_t data_ = 0;
    void* module_ = nullptr;
    FilterEntryPoint entry_ = nullptr;
    bool recordPrepared_ = false;
    FilterHandle parameters_ = nullptr;
    PiplInfo info_;
    std::int32_t status_ = -1;

    std::uint8_t* inBuffer_ = nullptr;
    std::uint8_t* outBuffer_ = nullptr;
    FilterRect keptOutRect_{};
    std::int16_t keptOutLo_ = 0;
    std::int16_t keptOutHi_ = 0;
};
