// The OpenGL entry points the offscreen renderer calls, loaded at run time from whichever
// context was made (EGL or OSMesa), so that no program links an OpenGL library of its own and
// the two never clash over the same names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::gl {

using Enum = unsigned int;
using Uint = unsigned int;
using Int = int;
using Sizei = int;
using Float = float;
using Boolean = unsigned char;
using Bitfield = unsigned int;
using Char = char;
using Sizeiptr = std::ptrdiff_t;

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the OpenGL functions are stdcall, where the callee removes the arguments; a
// pointer of the default convention would leave the stack unbalanced.
#define QUORVEL_GL_CALL __stdcall
#else
#define QUORVEL_GL_CALL
#endif

// The constants that the renderer uses, with the values every OpenGL and OpenGL ES header gives.
inline constexpr Enum kNoError = 0;
// Modes for DrawArrays, whose count is in vertices: 6 of them make 2 triangles or 3 lines.
inline constexpr Enum kTriangles = 0x0004;
inline constexpr Enum kLines = 0x0001;
// Bits rather than plain names: Clear and BlitFramebuffer take them ORed together, 0x4100 for
// both.
inline constexpr Enum kDepthBufferBit = 0x0100;
inline constexpr Enum kColorBufferBit = 0x4000;
// Switches for Enable and Disable; both are off in a new context.
inline constexpr Enum kDepthTest = 0x0B71;
inline constexpr Enum kBlend = 0x0BE2;
// Lets a fragment of equal depth pass, so a surface drawn a second time at the same depth still
// shows. OpenGL's default comparison, less, would drop it.
inline constexpr Enum kLequal = 0x0203;
// Together the factors for straight alpha: the source times its alpha, plus what is there times
// the rest. White at alpha 0.25 over black gives 0.25.
inline constexpr Enum kSrcAlpha = 0x0302;
inline constexpr Enum kOneMinusSrcAlpha = 0x0303;
// As the source factor for alpha, it keeps alpha from being multiplied by itself: 0.5 over an
// empty pixel stays 0.5 instead of becoming 0.25. BlendFuncSeparate takes alpha's factors apart
// from the colour's for such a case.
inline constexpr Enum kOne = 1;
// Both values fit the one-byte Boolean that DepthMask, UniformMatrix4fv and VertexAttribPointer
// take.
inline constexpr Enum kFalse = 0;
inline constexpr Enum kTrue = 1;
// Tells how bytes in memory are read, so offsets and strides follow from it: three floats take 12
// bytes.
inline constexpr Enum kFloat = 0x1406;
inline constexpr Enum kUnsignedByte = 0x1401;
// The layout of pixels in the caller's memory, for ReadPixels and the dataFormat of TexImage2D;
// the sized kRgba8 is how the driver stores them, which is what RenderbufferStorage wants.
inline constexpr Enum kRgba = 0x1908;
inline constexpr Enum kRgba8 = 0x8058;
// All attachments of a framebuffer need the same number of samples, so a multisampled colour
// buffer needs a depth buffer with as many.
inline constexpr Enum kDepthComponent24 = 0x81A6;
// For GetString; the text belongs to the driver and must not be freed.
inline constexpr Enum kRenderer = 0x1F01;
inline constexpr Enum kVersion = 0x1F02;
// VertexAttribPointer records the buffer bound here at the moment of its call, so BindBuffer comes
// first, and its pointer argument is then a byte offset into that buffer.
inline constexpr Enum kArrayBuffer = 0x8892;
// A hint about use that can change speed but not what may be done with the buffer.
inline constexpr Enum kStaticDraw = 0x88E4;
inline constexpr Enum kVertexShader = 0x8B31;
inline constexpr Enum kFragmentShader = 0x8B30;
// CompileShader and LinkProgram return nothing; whether they worked shows only here, through
// GetShaderiv for this one and GetProgramiv for kLinkStatus.
inline constexpr Enum kCompileStatus = 0x8B81;
inline constexpr Enum kLinkStatus = 0x8B82;
// Counts the closing null too: a log of 10 characters gives 11, and 0 means that there is none.
inline constexpr Enum kInfoLogLength = 0x8B84;
// Binds for reading and drawing at once. The two targets after it bind one side each, which a blit
// between two framebuffers needs.
inline constexpr Enum kFramebuffer = 0x8D40;
inline constexpr Enum kReadFramebuffer = 0x8CA8;
inline constexpr Enum kDrawFramebuffer = 0x8CA9;
// Storage that can be drawn to, read back and blitted, but not sampled by a shader.
inline constexpr Enum kRenderbuffer = 0x8D41;
inline constexpr Enum kColorAttachment0 = 0x8CE0;
inline constexpr Enum kDepthAttachment = 0x8D00;
// The one answer of CheckFramebufferStatus that allows drawing; with another, draws and clears
// only raise an error.
inline constexpr Enum kFramebufferComplete = 0x8CD5;
// Asked through GetIntegerv before storage is made: a request beyond the driver's limit raises an
// error and allocates nothing.
inline constexpr Enum kMaxRenderbufferSize = 0x84E8;
inline constexpr Enum kMaxSamples = 0x8D57;
// Limits each side rather than the area: at 4096, a picture of 8192x16 is too large.
inline constexpr Enum kMaxTextureSize = 0x0D33;
// A blit that includes depth must use this filter; kLinear is for colour alone.
inline constexpr Enum kNearest = 0x2600;
inline constexpr Enum kLinear = 0x2601;
// For shrinking only; kTextureMagFilter does not accept it. The texture needs its whole chain of
// smaller levels, so GenerateMipmap has to run after TexImage2D.
inline constexpr Enum kLinearMipmapLinear = 0x2703;
inline constexpr Enum kTexture2D = 0x0DE1;
// Further units count up from here, unit 2 being kTexture0 + 2. ActiveTexture takes this value,
// but a sampler set with Uniform1i takes the bare index, 0 for this unit.
inline constexpr Enum kTexture0 = 0x84C0;
inline constexpr Enum kTextureMagFilter = 0x2800;
// Its default expects mipmaps, so a texture without them is incomplete until this is set to
// kNearest or kLinear.
inline constexpr Enum kTextureMinFilter = 0x2801;
inline constexpr Enum kTextureWrapS = 0x2802;
inline constexpr Enum kTextureWrapT = 0x2803;
// Only the fraction of a coordinate counts: 1.25 and -0.75 both sample at 0.25.
inline constexpr Enum kRepeat = 0x2901;
// ReadPixels starts each row at a multiple of this, 4 unless set. RGBA rows fit that by
// themselves; 5 pixels of 3 bytes would take 16 bytes instead of 15.
inline constexpr Enum kPackAlignment = 0x0D05;
// The same rule for the rows that TexImage2D reads.
inline constexpr Enum kUnpackAlignment = 0x0CF5;

