#include "platform/gfx/backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/gfx/texture_formats.h"
#include "platform/gfx/uniforms.h"

namespace gfx::detail {
namespace {

// Bits of GlCache::enabled.
enum EnableBit : std::uint32_t {
    kDepthTest = 1 << 0,
    kStencilTest = 1 << 1,
    kBlend = 1 << 2,
    kCullFace = 1 << 3,
    kScissorTest = 1 << 4,
    kMultisample = 1 << 5,
};

GLenum CapabilityOf(std::uint32_t bit) {
    switch (bit) {
        case kDepthTest:
            return GL_DEPTH_TEST;
        case kStencilTest:
            return GL_STENCIL_TEST;
        case kBlend:
            return GL_BLEND;
        case kCullFace:
            return GL_CULL_FACE;
        case kScissorTest:
            return GL_SCISSOR_TEST;
        default:
            return GL_MULTISAMPLE;
    }
}

GLenum CompareOf(std::uint32_t value) {
    switch (static_cast<Compare>(value)) {
        case Compare::Never:
            return GL_NEVER;
        case Compare::Less:
            return GL_LESS;
        case Compare::Equal:
            return GL_EQUAL;
        case Compare::LessEqual:
            return GL_LEQUAL;
        case Compare::Greater:
            return GL_GREATER;
        case Compare::NotEqual:
            return GL_NOTEQUAL;
        case Compare::GreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum StencilOpOf(std::uint32_t value) {
    switch (static_cast<StencilOp>(value)) {
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::IncrementClamp:
            return GL_INCR;
        case StencilOp::DecrementClamp:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
        case StencilOp::Increment:
            return GL_INCR_WRAP;
        case StencilOp::Decrement:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

GLenum BlendOf(std::uint32_t value) {
    switch (static_cast<Blend>(value)) {
        case Blend::Zero:
            return GL_ZERO;
        case Blend::SrcColor:
            return GL_SRC_COLOR;
        case Blend::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha:
            return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha:
            return GL_DST_ALPHA;
        case Blend::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor:
            return GL_DST_COLOR;
        case Blend::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum BlendEquationOf(std::uint32_t value) {
    switch (static_cast<BlendOp>(value)) {
        case BlendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOp::ReverseSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min:
            return GL_MIN;
        case BlendOp::Max:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum PrimitiveOf(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::PointList:
            return GL_POINTS;
        case PrimitiveType::LineList:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

std::uint64_t VertexCountOf(PrimitiveType type, std::uint64_t primitives) {
    switch (type) {
        case PrimitiveType::PointList:
            return primitives;
        case PrimitiveType::LineList:
            return primitives * 2;
        case PrimitiveType::LineStrip:
            return primitives + 1;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan:
            return primitives + 2;
        default:
            return primitives * 3;
    }
}

GLint AddressOf(std::uint32_t value, bool mirrorOnce) {
    switch (static_cast<TextureAddress>(value)) {
        case TextureAddress::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureAddress::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureAddress::Border:
            return GL_CLAMP_TO_BORDER;
        case TextureAddress::MirrorOnce:
            return mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
        default:
            return GL_REPEAT;
    }
}

GLint MinFilterOf(std::uint32_t min, std::uint32_t mip) {
    const bool linear = static_cast<TextureFilter>(min) == TextureFilter::Linear ||
                        static_cast<TextureFilter>(min) == TextureFilter::Anisotropic;
    switch (static_cast<TextureFilter>(mip)) {
        case TextureFilter::Point:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case TextureFilter::Linear:
        case TextureFilter::Anisotropic:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        default:
            return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// Vertex layout of a flexible vertex format.
struct Attribute {
    GLuint location;
    GLint size;
    GLenum type;
    GLboolean normalised;
    std::uint32_t offset;
};

struct VertexLayout {
    std::vector<Attribute> attributes;
    std::uint32_t size = 0;  // bytes of one vertex
};

VertexLayout LayoutOf(std::uint32_t fvf) {
    std::vector<Attribute> out;
    std::uint32_t offset = 0;
    if ((fvf & fvf::kPositionMask) == fvf::kXyzRhw) {
        out.push_back({0, 4, GL_FLOAT, GL_FALSE, offset});
        offset += 16;
    } else if ((fvf & fvf::kPositionMask) == fvf::kXyz) {
        out.push_back({0, 3, GL_FLOAT, GL_FALSE, offset});
        offset += 12;
    }
    if (fvf & fvf::kNormal) {
        out.push_back({1, 3, GL_FLOAT, GL_FALSE, offset});
        offset += 12;
    }
    // Colours are 0xAARRGGBB words: bytes B, G, R, A.
    if (fvf & fvf::kDiffuse) {
        out.push_back({2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset});
        offset += 4;
    }
    if (fvf & fvf::kSpecular) {
        out.push_back({3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset});
        offset += 4;
    }
    const unsigned sets = (fvf & fvf::kTexCountMask) >> fvf::kTexCountShift;
    for (unsigned t = 0; t < sets && t < 8; ++t) {
        static constexpr GLint kFloats[4] = {2, 3, 4, 1};
        const GLint floats = kFloats[(fvf >> (t * 2 + 16)) & 3];
        out.push_back({4 + t, floats, GL_FLOAT, GL_FALSE, offset});
        offset += static_cast<std::uint32_t>(floats) * 4;
    }
    return {std::move(out), offset};
}

// Whole vertices in the stream from its offset; the last one needs only its own size, not a
// full stride.
std::uint64_t StreamVertexCount(const DeviceState& state) {
    const std::uint64_t size = state.stream->Size();
    const std::uint64_t vertexSize = LayoutOf(state.fvf).size;
    if (size < state.streamOffset + vertexSize) {
        return 0;
    }
    return (size - state.streamOffset - vertexSize) / state.streamStride + 1;
}

void CopyMatrix(float* out, const math::Mat4& m) {
    std::memcpy(out, m.m, sizeof(m.m));
}

void CopyColor(float* out, const ColorValue& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Inverse transpose of the upper 3 x 3 of `m`, as a 4 x 4 row-vector matrix: normals
// transform by it. A singular matrix gives zero normals.
math::Mat4 NormalMatrix(const math::Mat4& m) {
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    math::Mat4 out;
    if (det == 0) {
        out[0][0] = out[1][1] = out[2][2] = 0;
        return out;
    }
    const float k = 1.0f / det;
    // Transpose of the inverse = cofactor matrix / det.
    out[0][0] = (e * i - f * h) * k;
    out[0][1] = -(d * i - f * g) * k;
    out[0][2] = (d * h - e * g) * k;
    out[1][0] = -(b * i - c * h) * k;
    out[1][1] = (a * i - c * g) * k;
    out[1][2] = -(a * h - b * g) * k;
    out[2][0] = (b * f - c * e) * k;
    out[2][1] = -(a * f - c * d) * k;
    out[2][2] = (a * e - b * d) * k;
    return out;
}

GLuint CompileShader(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "gfx: generated shader does not compile:\n%s\n%s\n", log,
                     source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool IsColorTarget(const Surface& surface) {
    return (surface.GetDesc().usage & usage::kDepthStencil) == 0;
}

}  // namespace

void Core::Forget(GlObject kind, std::uint32_t name) {
    if (name == 0) {
        return;
    }
    std::lock_guard lock(mutex);
    dead.push_back({kind, name});
}

void Core::Mapped(Buffer& buffer) {
    std::lock_guard lock(mutex);
    mapped.insert(&buffer);
}

void Core::Unmapped(Buffer& buffer) {
    std::lock_guard lock(mutex);
    mapped.erase(&buffer);
}

void Core::TakeBackMappedBytes() {
    std::lock_guard lock(mutex);
    for (Buffer* buffer : mapped) {
        buffer->bytes_.assign(buffer->mapped_, buffer->mapped_ + buffer->size_);
        buffer->mapped_ = nullptr;
    }
    mapped.clear();
}

Backend::Backend(Core& core, const gl::Limits& limits, Device::Statistics& statistics)
    : core_(core), limits_(limits), statistics_(statistics) {}

Backend::~Backend() {
    core_.AwaitFirstUse();
    if (!initialised_ || !core_.context->MakeCurrent()) {
        return;
    }
    FlushDead();
    for (void* batch : batches_) {
        glDeleteSync(static_cast<GLsync>(batch));
    }
    for (auto& [key, program] : programs_) {
        glDeleteProgram(program.name);
    }
    for (auto& [key, fbo] : framebuffers_) {
        glDeleteFramebuffers(1, &fbo);
    }
    for (auto& [key, sampler] : samplers_) {
        glDeleteSamplers(1, &sampler);
    }
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteRenderbuffers(1, &resolveBuffer_);
    glDeleteFramebuffers(2, copyFramebuffers_);
    glDeleteBuffers(1, &uniformBuffer_);
    glDeleteVertexArrays(1, &vao_);
}

bool Backend::Begin() {
    core_.AwaitFirstUse();
    if (!core_.context->MakeCurrent()) {
        return false;
    }
    if (!initialised_) {
        initialised_ = true;
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &uniformBuffer_);
        glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
        GLint alignment = 256;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        const auto align = static_cast<std::uint32_t>(std::max(alignment, 1));
        uniformStride_ =
            (static_cast<std::uint32_t>(sizeof(FixedUniforms)) + align - 1) / align * align;
        glBufferData(GL_UNIFORM_BUFFER, uniformStride_ * kUniformSlots, nullptr, GL_DYNAMIC_DRAW);
        uniformSlot_ = kUniformSlots;
        // Flat shading takes the first vertex of a primitive.
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Clockwise on screen is what GL, with rows stored from the top, sees as CCW.
        glFrontFace(GL_CCW);
        cache_.enabled = kMultisample;  // GL's default
    }
    FlushDead();
    return true;
}

void Backend::FlushDead() {
    std::vector<Core::Dead> dead;
    {
        std::lock_guard lock(core_.mutex);
        dead.swap(core_.dead);
    }
    for (const Core::Dead& d : dead) {
        Delete(d.kind, d.name);
    }
}

void Backend::Delete(GlObject kind, std::uint32_t name) {
    // Framebuffers that use the name go first: GL may hand the name out again.
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        const auto& [colourKind, colour, level, depth] = it->first;
        const bool colourMatch =
            colour == name && ((kind == GlObject::Texture && colourKind == 1) ||
                               (kind == GlObject::Renderbuffer && colourKind == 2));
        const bool depthMatch = kind == GlObject::Renderbuffer && depth == name;
        if (colourMatch || depthMatch) {
            if (cache_.drawFramebuffer == it->second) {
                BindDrawFramebuffer(0);
            }
            if (cache_.readFramebuffer == it->second) {
                BindReadFramebuffer(0);
            }
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
    GLuint glName = name;
    switch (kind) {
        case GlObject::Buffer:
            if (cache_.arrayBuffer == name) {
                cache_.arrayBuffer = 0;
            }
            if (cache_.elementBuffer == name) {
                cache_.elementBuffer = 0;
            }
            if (cache_.attribBuffer == name) {
                cache_.attribBuffer = 0;
                cache_.attribFvf = 0xFFFFFFFF;
            }
            glDeleteBuffers(1, &glName);
            break;
        case GlObject::Texture:
            for (auto& bound : cache_.textures) {
                if (bound == name) {
                    bound = 0;
                }
            }
            glDeleteTextures(1, &glName);
            break;
        case GlObject::Renderbuffer:
            glDeleteRenderbuffers(1, &glName);
            break;
    }
}

// --- Cached setters -----------------------------------------------------------------------

void Backend::Enable(std::uint32_t bit, bool on) {
    if (((cache_.enabled & bit) != 0) == on) {
        return;
    }
    cache_.enabled ^= bit;
    on ? glEnable(CapabilityOf(bit)) : glDisable(CapabilityOf(bit));
    ++statistics_.glStateCalls;
}

void Backend::UseProgram(std::uint32_t program) {
    if (cache_.program != program) {
        cache_.program = program;
        glUseProgram(program);
        ++statistics_.glStateCalls;
    }
}

void Backend::BindDrawFramebuffer(std::uint32_t fbo) {
    if (cache_.drawFramebuffer != fbo) {
        cache_.drawFramebuffer = fbo;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        ++statistics_.glStateCalls;
    }
}

void Backend::BindReadFramebuffer(std::uint32_t fbo) {
    if (cache_.readFramebuffer != fbo) {
        cache_.readFramebuffer = fbo;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        ++statistics_.glStateCalls;
    }
}

void Backend::ActiveUnit(unsigned unit) {
    if (cache_.activeUnit != unit) {
        cache_.activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
        ++statistics_.glStateCalls;
    }
}

void Backend::BindTexture(unsigned unit, std::uint32_t texture) {
    if (cache_.textures[unit] != texture) {
        ActiveUnit(unit);
        cache_.textures[unit] = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        ++statistics_.glStateCalls;
    }
}

void Backend::BindSampler(unsigned unit, std::uint32_t sampler) {
    if (cache_.samplers[unit] != sampler) {
        cache_.samplers[unit] = sampler;
        glBindSampler(unit, sampler);
        ++statistics_.glStateCalls;
    }
}

void Backend::SetViewport(const Viewport& viewport) {
    const std::int32_t box[4] = {
        static_cast<std::int32_t>(viewport.x), static_cast<std::int32_t>(viewport.y),
        static_cast<std::int32_t>(viewport.width), static_cast<std::int32_t>(viewport.height)};
    if (std::memcmp(box, cache_.viewport, sizeof(box)) != 0) {
        std::memcpy(cache_.viewport, box, sizeof(box));
        glViewport(box[0], box[1], box[2], box[3]);
        ++statistics_.glStateCalls;
    }
    if (cache_.depthRange[0] != viewport.minZ || cache_.depthRange[1] != viewport.maxZ) {
        cache_.depthRange[0] = viewport.minZ;
        cache_.depthRange[1] = viewport.maxZ;
        glDepthRange(viewport.minZ, viewport.maxZ);
        ++statistics_.glStateCalls;
    }
}

void Backend::SetScissor(const Rect& rect) {
    const std::int32_t box[4] = {rect.left, rect.top, rect.width(), rect.height()};
    if (std::memcmp(box, cache_.scissor, sizeof(box)) != 0) {
        std::memcpy(cache_.scissor, box, sizeof(box));
        glScissor(box[0], box[1], box[2], box[3]);
        ++statistics_.glStateCalls;
    }
}

void Backend::SetColorMask(std::uint32_t mask) {
    if (cache_.colorMask != mask) {
        cache_.colorMask = mask;
        glColorMask((mask & colorwrite::kRed) != 0, (mask & colorwrite::kGreen) != 0,
                    (mask & colorwrite::kBlue) != 0, (mask & colorwrite::kAlpha) != 0);
        ++statistics_.glStateCalls;
    }
}

void Backend::SetDepthMask(bool on) {
    if (cache_.depthMask != on) {
        cache_.depthMask = on;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        ++statistics_.glStateCalls;
    }
}

void Backend::SetStencilWriteMask(std::uint32_t mask) {
    if (cache_.stencilWriteMask != mask) {
        cache_.stencilWriteMask = mask;
        glStencilMask(mask);
        ++statistics_.glStateCalls;
    }
}

// --- Resources ----------------------------------------------------------------------------

namespace {

// Storage grows in steps of this many pixels, so that a window widened a little at a time does
// not make new storage at every frame.
constexpr std::uint32_t kStorageStep = 128;

// A step's extent that is a power of two is made half a step larger. The software rasteriser
// resolves multisampled storage with a program of its own that it compiles for each kind of
// extent it meets, a power of two or not: with no such extents the small material preview of a
// start and the view's first frame share one program instead of compiling two.
std::uint32_t StorageExtent(std::uint32_t made, std::uint32_t needed, std::uint32_t whole) {
    if (needed <= made) {
        return made;
    }
    std::uint32_t extent = (needed + kStorageStep - 1) / kStorageStep * kStorageStep;
    if (std::has_single_bit(extent)) {
        extent += kStorageStep / 2;
    }
    return std::min(extent, whole);
}

// The first use of a multisampled back buffer: a clear of colour and depth cut to part of it,
// as a view's clear is, and a resolve and read of one pixel. The rasteriser's programs depend
// on whether the storage's extents are powers of two, not on their size, so the targets are
// tiny ones of the same kind as the storage's first extents. The context is current; what is
// bound and set goes back to GL's defaults, which the backend takes as its starting state.
void CompileFirstUsePrograms(std::uint32_t samples, std::uint32_t width, std::uint32_t height) {
    const auto tiny = [](std::uint32_t whole) {
        return static_cast<GLsizei>(std::has_single_bit(StorageExtent(0, 1, whole)) ? 1 : 3);
    };
    const GLsizei w = tiny(width), h = tiny(height);
    GLuint buffers[3] = {};
    glGenRenderbuffers(3, buffers);
    const std::pair<GLenum, GLsizei> kinds[3] = {
        {GL_RGBA8, static_cast<GLsizei>(samples)},
        {GL_DEPTH24_STENCIL8, static_cast<GLsizei>(samples)},
        {GL_RGBA8, 0}};
    for (int i = 0; i < 3; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[i]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kinds[i].second, kinds[i].first, w, h);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLuint framebuffers[2] = {};
    glGenFramebuffers(2, framebuffers);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              buffers[0]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffers[1]);
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              buffers[2]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    std::uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, buffers);
    glFinish();
}

}  // namespace

void Core::StartFirstUse(std::uint32_t samples, std::uint32_t width, std::uint32_t height) {
    firstUse.Start([this, samples, width, height] {
        if (context->MakeCurrent()) {
            CompileFirstUsePrograms(samples, width, height);
            context->Release();
        }
    });
}

std::uint32_t Backend::MakeRenderbuffer(std::uint32_t format, std::uint32_t samples,
                                        std::uint32_t width, std::uint32_t height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), format,
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void Backend::CopyRenderbuffer(std::uint32_t from, std::uint32_t to, bool depthStencil,
                               std::uint32_t width, std::uint32_t height) {
    if (copyFramebuffers_[0] == 0) {
        glGenFramebuffers(2, copyFramebuffers_);
    }
    const GLenum attachment = depthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    const GLenum colourBuffer = depthStencil ? GL_NONE : GL_COLOR_ATTACHMENT0;
    BindReadFramebuffer(copyFramebuffers_[0]);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, from);
    glReadBuffer(colourBuffer);
    BindDrawFramebuffer(copyFramebuffers_[1]);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, to);
    glDrawBuffer(colourBuffer);
    // Of the fragment tests only the scissor applies to a copy.
    Enable(kScissorTest, false);
    const auto w = static_cast<GLint>(width), h = static_cast<GLint>(height);
    // Between buffers of the same sampling the samples are copied as they are.
    glBlitFramebuffer(
        0, 0, w, h, 0, 0, w, h,
        depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
        GL_NEAREST);
    // The copy's framebuffers keep no name that may be deleted and handed out again.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
}

void Backend::CoverStorage(Surface& surface, std::uint32_t right, std::uint32_t bottom) {
    if (surface.texture_) {
        return;
    }
    const SurfaceDesc& desc = surface.desc_;
    const std::uint32_t width =
        StorageExtent(surface.storageWidth_, std::max(right, 1u), desc.width);
    const std::uint32_t height =
        StorageExtent(surface.storageHeight_, std::max(bottom, 1u), desc.height);
    if (surface.renderbuffer_ != 0 && width == surface.storageWidth_ &&
        height == surface.storageHeight_) {
        return;
    }
    const bool colour = IsColorTarget(surface);
    // The new storage is made before the old is deleted, so that its names differ.
    const auto grow = [&](std::uint32_t& name, bool depthStencil) {
        const std::uint32_t made = MakeRenderbuffer(depthStencil ? GL_DEPTH24_STENCIL8 : GL_RGBA8,
                                                    desc.multiSample, width, height);
        if (name != 0) {
            CopyRenderbuffer(name, made, depthStencil, surface.storageWidth_,
                             surface.storageHeight_);
            Delete(GlObject::Renderbuffer, name);
        }
        name = made;
    };
    grow(surface.renderbuffer_, !colour);
    if (surface.matchingDepth_ != 0) {
        grow(surface.matchingDepth_, true);
    }
    surface.storageWidth_ = width;
    surface.storageHeight_ = height;
}

std::uint32_t Backend::EnsureMatchingDepth(Surface& color) {
    if (color.texture_) {
        std::uint32_t& name = color.texture_->depthStencil_;
        if (name == 0) {
            name = MakeRenderbuffer(GL_DEPTH24_STENCIL8, color.desc_.multiSample, color.desc_.width,
                                    color.desc_.height);
        }
        return name;
    }
    // The depth of a surface follows its storage as it grows.
    if (color.matchingDepth_ == 0) {
        color.matchingDepth_ = MakeRenderbuffer(GL_DEPTH24_STENCIL8, color.desc_.multiSample,
                                                color.storageWidth_, color.storageHeight_);
    }
    return color.matchingDepth_;
}

void Backend::EnsureTexture(Texture& texture) {
    const GlFormat* format = FindGlFormat(texture.format_);
    const bool fresh = texture.name_ == 0;
    if (fresh) {
        glGenTextures(1, &texture.name_);
    }
    bool anyDirty = fresh;
    for (const auto& level : texture.levels_) {
        anyDirty |= level.dirty;
    }
    if (!anyDirty) {
        return;
    }
    BindTexture(0, texture.name_);
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                        static_cast<GLint>(texture.levels_.size()) - 1);
    }
    const bool renderTarget = (texture.usage_ & usage::kRenderTarget) != 0;
    for (std::size_t i = 0; i < texture.levels_.size(); ++i) {
        auto& level = texture.levels_[i];
        if (!level.dirty && !fresh) {
            continue;
        }
        std::vector<std::uint8_t> converted;
        const std::uint8_t* bytes = level.bytes.data();
        if (format->converted) {
            converted = ConvertForUpload(texture.format_, level.bytes);
            bytes = converted.data();
        }
        const GLenum internal = renderTarget ? GL_RGBA8 : format->internalFormat;
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(internal),
                         static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                         format->format, format->type, bytes);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0,
                            static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height),
                            format->format, format->type, bytes);
        }
        level.dirty = false;
    }
    texture.drawnInto_ = false;
}

void Backend::EnsureBuffer(std::uint32_t target, Buffer& buffer) {
    std::uint32_t& name = buffer.name_;
    const std::vector<std::uint8_t>& bytes = buffer.bytes_;
    std::uint32_t& dirtyBegin = buffer.dirtyBegin_;
    std::uint32_t& dirtyEnd = buffer.dirtyEnd_;
    const bool fresh = name == 0;
    if (!fresh && dirtyBegin >= dirtyEnd) {
        return;
    }
    if (fresh) {
        glGenBuffers(1, &name);
    }
    // The element buffer belongs to the vertex array; the array buffer binding does not.
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        cache_.elementBuffer = name;
    } else {
        cache_.arrayBuffer = name;
    }
    glBindBuffer(target, name);
    if (fresh) {
        if (!MakeMappedStorage(target, buffer)) {
            glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                         GL_STATIC_DRAW);
        }
    } else {
        glBufferSubData(target, dirtyBegin, dirtyEnd - dirtyBegin, bytes.data() + dirtyBegin);
    }
    dirtyBegin = dirtyEnd = 0;
}

bool Backend::MakeMappedStorage(std::uint32_t target, Buffer& buffer) {
    // Only the buffer's own device maps it: the list of mapped buffers is its device's.
    if (!limits_.persistentBuffers || buffer.keepsCopy_ || buffer.bytes_.empty() ||
        buffer.core_.lock().get() != &core_) {
        return false;
    }
    constexpr GLbitfield kMapping = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    const auto size = static_cast<GLsizeiptr>(buffer.bytes_.size());
    glBufferStorage(target, size, buffer.bytes_.data(), kMapping);
    const void* mapped = glMapBufferRange(target, 0, size, kMapping);
    if (mapped == nullptr) {
        // Storage once made cannot be made again: the buffer gets a new name and keeps its copy.
        glDeleteBuffers(1, &buffer.name_);
        glGenBuffers(1, &buffer.name_);
        if (target == GL_ELEMENT_ARRAY_BUFFER) {
            cache_.elementBuffer = buffer.name_;
        } else {
            cache_.arrayBuffer = buffer.name_;
        }
        glBindBuffer(target, buffer.name_);
        buffer.keepsCopy_ = true;
        return false;
    }
    buffer.mapped_ = static_cast<const std::uint8_t*>(mapped);
    std::vector<std::uint8_t>().swap(buffer.bytes_);
    core_.Mapped(buffer);
    return true;
}

ProgramRecord& Backend::Program(const ShaderKey& key) {
    // Draws in a row mostly share their key: comparing it costs less than hashing it.
    if (lastProgram_ != nullptr && key == lastKey_) {
        return *lastProgram_;
    }
    const auto found = programs_.find(key);
    if (found != programs_.end()) {
        lastKey_ = key;
        lastProgram_ = &found->second;
        return found->second;
    }
    const ShaderSource source = GenerateShader(key);
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, source.vertex);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, source.fragment);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            std::fprintf(stderr, "gfx: generated program does not link:\n%s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    ProgramRecord record;
    record.name = program;
    if (program != 0) {
        const GLuint block = glGetUniformBlockIndex(program, kUniformBlockName);
        if (block != GL_INVALID_INDEX) {
            glUniformBlockBinding(program, block, 0);
        }
        UseProgram(program);
        for (unsigned s = 0; s < 8; ++s) {
            const std::string name = "u_texture" + std::to_string(s);
            const GLint location = glGetUniformLocation(program, name.c_str());
            if (location >= 0) {
                glUniform1i(location, static_cast<GLint>(s));
            }
        }
        for (unsigned t = 0; t < 3; ++t) {
            record.transformLocations[t] = glGetUniformLocation(program, kDrawTransformNames[t]);
        }
        ++statistics_.programsBuilt;
    }
    lastKey_ = key;
    lastProgram_ = &programs_.emplace(key, record).first->second;
    return *lastProgram_;
}

std::uint32_t Backend::Sampler(const StageRecord& stage, const Texture& texture) {
    std::uint32_t mip = stage.Get(SamplerState::MipFilter);
    if (texture.LevelCount() <= 1) {
        mip = static_cast<std::uint32_t>(TextureFilter::None);
    }
    const std::vector<std::uint32_t> key = {stage.Get(SamplerState::AddressU),
                                            stage.Get(SamplerState::AddressV),
                                            stage.Get(SamplerState::MagFilter),
                                            stage.Get(SamplerState::MinFilter),
                                            mip,
                                            stage.Get(SamplerState::BorderColor)};
    const auto found = samplers_.find(key);
    if (found != samplers_.end()) {
        return found->second;
    }
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressOf(key[0], limits_.mirrorClampToEdge));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressOf(key[1], limits_.mirrorClampToEdge));
    const auto mag = static_cast<TextureFilter>(key[2]);
    glSamplerParameteri(
        sampler, GL_TEXTURE_MAG_FILTER,
        mag == TextureFilter::Linear || mag == TextureFilter::Anisotropic ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilterOf(key[3], key[4]));
    const ColorValue border = ToColorValue(key[5]);
    const float borderColor[4] = {border.r, border.g, border.b, border.a};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
    samplers_.emplace(key, sampler);
    return sampler;
}

