/*
 * Streams the text that steps make through a TextOut into an AtomicFile, piece by piece, and ends
 * by committing or abandoning that file.
 */
#include "operations/streamed_file.h"

#include "model/write_steps.h"

namespace quorvel {

std::optional<WriteResult> WriteLinesAtomically(const std::string& path, std::size_t lines,
                                                const WriteControl& control,
                                                const std::function<void(TextOut& out)>& steps) {
    AtomicFile file(path);
    bool stopped = false;
    {
        // The piece handler needs the TextOut it is itself passed to, so it reaches it through
        // this pointer, which must be set before steps run.
        const TextOut* written = nullptr;
        TextOut out(
            [&](std::string_view piece) {
                if (control.stop.stop_requested()) {
                    stopped = true;
                    return false; // nothing more is formatted or handed on
                }
                file.Write(piece); // after a fault the file takes no more; Commit tells it
                if (control.progress)
                    control.progress(written->LinesTaken(), lines);
                return true;
            },
            WriteThreads(lines));
        written = &out;
        steps(out);
        out.Finish();
    }
    // The second test catches a stop asked for after the last piece, when stopped is still false.
    if (stopped || control.stop.stop_requested()) {
        file.Abandon();
        return std::nullopt;
    }
    return file.Commit();
}

} // namespace quorvel
