/*
 * Turns an SMF model into glTF, GLB, OBJ, STL or PLY, picking the format from the output path's
 * extension. Each writer walks the model's parts, drops faces whose indices don't fit, builds the
 * output in memory and writes it only once at least one face has been found. One ExportResult
 * travels by reference through the helpers and gathers the fault, the notes, the skipped face
 * count and the paths written. The glTF writer keeps every frame as animation, while the other
 * formats hold the single frame named in the options. Where a format needs two files, the one
 * referred to is written first.
 */
#include "interchange/export_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "io/path_names.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// What a glTF file may carry as an image: "image/png" or "image/jpeg" by the bytes' own
// signature; empty text for anything else.
std::string_view ImageMimeType(std::string_view bytes) {
    // The bytes decide, not the extension, so a PNG named .jpg is still declared as PNG. The views
    // returned point at literals and stay valid after the input is gone.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return "image/jpeg";
    return {};
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path without its extension, for the files that go beside the output.
std::string Stem(const std::string& path) {
    const std::string name = FileNameFromPath(path);
    // The dot is searched in the name alone, so a dot in a folder name is never taken for an
    // extension. For "models/tank.v2.smf" the name has 11 characters and its last dot is at 7, so
    // 18 - 11 + 7 = 14 characters stay: "models/tank.v2". Without a dot the whole path stays.
    const std::size_t dot = name.rfind('.');
    return path.substr(0, path.size() - name.size() + (dot == std::string::npos ? name.size() : dot));
}

// The faces of a part whose three indices lie inside its frames; the others are counted.
std::vector<SmfFace> UsableFaces(const SmfPart& part, int& skipped) {
    // The limit is the smallest vertex count of all frames, not that of the frame being exported.
    // A face kept here can therefore index any frame of the part, and the same faces come out
    // whichever frame is chosen. With frames of 10 and 8 vertices, a face using index 8 is
    // skipped. Each call adds to skipped, so a writer calls this once per part to keep the count
    // right.
    std::size_t vertices = part.frames.empty() ? 0 : part.frames.front().vertices.size();
    for (const SmfFrame& frame : part.frames)
        vertices = std::min(vertices, frame.vertices.size());
    std::vector<SmfFace> faces;
    faces.reserve(part.faces.size());
    for (const SmfFace& face : part.faces) {
        const auto inside = [&](std::int16_t index) { return index >= 0 && static_cast<std::size_t>(index) < vertices; };
        if (inside(face.v1) && inside(face.v2) && inside(face.v3))
            faces.push_back(face);
        else
            ++skipped;
    }
    return faces;
}

// Picks a frame by its number counted from 1, clamped to those the part has: with five frames, 0
// gives the first and 9 gives the fifth. The part must have at least one frame, since the
// subtraction would wrap around for none; callers skip such parts first.
const SmfFrame& FrameOf(const SmfPart& part, int frame) {
    const std::size_t index = std::min(static_cast<std::size_t>(std::max(frame, 1)), part.frames.size()) - 1;
    return part.frames[index];
}

using Vec3 = std::array<float, 3>;

// The unit normal of a triangle by the cross product of two edges, pointing to the side from which
// a, b, c run counter-clockwise. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1).
Vec3 FaceNormal(const SmfVertex& a, const SmfVertex& b, const SmfVertex& c) {
    const Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
    Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a NaN length is caught too. A triangle without area
    // gives the zero vector, which adds nothing when normals are summed.
    if (!(length > 0) || !std::isfinite(length))
        return Vec3{0, 0, 0};
    return Vec3{n[0] / length, n[1] / length, n[2] / length};
}

// Unit normals for a frame: the file's own, normalised; where one is zero (or not a number),
// the mean of its faces' normals, and straight up where it has none.
std::vector<Vec3> UnitNormals(const SmfFrame& frame, const std::vector<SmfFace>& faces) {
    // The faces must come from UsableFaces for the same part, because their indices are used below
    // without another check.
    const std::size_t count = frame.vertices.size();
    std::vector<Vec3> normals(count);
    std::vector<bool> missing(count, false);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const SmfVertex& v = frame.vertices[i];
        // The squares are taken in double: a large single squared would overflow to infinity in
        // float, and a tiny one would vanish to zero.
        const double nx = static_cast<double>(v.nx), ny = static_cast<double>(v.ny),
                     nz = static_cast<double>(v.nz);
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 1e-12 && std::isfinite(length)) {
            normals[i] = Vec3{static_cast<float>(nx / length), static_cast<float>(ny / length),
                              static_cast<float>(nz / length)};
        } else {
            // Zero is the starting value for the sum over the faces below, so whatever the file
            // held here, NaN included, must not remain.
            normals[i] = Vec3{0, 0, 0};
            missing[i] = any = true;
        }
    }
    // The faces are walked only when some normal is missing, so a frame with complete normals
    // costs one pass over its vertices.
    if (any) {
        for (const SmfFace& face : faces) {
            const auto a = static_cast<std::size_t>(face.v1), b = static_cast<std::size_t>(face.v2),
                       c = static_cast<std::size_t>(face.v3);
            const Vec3 n = FaceNormal(frame.vertices[a], frame.vertices[b], frame.vertices[c]);
            // Only missing normals collect a sum; those from the file are left as they are. Each
            // face adds a unit vector, so small and large faces weigh the same.
            for (const std::size_t at : {a, b, c})
                if (missing[at])
                    for (std::size_t k = 0; k < 3; ++k)
                        normals[at][k] += n[k];
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!missing[i])
                continue;
            Vec3& n = normals[i];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // The sum is near zero when no face uses the vertex, when its faces have no area, or
            // when their normals cancel out. Dividing would then give NaN or noise, so (0,0,1)
            // stands in.
            n = length > 1e-12F ? Vec3{n[0] / length, n[1] / length, n[2] / length} : Vec3{0, 0, 1};
        }
    }
    return normals;
}