std::uint32_t Backend::Framebuffer(Surface& color, std::uint32_t depthName) {
    const std::uint32_t kind = color.texture_ ? 1 : 2;
    const std::uint32_t colorName = color.texture_ ? color.texture_->name_ : color.renderbuffer_;
    const auto key = std::make_tuple(kind, colorName, color.level_, depthName);
    const auto found = framebuffers_.find(key);
    if (found != framebuffers_.end()) {
        return found->second;
    }
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    BindDrawFramebuffer(fbo);
    if (color.texture_) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorName,
                               static_cast<GLint>(color.level_));
    } else {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colorName);
    }
    if (depthName != 0) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthName);
    }
    framebuffers_.emplace(key, fbo);
    return fbo;
}

bool Backend::BindTarget(const DeviceState& state) {
    if (!state.renderTarget) {
        return false;
    }
    // Draws and clears reach no pixel outside the viewport.
    const Viewport& v = state.viewport;
    const std::uint32_t right = v.x + v.width, bottom = v.y + v.height;
    Surface& color = *state.renderTarget;
    if (color.texture_) {
        EnsureTexture(*color.texture_);
        color.texture_->drawnInto_ = true;
    } else {
        CoverStorage(color, right, bottom);
    }
    Surface* depth = state.depthStencil.get();
    std::uint32_t depthName = 0;
    if (depth != nullptr) {
        const SurfaceDesc& c = color.desc_;
        const SurfaceDesc& d = depth->desc_;
        if (d.width >= c.width && d.height >= c.height && d.multiSample == c.multiSample) {
            CoverStorage(*depth, right, bottom);
            depthName = depth->renderbuffer_;
        } else {
            // A render target of another size or sampling draws with a depth buffer of its own.
            depthName = EnsureMatchingDepth(color);
        }
    }
    BindDrawFramebuffer(Framebuffer(color, depthName));
    return true;
}

