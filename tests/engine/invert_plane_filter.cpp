// A filter plug-in for the tests: inverts plane 0 (red) tile by tile, reporting its progress.

#include <cstring>
#include <vector>

#include "engine/filter_plugin.h"

namespace {

constexpr int kTile = 16;

// A property list: the word, version 0, the count, then the properties.
std::vector<uint8_t> MakePipl(uint32_t kind, uint16_t major, uint16_t minor) {
    std::vector<uint8_t> out;
    const auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    };
    const auto property = [&](uint32_t key, const std::vector<uint8_t>& data) {
        out.insert(out.end(), {'T', 'E', 'S', 'T'});
        u32(key);
        u32(0);
        u32(static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    };
    const auto pascal = [](const char* text) {
        std::vector<uint8_t> data{static_cast<uint8_t>(std::strlen(text))};
        data.insert(data.end(), text, text + std::strlen(text));
        return data;
    };
    u16(1);
    u32(0);
    u32(5);
    property(kPiplKeyKind, {static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8),
                            static_cast<uint8_t>(kind >> 16), static_cast<uint8_t>(kind >> 24)});
    property(kPiplKeyVersion, {static_cast<uint8_t>(minor), static_cast<uint8_t>(minor >> 8),
                               static_cast<uint8_t>(major), static_cast<uint8_t>(major >> 8)});
    const char entry[] = "InvertPlaneZero";
    property(kPiplKeyEntryPoint, std::vector<uint8_t>(entry, entry + sizeof entry));
    property(kPiplKeyCategory, pascal("Test"));
    property(kPiplKeyName, pascal("Invert red"));
    return out;
}

const std::vector<uint8_t> kPipls[] = {
    MakePipl(0x12345678, 4, 0),   // another kind: skipped
    MakePipl(kFilterKind, 4, 1),  // too new: skipped
    MakePipl(kFilterKind, 4, 0),
};

int tileIndex = 0;

bool NextTile(FilterRecord* record) {
    const int columns = (record->imageSize.h + kTile - 1) / kTile;
    const int rows = (record->imageSize.v + kTile - 1) / kTile;
    if (tileIndex >= columns * rows) {
        record->inRect = record->outRect = FilterRect{0, 0, 0, 0};
        return false;
    }
    FilterRect r;
    r.top = static_cast<int16_t>((tileIndex / columns) * kTile);
    r.left = static_cast<int16_t>((tileIndex % columns) * kTile);
    r.bottom = static_cast<int16_t>(r.top + kTile);  // the host clips the last tiles
    r.right = static_cast<int16_t>(r.left + kTile);
    record->inRect = record->outRect = r;
    record->inLoPlane = record->inHiPlane = 0;
    record->outLoPlane = record->outHiPlane = 0;
    record->progressProc(tileIndex, columns * rows);
    ++tileIndex;
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const uint8_t* ZenorFilterPipl(uint32_t index,
                                                                      uint32_t* size) {
    if (index >= sizeof kPipls / sizeof kPipls[0]) {
        return nullptr;
    }
    *size = static_cast<uint32_t>(kPipls[index].size());
    return kPipls[index].data();
}

__attribute__((visibility("default"))) void InvertPlaneZero(int16_t selector, FilterRecord* record,
                                                            intptr_t* data, int16_t* result) {
    *result = 0;
    switch (selector) {
        case kFilterSelectorParameters:
            ++*data;  // counts the parameter calls
            break;
        case kFilterSelectorStart:
            tileIndex = 0;
            NextTile(record);
            break;
        case kFilterSelectorContinue: {
            if (record->abortProc()) {
                *result = -128;
                break;
            }
            const int width = record->outRect.right - record->outRect.left;
            const int height = record->outRect.bottom - record->outRect.top;
            const auto* in = static_cast<const uint8_t*>(record->inData);
            auto* out = static_cast<uint8_t*>(record->outData);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    out[y * record->outRowBytes + x] =
                        static_cast<uint8_t>(255 - in[y * record->inRowBytes + x]);
                }
            }
            NextTile(record);
            break;
        }
        default:
            break;
    }
}

}  // extern "C"
