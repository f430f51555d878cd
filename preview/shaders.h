// The shader programs of the 3D view, as text: the Preview window and the offscreen renderer
// compile the same sources, so a thumbnail looks like the model in the window.
#pragma once

#include <string>

namespace quorvel {

// The attribute locations both programs are linked with.
enum class ShaderAttribute : unsigned { Position = 0, Normal = 1, TexCoord = 2 };

// The shaded mesh: uniforms viewProjection, colour, textured, image, towardsLight, edges (0 none,
// 1 over the shading, 2 edges alone) and edgeColour.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
// Plain lines in one colour (the ground grid and the axes): viewProjection and colour.
extern const char* const kLineVertexShader;
extern const char* const kLineFragmentShader;

// A shader body with the first lines for OpenGL ES 3.0 (es) or OpenGL 3.3 core.
std::string ShaderSource(bool es, const char* body);

} // namespace quorvel