void Backend::DropSurface(Surface& surface) {
    core_.Forget(GlObject::Renderbuffer, surface.renderbuffer_);
    core_.Forget(GlObject::Renderbuffer, surface.matchingDepth_);
    surface.renderbuffer_ = 0;
    surface.matchingDepth_ = 0;
    surface.storageWidth_ = 0;
    surface.storageHeight_ = 0;
}

// --- Drawing ------------------------------------------------------------------------------

void Backend::UploadUniforms(const DeviceState& state, ProgramRecord& program) {
    if (uploadedUniforms_ != state.uniformVersion || uploadedWorld_ != state.worldVersion) {
        const bool blockChanged = uploadedUniforms_ != state.uniformVersion;
        uploadedUniforms_ = state.uniformVersion;
        uploadedWorld_ = state.worldVersion;
        DrawTransforms transforms{};
        const math::Mat4 worldView = state.world * state.view;
        CopyMatrix(transforms.world, state.world);
        CopyMatrix(transforms.worldView, worldView);
        CopyMatrix(transforms.normalMatrix, NormalMatrix(worldView));
        if (std::memcmp(&transforms, &transforms_, sizeof transforms) != 0 ||
            transformsSerial_ == 0) {
            transforms_ = transforms;
            ++transformsSerial_;
        }
        if (blockChanged) {
            UploadBlock(state);
        }
    }
    // Each program holds the transforms it was last sent.
    if (program.sentTransforms != transformsSerial_) {
        program.sentTransforms = transformsSerial_;
        const float* matrices[3] = {transforms_.world, transforms_.worldView,
                                    transforms_.normalMatrix};
        for (unsigned t = 0; t < 3; ++t) {
            if (program.transformLocations[t] >= 0) {
                glUniformMatrix4fv(program.transformLocations[t], 1, GL_FALSE, matrices[t]);
                ++statistics_.glStateCalls;
            }
        }
    }
}

