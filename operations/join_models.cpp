/*
 * Builds one model out of many by moving pieces out of the input list. JoinModels first copies the
 * header fields, then lets either JoinFrames or JoinParts fill the parts, and sets the part count
 * last, from what was really added. Both helpers use the first model's first part unchecked, so
 * JoinModels turns away a list without one beforehand.
 */
#include "operations/join_models.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quorvel {

namespace {

// Clamps instead of wrapping: 40000 items give 32767, where a bare cast would give -25536.
std::int16_t Count(std::size_t n) {
    return static_cast<std::int16_t>(std::min<std::size_t>(n, std::numeric_limits<std::int16_t>::max()));
}

SmfModel HeaderOf(const SmfModel& first) {
    SmfModel joined;
    joined.header = first.header;
    joined.version = first.version;
    joined.autoDetail = first.autoDetail;
    joined.pixelHeight = first.pixelHeight;
    return joined;
}

void JoinFrames(std::vector<SmfModel>& models, SmfModel& joined) {
    std::vector<SmfFrame> frames;
    frames.reserve(models.size());
    // Runs before the first part is moved out below, because that move would take model 1's frames
    // along.
    for (SmfModel& model : models) {
        if (!model.parts.empty() && !model.parts.front().frames.empty())
            frames.push_back(std::move(model.parts.front().frames.front()));
    }
    // Everything but the frames comes from the first file.
    SmfPart& part = joined.parts.emplace_back(std::move(models.front().parts.front()));
    part.frames = std::move(frames);
    part.frameCount = Count(part.frames.size());
}

void JoinParts(std::vector<SmfModel>& models, SmfModel& joined) {
    // A copy, since the loop's first pass moves away the part that holds this string.
    const std::string texture = models.front().parts.front().textureName;
    joined.parts.reserve(models.size());
    for (SmfModel& model : models) {
        if (model.parts.empty())
            continue;
        SmfPart& part = joined.parts.emplace_back(std::move(model.parts.front()));
        part.textureName = texture;
    }
}

} // namespace

SmfModel JoinModels(std::vector<SmfModel>&& models, ListSelector list) {
    if (models.empty() || models.front().parts.empty())
        return {};
    SmfModel joined = HeaderOf(models.front());
    if (list == ListSelector::Ani)
        JoinFrames(models, joined);
    else
        JoinParts(models, joined);
    joined.partCount = Count(joined.parts.size());
    models.clear(); // what is left of them was not joined
    return joined;
}

} // namespace quorvel
