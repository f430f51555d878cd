/*
 * Reads the listed files as one batch and joins them only when every one was read; an empty list
 * gives an empty result.
 */
#include "preview/list_models.h"

#include "operations/join_models.h"

namespace quorvel {

ListModel ReadListModel(const std::vector<std::string>& paths, ListSelector list, std::stop_token stop) {
    ListModel result;
    if (paths.empty())
        return result;
    BatchControl control;
    control.stop = std::move(stop);
    BatchResult batch = ReadBatch(paths, list, {}, control);
    // Checked before ok(), so a stopped read reports no fault.
    if (batch.cancelled)
        return result;
    if (!batch.ok()) {
        result.fault = batch.fault->text;
        return result;
    }
    result.model = JoinModels(std::move(batch.models), list);
    return result;
}

} // namespace quorvel