void Backend::UploadBlock(const DeviceState& state) {
    FixedUniforms u{};
    CopyMatrix(u.projection, state.projection);
    for (unsigned s = 0; s < kStages; ++s) {
        CopyMatrix(u.textureMatrix[s], state.textureMatrices[s]);
        const StageRecord& stage = state.stages[s];
        u.bump[s][0] = stage.GetFloat(StageState::BumpEnvMat00);
        u.bump[s][1] = stage.GetFloat(StageState::BumpEnvMat01);
        u.bump[s][2] = stage.GetFloat(StageState::BumpEnvMat10);
        u.bump[s][3] = stage.GetFloat(StageState::BumpEnvMat11);
    }
    for (unsigned p = 0; p < kPlanes; ++p) {
        u.clipPlanes[p][0] = state.planes[p].a;
        u.clipPlanes[p][1] = state.planes[p].b;
        u.clipPlanes[p][2] = state.planes[p].c;
        u.clipPlanes[p][3] = state.planes[p].d;
    }
    CopyColor(u.materialDiffuse, state.material.diffuse);
    CopyColor(u.materialAmbient, state.material.ambient);
    CopyColor(u.materialSpecular, state.material.specular);
    CopyColor(u.materialEmissive, state.material.emissive);
    CopyColor(u.globalAmbient, ToColorValue(state.Get(RenderState::Ambient)));
    CopyColor(u.textureFactor, ToColorValue(state.Get(RenderState::TextureFactor)));
    CopyColor(u.fogColor, ToColorValue(state.Get(RenderState::FogColor)));
    u.fogParams[0] = state.GetFloat(RenderState::FogStart);
    u.fogParams[1] = state.GetFloat(RenderState::FogEnd);
    u.fogParams[2] = state.material.power;
    u.fogParams[3] = static_cast<float>(state.Get(RenderState::AlphaRef) & 0xFF);
    u.viewport[0] = static_cast<float>(state.viewport.x);
    u.viewport[1] = static_cast<float>(state.viewport.y);
    u.viewport[2] = static_cast<float>(std::max(state.viewport.width, 1u));
    u.viewport[3] = static_cast<float>(std::max(state.viewport.height, 1u));
    const auto enabled = state.EnabledLights();
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const Light& light = *enabled[i];
        LightUniform& out = u.lights[i];
        CopyColor(out.diffuse, light.diffuse);
        CopyColor(out.specular, light.specular);
        CopyColor(out.ambient, light.ambient);
        const math::Vec3 position = math::TransformCoord(
            {light.position.x, light.position.y, light.position.z}, state.view);
        const math::Vec3 direction = math::Normalize(math::TransformNormal(
            {light.direction.x, light.direction.y, light.direction.z}, state.view));
        out.position[0] = position.x;
        out.position[1] = position.y;
        out.position[2] = position.z;
        out.position[3] = light.range;
        out.direction[0] = direction.x;
        out.direction[1] = direction.y;
        out.direction[2] = direction.z;
        out.direction[3] = light.falloff;
        out.attenuation[0] = light.attenuation0;
        out.attenuation[1] = light.attenuation1;
        out.attenuation[2] = light.attenuation2;
        out.cone[0] = std::cos(light.theta * 0.5f);
        out.cone[1] = std::cos(light.phi * 0.5f);
    }
    if (blockSent_ && std::memcmp(&u, &sentBlock_, sizeof u) == 0) {
        return;
    }
    blockSent_ = true;
    sentBlock_ = u;
    // Each change goes to a fresh slot of a ring, so that no draw still queued reads a block
    // being overwritten; a full ring is orphaned and started again. Since no queued draw reads
    // the slot, it is written without waiting for them: a synchronised write would make the
    // driver finish every queued draw first, once per object.
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    if (++uniformSlot_ >= kUniformSlots) {
        uniformSlot_ = 0;
        glBufferData(GL_UNIFORM_BUFFER, uniformStride_ * kUniformSlots, nullptr, GL_DYNAMIC_DRAW);
    }
    const GLintptr offset = static_cast<GLintptr>(uniformStride_) * uniformSlot_;
    void* slot = glMapBufferRange(
        GL_UNIFORM_BUFFER, offset, sizeof(u),
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (slot != nullptr) {
        std::memcpy(slot, &u, sizeof(u));
        glUnmapBuffer(GL_UNIFORM_BUFFER);
    } else {
        glBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof(u), &u);
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniformBuffer_, offset, sizeof(u));
    statistics_.glStateCalls += 2;
}

