/*
 * Writes one or several files by streaming formatted lines into each. WriteEachFile calls
 * WriteLinesAtomically once for each name, in order, and turns the first stop or fault, or else
 * the full list, into an Outcome.
 */
#include "operations/write_files.h"

#include "io/streamed_file.h"
#include "model/write_steps.h"

namespace quorvel {

std::optional<WriteResult> WriteLinesAtomically(const std::string& path, std::size_t lines,
                                                const WriteControl& control,
                                                const std::function<void(TextOut& out)>& steps) {
    StreamedFile file(path, control.stop);
    {
        // Set once out exists, because the handler passed to its constructor reads the line count
        // from it; steps may run only after that.
        const TextOut* written = nullptr;
        TextOut out(
            [&](std::string_view piece) {
                if (!file.Take(piece))
                    return false; // stopped: nothing more is formatted or handed on
                if (control.progress)
                    control.progress(written->LinesTaken(), lines);
                return true;
            },
            WriteThreads(lines));
        written = &out;
        steps(out);
        out.Finish();
    }
    return file.Finish();
}

Outcome WriteEachFile(const std::string& outDir, const std::vector<std::string>& names,
                      const WriteControl& control, const std::function<std::size_t(std::size_t i)>& lineCount,
                      const std::function<void(TextOut& out, std::size_t i)>& lines) {
    std::vector<std::string> written;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<WriteResult> result = WriteLinesAtomically(
            PathInFolder(outDir, names[i]), lineCount(i), control, [&](TextOut& out) { lines(out, i); });
        // An empty optional means a stop and a false result means a fault, so this test must come
        // before the result is dereferenced.
        if (!result)
            return Cancelled(std::move(written));
        if (!*result)
            return CannotWrite(names[i], result->fault, std::move(written));
        // Added only after success, so a later stop or fault reports just the files that were
        // finished.
        written.push_back(names[i]);
    }
    return SavedFiles(std::move(written), names.size() > 1);
}

} // namespace quorvel
