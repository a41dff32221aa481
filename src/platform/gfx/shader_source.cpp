// GLSL for a shader key: the fixed-function vertex stage (transforms, lighting, coordinate
// generation, fog distance) and the pixel stage (texture stages, specular, alpha test, fog).

#include <string>

#include "platform/gfx/shader_key.h"
#include "platform/gfx/types.h"

namespace gfx::detail {
namespace {

constexpr const char* kUniformBlock = R"(
struct Light {
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
    vec4 position;
    vec4 direction;
    vec4 attenuation;
    vec4 cone;
};
layout(std140) uniform Fixed {
    mat4 projection;
    mat4 textureMatrix[8];
    vec4 clipPlanes[8];
    vec4 materialDiffuse;
    vec4 materialAmbient;
    vec4 materialSpecular;
    vec4 materialEmissive;
    vec4 globalAmbient;
    vec4 textureFactor;
    vec4 fogColor;
    vec4 fogParams;
    vec4 viewport;
    vec4 bump[8];
    Light lights[8];
};
)";

std::string N(unsigned value) {
    return std::to_string(value);
}

bool Pretransformed(std::uint32_t fvf) {
    return (fvf & fvf::kPositionMask) == fvf::kXyzRhw;
}

// A material colour from its source: the material, or a vertex colour.
std::string SourceColor(std::uint8_t source, const char* material) {
    switch (static_cast<MaterialSource>(source)) {
        case MaterialSource::Color1:
            return "a_diffuse";
        case MaterialSource::Color2:
            return "a_specular";
        default:
            return material;
    }
}

std::string CoordinateInput(const StageKey& stage) {
    const std::string a = "a_tex" + N(stage.coordSet);
    switch (stage.coordSource) {
        case CoordSource::CameraPosition:
            return "vec4(P, 1.0)";
        case CoordSource::Reflection:
            return "vec4(reflectionVector, 1.0)";
        case CoordSource::Set:
            break;
    }
    if (stage.coordSet == 0xFF) {
        return "vec4(0.0)";
    }
    // A coordinate of n components enters the texture matrix with a 1 after it.
    switch (stage.coordFloats) {
        case 1:
            return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
        case 3:
            return "vec4(" + a + ".xyz, 1.0)";
        case 4:
            return a;
        default:
            return "vec4(" + a + ".xy, 1.0, 0.0)";
    }
}

std::string LightTerm(const ShaderKey& key, unsigned i) {
    const std::string l = "lights[" + N(i) + "]";
    const auto type = static_cast<LightType>(key.lightTypes[i]);
    std::string s = "    {\n        vec3 L;\n        float att = 1.0;\n";
    if (type == LightType::Directional) {
        s += "        L = -" + l + ".direction.xyz;\n";
    } else {
        s += "        vec3 toLight = " + l + ".position.xyz - P;\n";
        s += "        float d = length(toLight);\n";
        s += "        L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);\n";
        s += "        if (d > " + l + ".position.w) {\n            att = 0.0;\n        } else {\n";
        s += "            vec3 k = " + l + ".attenuation.xyz;\n";
        s += "            att = 1.0 / max(k.x + k.y * d + k.z * d * d, 1e-30);\n        }\n";
        if (type == LightType::Spot) {
            s += "        float rho = dot(-L, " + l + ".direction.xyz);\n";
            s += "        vec2 cone = " + l + ".cone.xy;\n";
            s += "        float falloff = " + l + ".direction.w;\n";
            s += "        float spot = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 :\n";
            s += "            (falloff == 0.0 ? 1.0 : pow((rho - cone.y) / (cone.x - cone.y), "
                 "falloff)));\n";
            s += "        att *= spot;\n";
        }
    }
    s += "        ambientSum += " + l + ".ambient.rgb * att;\n";
    s += "        float ndl = dot(Nn, L);\n";
    s += "        if (ndl > 0.0) {\n";
    s += "            diffuseSum += " + l + ".diffuse.rgb * (ndl * att);\n";
    if (key.specular) {
        s += "            vec3 H = normalize(L + V);\n";
        s += "            float ndh = max(dot(Nn, H), 0.0);\n";
        // A power of 0 gives the full specular colour (pow(0, 0) is undefined in GLSL).
        s += "            float shine = fogParams.z > 0.0 ? pow(ndh, fogParams.z) : 1.0;\n";
        s += "            specularSum += " + l + ".specular.rgb * (shine * att);\n";
    }
    s += "        }\n    }\n";
    return s;
}

bool NeedsEyeSpace(const ShaderKey& key) {
    if (key.lighting || key.fog != FogKind::None) {
        return true;
    }
    for (unsigned s = 0; s < key.stageCount; ++s) {
        if (key.stages[s].usesTexture && key.stages[s].coordSource != CoordSource::Set) {
            return true;
        }
    }
    return false;
}

bool NeedsReflection(const ShaderKey& key) {
    for (unsigned s = 0; s < key.stageCount; ++s) {
        if (key.stages[s].usesTexture && key.stages[s].coordSource == CoordSource::Reflection) {
            return true;
        }
    }
    return false;
}

std::string Interpolation(const ShaderKey& key) {
    return key.flat ? "flat " : "";
}

std::string VertexShader(const ShaderKey& key) {
    const std::uint32_t fvf = key.fvf;
    const bool pretransformed = Pretransformed(fvf);
    const bool hasNormal = (fvf & fvf::kNormal) != 0;
    const bool hasDiffuse = (fvf & fvf::kDiffuse) != 0;
    const bool hasSpecular = (fvf & fvf::kSpecular) != 0;
    const unsigned sets = (fvf & fvf::kTexCountMask) >> fvf::kTexCountShift;

    std::string s = "#version 330 core\n";
    s += kUniformBlock;
    s += "uniform mat4 world;\nuniform mat4 worldView;\nuniform mat4 normalMatrix;\n";
    s += "layout(location = 0) in vec4 a_position;\n";
    if (hasNormal) {
        s += "layout(location = 1) in vec3 a_normal;\n";
    }
    if (hasDiffuse) {
        s += "layout(location = 2) in vec4 a_diffuse;\n";
    }
    if (hasSpecular) {
        s += "layout(location = 3) in vec4 a_specular;\n";
    }
    for (unsigned t = 0; t < sets && t < 8; ++t) {
        s += "layout(location = " + N(4 + t) + ") in vec4 a_tex" + N(t) + ";\n";
    }
    s += Interpolation(key) + "out vec4 v_diffuse;\n";
    s += Interpolation(key) + "out vec4 v_specular;\n";
    for (unsigned t = 0; t < key.stageCount; ++t) {
        if (key.stages[t].usesTexture) {
            s += "out vec4 v_tex" + N(t) + ";\n";
        }
    }
    s += "out float v_fog;\n";
    s += "void main() {\n";
    s += "    float depth = 1.0;\n";
    if (pretransformed) {
        // Pixel centres sit at integer coordinates; OpenGL puts them at half pixels.
        s += "    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n";
        s += "    vec2 ndc = (a_position.xy + 0.5 - viewport.xy) * 2.0 / viewport.zw - 1.0;\n";
        s += "    gl_Position = vec4(ndc * w, (2.0 * a_position.z - 1.0) * w, w);\n";
        s += "    depth = w;\n";
    } else {
        s += "    vec4 pos = vec4(a_position.xyz, 1.0);\n";
        s += "    vec4 eye = worldView * pos;\n";
        s += "    vec4 clip = projection * eye;\n";
        // Rows are stored from the top, so y is turned over; depth runs 0 to 1.
        s += "    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n";
        if (key.clipMask != 0) {
            s += "    vec4 worldPos = world * pos;\n";
            for (unsigned i = 0; i < 8; ++i) {
                if (key.clipMask & (1u << i)) {
                    s += "    gl_ClipDistance[" + N(i) + "] = dot(clipPlanes[" + N(i) +
                         "], worldPos);\n";
                }
            }
        }
        if (NeedsEyeSpace(key)) {
            // A world matrix may leave w other than 1 (a shadow's flattening does): the eye-space
            // point is the divided one, as the projected position is.
            s += "    vec3 P = eye.w != 0.0 ? eye.xyz / eye.w : eye.xyz;\n";
            // The distance in front of the camera, whichever way the view space's z runs.
            s += "    depth = abs(P.z);\n";
            s += std::string("    vec3 Nc = ") +
                 (hasNormal ? "mat3(normalMatrix) * a_normal" : "vec3(0.0)") + ";\n";
            s += "    vec3 Nn = dot(Nc, Nc) > 0.0 ? normalize(Nc) : Nc;\n";
        }
        if (NeedsReflection(key)) {
            s += std::string("    vec3 incident = ") +
                 (key.localViewer ? "dot(P, P) > 0.0 ? normalize(P) : vec3(0.0, 0.0, 1.0)"
                                  : "vec3(0.0, 0.0, 1.0)") +
                 ";\n";
            s += "    vec3 reflectionVector = reflect(incident, Nn);\n";
        }
    }

    if (key.lighting) {
        if (!key.normalizeNormals) {
            // Without normalisation a scaled world scales the lighting, as it should.
            s += "    Nn = Nc;\n";
        }
        s += std::string("    vec3 V = ") +
             (key.localViewer ? "dot(P, P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0)"
                              : "vec3(0.0, 0.0, -1.0)") +
             ";\n";
        s += "    vec3 ambientSum = vec3(0.0);\n";
        s += "    vec3 diffuseSum = vec3(0.0);\n";
        s += "    vec3 specularSum = vec3(0.0);\n";
        for (unsigned i = 0; i < 8; ++i) {
            if (key.lightTypes[i] != 0) {
                s += LightTerm(key, i);
            }
        }
        s += "    vec4 Cd = " + SourceColor(key.diffuseSource, "materialDiffuse") + ";\n";
        s += "    vec4 Ca = " + SourceColor(key.ambientSource, "materialAmbient") + ";\n";
        s += "    vec4 Cs = " + SourceColor(key.specularSource, "materialSpecular") + ";\n";
        s += "    vec4 Ce = " + SourceColor(key.emissiveSource, "materialEmissive") + ";\n";
        s += "    vec3 lit = Ce.rgb + Ca.rgb * (globalAmbient.rgb + ambientSum) + Cd.rgb * "
             "diffuseSum;\n";
        s += "    v_diffuse = clamp(vec4(lit, Cd.a), 0.0, 1.0);\n";
        s += "    v_specular = clamp(vec4(Cs.rgb * specularSum, 0.0), 0.0, 1.0);\n";
    } else {
        s += std::string("    v_diffuse = ") + (hasDiffuse ? "a_diffuse" : "vec4(1.0)") + ";\n";
        s += std::string("    v_specular = ") + (hasSpecular ? "a_specular" : "vec4(0.0)") + ";\n";
    }

    for (unsigned t = 0; t < key.stageCount; ++t) {
        const StageKey& stage = key.stages[t];
        if (!stage.usesTexture) {
            continue;
        }
        std::string c = CoordinateInput(stage);
        if (stage.transformCount > 0) {
            c = "textureMatrix[" + N(t) + "] * " + c;
        }
        s += "    v_tex" + N(t) + " = " + c + ";\n";
    }

    if (key.fog == FogKind::Vertex) {
        s += "    float range = fogParams.y - fogParams.x;\n";
        s += "    v_fog = range != 0.0 ? clamp((fogParams.y - depth) / range, 0.0, 1.0)\n";
        s += "                         : (depth < fogParams.y ? 1.0 : 0.0);\n";
    } else {
        s += "    v_fog = depth;\n";
    }
    s += "}\n";
    return s;
}

const char* ArgumentName(std::uint8_t arg) {
    switch (static_cast<TextureArg>(arg)) {
        case TextureArg::Diffuse:
            return "diffuse";
        case TextureArg::Texture:
            return "tex";
        case TextureArg::TFactor:
            return "textureFactor";
        case TextureArg::Temp:
            return "temp";
        default:
            return "current";
    }
}

// The expression of one operation on the given component selection (".rgb" or ".a").
std::string Operation(std::uint8_t op, const std::uint8_t* args, const std::string& part) {
    const std::string a0 = std::string(ArgumentName(args[0])) + part;
    const std::string a1 = std::string(ArgumentName(args[1])) + part;
    const std::string a2 = std::string(ArgumentName(args[2])) + part;
    switch (static_cast<TextureOp>(op)) {
        case TextureOp::SelectArg1:
            return a1;
        case TextureOp::SelectArg2:
            return a2;
        case TextureOp::Modulate:
            return a1 + " * " + a2;
        case TextureOp::MultiplyAdd:
            return a0 + " + " + a1 + " * " + a2;
        case TextureOp::BlendFactorAlpha:
            return "mix(" + a2 + ", " + a1 + ", textureFactor.a)";
        case TextureOp::BlendTextureAlpha:
            return "mix(" + a2 + ", " + a1 + ", tex.a)";
        case TextureOp::BlendCurrentAlpha:
            return "mix(" + a2 + ", " + a1 + ", current.a)";
        default:
            return "current" + part;
    }
}

std::string CompareExpression(std::uint8_t func) {
    switch (static_cast<Compare>(func)) {
        case Compare::Never:
            return "false";
        case Compare::Less:
            return "a8 < ref";
        case Compare::Equal:
            return "a8 == ref";
        case Compare::LessEqual:
            return "a8 <= ref";
        case Compare::Greater:
            return "a8 > ref";
        case Compare::NotEqual:
            return "a8 != ref";
        case Compare::GreaterEqual:
            return "a8 >= ref";
        default:
            return "true";
    }
}

std::string FragmentShader(const ShaderKey& key) {
    std::string s = "#version 330 core\n";
    s += kUniformBlock;
    for (unsigned t = 0; t < key.stageCount; ++t) {
        const StageKey& stage = key.stages[t];
        if (stage.usesTexture) {
            s += "in vec4 v_tex" + N(t) + ";\n";
            if (stage.texture != TextureKind::None) {
                s += "uniform sampler2D u_texture" + N(t) + ";\n";
            }
        }
    }
    s += Interpolation(key) + "in vec4 v_diffuse;\n";
    s += Interpolation(key) + "in vec4 v_specular;\n";
    s += "in float v_fog;\n";
    s += "out vec4 o_color;\n";
    s += "void main() {\n";
    s += "    vec4 diffuse = v_diffuse;\n";
    s += "    vec4 current = diffuse;\n";
    s += "    vec4 temp = vec4(0.0);\n";
    s += "    vec2 perturb = vec2(0.0);\n";
    for (unsigned t = 0; t < key.stageCount; ++t) {
        const StageKey& stage = key.stages[t];
        const bool last = t + 1 == key.stageCount;
        s += "    {\n";
        s += "        vec4 tex = vec4(1.0);\n";
        if (stage.usesTexture) {
            const std::string v = "v_tex" + N(t);
            std::string st = v + ".xy";
            if (stage.projected) {
                st = "(" + v + ".xy / " + v + "[" + N(stage.transformCount - 1u) + "])";
            }
            if (t > 0 &&
                key.stages[t - 1].colorOp == static_cast<std::uint8_t>(TextureOp::BumpEnvMap)) {
                st += " + perturb";
            }
            if (stage.texture != TextureKind::None) {
                s += "        tex = texture(u_texture" + N(t) + ", " + st + ");\n";
            }
        }
        if (stage.colorOp == static_cast<std::uint8_t>(TextureOp::BumpEnvMap)) {
            // The texture holds (du, dv); the next stage's coordinates move by bump * (du, dv).
            s += "        vec4 m = bump[" + N(t) + "];\n";
            s += "        perturb = vec2(m.x * tex.r + m.z * tex.g, m.y * tex.r + m.w * tex.g);\n";
            s += "        vec3 rgb = current.rgb;\n";
        } else {
            s += "        vec3 rgb = " + Operation(stage.colorOp, stage.colorArg, ".rgb") + ";\n";
        }
        if (stage.alphaOp != 0) {
            s += "        float a = " + Operation(stage.alphaOp, stage.alphaArg, ".a") + ";\n";
        } else {
            s += "        float a = current.a;\n";
        }
        s += "        vec4 result = clamp(vec4(rgb, a), 0.0, 1.0);\n";
        s += std::string("        ") + (stage.writesTemp && !last ? "temp" : "current") +
             " = result;\n";
        s += "    }\n";
    }
    if (key.specular) {
        s += "    current.rgb = clamp(current.rgb + v_specular.rgb, 0.0, 1.0);\n";
    }
    if (key.alphaFunc != 0) {
        // Alpha is compared as the 8-bit value it is stored as.
        s += "    int a8 = int(floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5));\n";
        s += "    int ref = int(fogParams.w);\n";
        s += "    if (!(" + CompareExpression(key.alphaFunc) + ")) {\n        discard;\n    }\n";
    }
    if (key.fog == FogKind::Vertex) {
        s += "    current.rgb = mix(fogColor.rgb, current.rgb, v_fog);\n";
    } else if (key.fog == FogKind::Table) {
        s += "    float range = fogParams.y - fogParams.x;\n";
        s += "    float f = range != 0.0 ? clamp((fogParams.y - v_fog) / range, 0.0, 1.0)\n";
        s += "                           : (v_fog < fogParams.y ? 1.0 : 0.0);\n";
        s += "    current.rgb = mix(fogColor.rgb, current.rgb, f);\n";
    }
    s += "    o_color = current;\n";
    s += "}\n";
    return s;
}

}  // namespace

ShaderSource GenerateShader(const ShaderKey& key) {
    return {VertexShader(key), FragmentShader(key)};
}

}  // namespace gfx::detail
