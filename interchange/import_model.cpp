/*
 * Reads a 3D file through assimp and bakes it into an SMF model, with the whole vertex set stored
 * for each frame. ImportModel drives the work: it reads the scene, lists the places where nodes
 * put triangle meshes, derives the frame count from the first animation's keys, and cuts large
 * meshes into pieces that fit a part. It then steps through time, and for each frame Pose works
 * out the node transforms before PlaceVertices morphs, skins and scales the vertices. Instances
 * and tracks point into the scene, so the importer that owns it has to outlive the baking.
 */
#include "interchange/import_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "interchange/png_image.h"
#include "interchange/scene_names.h"
#include "model/fault_found.h"
#include "model/items.h"
#include "model/read_file.h"
#include "operations/output_names.h"

namespace quorvel {

namespace {

// assimp tells its progress per step; the first part of ours is its reading, the rest the walk
// of the scene and the baking of the frames.
constexpr double kReadShare = 0.6;

// Passes assimp's progress on to the caller's callback and the caller's stop request back to
// assimp.
class ImportProgress : public Assimp::ProgressHandler {
public:
    // Keeps a reference, not a copy, so the options have to live as long as the importer that owns
    // this handler.
    explicit ImportProgress(const ImportOptions& options) : m_options(options) {}
    bool Update(float percentage) override {
        // A negative percentage is assimp's way of saying that it has no figure to give, so
        // nothing is reported. Otherwise 0.5 comes out as 0.6 * 0.5 = 0.3, and the clamp keeps the
        // read from going past its share.
        if (m_options.progress && percentage >= 0.0F)
            m_options.progress(kReadShare * std::min(1.0, static_cast<double>(percentage)));
        return !m_options.stop.stop_requested(); // false ends assimp's read
    }

private:
    const ImportOptions& m_options;
};

// assimp's fault text on one line, without the blanks and line breaks it may carry.
std::string OneLine(std::string_view text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        // The cast keeps the bytes of UTF-8 letters, which are negative where char is signed, from
        // passing for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ') {
            // A blank is only remembered here and written before the next visible character. So
            // leading and trailing blanks vanish and a run becomes one: " a\r\n b " gives "a b".
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return line.empty() ? std::string("the file holds no model") : line;
}

// Frames per second for FBX's time modes, by the number the file stores (assimp hands it on as
// the "FrameRate" meta data); 0 where the mode says nothing of a rate.
double FbxFrameRate(int mode) {
    static constexpr double kRates[] = {0, 120, 100, 60, 50, 48, 30, 30, 29.97, 25, 24, 0, 96, 72, 59.94, 119.88};
    // A mode below zero or past the end of the table gives 0, as the table's own zero entries do;
    // FileFrameRate then goes on to the custom rate.
    return mode >= 0 && mode < static_cast<int>(std::size(kRates)) ? kRates[mode] : 0;
}

// The frame rate that the file states, if it states one.
std::optional<double> FileFrameRate(const aiScene& scene) {
    if (scene.mMetaData == nullptr)
        return std::nullopt;
    // The custom rate is looked at only when the file states a mode at all; without one the
    // caller's default applies.
    int mode = -1;
    if (!scene.mMetaData->Get("FrameRate", mode))
        return std::nullopt;
    if (const double rate = FbxFrameRate(mode); rate > 0)
        return rate;
    double custom = 0;
    if (scene.mMetaData->Get("CustomFrameRate", custom) && custom > 0)
        return custom;
    // Get fails when the stored type differs from the type asked for, so a rate stored as a float
    // needs this second try.
    float customSingle = 0;
    if (scene.mMetaData->Get("CustomFrameRate", customSingle) && customSingle > 0)
        return customSingle;
    return std::nullopt;
}

// A frame rate as people write it: 24, 29.97.
std::string RateText(double fps) {
    // to_string writes six decimals, so 29.97 starts as "29.970000" and loses its zeros, while 24
    // becomes "24." and then loses the point as well.
    std::string text = std::to_string(std::round(fps * 100) / 100);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.'))
        text.pop_back();
    return text;
}

// Interpolates a vector or a rotation track at time t; before the first key the first value,
// after the last the last.
aiVector3D Sample(const aiVectorKey* keys, unsigned count, double t, const aiVector3D& rest) {
    // A track without keys of this kind leaves the node's own value in force.
    if (count == 0)
        return rest;
    if (t <= keys[0].mTime || count == 1)
        return keys[0].mValue;
    // Takes the first key at or after t, which needs the keys in order of time. With keys at 0 and
    // 10, t = 2.5 gives f = 0.25, a quarter of the way from the first value to the second.
    for (unsigned k = 1; k < count; ++k) {
        if (t <= keys[k].mTime) {
            const double span = keys[k].mTime - keys[k - 1].mTime;
            const auto f = static_cast<ai_real>(span > 0 ? (t - keys[k - 1].mTime) / span : 0);
            return keys[k - 1].mValue + (keys[k].mValue - keys[k - 1].mValue) * f;
        }
    }
    return keys[count - 1].mValue;
}

// Follows the same steps as the vector version, but turns along the arc between the two rotations
// instead of mixing their components.
aiQuaternion Sample(const aiQuatKey* keys, unsigned count, double t, const aiQuaternion& rest) {
    if (count == 0)
        return rest;
    if (t <= keys[0].mTime || count == 1)
        return keys[0].mValue;
    for (unsigned k = 1; k < count; ++k) {
        if (t <= keys[k].mTime) {
            const double span = keys[k].mTime - keys[k - 1].mTime;
            const auto f = static_cast<ai_real>(span > 0 ? (t - keys[k - 1].mTime) / span : 0);
            aiQuaternion out;
            aiQuaternion::Interpolate(out, keys[k - 1].mValue, keys[k].mValue, f);
            // Rounding can leave the result slightly off unit length, and the matrix that Walk
            // builds from it expects a unit rotation.
            return out.Normalize();
        }
    }
    return keys[count - 1].mValue;
}

// The weights of a morph track at time t, by anim mesh index.
std::vector<double> SampleWeights(const aiMeshMorphAnim& track, double t, unsigned targets) {
    // A target that no key names keeps weight 0.
    std::vector<double> weights(targets, 0.0);
    // Adds one key's weights, scaled by its share. Indices past the mesh's targets are dropped, as
    // they would write outside the vector.
    const auto add = [&](const aiMeshMorphKey& key, double share) {
        for (unsigned i = 0; i < key.mNumValuesAndWeights; ++i)
            if (key.mValues[i] < targets)
                weights[key.mValues[i]] += share * key.mWeights[i];
    };
    const unsigned count = track.mNumKeys;
    if (count == 0)
        return weights;
    if (t <= track.mKeys[0].mTime || count == 1) {
        add(track.mKeys[0], 1.0);
        return weights;
    }
    for (unsigned k = 1; k < count; ++k) {
        if (t <= track.mKeys[k].mTime) {
            const double span = track.mKeys[k].mTime - track.mKeys[k - 1].mTime;
            const double f = span > 0 ? (t - track.mKeys[k - 1].mTime) / span : 0;
            // A target named by just one of the two keys counts as 0 in the other. If the earlier
            // key gives target 0 weight 1 and the later one gives target 1 weight 1, a quarter of
            // the way along the weights are 0.75 and 0.25.
            add(track.mKeys[k - 1], 1.0 - f);
            add(track.mKeys[k], f);
            return weights;
        }
    }
    add(track.mKeys[count - 1], 1.0);
    return weights;
}

// The scene's node transforms at one moment: each node's own, or its animation track's.
class Pose {
public:
    // Tracks are found by node name; where two channels name the same node, the later one replaces
    // the earlier.
    Pose(const aiScene& scene, const aiAnimation* animation) : m_scene(scene) {
        if (animation != nullptr)
            for (unsigned i = 0; i < animation->mNumChannels; ++i)
                m_tracks[animation->mChannels[i]->mNodeName.C_Str()] = animation->mChannels[i];
    }

