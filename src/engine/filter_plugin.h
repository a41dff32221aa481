#pragma once
/* The interface between the engine and image filter plug-ins.
 *
 * A filter is a shared object that exports two functions with C linkage:
 *
 *   const uint8_t* ZenorFilterPipl(uint32_t index, uint32_t* size);
 *       The property list of filter `index` (0, 1, ...), or null past the last. The list is
 *       little-endian: a 16-bit word, a 32-bit version (0), a 32-bit property count, then per
 *       property a 4-byte vendor, a 32-bit key, a 32-bit id, a 32-bit length and that many data
 *       bytes; the next property starts 16 + length bytes after the previous one. The host reads
 *       the keys below: the kind must be kFilterKind, "wx86" names the entry point, "vers" holds
 *       minor and major version (16 bits each; at most 4.0), "catg" and "name" are strings with
 *       a leading length byte.
 *
 *   void <entry point>(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);
 *       Called with the selectors below. `data` is the plug-in's own word, kept between calls;
 *       a negative result is an error and ends the run.
 *
 * Images cross as interleaved 8-bit planes: plane 0 red, 1 green, 2 blue, 3 alpha. The plug-in
 * asks for a rectangle and a plane range of the input and of the output in its record, then
 * calls advanceState; the host fills inData and outData (outData is written back at the next
 * advance). An empty input and output rectangle ends the run. Rectangles are clipped to the
 * image; a plane range outside 0 to 3 is refused. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kFilterSelectorAbout = 0,
    kFilterSelectorParameters = 1,
    kFilterSelectorPrepare = 2,
    kFilterSelectorStart = 3,
    kFilterSelectorContinue = 4,
    kFilterSelectorFinish = 5,
};

/* Property keys as 32-bit little-endian values, and the one filter kind. */
enum {
    kPiplKeyKind = 0x6B696E64,
    kPiplKeyEntryPoint = 0x77783836,
    kPiplKeyVersion = 0x76657273,
    kPiplKeyMode = 0x6D6F6465,
    kPiplKeyCategory = 0x63617467,
    kPiplKeyName = 0x6E616D65,
};
#define kFilterKind 0x3842464Du

enum {
    kFilterModeGrey = 1,
    kFilterModeRgb = 3,
};

/* Results besides 0. */
enum {
    kFilterErrorNoFilterRunning = -1,
    kFilterErrorBadPlaneRange = -50,
    kFilterErrorHandle = -109,
    kFilterErrorDisplay = -30100,
};

typedef struct FilterRect {
    int16_t top, left, bottom, right;
} FilterRect;

typedef struct FilterPoint {
    int16_t v, h;
} FilterPoint;

typedef struct FilterHandleRecord* FilterHandle;
typedef void* FilterBufferId;

typedef struct FilterBufferProcs {
    int16_t version; /* 2 */
    int16_t count;   /* 5 */
    int16_t (*allocate)(int32_t size, FilterBufferId* id);
    void* (*lock)(FilterBufferId id, uint8_t moveHigh);
    void (*unlock)(FilterBufferId id);
    void (*release)(FilterBufferId id);
    int32_t (*space)(void);
} FilterBufferProcs;

typedef struct FilterHandleProcs {
    int16_t version; /* 1 */
    int16_t count;   /* 8 */
    FilterHandle (*create)(int32_t size);
    void (*dispose)(FilterHandle handle);
    int32_t (*getSize)(FilterHandle handle);
    int16_t (*setSize)(FilterHandle handle, int32_t size);
    void* (*lock)(FilterHandle handle, uint8_t moveHigh);
    void (*unlock)(FilterHandle handle);
    void (*recoverSpace)(int32_t size);
    void (*disposeRegular)(FilterHandle handle);
} FilterHandleProcs;

/* Pixels the plug-in wants shown. */
typedef struct FilterPixelMap {
    FilterRect bounds;
    int32_t imageMode; /* kFilterModeGrey or kFilterModeRgb */
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
} FilterPixelMap;

/* Where shown pixels go: rows from the top, 0xAARRGGBB. */
typedef struct FilterDisplayTarget {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t rowPixels;
} FilterDisplayTarget;

typedef struct FilterRecord {
    int32_t serialNumber;
    uint8_t (*abortProc)(void);
    void (*progressProc)(int32_t done, int32_t total);
    FilterHandle parameters;

    FilterPoint imageSize;
    int16_t planes;
    FilterRect filterRect;
    uint8_t background[4];
    uint8_t foreground[4];
    int32_t maxSpace;
    int32_t bufferSpace;

    FilterRect inRect;
    int16_t inLoPlane, inHiPlane;
    FilterRect outRect;
    int16_t outLoPlane, outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;

    uint8_t haveMask;
    FilterRect maskRect;
    void* maskData;
    int32_t maskRowBytes;

    uint32_t hostSig;
    void (*hostProc)(int16_t selector, intptr_t* data);
    int16_t imageMode;
    int32_t imageHRes, imageVRes; /* 16.16 fixed, dots per inch */
    FilterPoint floatCoord;
    FilterPoint wholeSize;
    void* platformData; /* a FilterDisplayTarget* for displayPixels, or null */
    const FilterBufferProcs* bufferProcs;
    void (*processEvent)(void* event);
    int16_t (*displayPixels)(const FilterPixelMap* source, const FilterRect* rect, int32_t row,
                             int32_t column, void* target);
    const FilterHandleProcs* handleProcs;

    int16_t dummyPlaneValue;
    uint8_t supportsAbsolute;
    int16_t inLayerPlanes, inTransparencyMask;
    int16_t outLayerPlanes, outTransparencyMask;
    int16_t absLayerPlanes, absTransparencyMask;
    int16_t inPlaneBytes, outPlaneBytes;
    FilterPoint inTileSize, absTileSize, outTileSize, maskTileSize;
    int16_t depth;
    int16_t (*advanceState)(void);
} FilterRecord;

typedef void (*FilterEntryPoint)(int16_t selector, FilterRecord* record, intptr_t* data,
                                 int16_t* result);
typedef const uint8_t* (*FilterPiplFunction)(uint32_t index, uint32_t* size);

#ifdef __cplusplus
}
#endif
