// Where the writer steps put their lines: all in memory, or handed on to a sink (the output
// file) in pieces of bounded size, so that a large model is never held twice. The vertex and
// face lines of large parts are formatted by several threads, a piece each, and handed on
// in order; small parts, and the lines between, are formatted here and gathered into pieces
// of up to a megabyte, since handing a few lines to a thread costs more than writing them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "threads/ordered_pipeline.h"

namespace quorvel {

class TextOut {
public:
    // Takes one piece of text in order; false stops the writing.
    using Sink = std::function<bool(std::string_view piece)>;

    // Keeps the whole text, for Text().
    TextOut();
    // Hands the text to sink piece by piece; threads 0 takes as many as help, up to eight.
    TextOut(Sink sink, unsigned threads);
    ~TextOut();
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // The text of the lines to come is appended here; vertex and face lines go through the
    // calls below.
    std::string& Lines() noexcept { return m_lines; }

    void VertexLines(std::span<const SmfVertex> vertices);
    void FaceLines(std::span<const SmfFace> faces);

    // Hands on what is left. False when the sink refused a piece.
    bool Finish();

    // The sink has refused a piece: nothing more is formatted or handed on.
    bool Refused() const noexcept { return m_refused; }

    // The vertex and face lines given to it so far.
    std::size_t LinesTaken() const noexcept { return m_linesTaken; }

    // The whole text, when it was kept.
    const std::string& Text() const noexcept { return m_lines; }

private:
    // A piece of the text: the lines already in text, then those of the vertices and faces,
    // which a worker formats.
    struct Piece {
        std::string text;
        std::span<const SmfVertex> vertices;
        std::span<const SmfFace> faces;
    };

    void HandOnLines();
    void Queue(std::span<const SmfVertex> vertices, std::span<const SmfFace> faces);
    void Push(Piece piece);
    void HandOn(Piece& piece);
    std::string SpareText();

    Sink m_sink;
    unsigned m_threads = 1;
    bool m_refused = false;
    std::size_t m_linesTaken = 0;
    std::string m_lines;
    std::vector<std::string> m_spare; // buffers to reuse
    // Started at the first part large enough to pay for its hand-off; a model of small parts
    // never starts a thread.
    std::unique_ptr<threads::OrderedPipeline<Piece>> m_pipeline;
};

} // namespace quorvel