    // Recomputes the transform of every node for time t. It has to run before either Global is
    // asked, since both read what the walk stores.
    void At(double t) {
        m_global.clear();
        Walk(m_scene.mRootNode, aiMatrix4x4(), t);
    }

    // Throws std::out_of_range for a node that the walk has not reached, so the node has to belong
    // to this scene and At must have run.
    const aiMatrix4x4& Global(const aiNode* node) const { return m_global.at(node); }
    // Finds a bone's node by its name; null when no node bears it, which PlaceVertices takes as a
    // bone to pass over.
    const aiMatrix4x4* Global(const std::string& name) const {
        const auto found = m_byName.find(name);
        return found == m_byName.end() ? nullptr : &m_global.at(found->second);
    }

private:
    // Goes from parent to child, since a child's global transform is its parent's times its own.
    void Walk(const aiNode* node, const aiMatrix4x4& parent, double t) {
        aiMatrix4x4 local = node->mTransformation;
        if (const auto track = m_tracks.find(node->mName.C_Str()); track != m_tracks.end()) {
            const aiNodeAnim& a = *track->second;
            aiVector3D restScale, restPosition;
            aiQuaternion restRotation;
            // A track may lack position, rotation or scaling keys, so the node's own matrix is
            // split to supply the kinds that are missing. Nodes without a track keep their matrix
            // untouched.
            local.Decompose(restScale, restRotation, restPosition);
            const aiVector3D scale = Sample(a.mScalingKeys, a.mNumScalingKeys, t, restScale);
            const aiQuaternion rotation = Sample(a.mRotationKeys, a.mNumRotationKeys, t, restRotation);
            const aiVector3D position = Sample(a.mPositionKeys, a.mNumPositionKeys, t, restPosition);
            local = aiMatrix4x4(scale, rotation, position);
        }
        const aiMatrix4x4 global = parent * local;
        m_global[node] = global;
        // The first node met with a name keeps it, so bones resolve to the same node at each
        // frame. The nodes do not change between frames, which is why At clears the transforms but
        // not this map.
        m_byName.try_emplace(node->mName.C_Str(), node);
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            Walk(node->mChildren[i], global, t);
    }

