#include "platform/image/jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace image {
namespace {

constexpr std::uint8_t kBoxSignature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
constexpr int kMaxLayers = 100;

Error Fail(const std::string& why) {
    return Error{"JPEG-2000 image: " + why + "."};
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// The library's first error message, kept for the user.
struct Messages {
    std::string error;

    void Attach(opj_codec_t* codec) {
        opj_set_error_handler(codec, &Messages::OnError, this);
        opj_set_warning_handler(codec, &Messages::Ignore, nullptr);
        opj_set_info_handler(codec, &Messages::Ignore, nullptr);
    }
    std::string Or(const std::string& fallback) const { return error.empty() ? fallback : error; }

    static void OnError(const char* message, void* self) {
        auto* messages = static_cast<Messages*>(self);
        if (messages->error.empty() && message) {
            messages->error = message;
            while (!messages->error.empty() &&
                   (messages->error.back() == '\n' || messages->error.back() == '.')) {
                messages->error.pop_back();
            }
        }
    }
    static void Ignore(const char*, void*) {}
};

// --- reading from a span ---

struct SpanSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

OPJ_SIZE_T ReadSpan(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* source = static_cast<SpanSource*>(user);
    const std::size_t left = source->bytes.size() - source->position;
    if (left == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t count = std::min<std::size_t>(size, left);
    std::memcpy(buffer, source->bytes.data() + source->position, count);
    source->position += count;
    return count;
}

OPJ_OFF_T SkipSpan(OPJ_OFF_T count, void* user) {
    auto* source = static_cast<SpanSource*>(user);
    const auto target = static_cast<std::int64_t>(source->position) + count;
    const auto clamped =
        std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(source->bytes.size()));
    const OPJ_OFF_T moved = clamped - static_cast<std::int64_t>(source->position);
    source->position = static_cast<std::size_t>(clamped);
    return moved == count ? count : -1;
}

OPJ_BOOL SeekSpan(OPJ_OFF_T offset, void* user) {
    auto* source = static_cast<SpanSource*>(user);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > source->bytes.size()) {
        return OPJ_FALSE;
    }
    source->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

Stream OpenInput(SpanSource& source) {
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) {
        return stream;
    }
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), source.bytes.size());
    opj_stream_set_read_function(stream.get(), &ReadSpan);
    opj_stream_set_skip_function(stream.get(), &SkipSpan);
    opj_stream_set_seek_function(stream.get(), &SeekSpan);
    return stream;
}

// --- writing to a vector ---

struct VectorSink {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

OPJ_SIZE_T WriteVector(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* sink = static_cast<VectorSink*>(user);
    if (sink->position + size > sink->bytes.size()) {
        sink->bytes.resize(sink->position + size);
    }
    std::memcpy(sink->bytes.data() + sink->position, buffer, size);
    sink->position += size;
    return size;
}

OPJ_OFF_T SkipVector(OPJ_OFF_T count, void* user) {
    auto* sink = static_cast<VectorSink*>(user);
    const auto target = static_cast<std::int64_t>(sink->position) + count;
    if (target < 0) {
        return -1;
    }
    sink->position = static_cast<std::size_t>(target);
    if (sink->position > sink->bytes.size()) {
        sink->bytes.resize(sink->position);
    }
    return count;
}

OPJ_BOOL SeekVector(OPJ_OFF_T offset, void* user) {
    auto* sink = static_cast<VectorSink*>(user);
    if (offset < 0) {
        return OPJ_FALSE;
    }
    sink->position = static_cast<std::size_t>(offset);
    if (sink->position > sink->bytes.size()) {
        sink->bytes.resize(sink->position);
    }
    return OPJ_TRUE;
}

// --- decoding ---

OPJ_CODEC_FORMAT CodecFor(std::span<const std::uint8_t> bytes) {
    const bool box = bytes.size() >= sizeof kBoxSignature &&
                     std::memcmp(bytes.data(), kBoxSignature, sizeof kBoxSignature) == 0;
    return box ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
}

struct Opened {
    Codec codec;
    Stream stream;
    Image image;
};

Result<Jpeg2000Info> Open(SpanSource& source, Opened& opened, Messages& messages) {
    opened.codec.reset(opj_create_decompress(CodecFor(source.bytes)));
    opened.stream = OpenInput(source);
    if (!opened.codec || !opened.stream) {
        return Fail("out of memory");
    }
    messages.Attach(opened.codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(opened.codec.get(), &parameters)) {
        return Fail(messages.Or("the decoder cannot be set up"));
    }
    opj_image_t* image = nullptr;
    if (!opj_read_header(opened.stream.get(), opened.codec.get(), &image)) {
        opj_image_destroy(image);
        return Fail(messages.Or("the header cannot be read"));
    }
    opened.image.reset(image);
    const std::int64_t width = std::int64_t{image->x1} - image->x0;
    const std::int64_t height = std::int64_t{image->y1} - image->y0;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        return Fail("the size " + std::to_string(width) + " x " + std::to_string(height) +
                    " is not supported");
    }
    if (image->numcomps < 1 || image->numcomps > 4) {
        return Fail(std::to_string(image->numcomps) + " components are not supported");
    }
    return Jpeg2000Info{static_cast<int>(width), static_cast<int>(height),
                        static_cast<int>(image->numcomps)};
}

