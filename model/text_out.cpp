#include "model/text_out.h"

#include <algorithm>
#include <array>

#include "model/number_text.h"

namespace quorvel {

namespace {

// Pieces large enough that handing one on costs nothing worth counting, small enough that a
// few in flight per thread stay a few megabytes.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::size_t kVerticesPerPiece = 4096; // about 400 kB of lines
constexpr std::size_t kFacesPerPiece = 16384;   // about 250 kB
constexpr unsigned kMostThreads = 8;

constexpr std::size_t kVertexLineChars = 8 * (kMaxSingleChars + 1) + 2;
constexpr std::size_t kFaceLineChars = 3 * (kMaxIntegerChars + 1) + 2;

void AppendVertexLines(std::string& out, std::span<const SmfVertex> vertices) {
    std::array<char, kVertexLineChars> line{};
    for (const SmfVertex& v : vertices) {
        char* p = line.data();
        for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u}) {
            p = SingleChars(p, value);
            *p++ = ',';
        }
        p = SingleChars(p, v.v);
        *p++ = '\r';
        *p++ = '\n';
        out.append(line.data(), p);
    }
}

void AppendFaceLines(std::string& out, std::span<const SmfFace> faces) {
    std::array<char, kFaceLineChars> line{};
    for (const SmfFace& f : faces) {
        char* p = IntegerChars(line.data(), f.v1);
        *p++ = ',';
        p = IntegerChars(p, f.v2);
        *p++ = ',';
        p = IntegerChars(p, f.v3);
        *p++ = '\r';
        *p++ = '\n';
        out.append(line.data(), p);
    }
}

// Calls write for slices of at most per elements of span.
template <class T, class Write> void InSlices(std::span<const T> span, std::size_t per, Write write) {
    for (std::size_t at = 0; at < span.size(); at += per)
        write(span.subspan(at, std::min(per, span.size() - at)));
}

} // namespace

TextOut::TextOut() = default;

TextOut::TextOut(Sink sink, unsigned threads) : m_sink(std::move(sink)) {
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    m_lines.reserve(kPieceBytes + kVertexLineChars);
    for (unsigned i = 1; i < threads; ++i) {
        try {
            m_helpers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // fewer helpers, or none: the lines are then formatted here
        }
    }
}

TextOut::~TextOut() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_helpers.clear();
}

void TextOut::VertexLines(std::span<const SmfVertex> vertices) {
    m_linesTaken += vertices.size();
    if (!m_helpers.empty())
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
    if (!m_helpers.empty())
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
    if (!m_refused)
        m_refused = !m_sink(m_lines);
    m_lines.clear(); // the same buffer again, already of its full size
}

void TextOut::Queue(std::span<const SmfVertex> vertices, std::span<const SmfFace> faces) {
    std::unique_lock lock(m_mutex);
    auto piece = [this] {
        auto made = std::make_unique<Piece>();
        if (!m_spare.empty()) {
            made->text = std::move(m_spare.back());
            m_spare.pop_back();
        }
        return made;
    };
    if (!m_lines.empty()) {
        // The lines written before go first, as a piece that needs no formatting.
        auto before = piece();
        std::swap(before->text, m_lines);
        before->ready = true;
        m_pieces.push_back(std::move(before));
    }
    auto bulk = piece();
    bulk->vertices = vertices;
    bulk->faces = faces;
    m_pieces.push_back(std::move(bulk));
    m_changed.notify_all();
    // Hand on what is done, and wait when too much is in flight.
    const std::size_t most = 2 * m_helpers.size() + 2;
    while (!m_pieces.empty() && (m_pieces.front()->ready || m_pieces.size() > most)) {
        m_changed.wait(lock, [this] { return m_pieces.front()->ready; });
        std::unique_ptr<Piece> done = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_nextToFormat -= m_nextToFormat > 0 ? 1 : 0; // a ready piece may not have been looked at
        lock.unlock();
        HandOn(*done);
        lock.lock();
        done->text.clear();
        m_spare.push_back(std::move(done->text));
    }
}

void TextOut::HandOn(Piece& piece) {
    if (!m_refused && !piece.text.empty())
        m_refused = !m_sink(piece.text);
}

void TextOut::Work() {
    for (;;) {
        Piece* piece = nullptr;
        {
            // A piece that needs no formatting may be handed on and gone at any moment: it is
            // only looked at under the lock.
            std::unique_lock lock(m_mutex);
            do {
                m_changed.wait(lock, [this] { return m_stopping || m_nextToFormat < m_pieces.size(); });
                if (m_stopping)
                    return;
                piece = m_pieces[m_nextToFormat++].get();
            } while (piece->ready);
        }
        AppendVertexLines(piece->text, piece->vertices);
        AppendFaceLines(piece->text, piece->faces);
        {
            const std::lock_guard lock(m_mutex);
            piece->ready = true;
        }
        m_changed.notify_all();
    }
}

bool TextOut::Finish() {
    if (!m_sink)
        return true;
    if (!m_helpers.empty()) {
        std::unique_lock lock(m_mutex);
        while (!m_pieces.empty()) {
            m_changed.wait(lock, [this] { return m_pieces.front()->ready; });
            std::unique_ptr<Piece> done = std::move(m_pieces.front());
            m_pieces.pop_front();
            m_nextToFormat -= m_nextToFormat > 0 ? 1 : 0;
            lock.unlock();
            HandOn(*done);
            lock.lock();
        }
    }
    if (!m_refused && !m_lines.empty())
        m_refused = !m_sink(m_lines);
    m_lines.clear();
    return !m_refused;
}

} // namespace quorvel
