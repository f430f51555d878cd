// Where the writer steps put their lines: all in memory, or handed on to a sink (the output
// file) in pieces of bounded size, so that a large model is never held twice. The vertex and
// face lines of large parts are formatted by several threads, a piece each, and handed on
// in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/records.h"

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

    // The vertex and face lines given to it so far.
    std::size_t LinesTaken() const noexcept { return m_linesTaken; }

    // The whole text, when it was kept.
    const std::string& Text() const noexcept { return m_lines; }

private:
    struct Piece {
        std::string text;
        std::span<const SmfVertex> vertices;
        std::span<const SmfFace> faces;
        bool ready = false;
    };

    void HandOnLines();
    void Queue(std::span<const SmfVertex> vertices, std::span<const SmfFace> faces);
    void HandOn(Piece& piece);
    void Work();

    Sink m_sink;
    bool m_refused = false;
    std::size_t m_linesTaken = 0;
    std::string m_lines;

    // With helpers: pieces in order, formatted by them, handed on here.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Piece>> m_pieces;
    std::size_t m_nextToFormat = 0;   // into m_pieces
    std::vector<std::string> m_spare; // buffers to reuse
    bool m_stopping = false;
    std::vector<std::jthread> m_helpers; // last, so that they stop before the rest goes
};

} // namespace quorvel