// The shortest text that reads back as the same single.
void AppendNumber(std::string& out, float value) {
    // The text formats get 0 in place of infinity or NaN, which many readers can't parse.
    if (!std::isfinite(value))
        value = 0;
    char text[32];
    // std::to_chars ignores the locale, so the decimal sign is a point everywhere. The shortest
    // form of a float fits easily in 32 characters, which is why the error code isn't looked at.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Appends the value's bytes in the machine's own order. GLB and binary STL are little-endian, so
// the output matches them on a little-endian machine. T must be trivially copyable.
template <typename T> void AppendBytes(std::string& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// A relative URI for a file name: everything but the unreserved characters percent-encoded.
std::string UriOf(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : name) {
        // The byte must be unsigned before it is shifted and used as an index, or a byte above 127
        // could give a negative one. A space (0x20) becomes %20, and each byte of a UTF-8
        // character is encoded by itself.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

// The bytes of a texture file beside the model, when glTF can carry it (PNG or JPEG).
struct TextureFile {
    std::string bytes;
    std::string mimeType;
};

std::optional<TextureFile> LoadTexture(const std::string& folder, const std::string& name, ExportResult& result) {
    // A part without a texture is ordinary, so no note is made. A texture that is named but can't
    // be used leaves a note, and the export goes on without it.
    if (name.empty())
        return std::nullopt;
    FileBytes bytes;
    if (!bytes.Read(PathInFolder(folder, name))) {
        result.notes.push_back("texture " + name + " is not beside the model; its material has none");
        return std::nullopt;
    }
    const std::string_view mime = ImageMimeType(bytes.view());
    if (mime.empty()) {
        result.notes.push_back("texture " + name + " is neither PNG nor JPEG, which glTF needs; its material has none");
        return std::nullopt;
    }
    // The bytes are copied because the view belongs to the local FileBytes.
    return TextureFile{std::string(bytes.view()), std::string(mime)};
}

// glTF 2.0: one buffer of everything, one node and mesh per part, frames after the first as
// morph targets, and one animation whose weights step through them.
class GltfWriter {
public:
    // The writer keeps references only, so the model, the options and the result must outlive it.
    // Build comes first, then Text and Buffer.
    GltfWriter(const SmfModel& model, const ExportOptions& options, ExportResult& result)
        : m_model(model), m_options(options), m_result(result) {}

    // The JSON and the binary buffer; false when there is nothing to write.
    bool Build() {
        m_json["asset"] = {{"version", "2.0"}, {"generator", "Quorvel"}};
        const int frames = FrameCount(m_model);
        Json nodes = Json::array();
        Json meshes = Json::array();
        // What the animation needs later from each part with more than one frame: the index of its
        // node and the number of its morph targets.
        struct Animated {
            int node;
            int targets;
        };
        std::vector<Animated> animated;
        for (const SmfPart& part : m_model.parts) {
            if (part.frames.empty())
                continue;
            // Skipped faces are counted even for a part that is then left out.
            const std::vector<SmfFace> faces = UsableFaces(part, m_result.skippedFaces);
            if (faces.empty()) {
                m_result.notes.push_back("part " + part.name + " has no face to draw; left out");
                continue;
            }
            const SmfFrame& base = part.frames.front();
            // A usable face needs a valid index, so count is above zero from here on and the
            // accessors' bounds have values to work with.
            const std::size_t count = base.vertices.size();
            const std::vector<Vec3> baseNormals = UnitNormals(base, faces);

            std::vector<float> positions(count * 3), normals(count * 3), uvs(count * 2);
            for (std::size_t i = 0; i < count; ++i) {
                const SmfVertex& v = base.vertices[i];
                positions[i * 3 + 0] = v.x, positions[i * 3 + 1] = v.y, positions[i * 3 + 2] = v.z;
                for (int k = 0; k < 3; ++k)
                    normals[i * 3 + static_cast<std::size_t>(k)] = baseNormals[i][static_cast<std::size_t>(k)];
                // glTF counts v from the top of the image; SMF, as OpenGL, from the bottom.
                uvs[i * 2 + 0] = v.u, uvs[i * 2 + 1] = 1.0F - v.v;
            }
            // Each Accessor call also appends its data to the buffer, so the views lie there in
            // the order of these calls.
            Json attributes = {{"POSITION", Accessor(positions, "VEC3", true)},
                               {"NORMAL", Accessor(normals, "VEC3", false)},
                               {"TEXCOORD_0", Accessor(uvs, "VEC2", false)}};
            std::vector<std::uint16_t> indices;
            indices.reserve(faces.size() * 3);
            // The cast to unsigned loses nothing, since UsableFaces let no negative index through.
            for (const SmfFace& face : faces)
                for (const std::int16_t at : {face.v1, face.v2, face.v3})
                    indices.push_back(static_cast<std::uint16_t>(at));
            Json primitive = {{"attributes", attributes}, {"indices", IndexAccessor(indices)}, {"mode", 4}};
            // Asked for only once the part is known to be drawn, so a part left out brings in
            // neither a material nor a texture.
            primitive["material"] = Material(part);

            Json targets = Json::array();
            for (std::size_t f = 1; f < part.frames.size(); ++f) {
                const SmfFrame& frame = part.frames[f];
                const std::vector<Vec3> frameNormals = UnitNormals(frame, faces);
                std::vector<float> dp(count * 3), dn(count * 3);
                for (std::size_t i = 0; i < count; ++i) {
                    const SmfVertex& v = frame.vertices[i];
                    // A morph target holds differences from the base, which the viewer multiplies
                    // by the weight and adds. With x at 2 in the first frame and 5 in this one, 3
                    // is stored, and weight 1 gives 5 again.
                    dp[i * 3 + 0] = v.x - positions[i * 3 + 0];
                    dp[i * 3 + 1] = v.y - positions[i * 3 + 1];
                    dp[i * 3 + 2] = v.z - positions[i * 3 + 2];
                    for (std::size_t k = 0; k < 3; ++k)
                        dn[i * 3 + k] = frameNormals[i][k] - normals[i * 3 + k];
                }
                targets.push_back({{"POSITION", Accessor(dp, "VEC3", true)}, {"NORMAL", Accessor(dn, "VEC3", false)}});
            }
            Json mesh = {{"name", part.name}};
            if (!targets.empty()) {
                primitive["targets"] = targets;
                // All weights start at zero, so a viewer that plays no animation shows the first
                // frame.
                mesh["weights"] = std::vector<float>(targets.size(), 0.0F);
                // Taken before the node is appended, so nodes.size() is the index this part's node
                // is about to get. The mesh index below works the same way, and both must stay
                // ahead of their push_back.
                animated.push_back(Animated{static_cast<int>(nodes.size()), static_cast<int>(targets.size())});
            }
            mesh["primitives"] = Json::array({primitive});
            nodes.push_back({{"name", part.name}, {"mesh", meshes.size()}});
            meshes.push_back(mesh);
        }
        // Nothing to draw: the document is left unfinished, and the caller must not ask for its
        // text.
        if (nodes.empty())
            return false;
        Json sceneNodes = Json::array();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            sceneNodes.push_back(i);
        m_json["scene"] = 0;
        m_json["scenes"] = Json::array({{{"nodes", sceneNodes}}});
        m_json["nodes"] = nodes;
        m_json["meshes"] = meshes;

        if (!animated.empty() && frames > 1) {
            // One key per frame of the longest part, in seconds. All parts share this accessor, so
            // they stay in step.
            std::vector<float> times(static_cast<std::size_t>(frames));
            for (int f = 0; f < frames; ++f)
                times[static_cast<std::size_t>(f)] = static_cast<float>(f / m_options.fps);
            // glTF requires minimum and maximum on an animation's input, hence the bounds. These
            // values are not vertex data, so their view gets no target.
            const int input = Accessor(times, "SCALAR", true, false);
            Json samplers = Json::array();
            Json channels = Json::array();
            for (const Animated& a : animated) {
                // Frame f shows target f - 1 alone; a part with fewer frames keeps its last.
                std::vector<float> weights(static_cast<std::size_t>(frames) * static_cast<std::size_t>(a.targets), 0.0F);
                // Frame 0 keeps all weights at zero and so shows the base. With four frames in the
                // model and two targets in this part, the table has 8 weights and the ones stand
                // at 2, 5 and 7: frame 1 shows target 0, frames 2 and 3 show target 1.
                for (int f = 1; f < frames; ++f) {
                    const int target = std::min(f, a.targets) - 1;
                    weights[static_cast<std::size_t>(f * a.targets + target)] = 1.0F;
                }
                channels.push_back({{"sampler", samplers.size()}, {"target", {{"node", a.node}, {"path", "weights"}}}});
                // LINEAR lets the viewer blend neighbouring frames. The accessor counts every
                // single weight, frames times targets, as glTF wants for morph weights.
                samplers.push_back({{"input", input}, {"interpolation", "LINEAR"}, {"output", Accessor(weights, "SCALAR", false, false)}});
            }
            m_json["animations"] = Json::array({{{"name", "Frames"}, {"channels", channels}, {"samplers", samplers}}});
        }
        // glTF allows no empty top-level arrays, so materials, images and textures appear only
        // when there are some.
        if (!m_materials.empty())
            m_json["materials"] = m_materials;
        if (!m_images.empty()) {
            m_json["images"] = m_images;
            m_json["textures"] = m_textures;
            // One sampler serves all textures, which refer to it as 0: linear when magnified,
            // linear with mipmaps when reduced.
            m_json["samplers"] = Json::array({{{"magFilter", 9729}, {"minFilter", 9987}}});
        }
        m_json["accessors"] = m_accessors;
        m_json["bufferViews"] = m_views;
        return true;
    }

    // Adds the buffer entry and returns the JSON. It must follow Build, since byteLength is the
    // buffer's final size. A .gltf passes the URI of its .bin; without a URI, the buffer is the
    // binary chunk of the GLB.
    std::string Text(const std::optional<std::string>& binUri) {
        Json buffer = {{"byteLength", m_buffer.size()}};
        if (binUri)
            buffer["uri"] = *binUri;
        m_json["buffers"] = Json::array({buffer});
        return m_json.dump();
    }
    const std::string& Buffer() const { return m_buffer; }

private:
    // Appends bytes to the common buffer and returns the index of the view over them. The target
    // tells vertex data from index data; images and animation data have none.
    int View(std::string_view bytes, std::optional<int> target) {
        // Padding comes before the offset is taken, so each view starts at a multiple of 4, as
        // float data needs. After three 16-bit indices (6 bytes) two zeros follow, and they belong
        // to no view.
        while (m_buffer.size() % 4 != 0)
            m_buffer += '\0';
        Json view = {{"buffer", 0}, {"byteOffset", m_buffer.size()}, {"byteLength", bytes.size()}};
        if (target)
            view["target"] = *target;
        m_buffer.append(bytes);
        m_views.push_back(view);
        return static_cast<int>(m_views.size() - 1);
    }

    int Accessor(const std::vector<float>& values, const char* type, bool bounds, bool vertexData = true) {
        // The number of floats per element, which turns the length of the flat list into a count:
        // 12 floats as VEC3 are 4 elements.
        const std::size_t width = std::string_view(type) == "VEC3" ? 3 : std::string_view(type) == "VEC2" ? 2 : 1;
        const int view = View(std::string_view(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)),
                              vertexData ? std::optional<int>(34962) : std::nullopt);
        Json accessor = {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / width}, {"type", type}};
        if (bounds) {
            // Bounds are kept per component, with i % width picking the component in the flat
            // list. The list must not be empty, or the infinities would remain and JSON has no
            // number for them.
            std::vector<float> low(width, INFINITY), high(width, -INFINITY);
            for (std::size_t i = 0; i < values.size(); ++i) {
                low[i % width] = std::min(low[i % width], values[i]);
                high[i % width] = std::max(high[i % width], values[i]);
            }
            accessor["min"] = low;
            accessor["max"] = high;
        }
        m_accessors.push_back(accessor);
        return static_cast<int>(m_accessors.size() - 1);
    }

    // Indices are 16 bits wide, which is enough because SMF's own are signed 16-bit numbers.
    int IndexAccessor(const std::vector<std::uint16_t>& indices) {
        const int view = View(std::string_view(reinterpret_cast<const char*>(indices.data()), indices.size() * 2), 34963);
        m_accessors.push_back({{"bufferView", view}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}});
        return static_cast<int>(m_accessors.size() - 1);
    }

    // One material per texture and flags; the texture goes into the buffer when it is beside
    // the model as PNG or JPEG.
    int Material(const SmfPart& part) {
        // The flags are compared as zero or not zero, so parts whose flags are 1 and 2 share a
        // material.
        const auto key = std::make_tuple(part.textureName, part.useTransparency != 0, part.useEnvMapping != 0);
        if (const auto found = m_materialIndex.find(key); found != m_materialIndex.end())
            return found->second;
        Json pbr = {{"baseColorFactor", {1.0, 1.0, 1.0, 1.0}},
                    {"metallicFactor", part.useEnvMapping != 0 ? 1.0 : 0.0},
                    {"roughnessFactor", 1.0}};
        if (const std::optional<int> texture = Texture(part.textureName))
            pbr["baseColorTexture"] = {{"index", *texture}};
        Json material = {{"name", part.textureName.empty() ? std::string("Plain") : part.textureName},
                         {"pbrMetallicRoughness", pbr}};
        if (part.useTransparency != 0)
            material["alphaMode"] = "BLEND";
        const int index = static_cast<int>(m_materials.size());
        m_materials.push_back(material);
        m_materialIndex.emplace(key, index);
        return index;
    }

    // The index of the texture, loaded on first use. A failure is remembered as well, so an
    // unusable texture shared by several materials is read once and noted once.
    std::optional<int> Texture(const std::string& name) {
        if (const auto found = m_textureIndex.find(name); found != m_textureIndex.end())
            return found->second;
        std::optional<int> index;
        if (const std::optional<TextureFile> file = LoadTexture(m_options.textureFolder, name, m_result)) {
            const int view = View(file->bytes, std::nullopt);
            m_images.push_back({{"name", name}, {"bufferView", view}, {"mimeType", file->mimeType}});
            // Images and textures grow together, so entry n of one belongs to entry n of the
            // other.
            m_textures.push_back({{"sampler", 0}, {"source", m_images.size() - 1}});
            index = static_cast<int>(m_textures.size() - 1);
        }
        m_textureIndex.emplace(name, index);
        return index;
    }

    const SmfModel& m_model;
    const ExportOptions& m_options;
    ExportResult& m_result;
    Json m_json;
    // These lists grow while Build hands out indices into them, and they are put into the document
    // at its end. An entry's index is its place, so none may be removed or reordered.
    Json m_accessors = Json::array();
    Json m_views = Json::array();
    Json m_materials = Json::array();
    Json m_images = Json::array();
    Json m_textures = Json::array();
    std::map<std::tuple<std::string, bool, bool>, int> m_materialIndex;
    std::map<std::string, std::optional<int>> m_textureIndex;
    std::string m_buffer;
};

