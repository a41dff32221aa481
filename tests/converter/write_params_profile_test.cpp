// The container write settings of the three conversion kinds in the profile.

#include <gtest/gtest.h>

#include <cstring>

#include "converter/document/write_params_profile.h"
#include "platform/base/profile.h"

namespace converter {
namespace {

using database::p3d::TextureHiding;
using database::p3d::WriteParams;

WriteParams EditedParams(std::uint32_t bits) {
    WriteParams params;
    params.positionBits = bits;
    params.blendWeightBits = 5;
    params.textureBits = 7;
    params.ignoreUntexturedUvs = true;
    params.favorSmallSize = true;
    params.textureQuality = 0.1f;  // not exact in decimal: its bits must come back all the same
    params.geometrySizeThreshold = 12.5f;
    params.creaseAngle = 0.7853982f;
    params.creaseAngleOn = 1;
    params.textureHiding = TextureHiding::Folders;
    params.valid = 0x1 | 0x10 | 0x80;
    return params;
}

void ExpectSameFields(const WriteParams& a, const WriteParams& b) {
    EXPECT_EQ(a.positionBits, b.positionBits);
    EXPECT_EQ(a.blendWeightBits, b.blendWeightBits);
    EXPECT_EQ(a.textureBits, b.textureBits);
    EXPECT_EQ(a.ignoreUntexturedUvs, b.ignoreUntexturedUvs);
    EXPECT_EQ(a.nonLocalPathsAbsolute, b.nonLocalPathsAbsolute);
    EXPECT_EQ(a.favorSmallSize, b.favorSmallSize);
    EXPECT_EQ(std::memcmp(&a.textureQuality, &b.textureQuality, sizeof(float)), 0);
    EXPECT_EQ(a.geometrySizeThreshold, b.geometrySizeThreshold);
    EXPECT_EQ(std::memcmp(&a.creaseAngle, &b.creaseAngle, sizeof(float)), 0);
    EXPECT_EQ(a.creaseAngleOn, b.creaseAngleOn);
    EXPECT_EQ(a.textureHiding, b.textureHiding);
    EXPECT_EQ(a.valid, b.valid);
}

TEST(WriteParamsProfile, EachKindComesBackUnderItsOwnKeys) {
    base::Profile profile;
    const WriteParams single = EditedParams(6);
    WriteParams directory = EditedParams(14);
    directory.nonLocalPathsAbsolute = true;
    directory.textureHiding = TextureHiding::WholePaths;
    ASSERT_TRUE(SaveWriteParams(profile, ConversionKind::SingleObject, single));
    ASSERT_TRUE(SaveWriteParams(profile, ConversionKind::Directory, directory));

    WriteParams single2, directory2, untouched;
    LoadWriteParams(profile, ConversionKind::SingleObject, single2);
    LoadWriteParams(profile, ConversionKind::Directory, directory2);
    LoadWriteParams(profile, ConversionKind::Default, untouched);
    ExpectSameFields(single2, single);
    ExpectSameFields(directory2, directory);
    ExpectSameFields(untouched, WriteParams{});

    EXPECT_EQ(profile.GetString(kWriteParamsSection, "SingleObject.XYZBitCnt"), "6");
    EXPECT_EQ(profile.GetString(kWriteParamsSection, "Directory.XYZBitCnt"), "14");
    EXPECT_FALSE(profile.GetString(kWriteParamsSection, "XYZBitCnt"));
}

TEST(WriteParamsProfile, StoredValuesAreClampedAndGarbageIsIgnored) {
    const base::Profile profile = base::Profile::FromText(
        "[P3DParams]\n"
        "XYZBitCnt=99\n"
        "UVBitCnt=-3\n"
        "jpegCompression=5\n"
        "geoSizeIncThreshold=1e9\n"
        "SharpEdgeThreshold=wide\n"
        "SharpEdgeOpt=7\n"
        "TextureHideOpts=9\n"
        "valid=-1\n");
    WriteParams params;
    params.valid = 0x4000;  // a scene section of the caller's, never the profile's
    LoadWriteParams(profile, ConversionKind::Default, params);
    EXPECT_EQ(params.positionBits, 16u);
    EXPECT_EQ(params.textureBits, 4u);
    EXPECT_EQ(params.blendWeightBits, 10u) << "missing keys keep the value";
    EXPECT_EQ(params.textureQuality, 1.0f);
    EXPECT_EQ(params.geometrySizeThreshold, 100.0f);
    EXPECT_EQ(params.creaseAngle, 0.5235988f) << "text that is no number keeps the value";
    EXPECT_EQ(params.creaseAngleOn, 2u);
    EXPECT_EQ(params.textureHiding, TextureHiding::WholePaths);
    EXPECT_EQ(params.valid, 0x4000u | kStoredValidBits);
}

}  // namespace
}  // namespace converter
