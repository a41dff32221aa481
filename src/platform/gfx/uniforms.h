#pragma once
// The one uniform block every generated program reads. Its layout is std140 made only of
// vec4 and mat4 members, so this struct matches it byte for byte. Matrices are stored as the
// device holds them (rows of a row-vector matrix), which GLSL reads as the transpose; the
// shaders therefore write `M * v`.
//
// The transforms that change with every object are not in the block: they are plain uniforms
// of the vertex stage (`DrawTransforms`, in the same order of floats). A new block binding
// makes the driver take up the constants of every stage again, the pixel stage's included;
// a plain uniform of the vertex stage touches only that stage.

#include <cstdint>

namespace gfx::detail {

struct LightUniform {
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];     // camera space; w = range
    float direction[4];    // camera space, towards where the light shines; w = falloff
    float attenuation[4];  // constant, linear, quadratic
    float cone[4];         // cos(theta / 2), cos(phi / 2)
};

struct DrawTransforms {
    float world[16];
    float worldView[16];
    float normalMatrix[16];
};

// The vertex stage's uniforms of `DrawTransforms`, in its order.
inline constexpr const char* kDrawTransformNames[3] = {"world", "worldView", "normalMatrix"};

struct FixedUniforms {
    float projection[16];
    float textureMatrix[8][16];
    float clipPlanes[8][4];
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float globalAmbient[4];
    float textureFactor[4];
    float fogColor[4];
    float fogParams[4];  // start, end, material power, alpha reference (0 to 255)
    float viewport[4];   // x, y, width, height of the viewport in pixels
    float bump[8][4];    // 00, 01, 10, 11 of each stage's bump matrix
    LightUniform lights[8];
};

inline constexpr const char* kUniformBlockName = "Fixed";

}  // namespace gfx::detail