// name, return type, parameters: one row for each entry point.
#define QUORVEL_GL_FUNCTIONS(X)                                                                             \
    X(GetString, const unsigned char*, (Enum name))                                                         \
    X(GetIntegerv, void, (Enum name, Int * data))                                                           \
    X(GetError, Enum, ())                                                                                   \
    X(Viewport, void, (Int x, Int y, Sizei width, Sizei height))                                            \
    X(ClearColor, void, (Float r, Float g, Float b, Float a))                                               \
    X(Clear, void, (Bitfield mask))                                                                         \
    X(Enable, void, (Enum cap))                                                                             \
    X(Disable, void, (Enum cap))                                                                            \
    X(DepthFunc, void, (Enum func))                                                                         \
    X(DepthMask, void, (Boolean flag))                                                                      \
    X(BlendFuncSeparate, void, (Enum srcRgb, Enum dstRgb, Enum srcAlpha, Enum dstAlpha))                   \
    X(DrawArrays, void, (Enum mode, Int first, Sizei count))                                                \
    X(ReadPixels, void, (Int x, Int y, Sizei width, Sizei height, Enum format, Enum type, void* pixels))    \
    X(PixelStorei, void, (Enum name, Int param))                                                            \
    X(Finish, void, ())                                                                                     \
    X(CreateShader, Uint, (Enum type))                                                                      \
    X(ShaderSource, void, (Uint shader, Sizei count, const Char* const* text, const Int* length))          \
    X(CompileShader, void, (Uint shader))                                                                   \
    X(GetShaderiv, void, (Uint shader, Enum name, Int * value))                                             \
    X(GetShaderInfoLog, void, (Uint shader, Sizei size, Sizei * length, Char * log))                        \
    X(DeleteShader, void, (Uint shader))                                                                    \
    X(CreateProgram, Uint, ())                                                                              \
    X(AttachShader, void, (Uint program, Uint shader))                                                      \
    X(BindAttribLocation, void, (Uint program, Uint index, const Char* name))                               \
    X(LinkProgram, void, (Uint program))                                                                    \
    X(GetProgramiv, void, (Uint program, Enum name, Int * value))                                           \
    X(GetProgramInfoLog, void, (Uint program, Sizei size, Sizei * length, Char * log))                      \
    X(UseProgram, void, (Uint program))                                                                     \
    X(DeleteProgram, void, (Uint program))                                                                  \
    X(GetUniformLocation, Int, (Uint program, const Char* name))                                            \
    X(Uniform1i, void, (Int location, Int value))                                                           \
    X(Uniform3f, void, (Int location, Float x, Float y, Float z))                                           \
    X(Uniform4f, void, (Int location, Float x, Float y, Float z, Float w))                                  \
    X(UniformMatrix4fv, void, (Int location, Sizei count, Boolean transpose, const Float* value))           \
    X(GenVertexArrays, void, (Sizei count, Uint * arrays))                                                  \
    X(BindVertexArray, void, (Uint array))                                                                  \
    X(DeleteVertexArrays, void, (Sizei count, const Uint* arrays))                                          \
    X(GenBuffers, void, (Sizei count, Uint * buffers))                                                      \
    X(BindBuffer, void, (Enum target, Uint buffer))                                                         \
    X(BufferData, void, (Enum target, Sizeiptr size, const void* data, Enum usage))                         \
    X(DeleteBuffers, void, (Sizei count, const Uint* buffers))                                              \
    X(EnableVertexAttribArray, void, (Uint index))                                                          \
    X(VertexAttribPointer, void, (Uint index, Int size, Enum type, Boolean normalized, Sizei stride,         \
                                  const void* pointer))                                                     \
    X(GenFramebuffers, void, (Sizei count, Uint * framebuffers))                                            \
    X(BindFramebuffer, void, (Enum target, Uint framebuffer))                                               \
    X(DeleteFramebuffers, void, (Sizei count, const Uint* framebuffers))                                    \
    X(FramebufferRenderbuffer, void, (Enum target, Enum attachment, Enum renderbufferTarget, Uint buffer))  \
    X(CheckFramebufferStatus, Enum, (Enum target))                                                          \
    X(GenRenderbuffers, void, (Sizei count, Uint * renderbuffers))                                          \
    X(BindRenderbuffer, void, (Enum target, Uint renderbuffer))                                             \
    X(RenderbufferStorage, void, (Enum target, Enum format, Sizei width, Sizei height))                     \
    X(RenderbufferStorageMultisample, void,                                                                 \
      (Enum target, Sizei samples, Enum format, Sizei width, Sizei height))                                 \
    X(DeleteRenderbuffers, void, (Sizei count, const Uint* renderbuffers))                                  \
    X(BlitFramebuffer, void,                                                                                \
      (Int x0, Int y0, Int x1, Int y1, Int toX0, Int toY0, Int toX1, Int toY1, Bitfield mask, Enum filter)) \
    X(GenTextures, void, (Sizei count, Uint * textures))                                                    \
    X(BindTexture, void, (Enum target, Uint texture))                                                       \
    X(TexImage2D, void, (Enum target, Int level, Int format, Sizei width, Sizei height, Int border,          \
                         Enum dataFormat, Enum type, const void* pixels))                                   \
    X(TexParameteri, void, (Enum target, Enum name, Int param))                                             \
    X(GenerateMipmap, void, (Enum target))                                                                  \
    X(DeleteTextures, void, (Sizei count, const Uint* textures))                                            \
    X(ActiveTexture, void, (Enum texture))

// One pointer for each row of QUORVEL_GL_FUNCTIONS, null until Load fills it. A new entry point
// needs a new row and nothing more, since the member, its type and the name looked up all come
// from it. Calls act on the context current on the calling thread.
struct Api {
// The row Clear becomes void(QUORVEL_GL_CALL* Clear)(Bitfield mask) = nullptr.
#define QUORVEL_GL_MEMBER(name, result, parameters) result(QUORVEL_GL_CALL* name) parameters = nullptr;
    QUORVEL_GL_FUNCTIONS(QUORVEL_GL_MEMBER)
#undef QUORVEL_GL_MEMBER
};

// What a context gives for a name: the entry point, or null.
using ProcLookup = void* (*)(const char* name);

// Fills every entry point through lookup ("gl" + the row's name); false, with the first name
// missing in missing, when one cannot be had.
bool Load(Api& api, ProcLookup lookup, const char*& missing);

} // namespace quorvel::gl