void Backend::ApplyFixedState(const DeviceState& state, const ShaderKey& key) {
    SetViewport(state.viewport);
    Enable(kScissorTest, false);
    const bool hasDepth = state.depthStencil != nullptr;

    const bool depthTest = hasDepth && state.Enabled(RenderState::ZEnable);
    Enable(kDepthTest, depthTest);
    if (depthTest) {
        const GLenum func = CompareOf(state.Get(RenderState::ZFunc));
        if (cache_.depthFunc != func) {
            cache_.depthFunc = func;
            glDepthFunc(func);
            ++statistics_.glStateCalls;
        }
        SetDepthMask(state.Enabled(RenderState::ZWriteEnable));
    }

    const bool stencilTest = hasDepth && state.Enabled(RenderState::StencilEnable);
    Enable(kStencilTest, stencilTest);
    if (stencilTest) {
        const std::uint32_t func[3] = {CompareOf(state.Get(RenderState::StencilFunc)),
                                       state.Get(RenderState::StencilRef) & 0xFF,
                                       state.Get(RenderState::StencilMask) & 0xFF};
        if (std::memcmp(func, cache_.stencilFunc, sizeof(func)) != 0) {
            std::memcpy(cache_.stencilFunc, func, sizeof(func));
            glStencilFunc(func[0], static_cast<GLint>(func[1]), func[2]);
            ++statistics_.glStateCalls;
        }
        const std::uint32_t ops[3] = {StencilOpOf(state.Get(RenderState::StencilFail)),
                                      StencilOpOf(state.Get(RenderState::StencilZFail)),
                                      StencilOpOf(state.Get(RenderState::StencilPass))};
        if (std::memcmp(ops, cache_.stencilOp, sizeof(ops)) != 0) {
            std::memcpy(cache_.stencilOp, ops, sizeof(ops));
            glStencilOp(ops[0], ops[1], ops[2]);
            ++statistics_.glStateCalls;
        }
        SetStencilWriteMask(state.Get(RenderState::StencilWriteMask) & 0xFF);
    }

    const bool blend = state.Enabled(RenderState::AlphaBlendEnable);
    Enable(kBlend, blend);
    if (blend) {
        const std::uint32_t factors[2] = {BlendOf(state.Get(RenderState::SrcBlend)),
                                          BlendOf(state.Get(RenderState::DestBlend))};
        if (factors[0] != cache_.blend[0] || factors[1] != cache_.blend[1]) {
            cache_.blend[0] = factors[0];
            cache_.blend[1] = factors[1];
            glBlendFunc(factors[0], factors[1]);
            ++statistics_.glStateCalls;
        }
        const GLenum equation = BlendEquationOf(state.Get(RenderState::BlendOp));
        if (cache_.blendEquation != equation) {
            cache_.blendEquation = equation;
            glBlendEquation(equation);
            ++statistics_.glStateCalls;
        }
    }

    const auto cull = static_cast<Cull>(state.Get(RenderState::CullMode));
    Enable(kCullFace, cull == Cull::Clockwise || cull == Cull::CounterClockwise);
    if (cull == Cull::Clockwise || cull == Cull::CounterClockwise) {
        const GLenum face = cull == Cull::Clockwise ? GL_FRONT : GL_BACK;
        if (cache_.cullFace != face) {
            cache_.cullFace = face;
            glCullFace(face);
            ++statistics_.glStateCalls;
        }
    }

    GLenum polygon = GL_FILL;
    switch (static_cast<FillMode>(state.Get(RenderState::FillMode))) {
        case FillMode::Point:
            polygon = GL_POINT;
            break;
        case FillMode::Wireframe:
            polygon = GL_LINE;
            break;
        default:
            break;
    }
    if (cache_.polygonMode != polygon) {
        cache_.polygonMode = polygon;
        glPolygonMode(GL_FRONT_AND_BACK, polygon);
        ++statistics_.glStateCalls;
    }

    SetColorMask(state.Get(RenderState::ColorWriteEnable) & 0xF);
    Enable(kMultisample, state.Enabled(RenderState::MultisampleAntialias));

    if (cache_.clipDistances != key.clipMask) {
        for (unsigned i = 0; i < 8; ++i) {
            const std::uint32_t bit = 1u << i;
            if ((cache_.clipDistances & bit) != (key.clipMask & bit)) {
                (key.clipMask & bit) ? glEnable(GL_CLIP_DISTANCE0 + i)
                                     : glDisable(GL_CLIP_DISTANCE0 + i);
                ++statistics_.glStateCalls;
            }
        }
        cache_.clipDistances = key.clipMask;
    }
}