    const aiScene& m_scene;
    std::map<std::string, const aiNodeAnim*> m_tracks;
    // Keyed by node rather than by name, so nodes that share a name still have transforms of their
    // own.
    std::unordered_map<const aiNode*, aiMatrix4x4> m_global;
    std::map<std::string, const aiNode*> m_byName;
};

// One mesh where a node places it: a part (or several, when it is large) of the model.
struct Instance {
    // Node, mesh and morph track are borrowed from the scene and not owned.
    const aiNode* node;
    const aiMesh* mesh;
    std::string name;
    // Stays null unless ImportModel finds a morph channel named after the node or the mesh;
    // PlaceVertices then leaves the base shape as it is.
    const aiMeshMorphAnim* morph = nullptr;
};

std::string BareName(std::string_view path);

// Whether a node's name is one that assimp made up rather than the file's: the root is named
// after the file by some readers and "<STL_BINARY>" and the like by others.
bool MadeUpName(const aiScene& scene, const aiNode& node, const std::string& fileName) {
    const std::string_view name = node.mName.C_Str();
    return name.empty() || (&node == scene.mRootNode && (name == fileName || name.starts_with('<')));
}

// Lists a node's own meshes before those of its children. A mesh that two nodes use gives two
// instances, each with its own placement, and the order here becomes the order of the parts.
void CollectInstances(const aiScene& scene, const aiNode* node, const std::string& fileName, std::vector<Instance>& out) {
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh* mesh = scene.mMeshes[node->mMeshes[i]];
        // Skips meshes without triangles, which would give a part with no faces.
        if ((mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh->mNumFaces == 0)
            continue;
        std::string name = MadeUpName(scene, *node, fileName) ? mesh->mName.C_Str() : node->mName.C_Str();
        out.push_back(Instance{node, mesh, std::move(name)});
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        CollectInstances(scene, node->mChildren[i], fileName, out);
}

// The material values that a part carries, worked out once per scene material and then copied to
// each part that uses it.
struct Material {
    float specularComponent = 0;
    float specularPower = 0;
    std::int16_t useTransparency = 0;
    std::int16_t useEnvMapping = 0;
    std::string textureName;
};

// The last component of a texture path, whichever machine's separators it uses.
std::string BareName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Returns one entry per scene material in the scene's order, so a mesh's material index can be
// used on the vector directly. Embedded images that can be decoded go into result.images, the
// others leave a note.
std::vector<Material> Materials(const aiScene& scene, ImportResult& result) {
    std::vector<Material> materials;
    std::map<const aiTexture*, std::string> written; // an embedded image is written once
    std::set<std::string> imageNames;
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        const aiMaterial& source = *scene.mMaterials[m];
        Material material;
        // These values are the defaults: Get leaves its argument alone when the material lacks the
        // property.
        aiColor3D specular(0, 0, 0);
        float strength = 1;
        float shininess = 0;
        float opacity = 1;
        float reflectivity = 0;
        float metallic = 0;
        source.Get(AI_MATKEY_COLOR_SPECULAR, specular);
        source.Get(AI_MATKEY_SHININESS_STRENGTH, strength);
        source.Get(AI_MATKEY_SHININESS, shininess);
        source.Get(AI_MATKEY_OPACITY, opacity);
        source.Get(AI_MATKEY_REFLECTIVITY, reflectivity);
        source.Get(AI_MATKEY_METALLIC_FACTOR, metallic);
        // The colour is averaged to one number and multiplied by its strength: strength 0.5 with
        // (1.0, 0.8, 0.6) gives 0.5 * 2.4 / 3 = 0.4.
        material.specularComponent = strength * (specular.r + specular.g + specular.b) / 3.0F;
        material.specularPower = shininess;
        material.useTransparency = opacity < 1.0F ? 1 : 0;
        material.useEnvMapping =
            (reflectivity > 0.0F || metallic >= 0.5F || source.GetTextureCount(aiTextureType_REFLECTION) > 0) ? 1 : 0;

        aiString path;
        // The diffuse texture comes first; the base colour, where physically based materials keep
        // theirs, is tried when there is none.
        if (source.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
            source.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
            path.Clear();
        if (const aiTexture* embedded = path.length > 0 ? scene.GetEmbeddedTexture(path.C_Str()) : nullptr) {
            // The map creates an empty name at the first meeting. When a later material uses the
            // same image the name is already filled, so the image is not decoded again.
            auto& name = written[embedded];
            if (name.empty()) {
                std::string stem = BareName(embedded->mFilename.C_Str());
                // Drops the extension, since the image is written as PNG whatever it was. A dot in
                // first place is not taken for the start of an extension.
                if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
                    stem.resize(dot);
                if (stem.empty())
                    stem = source.GetName().length > 0 ? source.GetName().C_Str() : "texture";
                stem = CleanPartName(SafeFileName(stem));
                name = stem + ".png";
                // Different images may share a stem: after "wood.png" the next becomes
                // "wood_2.png".
                for (int n = 2; imageNames.contains(name); ++n)
                    name = stem + "_" + std::to_string(n) + ".png";
                std::optional<std::string> png = EmbeddedPng(*embedded);
                if (png) {
                    imageNames.insert(name);
                    result.images.push_back(EmbeddedImage{name, std::move(*png)});
                } else {
                    result.notes.push_back("an embedded image of " + name + " could not be decoded; not written");
                }
            }
            material.textureName = name;
        } else {
            // A texture outside the file is kept by its bare name; the folders of its path are
            // dropped.
            material.textureName = CleanPartName(BareName(path.C_Str()), "");
        }
        materials.push_back(std::move(material));
    }
    return materials;
}

// The positions and normals of one mesh instance at the pose given.
void PlaceVertices(const Instance& instance, const Pose& pose, double t, double scale,
                   std::vector<aiVector3D>& positions, std::vector<aiVector3D>& normals) {
    // The order matters: morph targets are shapes in the mesh's own space, so they are blended
    // first, then bones or the node carry the result into the scene, and the scale comes last.
    const aiMesh& mesh = *instance.mesh;
    const unsigned count = mesh.mNumVertices;
    positions.assign(mesh.mVertices, mesh.mVertices + count);
    if (mesh.mNormals != nullptr)
        normals.assign(mesh.mNormals, mesh.mNormals + count);
    else
        normals.assign(count, aiVector3D(0, 0, 0));

    if (instance.morph != nullptr && mesh.mNumAnimMeshes > 0) {
        const std::vector<double> weights = SampleWeights(*instance.morph, t, mesh.mNumAnimMeshes);
        // Each target's offset is measured from the untouched base, so the targets add up
        // regardless of their order. With base 0, targets 10 and 4 and weights 0.5 and 0.25 the
        // result is 5 + 1 = 6; measured from the running value it would be 4.75.
        std::vector<aiVector3D> basePositions = positions;
        std::vector<aiVector3D> baseNormals = normals;
        for (unsigned a = 0; a < mesh.mNumAnimMeshes; ++a) {
            const aiAnimMesh& target = *mesh.mAnimMeshes[a];
            const auto w = static_cast<ai_real>(weights[a]);
            // A target with another vertex count cannot be matched to this mesh index by index, so
            // it is left out.
            if (w == 0 || target.mNumVertices != count)
                continue;
            // assimp holds each target whole, as the shape it makes at full weight.
            if (target.mVertices != nullptr)
                for (unsigned i = 0; i < count; ++i)
                    positions[i] += (target.mVertices[i] - basePositions[i]) * w;
            if (target.mNormals != nullptr && mesh.mNormals != nullptr)
                for (unsigned i = 0; i < count; ++i)
                    normals[i] += (target.mNormals[i] - baseNormals[i]) * w;
        }
    }

    if (mesh.mNumBones > 0) {
        // Skinning: each bone's pose times its offset takes the mesh's vertices to where the
        // bone has carried them in the scene; the mesh node's own transform plays no part.
        std::vector<aiVector3D> skinned(count, aiVector3D(0, 0, 0));
        std::vector<aiVector3D> skinnedNormals(count, aiVector3D(0, 0, 0));
        // Sums the weights that really reached each vertex, leaving out those of bones without a
        // node.
        std::vector<ai_real> total(count, 0);
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone& bone = *mesh.mBones[b];
            const aiMatrix4x4* global = pose.Global(bone.mName.C_Str());
            if (global == nullptr)
                continue;
            const aiMatrix4x4 skin = *global * bone.mOffsetMatrix;
            // Normals take the inverse transpose, as the plain matrix would tilt them off the
            // surface under uneven scaling.
            const aiMatrix3x3 normalSkin = aiMatrix3x3(skin).Inverse().Transpose();
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= count)
                    continue;
                skinned[weight.mVertexId] += (skin * positions[weight.mVertexId]) * weight.mWeight;
                skinnedNormals[weight.mVertexId] += (normalSkin * normals[weight.mVertexId]) * weight.mWeight;
                total[weight.mVertexId] += weight.mWeight;
            }
        }
        const aiMatrix4x4& node = pose.Global(instance.node);
        const aiMatrix3x3 nodeNormals = aiMatrix3x3(node).Inverse().Transpose();
        for (unsigned i = 0; i < count; ++i) {
            if (total[i] > 0) {
                // Dividing by the total makes a true average of weights that do not sum to 1: with
                // 0.5 and 0.3 the sum is divided by 0.8, where otherwise the vertex would be
                // pulled towards the origin. The normals need no division because they are brought
                // to unit length below.
                positions[i] = skinned[i] / total[i];
                normals[i] = skinnedNormals[i];
            } else { // a vertex that no bone holds stays where its node puts it
                positions[i] = node * positions[i];
                normals[i] = nodeNormals * normals[i];
            }
        }
    } else {
        const aiMatrix4x4& node = pose.Global(instance.node);
        const aiMatrix3x3 nodeNormals = aiMatrix3x3(node).Inverse().Transpose();
        for (unsigned i = 0; i < count; ++i) {
            positions[i] = node * positions[i];
            normals[i] = nodeNormals * normals[i];
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        positions[i] *= static_cast<ai_real>(scale);
        const ai_real length = normals[i].Length();
        // A zero normal, or one that a transform without an inverse has made non-finite, becomes
        // zero instead of spreading through a division.
        normals[i] = std::isfinite(length) && length > 0 ? normals[i] / length : aiVector3D(0, 0, 0);
    }
}

// Keeps NaN and infinity out of the model by writing 0 in their place.
float Finite(ai_real value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0F; }

// The faces of a mesh cut into runs that each fit one part, vertices renumbered per run.
struct Piece {
    // ImportModel uses this list at each frame to pick the part's vertices out of the placed mesh.
    std::vector<unsigned> vertices; // mesh vertex of each part vertex
    std::vector<SmfFace> faces;
};

// Fills a piece until the next face would take its faces or vertices over limit, then opens
// another. The limit must not exceed 32767, because corners are stored as 16-bit signed numbers. A
// vertex used on both sides of a cut is in both pieces.
std::vector<Piece> CutIntoPieces(const aiMesh& mesh, std::size_t limit) {
    std::vector<Piece> pieces(1);
    // The place of each mesh vertex in the current piece, or -1 while that piece does not hold it.
    std::vector<std::int32_t> local(mesh.mNumVertices, -1);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        // Counts the corners that the current piece lacks. A new vertex that a face names twice is
        // counted twice, which can open a piece slightly early but never overfills one.
        std::size_t fresh = 0;
        for (unsigned c = 0; c < 3; ++c)
            if (face.mIndices[c] >= mesh.mNumVertices)
                fresh = limit + 1; // no such vertex: the face is left out below
            else if (local[face.mIndices[c]] < 0)
                ++fresh;
        if (fresh > limit)
            continue;
        Piece* piece = &pieces.back();
        // With a limit of 32767, a piece of 32766 vertices cannot take a face that brings 2 new
        // ones, as that would make 32768.
        if (piece->faces.size() + 1 > limit || piece->vertices.size() + fresh > limit) {
            // Forgets just the closed piece's vertices, so the next piece numbers its own from 0
            // without the whole table being cleared at each cut.
            for (const unsigned v : piece->vertices)
                local[v] = -1;
            piece = &pieces.emplace_back();
        }
        std::int16_t corners[3];
        for (unsigned c = 0; c < 3; ++c) {
            std::int32_t& at = local[face.mIndices[c]];
            if (at < 0) {
                at = static_cast<std::int32_t>(piece->vertices.size());
                piece->vertices.push_back(face.mIndices[c]);
            }
            corners[c] = static_cast<std::int16_t>(at);
        }
        piece->faces.push_back(SmfFace{corners[0], corners[1], corners[2]});
    }
    // A new piece gets its face at once, so an empty one can only be the first, when no face was
    // kept. The result is then an empty list.
    if (pieces.back().faces.empty())
        pieces.pop_back();
    return pieces;
}

} // namespace