// Reads component values scaled to 0..255, sampling subsampled components at the nearest
// position.
class ComponentReader {
  public:
    ComponentReader(const opj_image_t& image, int index) : component_(image.comps[index]) {
        if (!usable()) {
            return;
        }
        if (component_.sgnd) {
            offset_ = 1 << (component_.prec - 1);
        }
        maximum_ = (std::int64_t{1} << component_.prec) - 1;
        const std::int64_t dx = std::max<std::int64_t>(1, component_.dx);
        const std::int64_t dy = std::max<std::int64_t>(1, component_.dy);
        left_ = (std::int64_t{image.x0} + dx - 1) / dx;
        top_ = (std::int64_t{image.y0} + dy - 1) / dy;
        imageLeft_ = image.x0;
        imageTop_ = image.y0;
        dx_ = dx;
        dy_ = dy;
    }

    bool usable() const {
        return component_.data && component_.w > 0 && component_.h > 0 && component_.prec >= 1 &&
               component_.prec <= 16;
    }

    int At(int x, int y) const {
        std::int64_t column = (imageLeft_ + x) / dx_ - left_;
        std::int64_t row = (imageTop_ + y) / dy_ - top_;
        column = std::clamp<std::int64_t>(column, 0, component_.w - 1);
        row = std::clamp<std::int64_t>(row, 0, component_.h - 1);
        const std::int64_t raw = component_.data[row * component_.w + column] + offset_;
        const std::int64_t value = std::clamp<std::int64_t>(raw, 0, maximum_);
        return static_cast<int>((value * 255 + maximum_ / 2) / maximum_);
    }

  private:
    const opj_image_comp_t& component_;
    std::int64_t offset_ = 0;
    std::int64_t maximum_ = 255;
    std::int64_t left_ = 0, top_ = 0, imageLeft_ = 0, imageTop_ = 0, dx_ = 1, dy_ = 1;
};

std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

Bitmap ToBitmap(const opj_image_t& image, const Jpeg2000Info& info) {
    Bitmap bitmap(info.width, info.height);
    std::vector<ComponentReader> readers;
    for (int i = 0; i < info.components; ++i) {
        readers.emplace_back(image, i);
    }
    const bool colour = info.components >= 3;
    const bool hasAlpha = info.components == 2 || info.components == 4;
    const bool luminanceChrominance = colour && image.color_space == OPJ_CLRSPC_SYCC;
    for (int y = 0; y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            const std::uint8_t alpha =
                hasAlpha ? static_cast<std::uint8_t>(readers[info.components - 1].At(x, y)) : 255;
            if (!colour) {
                const auto grey = static_cast<std::uint8_t>(readers[0].At(x, y));
                bitmap.at(x, y) = MakeArgb(alpha, grey, grey, grey);
                continue;
            }
            const int c0 = readers[0].At(x, y);
            const int c1 = readers[1].At(x, y);
            const int c2 = readers[2].At(x, y);
            if (luminanceChrominance) {
                const double cb = c1 - 128.0, cr = c2 - 128.0;
                bitmap.at(x, y) =
                    MakeArgb(alpha, ToByte(c0 + 1.402 * cr),
                             ToByte(c0 - 0.344136 * cb - 0.714136 * cr), ToByte(c0 + 1.772 * cb));
            } else {
                bitmap.at(x, y) =
                    MakeArgb(alpha, static_cast<std::uint8_t>(c0), static_cast<std::uint8_t>(c1),
                             static_cast<std::uint8_t>(c2));
            }
        }
    }
    return bitmap;
}

// --- encoding ---

int UsableResolutions(int wanted, int width, int height) {
    int resolutions = std::clamp(wanted, 1, 33);
    while (resolutions > 1 && (1 << (resolutions - 1)) > std::min(width, height)) {
        --resolutions;
    }
    return resolutions;
}

Image BuildImage(const Bitmap& bitmap, bool withAlpha) {
    const int count = withAlpha ? 4 : 3;
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (int i = 0; i < count; ++i) {
        parameters[i].dx = 1;
        parameters[i].dy = 1;
        parameters[i].w = static_cast<OPJ_UINT32>(bitmap.width);
        parameters[i].h = static_cast<OPJ_UINT32>(bitmap.height);
        parameters[i].prec = 8;
        parameters[i].sgnd = 0;
    }
    Image image(opj_image_create(static_cast<OPJ_UINT32>(count), parameters, OPJ_CLRSPC_SRGB));
    if (!image) {
        return image;
    }
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(bitmap.width);
    image->y1 = static_cast<OPJ_UINT32>(bitmap.height);
    if (withAlpha) {
        image->comps[3].alpha = 1;
    }
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        const Argb pixel = bitmap.pixels[i];
        image->comps[0].data[i] = RedOf(pixel);
        image->comps[1].data[i] = GreenOf(pixel);
        image->comps[2].data[i] = BlueOf(pixel);
        if (withAlpha) {
            image->comps[3].data[i] = AlphaOf(pixel);
        }
    }
    return image;
}

}  // namespace