void Backend::BindVertexFormat(std::uint32_t buffer, std::uint32_t fvf, std::uint32_t stride,
                               std::uint32_t offset) {
    if (cache_.attribBuffer == buffer && cache_.attribFvf == fvf && cache_.attribStride == stride &&
        cache_.attribOffset == offset) {
        return;
    }
    if (cache_.arrayBuffer != buffer) {
        cache_.arrayBuffer = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        ++statistics_.glStateCalls;
    }
    std::uint32_t enabled = 0;
    for (const Attribute& a : LayoutOf(fvf).attributes) {
        glVertexAttribPointer(a.location, a.size, a.type, a.normalised,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(std::uintptr_t{offset + a.offset}));
        enabled |= 1u << a.location;
        ++statistics_.glStateCalls;
    }
    for (unsigned location = 0; location < 12; ++location) {
        const std::uint32_t bit = 1u << location;
        if ((cache_.attribEnabled & bit) != (enabled & bit)) {
            (enabled & bit) ? glEnableVertexAttribArray(location)
                            : glDisableVertexAttribArray(location);
            ++statistics_.glStateCalls;
        }
    }
    cache_.attribEnabled = enabled;
    cache_.attribBuffer = buffer;
    cache_.attribFvf = fvf;
    cache_.attribStride = stride;
    cache_.attribOffset = offset;
}

