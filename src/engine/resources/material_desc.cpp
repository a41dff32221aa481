#include "engine/resources/material_desc.h"

#include "platform/base/text_encoding.h"

namespace {

math::Mat4 ZeroMatrix() {
    math::Mat4 m;
    for (auto& row : m.m) {
        for (float& element : row) {
            element = 0;
        }
    }
    return m;
}

bool NamesEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return base::AsciiEqualNoCase(*a, *b);
}

}  // namespace

MaterialDesc ZeroedMaterialDesc() {
    MaterialDesc desc;
    for (TexTransformBlock* block : {&desc.baseTransform, &desc.bumpTransform,
                                     &desc.reflectionTransform, &desc.objectTransform}) {
        block->matrix = ZeroMatrix();
    }
    return desc;
}

TexTransformBlock InitialisedTransformBlock() {
    TexTransformBlock block;
    block.addressU = kAddressWrap;
    block.addressV = kAddressWrap;
    return block;
}

void InitMaterialDesc(MaterialDesc& desc) {
    desc = MaterialDesc{};
    for (TexTransformBlock* block :
         {&desc.baseTransform, &desc.bumpTransform, &desc.reflectionTransform}) {
        *block = InitialisedTransformBlock();
    }
    desc.objectTransform = TexTransformBlock{};
}

bool MaterialDescsEqual(const MaterialDesc& a, const MaterialDesc& b) {
    if (&a == &b) {
        return true;
    }
    if (!(a.colours == b.colours)) {
        return false;
    }
    if (!NamesEqual(a.name, b.name) || !NamesEqual(a.baseTextureName, b.baseTextureName) ||
        !NamesEqual(a.bumpSourceName, b.bumpSourceName) ||
        !NamesEqual(a.reflectionMapName, b.reflectionMapName) ||
        !NamesEqual(a.modelName, b.modelName)) {
        return false;
    }
    if (a.reflectionStrength != b.reflectionStrength || a.bumpStrength != b.bumpStrength) {
        return false;
    }
    const auto optionBytes = [](const MaterialDesc& d) {
        return std::array<bool, 9>{d.keepColourUnderTexture,
                                   d.alphaTest,
                                   d.twoSided,
                                   d.hasTemplateRules,
                                   d.bumpFromBaseTexture,
                                   d.hasBaseTransform,
                                   d.hasBumpTransform,
                                   d.hasReflectionTransform,
                                   d.additiveReflection};
    };
    if (optionBytes(a) != optionBytes(b) || a.templateRules != b.templateRules) {
        return false;
    }
    if (!(a.baseTransform == b.baseTransform) || !(a.bumpTransform == b.bumpTransform) ||
        !(a.reflectionTransform == b.reflectionTransform) ||
        !(a.objectTransform == b.objectTransform)) {
        return false;
    }
    return a.optionByte == b.optionByte && a.environmentMode == b.environmentMode &&
           a.transparent == b.transparent && a.transparency == b.transparency;
}