// A file written whole or not at all; false and the fault in result when it could not be.
bool WriteOut(const std::string& path, std::string_view bytes, ExportResult& result) {
    const WriteResult written = WriteFileAtomically(path, bytes);
    // Only a file that was really written enters the list. If the second of two files fails, the
    // result holds both a fault and the path of the first.
    if (!written) {
        result.fault = "Cannot write file " + path + ": " + written.fault;
        return false;
    }
    result.written.push_back(path);
    return true;
}

// Both chunks of a GLB must have a length divisible by 4. A JSON text of 1001 bytes grows to 1004.
void Pad(std::string& bytes, char with) {
    while (bytes.size() % 4 != 0)
        bytes += with;
}

void WriteGltf(const SmfModel& model, const std::string& path, bool binary, const ExportOptions& options,
               ExportResult& result) {
    GltfWriter writer(model, options, result);
    if (!writer.Build()) {
        result.fault = "The model has no face to write";
        return;
    }
    if (!binary) {
        const std::string bin = Stem(path) + ".bin";
        const std::string text = writer.Text(UriOf(FileNameFromPath(bin)));
        // The .bin goes first, so that a new .gltf is never written when its buffer could not be.
        if (WriteOut(bin, writer.Buffer(), result))
            WriteOut(path, text, result);
        return;
    }
    std::string json = writer.Text(std::nullopt);
    // The JSON is filled up with spaces, which a parser ignores, and the binary chunk with zeros,
    // as GLB prescribes. byteLength in the JSON stays without the padding, which GLB allows.
    Pad(json, ' ');
    std::string bin = writer.Buffer();
    Pad(bin, '\0');
    std::string glb;
    glb.reserve(28 + json.size() + bin.size());
    glb += "glTF";
    AppendBytes(glb, std::uint32_t{2});
    // The total length: 12 bytes of file header, then 8 bytes of chunk header before each chunk.
    // JSON of 1000 bytes and a buffer of 600 give 1628.
    AppendBytes(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    AppendBytes(glb, static_cast<std::uint32_t>(json.size()));
    glb += "JSON";
    glb += json;
    AppendBytes(glb, static_cast<std::uint32_t>(bin.size()));
    // The length is given because the chunk type includes the zero byte, at which a plain C string
    // would end.
    glb.append("BIN\0", 4);
    glb += bin;
    WriteOut(path, glb, result);
}

// One material per texture name, for OBJ's usemtl and the MTL file.
std::string MaterialName(const SmfPart& part) {
    // The prefix keeps a texture that is itself called "Plain" apart from parts without a texture.
    return part.textureName.empty() ? std::string("Plain") : "Texture_" + part.textureName;
}

void WriteObj(const SmfModel& model, const std::string& path, const ExportOptions& options, ExportResult& result) {
    const std::string mtlPath = Stem(path) + ".mtl";
    std::string obj = "# Quorvel\nmtllib " + FileNameFromPath(mtlPath) + "\n";
    std::string mtl = "# Quorvel\n";
    std::map<std::string, bool> materials;
    std::size_t base = 1; // OBJ counts vertices from 1, over the whole file
    bool any = false;
    for (const SmfPart& part : model.parts) {
        if (part.frames.empty())
            continue;
        const std::vector<SmfFace> faces = UsableFaces(part, result.skippedFaces);
        const SmfFrame& frame = FrameOf(part, options.frame);
        // One normal per vertex, so position, texture coordinate and normal share a single index
        // in the face lines. Here v is written unturned, as OBJ also counts it from the bottom.
        const std::vector<Vec3> normals = UnitNormals(frame, faces);
        obj += "o " + part.name + "\n";
        for (const SmfVertex& v : frame.vertices) {
            obj += "v ";
            AppendNumber(obj, v.x), obj += ' ', AppendNumber(obj, v.y), obj += ' ', AppendNumber(obj, v.z);
            obj += "\nvt ";
            AppendNumber(obj, v.u), obj += ' ', AppendNumber(obj, v.v);
            obj += '\n';
        }
        for (const Vec3& n : normals) {
            obj += "vn ";
            AppendNumber(obj, n[0]), obj += ' ', AppendNumber(obj, n[1]), obj += ' ', AppendNumber(obj, n[2]);
            obj += '\n';
        }
        const std::string material = MaterialName(part);
        // A material is described once, with the values of the first part that uses its texture.
        if (!materials.contains(material)) {
            materials[material] = true;
            mtl += "newmtl " + material + "\nKd 1 1 1\nKs ";
            for (int k = 0; k < 3; ++k)
                AppendNumber(mtl, part.specularComponent), mtl += k < 2 ? " " : "\n";
            mtl += "Ns ";
            AppendNumber(mtl, part.specularPower);
            mtl += part.useTransparency != 0 ? "\nd 0.5\n" : "\nd 1\n";
            mtl += "illum 2\n";
            if (!part.textureName.empty())
                mtl += "map_Kd " + part.textureName + "\n";
        }
        obj += "usemtl " + material + "\n";
        for (const SmfFace& face : faces) {
            obj += 'f';
            for (const std::int16_t at : {face.v1, face.v2, face.v3}) {
                // With 4 vertices in the first part, base is 5 for the second, so its index 0 is
                // written as 5/5/5.
                const std::string index = std::to_string(base + static_cast<std::size_t>(at));
                obj += ' ' + index + '/' + index + '/' + index;
            }
            obj += '\n';
            any = true;
        }
        // Must grow by the vertices written, even when the part had no usable face, or every later
        // part would point at the wrong ones.
        base += frame.vertices.size();
    }
    if (!any) {
        result.fault = "The model has no face to write";
        return;
    }
    // The material file goes first, so that the OBJ is written only when the library it names is
    // there.
    if (WriteOut(mtlPath, mtl, result))
        WriteOut(path, obj, result);
}

void WriteStl(const SmfModel& model, const std::string& path, const ExportOptions& options, ExportResult& result) {
    // Binary STL: an 80-byte header, a 32-bit triangle count, then 50 bytes per triangle. The
    // header must not begin with "solid", by which readers recognise the text form.
    std::string stl(80, ' ');
    const std::string_view title = "Quorvel STL";
    std::copy(title.begin(), title.end(), stl.begin());
    std::uint32_t count = 0;
    stl.append(4, '\0'); // the count, filled in below
    for (const SmfPart& part : model.parts) {
        if (part.frames.empty())
            continue;
        const SmfFrame& frame = FrameOf(part, options.frame);
        for (const SmfFace& face : UsableFaces(part, result.skippedFaces)) {
            const SmfVertex& a = frame.vertices[static_cast<std::size_t>(face.v1)];
            const SmfVertex& b = frame.vertices[static_cast<std::size_t>(face.v2)];
            const SmfVertex& c = frame.vertices[static_cast<std::size_t>(face.v3)];
            // STL has one normal per face, so it is worked out from the corners and the file's
            // vertex normals are not used. A triangle without area gets a zero normal.
            for (const float value : FaceNormal(a, b, c))
                AppendBytes(stl, value);
            for (const SmfVertex* v : {&a, &b, &c})
                for (const float value : {v->x, v->y, v->z})
                    AppendBytes(stl, value);
            // The attribute word that ends each triangle; with 12 floats of 4 bytes it makes up
            // the 50 bytes.
            AppendBytes(stl, std::uint16_t{0});
            ++count;
        }
    }
    if (count == 0) {
        result.fault = "The model has no face to write";
        return;
    }
    // The count is known only now and replaces the four zeros after the header.
    std::memcpy(stl.data() + 80, &count, 4);
    WriteOut(path, stl, result);
}

// PLY as text: assimp's reader skips white space after the header of a binary file, so a first
// number whose first byte is a line feed or a blank would be misread.
void WritePly(const SmfModel& model, const std::string& path, const ExportOptions& options, ExportResult& result) {
    // Vertices and faces are gathered apart, because the header comes first and must state both
    // totals.
    std::string vertices;
    std::string faces;
    std::size_t vertexCount = 0;
    std::size_t faceCount = 0;
    for (const SmfPart& part : model.parts) {
        if (part.frames.empty())
            continue;
        const std::vector<SmfFace> usable = UsableFaces(part, result.skippedFaces);
        const SmfFrame& frame = FrameOf(part, options.frame);
        const std::vector<Vec3> normals = UnitNormals(frame, usable);
        for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
            const SmfVertex& v = frame.vertices[i];
            // The order of these eight values must match the properties in the header below.
            for (const float value : {v.x, v.y, v.z, normals[i][0], normals[i][1], normals[i][2], v.u, v.v}) {
                AppendNumber(vertices, value);
                vertices += ' ';
            }
            // Turns the space after the last value into the line end.
            vertices.back() = '\n';
        }
        for (const SmfFace& face : usable) {
            faces += '3';
            // PLY counts from 0 over the whole file. After a part with 4 vertices, index 2 of the
            // next one becomes 6.
            for (const std::int16_t at : {face.v1, face.v2, face.v3})
                faces += ' ' + std::to_string(vertexCount + static_cast<std::size_t>(at));
            faces += '\n';
        }
        vertexCount += frame.vertices.size();
        faceCount += usable.size();
    }
    if (faceCount == 0) {
        result.fault = "The model has no face to write";
        return;
    }
    std::string ply = "ply\nformat ascii 1.0\ncomment Quorvel\nelement vertex " + std::to_string(vertexCount) +
                      "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
                      "property float nz\nproperty float s\nproperty float t\nelement face " +
                      std::to_string(faceCount) + "\nproperty list uchar int vertex_indices\nend_header\n";
    ply += vertices;
    ply += faces;
    WriteOut(path, ply, result);
}

} // namespace