base::HResult Backend::Draw(const DeviceState& state, const DrawCall& call) {
    if (!state.stream || state.fvf == 0 || state.streamStride == 0 ||
        (state.fvf & fvf::kPositionMask) == 0) {
        return kInvalidCall;
    }
    if (call.primitiveCount == 0) {
        return base::kOk;
    }
    VertexBuffer& vertices = *state.stream;
    const std::uint64_t vertexCount = VertexCountOf(call.type, call.primitiveCount);
    const std::uint64_t streamVertices = StreamVertexCount(state);

    // Every vertex a draw can reach must lie inside the stream.
    std::uint64_t indexBytes = 0;
    if (call.indexed) {
        if (!state.indices) {
            return kInvalidCall;
        }
        const IndexBuffer& indices = *state.indices;
        indexBytes = indices.IndexFormat() == Format::Index32 ? 4 : 2;
        if ((call.startIndex + vertexCount) * indexBytes > indices.Size()) {
            return kInvalidCall;
        }
        const IndexBuffer::Extent extent = state.indices->ExtentOf(call.startIndex, vertexCount);
        if (std::int64_t{extent.lowest} + call.baseVertex < 0 ||
            std::int64_t{extent.highest} + call.baseVertex >=
                static_cast<std::int64_t>(streamVertices)) {
            return kInvalidCall;
        }
    } else if (call.startVertex + vertexCount > streamVertices) {
        return kInvalidCall;
    }

    if (!Begin() || !BindTarget(state)) {
        return kInvalidCall;
    }
    const ShaderKey key = MakeShaderKey(state);
    ProgramRecord& program = Program(key);
    if (program.name == 0) {
        return kInvalidCall;
    }
    // Uploads bind on unit 0, so every texture is uploaded before any stage is bound.
    for (unsigned s = 0; s < key.stageCount; ++s) {
        const StageRecord& stage = state.stages[s];
        if (key.stages[s].usesTexture && stage.texture) {
            EnsureTexture(*stage.texture);
        }
    }
    for (unsigned s = 0; s < key.stageCount; ++s) {
        const StageRecord& stage = state.stages[s];
        if (!key.stages[s].usesTexture || !stage.texture) {
            continue;
        }
        BindTexture(s, stage.texture->name_);
        BindSampler(s, Sampler(stage, *stage.texture));
    }
    EnsureBuffer(GL_ARRAY_BUFFER, vertices);
    UseProgram(program.name);
    UploadUniforms(state, program);
    ApplyFixedState(state, key);
    BindVertexFormat(vertices.name_, state.fvf, state.streamStride, state.streamOffset);

    const GLenum mode = PrimitiveOf(call.type);
    if (call.indexed) {
        IndexBuffer& indices = *state.indices;
        EnsureBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        if (cache_.elementBuffer != indices.name_) {
            cache_.elementBuffer = indices.name_;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name_);
            ++statistics_.glStateCalls;
        }
        glDrawElementsBaseVertex(
            mode, static_cast<GLsizei>(vertexCount),
            indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(std::uintptr_t{call.startIndex * indexBytes}),
            call.baseVertex);
    } else {
        glDrawArrays(mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(vertexCount));
    }
    ++statistics_.draws;
    framePrimitives_ += call.primitiveCount;
    queuedPrimitives_ += call.primitiveCount;
    if (framePrimitives_ > kWholeFramePrimitives && queuedPrimitives_ >= kBatchPrimitives) {
        HandOverBatch();
    }
    return base::kOk;
}

