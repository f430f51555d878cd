#include "preview/list_models.h"

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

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

} // namespace

SmfModel AnimationOfList(const std::vector<SmfModel>& models) {
    if (models.empty() || models.front().parts.empty())
        return {};
    SmfModel joined = HeaderOf(models.front());
    // Everything but the frames comes from the first file, as the Ani-mate writer takes it.
    SmfPart& part = joined.parts.emplace_back(models.front().parts.front());
    part.frames.clear();
    part.frames.reserve(models.size());
    for (const SmfModel& model : models)
        if (!model.parts.empty() && !model.parts.front().frames.empty())
            part.frames.push_back(model.parts.front().frames.front());
    part.frameCount = Count(part.frames.size());
    joined.partCount = 1;
    return joined;
}

SmfModel PartsOfList(const std::vector<SmfModel>& models) {
    if (models.empty() || models.front().parts.empty())
        return {};
    SmfModel joined = HeaderOf(models.front());
    const std::string& texture = models.front().parts.front().textureName;
    for (const SmfModel& model : models) {
        if (model.parts.empty())
            continue;
        SmfPart& part = joined.parts.emplace_back(model.parts.front());
        part.textureName = texture;
    }
    joined.partCount = Count(joined.parts.size());
    return joined;
}

ListModel ReadListModel(const std::vector<std::string>& paths, ListSelector list, std::stop_token stop) {
    ListModel result;
    if (paths.empty())
        return result;
    BatchControl control;
    control.stop = std::move(stop);
    const BatchResult batch = ReadBatch(paths, list, {}, control);
    if (batch.cancelled)
        return result;
    if (!batch.ok()) {
        result.fault = batch.fault->text;
        return result;
    }
    result.model = list == ListSelector::Ani ? AnimationOfList(batch.models) : PartsOfList(batch.models);
    return result;
}

} // namespace quorvel