Result<Jpeg2000Info> ReadJpeg2000Info(std::span<const std::uint8_t> bytes) {
    SpanSource source{bytes};
    Opened opened;
    Messages messages;
    return Open(source, opened, messages);
}

Result<DecodedJpeg2000> DecodeJpeg2000(std::span<const std::uint8_t> bytes) {
    SpanSource source{bytes};
    Opened opened;
    Messages messages;
    Result<Jpeg2000Info> info = Open(source, opened, messages);
    if (!info) {
        return Error{info.error()};
    }
    if (!opj_decode(opened.codec.get(), opened.stream.get(), opened.image.get()) ||
        !opj_end_decompress(opened.codec.get(), opened.stream.get())) {
        return Fail(messages.Or("the code stream cannot be decoded"));
    }
    const opj_image_t& image = *opened.image;
    if (image.numcomps != static_cast<OPJ_UINT32>(info->components)) {
        return Fail("the component count changed while decoding");
    }
    for (int i = 0; i < info->components; ++i) {
        if (!ComponentReader(image, i).usable()) {
            return Fail("component " + std::to_string(i) + " holds no usable samples");
        }
    }
    DecodedJpeg2000 decoded;
    decoded.info = *info;
    decoded.image.format =
        CodecFor(bytes) == OPJ_CODEC_JP2 ? ImageFormat::Jp2 : ImageFormat::Jpeg2000CodeStream;
    decoded.image.bitmap = ToBitmap(image, *info);
    return decoded;
}

Jpeg2000Encoding Jpeg2000Encoding::Lossless() {
    Jpeg2000Encoding encoding;
    encoding.reversible = true;
    encoding.layerRates = {0.16f, 0.34f, 0.51f, 0.68f, 0.85f, 1.0f};
    return encoding;
}

Jpeg2000Encoding Jpeg2000Encoding::Lossy(float rate) {
    Jpeg2000Encoding encoding;
    encoding.reversible = false;
    encoding.layerRates.clear();
    for (int k = 1; k <= 6; ++k) {
        encoding.layerRates.push_back(static_cast<float>(k) * rate / 6);
    }
    return encoding;
}

Result<std::vector<std::uint8_t>> EncodeJpeg2000(const Bitmap& bitmap,
                                                 const Jpeg2000Encoding& encoding) {
    if (bitmap.empty()) {
        return Fail("an empty image cannot be written");
    }
    if (encoding.layerRates.empty() ||
        encoding.layerRates.size() > static_cast<std::size_t>(kMaxLayers)) {
        return Fail("between 1 and 100 quality layers are needed");
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = static_cast<int>(encoding.layerRates.size());
    float previousRatio = 0;
    for (std::size_t i = 0; i < encoding.layerRates.size(); ++i) {
        const float rate = encoding.layerRates[i];
        if (!(rate > 0)) {
            return Fail("a layer rate must be above 0");
        }
        // The library counts a layer by its compression ratio; 0 lets it take everything.
        const float ratio = rate >= 1 ? 0 : 1 / rate;
        if (i > 0 && (previousRatio == 0 || (ratio != 0 && ratio > previousRatio))) {
            return Fail("layer rates must grow from layer to layer");
        }
        parameters.tcp_rates[i] = ratio;
        previousRatio = ratio;
    }
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = encoding.reversible ? 0 : 1;
    parameters.numresolution = UsableResolutions(encoding.resolutions, bitmap.width, bitmap.height);
    parameters.prog_order = encoding.progressionByResolution ? OPJ_RLCP : OPJ_LRCP;
    if (encoding.packetMarkers) {
        parameters.csty |= 0x02 | 0x04;  // start of packet, end of packet header
    }
    parameters.tcp_mct = 1;

    Image image = BuildImage(bitmap, encoding.withAlpha);
    Codec codec(opj_create_compress(encoding.boxFormat ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!image || !codec || !stream) {
        return Fail("out of memory");
    }
    Messages messages;
    messages.Attach(codec.get());
    VectorSink sink;
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), &WriteVector);
    opj_stream_set_skip_function(stream.get(), &SkipVector);
    opj_stream_set_seek_function(stream.get(), &SeekVector);
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()) ||
        !opj_start_compress(codec.get(), image.get(), stream.get()) ||
        !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
        return Fail(messages.Or("the encoder failed"));
    }
    return std::move(sink.bytes);
}

}  // namespace image
