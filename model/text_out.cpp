#include "model/text_out.h"

#include <algorithm>
#include <array>
#include <optional>

#include "model/number_text.h"

namespace quorvel {

namespace {

// Pieces large enough that handing one on costs nothing worth counting, small enough that a
// few in flight per thread stay a few megabytes.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::size_t kVerticesPerPiece = 4096; // about 400 kB of lines
constexpr std::size_t kFacesPerPiece = 16384;   // about 250 kB
// Fewer lines than these are formatted here: a hand-off to a worker and back costs as much
// as some hundred lines.
constexpr std::size_t kInlineVertices = kVerticesPerPiece / 4;
constexpr std::size_t kInlineFaces = kFacesPerPiece / 4;

constexpr std::size_t kVertexLineChars = 8 * (kMaxSingleChars + 1) + 2;
constexpr std::size_t kFaceLineChars = 3 * (kMaxIntegerChars + 1) + 2;

// Lines are formatted into a buffer on the stack and appended a few hundred at a time: one
// append a line cost more than the line's copy.
constexpr std::size_t kLinesBuffer = 16384;

void AppendVertexLines(std::string& out, std::span<const SmfVertex> vertices) {
    std::array<char, kLinesBuffer> lines;
    char* p = lines.data();
    char* const last = lines.data() + lines.size() - kVertexLineChars;
    for (const SmfVertex& v : vertices) {
        if (p > last) {
            out.append(lines.data(), p);
            p = lines.data();
        }
        for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u}) {
            p = SingleChars(p, value);
            *p++ = ',';
        }
        p = SingleChars(p, v.v);
        *p++ = '\r';
        *p++ = '\n';
    }
    out.append(lines.data(), p);
}

void AppendFaceLines(std::string& out, std::span<const SmfFace> faces) {
    std::array<char, kLinesBuffer> lines;
    char* p = lines.data();
    char* const last = lines.data() + lines.size() - kFaceLineChars;
    for (const SmfFace& f : faces) {
        if (p > last) {
            out.append(lines.data(), p);
            p = lines.data();
        }
        p = IntegerChars(p, f.v1);
        *p++ = ',';
        p = IntegerChars(p, f.v2);
        *p++ = ',';
        p = IntegerChars(p, f.v3);
        *p++ = '\r';
        *p++ = '\n';
    }
    out.append(lines.data(), p);
}

// Calls write for slices of at most per elements of span.
template <class T, class Write> void InSlices(std::span<const T> span, std::size_t per, Write write) {
    for (std::size_t at = 0; at < span.size(); at += per)
        write(span.subspan(at, std::min(per, span.size() - at)));
}

} // namespace

TextOut::TextOut() = default;

TextOut::TextOut(Sink sink, unsigned threads)
    : m_sink(std::move(sink)), m_threads(threads != 0 ? threads : threads::ThreadsFor(threads::kMostThreads)) {
    m_lines.reserve(kPieceBytes + kVertexLineChars);
}

TextOut::~TextOut() = default;

void TextOut::VertexLines(std::span<const SmfVertex> vertices) {
    m_linesTaken += vertices.size();
    if (m_refused)
        return;
    if (m_sink && m_threads > 1 && vertices.size() >= kInlineVertices)
        return InSlices(vertices, kVerticesPerPiece, [this](auto slice) { Queue(slice, {}); });
    InSlices(vertices, kVerticesPerPiece, [this](auto slice) {
        if (m_refused)
            return;
        AppendVertexLines(m_lines, slice);
        HandOnLines();
    });
}

void TextOut::FaceLines(std::span<const SmfFace> faces) {
    m_linesTaken += faces.size();
    if (m_refused)
        return;
    if (m_sink && m_threads > 1 && faces.size() >= kInlineFaces)
        return InSlices(faces, kFacesPerPiece, [this](auto slice) { Queue({}, slice); });
    InSlices(faces, kFacesPerPiece, [this](auto slice) {
        if (m_refused)
            return;
        AppendFaceLines(m_lines, slice);
        HandOnLines();
    });
}

void TextOut::HandOnLines() {
    if (!m_sink || m_lines.size() < kPieceBytes)
        return;
    if (m_pipeline && m_pipeline->InFlight() != 0) {
        // Pieces are still being formatted ahead of these lines: they go after them.
        Piece gathered{SpareText(), {}, {}};
        std::swap(gathered.text, m_lines);
        return Push(std::move(gathered));
    }
    m_refused = !m_sink(m_lines);
    m_lines.clear(); // the same buffer again, already of its full size
}

std::string TextOut::SpareText() {
    if (m_spare.empty())
        return {};
    std::string text = std::move(m_spare.back());
    m_spare.pop_back();
    return text;
}

void TextOut::Queue(std::span<const SmfVertex> vertices, std::span<const SmfFace> faces) {
    if (m_refused)
        return;
    if (!m_pipeline) {
        m_pipeline = std::make_unique<threads::OrderedPipeline<Piece>>(m_threads - 1, [](Piece& piece) {
            AppendVertexLines(piece.text, piece.vertices);
            AppendFaceLines(piece.text, piece.faces);
        });
    }
    // The lines gathered before go first, in the same piece.
    Piece piece{SpareText(), vertices, faces};
    std::swap(piece.text, m_lines);
    Push(std::move(piece));
    if (m_lines.capacity() < kPieceBytes)
        m_lines.reserve(kPieceBytes + kVertexLineChars);
}

void TextOut::Push(Piece piece) {
    // This thread is the producer and the consumer: it hands on what is done, and waits for
    // the oldest piece while too many are in flight.
    const std::size_t most = 2 * std::size_t{m_threads} + 2;
    while (!m_refused && m_pipeline->InFlight() >= most) {
        if (std::optional<Piece> done = m_pipeline->Pop())
            HandOn(*done);
    }
    if (m_refused || !m_pipeline->Push(std::move(piece), most))
        return;
    while (!m_refused) {
        std::optional<Piece> done = m_pipeline->TryPop();
        if (!done)
            break;
        HandOn(*done);
    }
}

void TextOut::HandOn(Piece& piece) {
    if (!m_refused && !piece.text.empty())
        m_refused = !m_sink(piece.text);
    if (m_refused)
        m_pipeline->Refuse(); // the pieces still waiting are not formatted
    piece.text.clear();
    m_spare.push_back(std::move(piece.text));
}

bool TextOut::Finish() {
    if (!m_sink)
        return true;
    if (m_pipeline) {
        m_pipeline->Close();
        while (!m_refused) {
            std::optional<Piece> done = m_pipeline->Pop();
            if (!done)
                break;
            HandOn(*done);
        }
    }
    if (!m_refused && !m_lines.empty())
        m_refused = !m_sink(m_lines);
    m_lines.clear();
    return !m_refused;
}

} // namespace quorvel
