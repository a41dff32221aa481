#pragma once
// A started engine and a few coloured models for the renders of the client layer.

#include <cstdlib>
#include <string>

#include "engine/geometry_fixtures.h"
#include "engine/picture_dump.h"
#include "engine_client/handles.h"

// The colour the renderer clears to when a scene has no background of its own.
inline constexpr image::Argb kDefaultBackground = 0xFF3A6EA5;

inline int Red(image::Argb c) {
    return (c >> 16) & 0xFF;
}
inline int Green(image::Argb c) {
    return (c >> 8) & 0xFF;
}
inline int Blue(image::Argb c) {
    return c & 0xFF;
}

// A cube from -1 to 1 in one colour.
inline zoruvis::zvhModelWrapper ColouredCube(float r, float g, float b, float a = 1) {
    zoruvis::zvhMaterialWrapper material(r, g, b, a);
    GeometryArrays cube = Cube();
    cube.parts[0].material = material.GetHandleAddRef();  // the model takes this reference
    Model_* model = new Model_();
    model->BuildFromArrays(std::move(cube), {});
    zoruvis::zvhModelWrapper wrapper;
    wrapper.Attach(model, false);
    return wrapper;
}

// The centre of the pixels that differ from the background; false when there are none.
inline bool DrawnCentre(const image::Bitmap& picture, float* x, float* y, int* count = nullptr) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            if (picture.at(column, row) != kDefaultBackground) {
                sx += column;
                sy += row;
                ++n;
            }
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    if (n == 0) {
        return false;
    }
    *x = static_cast<float>(sx / n);
    *y = static_cast<float>(sy / n);
    return true;
}