// Gives the extensions with their dot, in lower case, sorted and without repeats.
std::vector<std::string> ImportExtensions() {
    Assimp::Importer importer;
    std::string list;
    importer.GetExtensionList(list); // "*.3ds;*.obj;..."
    std::vector<std::string> extensions;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        std::string extension = list.substr(at, end - at);
        if (extension.starts_with("*"))
            extension.erase(0, 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // SMF is our own; assimp's reader of that name is for another format.
        if (!extension.empty() && extension != ".smf")
            extensions.push_back(extension);
        at = end + 1;
    }
    std::sort(extensions.begin(), extensions.end());
    // unique removes only neighbours that are equal, so it relies on the sort before it.
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return extensions;
}

// Compares the end of the path in lower case, so "Model.OBJ" matches ".obj". The file itself is
// not opened.
bool IsImportable(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Built at the first call and kept, as asking for the list sets up a whole assimp importer.
    static const std::vector<std::string> extensions = ImportExtensions();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& extension) { return lower.ends_with(extension); });
}

// Returns a model, a fault or the cancelled mark. Reading and checking come first, then the parts
// get their fixed data, and the frames are baked last, when the part and frame counts are known to
// fit.
ImportResult ImportModel(const std::string& path, const ImportOptions& options) {
    ImportResult result;
    // assimp says no more than "Unable to open file"; the system's reason is what helps.
    if (const std::string reason = found::CannotOpenReason(path); !reason.empty()) {
        result.fault = std::string(fault::kCannotOpen) + ": " + reason;
        return result;
    }
    Assimp::Importer importer;
    // The file's own axes: COLLADA's up axis is not turned into Y, FBX's pivots are folded
    // into their nodes, and points and lines (which SMF cannot hold) are dropped.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Where a mesh brings no normals of its own, faces that meet at more than 80 degrees keep a
    // hard edge between them.
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0F);
    auto* progress = new ImportProgress(options); // the importer owns and deletes it
    importer.SetProgressHandler(progress);
    // The scene belongs to the importer, so the pointer is good only while that object lives.
    // Sorting by primitive type splits mixed meshes, which lets whole point and line meshes be
    // dropped.
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                    aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                                    aiProcess_ValidateDataStructure);
    // Checked before the null scene, because a read that was stopped also yields no scene and
    // would otherwise be told as a fault.
    if (options.stop.stop_requested()) {
        result.cancelled = true;
        return result;
    }
    if (scene == nullptr) {
        result.fault = OneLine(importer.GetErrorString());
        return result;
    }

    std::vector<Instance> instances;
    CollectInstances(*scene, scene->mRootNode, BareName(path), instances);
    if (instances.empty()) {
        result.fault = "the file holds no triangles";
        return result;
    }

    const aiAnimation* animation = scene->mNumAnimations > 0 ? scene->mAnimations[0] : nullptr;
    if (scene->mNumAnimations > 1)
        result.notes.push_back("the file holds " + std::to_string(scene->mNumAnimations) +
                               " animations; the first, \"" + std::string(animation->mName.C_Str()) +
                               "\", is taken");
    // The first key to the last, over every track that moves a node or a shape.
    double first = 0;
    double last = 0;
    bool keyed = false;
    // The first track sets the range and later ones widen it. Without the keyed flag the starting
    // zeros would count as a key, and an animation from 10 to 20 would begin at 0.
    const auto span = [&](double from, double to) {
        first = keyed ? std::min(first, from) : from;
        last = keyed ? std::max(last, to) : to;
        keyed = true;
    };
    if (animation != nullptr) {
        for (unsigned i = 0; i < animation->mNumChannels; ++i) {
            const aiNodeAnim& a = *animation->mChannels[i];
            if (a.mNumPositionKeys)
                span(a.mPositionKeys[0].mTime, a.mPositionKeys[a.mNumPositionKeys - 1].mTime);
            if (a.mNumRotationKeys)
                span(a.mRotationKeys[0].mTime, a.mRotationKeys[a.mNumRotationKeys - 1].mTime);
            if (a.mNumScalingKeys)
                span(a.mScalingKeys[0].mTime, a.mScalingKeys[a.mNumScalingKeys - 1].mTime);
        }
        for (unsigned i = 0; i < animation->mNumMorphMeshChannels; ++i) {
            const aiMeshMorphAnim& a = *animation->mMorphMeshChannels[i];
            if (a.mNumKeys)
                span(a.mKeys[0].mTime, a.mKeys[a.mNumKeys - 1].mTime);
            // One channel may drive several instances, such as a mesh placed by two nodes; if
            // several channels match one instance, the last is kept.
            for (Instance& instance : instances)
                if (a.mName == instance.node->mName || a.mName == instance.mesh->mName)
                    instance.morph = &a;
        }
    }
    // The caller's rate wins over the file's, and 24 is used when neither gives one.
    const double fps = options.fps.value_or(FileFrameRate(*scene).value_or(24.0));
    // Key times are in ticks, and 25 ticks per second are assumed when the animation does not
    // state its rate. With 1000 ticks per second and 24 replaced by 25 frames per second, one step
    // is 40 ticks, so keys from 0 to 400 span 10 steps and give 11 frames.
    const double ticks = animation != nullptr && animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
    const double step = ticks / fps;
    // One frame per frame of the file; a hair of slack keeps keys at frame/fps seconds, which
    // are not exact in binary, from losing the last frame.
    const double frameSpan = keyed ? (last - first) / step : 0;
    // Tested on the double, before the count is narrowed to the part's 16-bit field. Without keys
    // the span is 0 and the model gets a single frame.
    if (frameSpan + 1 > static_cast<double>(kPartLimit)) {
        result.fault = "the animation runs over more frames than a part may hold (32767)";
        return result;
    }
    // A span that comes out as 9.9999999 still counts as 10 steps. A real remainder is cut: 10.4
    // steps give 11 frames, and the last 0.4 of a step is not sampled.
    const std::size_t frameCount = static_cast<std::size_t>(std::floor(frameSpan + 1e-6)) + 1;
    if (animation != nullptr && keyed)
        result.notes.push_back("animation \"" + std::string(animation->mName.C_Str()) + "\": " +
                               std::to_string(frameCount) + " frames at " + RateText(fps) + " per second");

    const std::vector<Material> materials = Materials(*scene, result);

    // Parts in the order of the scene's nodes, each mesh cut into pieces that fit a part.
    struct PartSource {
        // An index into instances. Sources are added instance by instance, so the pieces of one
        // mesh lie next to each other, and the baking loop depends on that.
        std::size_t instance;
        Piece piece;
    };
    std::vector<PartSource> sources;
    for (std::size_t i = 0; i < instances.size(); ++i)
        for (Piece& piece : CutIntoPieces(*instances[i].mesh, options.partLimit))
            sources.push_back(PartSource{i, std::move(piece)});
    if (sources.empty()) {
        result.fault = "the file holds no triangles";
        return result;
    }
    // partCount is a 16-bit field, so the count has to be checked before the cast below.
    if (sources.size() > kPartLimit) {
        result.fault = "the file holds more meshes than a model may hold parts (32767)";
        return result;
    }

    SmfModel& model = result.model;
    model.header = "C3DMODEL";
    model.version = 4;
    model.partCount = static_cast<std::int16_t>(sources.size());
    model.parts.resize(sources.size());
    std::set<std::string> names;
    for (std::size_t p = 0; p < sources.size(); ++p) {
        const Instance& instance = instances[sources[p].instance];
        SmfPart& part = model.parts[p];
        const std::string base = CleanPartName(instance.name);
        part.name = base;
        // Repeats of "box" become "box_2", "box_3" and so on. The loop tests each candidate, since
        // a node may already bear such a name.
        for (int n = 2; names.contains(part.name); ++n)
            part.name = base + "_" + std::to_string(n);
        names.insert(part.name);
        part.vertexCount = static_cast<std::int16_t>(sources[p].piece.vertices.size());
        part.faceCount = static_cast<std::int16_t>(sources[p].piece.faces.size());
        part.frameCount = static_cast<std::int16_t>(frameCount);
        part.materialFactor = 1.0F;
        // A material index outside the list leaves the part's material fields at their defaults.
        if (instance.mesh->mMaterialIndex < materials.size()) {
            const Material& material = materials[instance.mesh->mMaterialIndex];
            part.specularComponent = material.specularComponent;
            part.specularPower = material.specularPower;
            part.useTransparency = material.useTransparency;
            part.useEnvMapping = material.useEnvMapping;
            part.textureName = material.textureName;
        }
        // Only the faces are moved out; the piece's vertex list is still needed for each frame
        // below.
        part.faces = std::move(sources[p].piece.faces);
        part.frames.resize(frameCount);
    }

    Pose pose(*scene, animation);
    std::vector<aiVector3D> positions;
    std::vector<aiVector3D> normals;
    for (std::size_t f = 0; f < frameCount; ++f) {
        if (options.stop.stop_requested()) {
            // Discards everything built so far, images and notes too, so a cancelled result
            // carries no half-filled frames.
            result = ImportResult{};
            result.cancelled = true;
            return result;
        }
        // Multiplying from the first key, rather than adding step each time, keeps rounding errors
        // from growing over a long animation.
        const double t = first + static_cast<double>(f) * step;
        pose.At(t);
        // Runs through sources alongside the instances and starts again at each frame.
        std::size_t p = 0;
        for (std::size_t i = 0; i < instances.size(); ++i) {
            const Instance& instance = instances[i];
            // An instance whose mesh gave no pieces has no source, so it is passed over and p
            // waits for the next instance.
            if (p >= sources.size() || sources[p].instance != i)
                continue;
            // Done once per instance and frame; all pieces of the mesh then pick their vertices
            // from the same arrays.
            PlaceVertices(instance, pose, t, options.scale, positions, normals);
            // Null when the mesh has no texture coordinates, and the vertices then get 0, 0.
            const aiVector3D* uv = instance.mesh->mTextureCoords[0];
            for (; p < sources.size() && sources[p].instance == i; ++p) {
                const std::vector<unsigned>& taken = sources[p].piece.vertices;
                std::vector<SmfVertex>& out = model.parts[p].frames[f].vertices;
                out.resize(taken.size());
                for (std::size_t v = 0; v < taken.size(); ++v) {
                    const unsigned at = taken[v];
                    out[v] = SmfVertex{Finite(positions[at].x), Finite(positions[at].y), Finite(positions[at].z),
                                       Finite(normals[at].x),   Finite(normals[at].y),   Finite(normals[at].z),
                                       uv ? Finite(uv[at].x) : 0.0F, uv ? Finite(uv[at].y) : 0.0F};
                }
            }
        }
        // Fills the share that reading left: after 5 of 10 frames it tells 0.6 + 0.4 * 0.5 = 0.8,
        // and after the last frame 1.
        if (options.progress)
            options.progress(kReadShare + (1.0 - kReadShare) * static_cast<double>(f + 1) / static_cast<double>(frameCount));
    }
    return result;
}

} // namespace quorvel