void Backend::HandOverBatch() {
    queuedPrimitives_ = 0;
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
        batches_.push_back(fence);
    }
    glFlush();
    if (batches_.size() > kBatchesAhead) {
        auto* oldest = static_cast<GLsync>(batches_.front());
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kBatchWaitNanoseconds);
        glDeleteSync(oldest);
        batches_.pop_front();
    }
}

void Backend::EndFrame() {
    framePrimitives_ = 0;
    queuedPrimitives_ = 0;
}

base::HResult Backend::Clear(const DeviceState& state, std::span<const Rect> rects,
                             std::uint32_t flags, Color color, float z, std::uint32_t stencil) {
    if (!Begin() || !BindTarget(state)) {
        return kInvalidCall;
    }
    if (!state.depthStencil) {
        flags &= ~(clear::kDepth | clear::kStencil);
    }
    GLbitfield mask = 0;
    if (flags & clear::kTarget) {
        mask |= GL_COLOR_BUFFER_BIT;
        const ColorValue c = ToColorValue(color);
        glClearColor(c.r, c.g, c.b, c.a);
        SetColorMask(colorwrite::kAll);
    }
    if (flags & clear::kDepth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(z);
        SetDepthMask(true);
    }
    if (flags & clear::kStencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        SetStencilWriteMask(0xFF);
    }
    if (mask == 0) {
        return base::kOk;
    }
    const Viewport& v = state.viewport;
    const Rect viewport = {static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
                           static_cast<std::int32_t>(v.x + v.width),
                           static_cast<std::int32_t>(v.y + v.height)};
    Enable(kScissorTest, true);
    const Rect all[1] = {viewport};
    for (const Rect& r : rects.empty() ? std::span<const Rect>(all) : rects) {
        const Rect box = {std::max(r.left, viewport.left), std::max(r.top, viewport.top),
                          std::min(r.right, viewport.right), std::min(r.bottom, viewport.bottom)};
        if (box.width() <= 0 || box.height() <= 0) {
            continue;
        }
        SetScissor(box);
        glClear(mask);
    }
    return base::kOk;
}

bool Backend::ResolveToReadable(Surface& surface, const Rect& rect) {
    if (surface.texture_) {
        EnsureTexture(*surface.texture_);
    } else {
        CoverStorage(surface, static_cast<std::uint32_t>(rect.right),
                     static_cast<std::uint32_t>(rect.bottom));
    }
    const std::uint32_t fbo = Framebuffer(surface, 0);
    if (surface.desc_.multiSample == 0) {
        BindReadFramebuffer(fbo);
        return true;
    }
    // Multisampled contents are resolved into a plain buffer as large as their storage first.
    const std::uint32_t w = surface.texture_ ? surface.desc_.width : surface.storageWidth_;
    const std::uint32_t h = surface.texture_ ? surface.desc_.height : surface.storageHeight_;
    if (resolveSize_[0] != w || resolveSize_[1] != h) {
        if (resolveFbo_ == 0) {
            glGenFramebuffers(1, &resolveFbo_);
            glGenRenderbuffers(1, &resolveBuffer_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, resolveBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(w),
                              static_cast<GLsizei>(h));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        BindDrawFramebuffer(resolveFbo_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveBuffer_);
        resolveSize_[0] = w;
        resolveSize_[1] = h;
    }
    BindReadFramebuffer(fbo);
    BindDrawFramebuffer(resolveFbo_);
    Enable(kScissorTest, false);
    glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, rect.left, rect.top, rect.right,
                      rect.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindReadFramebuffer(resolveFbo_);
    return true;
}

bool Backend::ReadColor(const Surface& constSurface, const Rect& rect, std::uint8_t* out,
                        std::size_t pitch) {
    Surface& surface = const_cast<Surface&>(constSurface);
    if (!IsColorTarget(surface) || !Begin()) {
        return false;
    }
    if (!ResolveToReadable(surface, rect)) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(rect.width()) * 4;
    if (pitch == rowBytes) {
        glReadPixels(rect.left, rect.top, rect.width(), rect.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                     out);
    } else {
        std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(rect.height()));
        glReadPixels(rect.left, rect.top, rect.width(), rect.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                     rows.data());
        for (std::int32_t y = 0; y < rect.height(); ++y) {
            std::memcpy(out + pitch * static_cast<std::size_t>(y),
                        rows.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
        }
    }
    EndFrame();
    return true;
}

}  // namespace gfx::detail
