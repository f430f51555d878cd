/*
 * Holds the shader bodies without their version line, which ShaderSource puts in front. The mesh
 * pair hands each corner's normal, texture coordinate and edge weights on to the fragment stage,
 * which shades the face and draws the edges from the weights. The mesh has to be drawn without
 * indices, from a corner divisible by three, or gl_VertexID % 3 picks the wrong weights.
 */
#include "preview/shaders.h"

namespace quorvel {

// Both shaders run on OpenGL 3.3 core and on OpenGL ES 3.0; only the first lines differ.
const char* const kMeshVertexShader = R"(
in vec3 position;
in vec3 normal;
in vec2 texCoord;
uniform mat4 viewProjection;
out vec3 vNormal;
out vec2 vTexCoord;
out vec3 vCorner;
void main() {
    // The arrays hold three corners for every triangle, so the corner's place in its
    // triangle gives the distances to the edges that the wireframe needs.
    int k = gl_VertexID % 3;
    vCorner = vec3(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
    vNormal = normal;
    vTexCoord = texCoord;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

// The smallest of the three interpolated weights is 0 on an edge and 1/3 at the triangle's centre;
// fwidth scales the fade to about 1.5 pixels, whatever the triangle's size. With a towardsLight of
// length 1, light runs from 0.3 for a face seen edge-on by the light to 1.0 for one square to it.
const char* const kMeshFragmentShader = R"(
in vec3 vNormal;
in vec2 vTexCoord;
in vec3 vCorner;
uniform vec4 colour;
uniform bool textured;
uniform sampler2D image;
uniform vec3 towardsLight;
uniform int edges; // 0 none, 1 over the shading, 2 edges alone
uniform vec4 edgeColour;
out vec4 fragColour;
void main() {
    float length = length(vNormal);
    vec3 n = length > 0.0 ? vNormal / length : vec3(0.0, 0.0, 1.0);
    // Lit from both sides: a model's faces need not all turn the same way.
    float light = 0.3 + 0.7 * abs(dot(n, towardsLight));
    vec3 base = textured ? texture(image, vTexCoord).rgb : colour.rgb;
    vec4 shaded = vec4(base * light, colour.a);
    if (edges == 0) {
        fragColour = shaded;
        return;
    }
    // The same for every fragment of a draw, so the derivative is defined here.
    float nearest = min(min(vCorner.x, vCorner.y), vCorner.z);
    float edge = 1.0 - smoothstep(0.0, 1.5 * fwidth(nearest), nearest);
    if (edges == 2) {
        if (edge < 0.05)
            discard;
        fragColour = vec4(edgeColour.rgb, edge * colour.a);
    } else {
        fragColour = mix(shaded, vec4(edgeColour.rgb, 1.0), edge);
    }
}
)";

const char* const kLineVertexShader = R"(
in vec3 position;
uniform mat4 viewProjection;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

const char* const kLineFragmentShader = R"(
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = colour;
}
)";

// The version line must come before any other code, so the body is appended to it. OpenGL ES gives
// floats no default precision in fragment shaders, hence the second line there.
std::string ShaderSource(bool es, const char* body) {
    return std::string(es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

} // namespace quorvel