std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    const std::string name = Lower(FileNameFromPath(path));
    static const std::pair<std::string_view, ExportFormat> kFormats[] = {
        {".gltf", ExportFormat::Gltf}, {".glb", ExportFormat::Glb}, {".obj", ExportFormat::Obj},
        {".stl", ExportFormat::Stl},   {".ply", ExportFormat::Ply}};
    // The name must be longer than the extension, so ".obj" alone is no model file. Case doesn't
    // matter, as the name is in lower case by now.
    for (const auto& [extension, format] : kFormats)
        if (name.size() > extension.size() && name.ends_with(extension))
            return format;
    return std::nullopt;
}

// The frame count of the longest part, or 0 for a model without frames; it sets the length of the
// glTF animation.
int FrameCount(const SmfModel& model) {
    std::size_t frames = 0;
    for (const SmfPart& part : model.parts)
        frames = std::max(frames, part.frames.size());
    return static_cast<int>(frames);
}

// Faults come back in the result: an unknown extension ends the export before anything is written.
ExportResult ExportModel(const SmfModel& model, const std::string& path, const ExportOptions& options) {
    ExportResult result;
    const std::optional<ExportFormat> format = ExportFormatOf(path);
    if (!format) {
        result.fault = "Unknown model format: " + FileNameFromPath(path);
        return result;
    }
    switch (*format) {
    case ExportFormat::Gltf:
    case ExportFormat::Glb:
        WriteGltf(model, path, *format == ExportFormat::Glb, options, result);
        break;
    case ExportFormat::Obj:
        WriteObj(model, path, options, result);
        break;
    case ExportFormat::Stl:
        WriteStl(model, path, options, result);
        break;
    case ExportFormat::Ply:
        WritePly(model, path, options, result);
        break;
    }
    return result;
}

} // namespace quorvel
