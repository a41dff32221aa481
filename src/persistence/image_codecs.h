#pragma once
// The list of image codecs that file dialogs, texture loaders and savers and snapshot writers
// choose from, found by MIME type, file extension or format id.
//
// The list is a fixed table of what the image layer reads or writes, with the program's own
// entries in front of it: JPEG 2000 (under the MIME type "image/jpeg", so that it wins when
// present), WMF and EMF (list entries only: nothing reads or writes them).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/guid.h"
#include "platform/image/codec.h"

namespace persistence {

struct ImageCodecInfo {
    base::Guid clsid;
    base::Guid formatId;
    std::string codecName;
    std::string formatDescription;
    std::string filenameExtension;  // "*.JPG;*.JPEG"
    std::string mimeType;
    // What the image layer decodes or encodes for this entry; Unknown for list-only entries.
    image::ImageFormat format = image::ImageFormat::Unknown;
};

// The format id of TIFF entries.
base::Guid ImageFormatTiff();

enum class CodecDirection { Encoders, Decoders };

class CzoImageCodecs {
  public:
    // `wmfName` and `emfName` add the vector entries under those names when not empty; with
    // the low byte of `flags` 0 the TIFF entry is left out.
    CzoImageCodecs(CodecDirection direction, std::string_view wmfName, std::string_view emfName,
                   std::uint32_t flags, bool withJpeg2000);

    std::size_t size() const { return entries_.size(); }
    // Null when the index is past the list.
    const ImageCodecInfo* GetCodec(std::size_t index) const;
    const ImageCodecInfo* FindByFormatId(const base::Guid& formatId) const;
    const ImageCodecInfo* FindByClsid(const base::Guid& clsid) const;

    // The first entry whose MIME type equals `mimeType` exactly.
    std::optional<base::Guid> GetClsidByMimeType(std::string_view mimeType) const;
    // `extension` with its dot (".jpg"); letter case is ignored, and the extension must stand
    // whole in an entry's list ("*.JP" does not match "*.JPG").
    std::optional<base::Guid> GetClsidByExtension(std::string_view extension) const;

    // Appends, for every entry, its description, a NUL, its extension list and a NUL: the
    // description and pattern pairs of a file dialog's filter.
    void GetFilterString(std::string& text) const;
    // Appends the title, a NUL, every entry's extension list joined with ";", and a NUL.
    void GetAllImagesFilter(std::string_view title, std::string& text) const;

  private:
    std::vector<ImageCodecInfo> entries_;
};

// The CLSID of the PNG decoder.
const base::Guid& GetPngDecoderClsid();

}  // namespace persistence
