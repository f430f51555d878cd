#include "preview/list_models.h"

#include "operations/join_models.h"

namespace quorvel {

ListModel ReadListModel(const std::vector<std::string>& paths, ListSelector list) {
    ListModel result;
    if (paths.empty())
        return result;
    BatchResult batch = ReadBatch(paths, list);
    if (!batch.ok()) {
        result.fault = batch.fault->text;
        return result;
    }
    result.model = JoinModels(std::move(batch.models), list);
    return result;
}

} // namespace quorvel
