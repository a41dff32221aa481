#include "engine/loaders/loaded_geometry.h"

#include <utility>

LoadedGeometry::LoadedGeometry(LoadedGeometry&& other) noexcept
    : vertices(std::move(other.vertices)),
      indices(std::move(other.indices)),
      parts(std::move(other.parts)),
      materials(std::move(other.materials)),
      materialImages(std::move(other.materialImages)),
      images(std::move(other.images)),
      lights(std::move(other.lights)),
      animation(std::exchange(other.animation, nullptr)) {}

LoadedGeometry& LoadedGeometry::operator=(LoadedGeometry&& other) noexcept {
    if (this != &other) {
        ReleaseAnimationRef(animation);
        vertices = std::move(other.vertices);
        indices = std::move(other.indices);
        parts = std::move(other.parts);
        materials = std::move(other.materials);
        materialImages = std::move(other.materialImages);
        images = std::move(other.images);
        lights = std::move(other.lights);
        animation = std::exchange(other.animation, nullptr);
    }
    return *this;
}

LoadedGeometry::~LoadedGeometry() {
    ReleaseAnimationRef(animation);
}
