#include "operations/streamed_file.h"

namespace quorvel {

WriteResult WriteLinesAtomically(const std::string& path, unsigned threads,
                                 const std::function<void(TextOut& out)>& steps) {
    AtomicFile file(path);
    {
        // After a fault the file takes no more; Commit tells it.
        TextOut out(
            [&file](std::string_view piece) {
                file.Write(piece);
                return true;
            },
            threads);
        steps(out);
        out.Finish();
    }
    return file.Commit();
}

} // namespace quorvel
