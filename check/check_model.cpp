/*
 * Checks the text of a model and gathers errors, warnings and notes into a CheckReport.
 * CheckModelText first runs the strict reader over the bytes, then sends a Walk over the same
 * bytes that carries on past faults as long as it can find its place again. Walk pulls tokens from
 * a Cursor in layout order: header, then for each part its name, counts, material, frames and
 * faces. Findings go through Report, which counts them and folds repeats. Two exceptions, Stopped
 * and Cancelled, end the walk early and are caught in Run. CheckModelFile adds reading from disk
 * and turns failures into a report.
 */
#include "check/check_model.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "io/file_bytes.h"
#include "io/utf8_path.h"
#include "model/fault_found.h"
#include "model/items.h"
#include "model/number_text.h"
#include "model/read_file.h"
#include "model/records.h"
#include "operations/output_names.h"
#include "preview/textures.h"

namespace quorvel {

std::string_view SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    }
    // Reached only by a value outside the enumerators, which is then named as the gravest kind.
    return "error";
}

std::string Verdict(const CheckReport& report) {
    // Notes have no part in the verdict: a report that holds only notes still reads "no problems".
    if (report.errors == 0 && report.warnings == 0)
        return "no problems";
    // The plural hangs on the count being exactly 1, so 1 error with 0 warnings reads "1 error, 0
    // warnings".
    const auto counted = [](std::size_t count, const char* noun) {
        return found::Thousands(count) + " " + noun + (count == 1 ? "" : "s");
    };
    return counted(report.errors, "error") + ", " + counted(report.warnings, "warning");
}

namespace {

// Beyond these the engine's single-precision arithmetic loses the detail of a model.
constexpr float kHugeCoordinate = 1e6F;
// How far the length of a normal may be from 1 either way: 1.0005 passes, 1.002 is warned about.
constexpr double kNormalTolerance = 1e-3;

// One item with the line it stands on.
struct Token {
    Item item;
    TypedItem typed;
    std::size_t line = 0;
    bool firstOnLine = false;
};

// The items of the text one at a time, with one item of look-ahead: a walk that has lost its
// place looks at the next line before it trusts it.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_stream(bytes), m_size(bytes.size()) { Advance(); }

    std::size_t Size() const { return m_size; }
    // The bytes passed over so far, about.
    std::size_t Consumed() const { return m_size - m_stream.Remaining(); }

    bool AtEnd() const { return !m_has; }
    const Token& Peek() const { return m_next; }
    std::size_t LastLine() const { return m_lastLine; }

    // The token is copied before Advance, which overwrites m_next with the item after it.
    Token Take() {
        Token taken = m_next;
        m_lastLine = taken.line;
        Advance();
        return taken;
    }

    // Does nothing when the next item already stands on a later line, so it may be called after
    // the last item of a line was taken.
    void SkipLine(std::size_t line) {
        while (m_has && m_next.line == line)
            Take();
    }

    // The items on the line of the next item, from it on.
    std::size_t ItemsOnNextLine() const {
        if (!m_has)
            return 0;
        // The count runs on a copy of the stream, so the cursor itself does not move. It starts at
        // 1 for the look-ahead item, which the stream has already given out.
        ItemStream ahead = m_stream;
        Item item;
        std::size_t count = 1;
        while (ahead.Next(item) && ahead.Line() == m_next.line)
            ++count;
        return count;
    }

private:
    void Advance() {
        // With no item held yet this is 0, the number used here for no line, so the first item of
        // the text counts as the first on its line.
        const std::size_t before = m_has ? m_next.line : 0;
        m_has = m_stream.Next(m_next.item);
        if (!m_has)
            return;
        m_next.typed = Classify(m_next.item);
        m_next.line = m_stream.Line();
        m_next.firstOnLine = m_next.line != before;
    }

    ItemStream m_stream;
    std::size_t m_size = 0;
    Token m_next;
    bool m_has = false;
    // Stays 1 until something is taken, so the error for an empty text still has a line to point
    // to.
    std::size_t m_lastLine = 1;
};

// The walk cannot go on: the data has ended, or its place in the layout is lost.
struct Stopped {};
// The walk was asked to stop.
struct Cancelled {};

// Items taken between two looks at the stop and two reports of progress: often enough for a
// Cancel to answer at once, rarely enough to cost nothing.
constexpr std::size_t kItemsPerLook = 1U << 14U;

// A name as the texts show it: bare when it is a plain word, otherwise quoted.
std::string NameShown(const std::string& name, std::size_t index) {
    // A part whose name is empty or could not be read is told by its place, counted from 1: index
    // 2 gives "part 3".
    if (name.empty())
        return "part " + std::to_string(index + 1);
    bool plain = name.size() <= 40;
    for (const char c : name) {
        // As unsigned, the bytes of UTF-8 letters are 0x80 and above and pass the test; as a
        // signed char they would be negative and fail it. A space, a control byte, a quote or more
        // than 40 bytes sends the name through found::Shown.
        const auto byte = static_cast<unsigned char>(c);
        plain = plain && byte > 0x20U && byte != 0x7FU && c != '\'';
    }
    return "part " + (plain ? name : found::Shown(name));
}

// One walk over one text, used once. The folder, options, report and strict result are held by
// reference and must outlive it. Fields that fail return false up to their caller; only a lost
// layout, the end of the data or a request to stop unwinds by exception.
class Walk {
public:
    Walk(std::string_view bytes, const std::string& folder, const CheckOptions& options, CheckReport& report,
         const ReadResult& strict)
        : m_cursor(bytes), m_folder(folder), m_options(options), m_report(report), m_strict(strict) {}

    void Run() {
        try {
            Header();
            for (std::size_t p = 0; p < m_partCount; ++p)
                Part(p);
            // Set only after the last part, so a walk ended by Stopped leaves it as it was.
            // Stopped still goes on to Fold, since the repeats of the unfinished part are waiting
            // there, whereas a cancelled walk returns without them.
            m_report.complete = true;
        } catch (const Stopped&) {
        } catch (const Cancelled&) {
            m_report.cancelled = true;
            return;
        }
        Fold();
    }

private:
    // --- What is found -------------------------------------------------------------------

    void Add(Problem problem) {
        // The limit holds for the list alone. The error and warning totals are raised in Report,
        // so they stay right when the list is full.
        if (m_report.problems.size() < m_options.maxProblems)
            m_report.problems.push_back(std::move(problem));
        else
            ++m_report.unlisted;
    }

    // One problem, counted; listed unless it is one too many of its kind in this part.
    void Report(Severity severity, std::size_t line, const std::string& kind, std::string fault, std::string text) {
        (severity == Severity::Error ? m_report.errors : m_report.warnings) += 1;
        // Only the first error is compared with the strict result. This comes before the folding,
        // so a line taken from the reader is the one that is kept in either case.
        if (severity == Severity::Error && !m_firstErrorSeen) {
            m_firstErrorSeen = true;
            // The reader's own words for the fault it stops at, so that the two never differ.
            if (!m_strict.ok() && m_strict.fault == fault) {
                line = m_strict.line;
                text = ReadFaultLine(m_strict);
            }
        }
        // With shownAlike at 3, the first three of a kind are listed; the fourth leaves its line
        // in firstFolded, and later ones only raise the count until Fold tells them.
        Alike& alike = m_alike[kind];
        if (++alike.count > m_options.shownAlike) {
            if (alike.firstFolded == 0)
                alike.firstFolded = line;
            alike.severity = severity;
            return;
        }
        Add(Problem{line, severity, std::move(text), std::move(fault)});
    }

    void Error(std::size_t line, std::string_view fault, std::string found) {
        // The shown text loses trailing spaces, while the fault is passed on untouched, because
        // Report compares it with the strict reader's fault and uses it as the kind for folding.
        std::string text(fault);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (!found.empty())
            text += ": " + found;
        Report(Severity::Error, line, std::string(fault), std::string(fault), std::move(text));
    }

    // The kind is only the key for folding and is not shown. Two warnings with the same key fold
    // together, so a new sort of warning needs a key of its own.
    void Warn(std::size_t line, const char* kind, std::string text) {
        Report(Severity::Warning, line, kind, std::string(), std::move(text));
    }

    // Goes past Report, so a note is neither counted as a problem nor folded.
    void Note(std::size_t line, std::string text) { Add(Problem{line, Severity::Note, std::move(text), {}}); }

    // The folded problems of the part just walked, told in one line per kind.
    void Fold() {
        for (const auto& [kind, alike] : m_alike) {
            if (alike.count <= m_options.shownAlike)
                continue;
            // Ten of a kind with shownAlike at 3 gives "and 7 more like this". All ten were
            // counted in Report, so this line goes straight to Add and raises no total.
            const std::size_t more = alike.count - m_options.shownAlike;
            std::string text = "and " + found::Thousands(more) + " more like this";
            if (m_inPart)
                text += " in " + m_partShown;
            Add(Problem{alike.firstFolded, alike.severity, std::move(text), {}});
        }
        // Starting afresh lets the next part list its own first few of each kind.
        m_alike.clear();
    }

    // The stop, and the progress: the strict read before the walk has told the first half.
    void Look() {
        if (m_options.stop.stop_requested())
            throw Cancelled{};
        // For a text of 1000 bytes with 400 passed over, this reports 1400 of 2000.
        if (m_options.progress)
            m_options.progress(m_cursor.Size() + m_cursor.Consumed(), 2 * m_cursor.Size());
    }

    // --- Finding the layout again ------------------------------------------------------------

    // After a fault, the rest of its line is passed over; what follows is trusted only if the
    // next line holds as many items as the writers put on the line expected there.
    void LoseLine(std::size_t line) {
        m_cursor.SkipLine(line);
        m_lost = line;
    }

    void Begin(std::initializer_list<std::size_t> itemsOnLine) {
        if (m_lost == 0)
            return;
        const std::size_t lost = m_lost;
        m_lost = 0;
        if (!m_cursor.AtEnd()) {
            const std::size_t items = m_cursor.ItemsOnNextLine();
            for (const std::size_t expected : itemsOnLine) {
                if (items == expected)
                    return;
            }
        }
        GiveUp(lost, "the lines after line " + std::to_string(lost) +
                         " do not hold what comes next; the rest of the file is not checked");
    }

    [[noreturn]] void GiveUp(std::size_t line, std::string why) {
        // The note must be added before the throw, as nothing after it runs here.
        Note(line, std::move(why));
        throw Stopped{};
    }

    // --- Items -----------------------------------------------------------------------------

    // What is a text, or a function that makes it: the text is made only for a fault, so that
    // the items that read as they should cost no text at all.
    template <typename What> static std::string Text(const What& what) {
        // The choice has to be made at compile time: a string cannot be called, and a lambda
        // cannot be turned into a string, so only one branch compiles for each type.
        if constexpr (std::is_invocable_v<const What&>)
            return what();
        else
            return std::string(what);
    }

    // The words passed in finish the sentence "the file ends ...", so they must start like "before
    // the version" or "in the counts".
    template <typename What> Token Take(const What& what) {
        if (++m_taken % kItemsPerLook == 0)
            Look();
        if (m_cursor.AtEnd()) {
            Error(m_cursor.LastLine(), fault::kUnexpectedEnd, "the file ends " + Text(what));
            throw Stopped{};
        }
        return m_cursor.Take();
    }

    // A field in error: told, and its line passed over. False, for the caller to return.
    bool Bad(const Token& token, std::string_view fault, std::string found) {
        Error(token.line, fault, std::move(found));
        LoseLine(token.line);
        return false;
    }

    // On a fault the value keeps what the caller put there and the rest of the line is gone, so a
    // caller must not read on along that line.
    template <typename What> bool Integer(std::int16_t& value, std::string_view fault, const What& what) {
        const Token token = Take(what);
        if ((token.typed.kinds & kind::kInteger) == 0)
            return Bad(token, fault, found::NotInteger(token.item.text, token.typed.kinds, token.typed.value));
        value = static_cast<std::int16_t>(token.typed.value);
        return true;
    }

    template <typename What> bool Number(float& value, std::string_view fault, const What& what) {
        const Token token = Take(what);
        if ((token.typed.kinds & kind::kNumber) == 0)
            return Bad(token, fault, found::NotNumber(token.item.text, token.typed.kinds));
        value = token.typed.value;
        return true;
    }

    // --- The model ---------------------------------------------------------------------------

    void Header() {
        Begin({1});
        const Token first = Take("before its first item");
        // Only ASCII letters are raised, without the locale, so "c3dmodel" passes too. A wrong
        // header is an error but does not end the walk if the next line holds one item.
        std::string upper(first.item.text);
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != "C3DMODEL")
            Bad(first, fault::kNotSmf, found::NotHeader(first.item.text));

        Begin({1});
        std::int16_t version = 0;
        if (!Integer(version, fault::kInvalidVersion, "before the version"))
            GiveUp(m_cursor.LastLine(), "without a version the layout of the header is unknown; the rest of "
                                        "the file is not checked");
        // Versions 2 to 4 pass. Another number is an error, yet the walk goes on with it, since
        // m_version picks the layout: above 3 there is an auto detail line, and at exactly 5 each
        // part has a bump line.
        if (version <= 1 || version >= 5)
            Error(m_cursor.LastLine(), fault::kInvalidVersion, found::UnknownVersion(version));
        m_version = version;

        Begin({1});
        const Token count = Take("before the part count");
        if ((count.typed.kinds & kind::kInteger) == 0) {
            Bad(count, fault::kNoPartCount, found::BadPartCount(count.item.text, count.typed.kinds, count.typed.value));
            GiveUp(count.line, "without a part count the parts cannot be checked");
        }
        const auto partCount = static_cast<std::int16_t>(count.typed.value);

        if (m_version > 3) {
            Begin({2});
            std::int16_t autoDetail = 0;
            float pixelHeight = 0;
            // The pixel height is read only after a good flag; after a bad one, its line has
            // already been skipped.
            if (Integer(autoDetail, fault::kAutoDetail, "before the auto detail flag"))
                Number(pixelHeight, fault::kPixelHeight, "before the pixel height");
        }
        // Judged after the auto detail line, so a fault on that line comes first, which matters
        // because only the first error is matched with the strict reader's.
        if (partCount < 1) {
            Error(count.line, fault::kNoPartCount, found::PartCountBelowOne(partCount));
            GiveUp(count.line, "a model without parts has nothing more to check");
        }
        m_partCount = static_cast<std::size_t>(partCount);
    }

    void Part(std::size_t index) {
        m_inPart = true;
        // Emptied so that the faces of this part can never be measured on the vertices of the part
        // before.
        m_first.clear();
        // The number stands in until the name is read; from then on the messages use what
        // NameShown makes of it.
        m_partShown = "part " + std::to_string(index + 1);
        const std::string before = " of " + m_partShown;

        Begin({1});
        const Token nameToken = Take("before the name" + before);
        std::string name;
        // A bad name leaves the string empty, so the part is shown by number and takes no part in
        // the name checks.
        if ((nameToken.typed.kinds & kind::kText) == 0)
            Bad(nameToken, fault::kPartName, found::NotText(nameToken.item.text, "part name"));
        else
            name = std::string(nameToken.item.text);
        m_partShown = NameShown(name, index);
        if (!name.empty())
            Names(name, index, nameToken.line);
        const std::string in = " of " + m_partShown;

        // The status and part version only have to be integers; their values are not used.
        std::int16_t ignored = 0;
        Begin({1});
        Integer(ignored, fault::kPartStatus, "before the status" + in);
        Begin({1});
        Integer(ignored, fault::kPartVersion, "before the part version" + in);

        // The counts decide the layout of the rest of the part; without them it is lost.
        Begin({4});
        std::int16_t counts[3] = {};
        static constexpr std::string_view kCountFaults[] = {fault::kVertexCount, fault::kFrameCount,
                                                            fault::kFaceCount};
        static constexpr std::string_view kNouns[] = {"vertices", "frames", "faces"};
        // Kept for each count, because the items need not share a line and a count below 1 is
        // reported only later.
        std::size_t countLines[3] = {};
        for (std::size_t c = 0; c < 3; ++c) {
            const Token token = Take("in the counts" + in);
            if ((token.typed.kinds & kind::kInteger) == 0) {
                Bad(token, kCountFaults[c],
                    found::BadCount(token.item.text, token.typed.kinds, token.typed.value, kNouns[c]));
                GiveUp(token.line, "without the counts of " + m_partShown + " the rest of the file is not checked");
            }
            counts[c] = static_cast<std::int16_t>(token.typed.value);
            countLines[c] = token.line;
        }
        Integer(ignored, fault::kDummy, "in the counts" + in);

        const std::string texture = Material(in);
        // Must be tested after Material, which sets the version to 5 when it meets a marker.
        if (m_version == 5) {
            Begin({1});
            const Token bump = Take("before the bump name" + in);
            if ((bump.typed.kinds & kind::kText) == 0)
                Bad(bump, fault::kBump, found::NotText(bump.item.text, "bump name"));
        }
        // An empty folder means there is no place to look, so the texture is not checked.
        if (!texture.empty() && !m_folder.empty() && !TextureBeside(m_folder, texture))
            Warn(m_materialLine, "texture", "texture " + found::Shown(texture) + in + " is not beside the model");

        const std::int16_t vertexCount = counts[0];
        const std::int16_t frameCount = counts[1];
        const std::int16_t faceCount = counts[2];
        // Refused where the reader sizes the arrays, but named on the counts' line.
        if (frameCount < 1)
            Error(countLines[1], fault::kFrameCount, found::CountBelowOne(frameCount, "frames"));
        if (vertexCount < 1)
            Error(countLines[0], fault::kVertexCount, found::CountBelowOne(vertexCount, "vertices"));
        if (frameCount >= 1 && vertexCount >= 1)
            Frames(static_cast<std::size_t>(vertexCount), static_cast<std::size_t>(frameCount), in);
        // When there were no frames to walk, Faces is given 0 vertices, which turns off the range
        // and area tests but still reads the faces and finds repeated indices.
        if (faceCount < 1)
            Error(countLines[2], fault::kFaceCount, found::CountBelowOne(faceCount, "faces"));
        else
            Faces(static_cast<std::size_t>(faceCount),
                  vertexCount < 1 || frameCount < 1 ? 0 : static_cast<std::size_t>(vertexCount), in);
        Fold();
        m_inPart = false;
    }

    // The marker, if any, and the material line; the texture name, or nothing after a fault.
    std::string Material(const std::string& in) {
        // One item is a marker alone on its line; six is the material line itself, from its factor
        // to the texture name.
        Begin({1, 6});
        Token token = Take("before the material" + in);
        m_materialLine = token.line;
        float value = 0;
        // Without a marker, the token just taken is already the first of the six items, so the
        // factor is not read again below.
        if ((token.typed.kinds & kind::kMarker) != 0) {
            // Never set back, so this part and all later ones are expected to have a bump line.
            m_version = 5;
            Begin({6});
            if (!Number(value, fault::kMaterialFactor, "in the material" + in))
                return {};
            m_materialLine = m_cursor.LastLine();
        } else if ((token.typed.kinds & kind::kTooLarge) != 0) {
            Bad(token, fault::kMaterialFactor, found::NotNumber(token.item.text, token.typed.kinds));
            return {};
        }
        std::int16_t flag = 0;
        // The chain stops at the first bad value, whose line is then skipped, so one material line
        // gives at most one error.
        if (!Number(value, fault::kSpecularComponent, "in the material" + in) ||
            !Number(value, fault::kSpecularPower, "in the material" + in) ||
            !Integer(flag, fault::kTransparency, "in the material" + in) ||
            !Integer(flag, fault::kEnvMapping, "in the material" + in))
            return {};
        return std::string(Take("before the texture name" + in).item.text);
    }

    void Names(const std::string& name, std::size_t index, std::size_t line) {
        // emplace keeps the entry already there, so every repeat is told against the first part of
        // that name: parts 1, 4 and 6 alike give "part 4" and "part 6", both the same as part 1.
        const auto [at, fresh] = m_names.emplace(name, index);
        if (!fresh) {
            Warn(line, "same name",
                 "part " + std::to_string(index + 1) + " has the same name as part " + std::to_string(at->second + 1) +
                     ", " + found::Shown(name));
        }
        const std::string safe = SafeFileName(name);
        if (safe != name) {
            Warn(line, "file name",
                 "part name " + found::Shown(name) + " cannot be a file name as it stands; Part-strip would write " +
                     found::Shown(safe));
        }
    }

    void Frames(std::size_t vertexCount, std::size_t frameCount, const std::string& in) {
        static constexpr std::string_view kFaults[] = {"Vert X",   "Vert Y",   "Vert Z", "Normal X",
                                                       "Normal Y", "Normal Z", "U",      "V"};
        m_first.assign(vertexCount, SmfVertex{});
        std::vector<SmfVertex> previous;
        std::vector<SmfVertex> current(vertexCount);
        for (std::size_t f = 0; f < frameCount; ++f) {
            std::size_t frameLine = 0;
            bool whole = true;
            for (std::size_t v = 0; v < vertexCount; ++v) {
                // The place is a function and not a string, so that the text is built only when
                // there is something to say about the vertex.
                const auto where = [&] {
                    return "vertex " + std::to_string(v + 1) + " of frame " + std::to_string(f + 1) + in;
                };
                const auto inWhere = [&] { return "in " + where(); };
                Begin({8});
                // The writers put a vertex on a line of its own: one that starts a line and
                // ends on another has lost values, and every vertex after it is shifted.
                const bool startsLine = !m_cursor.AtEnd() && m_cursor.Peek().firstOnLine;
                const std::size_t startLine = m_cursor.AtEnd() ? 0 : m_cursor.Peek().line;
                float values[8] = {};
                bool read = true;
                std::size_t onStartLine = 0;
                for (std::size_t i = 0; i < 8 && read; ++i) {
                    read = Number(values[i], kFaults[i], inWhere);
                    // With 7 values on the line this reaches 7 and the eighth comes from the next
                    // line. The vertices after it then start in the middle of a line, so
                    // startsLine is false and the one slip is not warned about again and again.
                    onStartLine += read && m_cursor.LastLine() == startLine ? 1U : 0U;
                }
                if (read && startsLine && onStartLine < 8)
                    Warn(startLine, "short vertex line",
                         where() + " has " + std::to_string(onStartLine) +
                             " of its 8 values on its line; the rest are read from the next line");
                whole = whole && read;
                if (frameLine == 0)
                    frameLine = m_cursor.LastLine();
                const SmfVertex vertex{values[0], values[1], values[2], values[3],
                                       values[4], values[5], values[6], values[7]};
                current[v] = vertex;
                // A vertex with an unread value still holds zeros from the start, which would give
                // false warnings.
                if (read)
                    VertexWarnings(vertex, where, m_cursor.LastLine());
            }
            if (f == 0)
                m_first = current;
            else if (whole && current == previous)
                Warn(frameLine, "same frame",
                     "frame " + std::to_string(f + 1) + in + " is the same as frame " + std::to_string(f));
            // Only a frame read in full is kept for comparison. After a broken one, previous is
            // empty and cannot equal current, which has at least one vertex, so the next frame
            // raises no warning.
            if (whole)
                previous = current;
            else
                previous.clear();
        }
    }

    template <typename Where> void VertexWarnings(const SmfVertex& vertex, const Where& where, std::size_t line) {
        const double nx = static_cast<double>(vertex.nx), ny = static_cast<double>(vertex.ny),
                     nz = static_cast<double>(vertex.nz);
        // Worked out in double, so squaring large floats does not overflow. A normal of 0, 0, 2
        // has length 2 and is warned about; 0.6, 0.8, 0 comes close enough to 1.
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length == 0.0)
            Warn(line, "zero normal", where() + " has a normal of length 0");
        else if (std::abs(length - 1.0) > kNormalTolerance)
            Warn(line, "normal length",
                 where() + " has a normal of length " + SingleText(static_cast<float>(length)) + ", not 1");
        const float coordinates[3] = {vertex.x, vertex.y, vertex.z};
        static constexpr const char* kAxes[] = {"x", "y", "z"};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            if (std::abs(coordinates[axis]) > kHugeCoordinate) {
                Warn(line, "huge coordinate",
                     where() + " has " + kAxes[axis] + " " + SingleText(coordinates[axis]) + ", beyond 1E+06");
                // One warning is enough for a vertex: with both x and z too large, only x is
                // named.
                break;
            }
        }
    }

    void Faces(std::size_t faceCount, std::size_t vertices, const std::string& in) {
        static constexpr std::string_view kFaults[] = {"Face v1", "Face v2", "Face v3"};
        for (std::size_t n = 0; n < faceCount; ++n) {
            const auto where = [&] { return "face " + std::to_string(n + 1) + in; };
            const auto inWhere = [&] { return "in " + where(); };
            Begin({3});
            std::int16_t index[3] = {};
            bool read = true;
            for (std::size_t i = 0; i < 3 && read; ++i)
                read = Integer(index[i], kFaults[i], inWhere);
            if (read)
                FaceWarnings(index, vertices, where, m_cursor.LastLine());
        }
    }

    template <typename Where>
    void FaceWarnings(const std::int16_t (&index)[3], std::size_t vertices, const Where& where,
                      std::size_t line) {
        // Zero vertices means the number is unknown, so no index can be called inside or outside.
        bool inside = vertices > 0;
        for (const std::int16_t i : index) {
            // With 8 vertices, 0 to 7 are inside and 8 is the first outside. The first bad index
            // ends the loop, so a face gets at most one such warning.
            if (vertices > 0 && (i < 0 || static_cast<std::size_t>(i) >= vertices)) {
                Warn(line, "index",
                     where() + " uses vertex index " + std::to_string(i) + "; the part has " + std::to_string(vertices) +
                         " vertices, indexed 0 to " + std::to_string(vertices - 1));
                inside = false;
                break;
            }
        }
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) {
            // For 4, 7, 7 the first index matches neither other, so the repeated one is the
            // second, 7; for 4, 7, 4 it is the first, 4.
            const std::int16_t twice = index[0] == index[1] || index[0] == index[2] ? index[0] : index[1];
            Warn(line, "degenerate", where() + " uses vertex index " + std::to_string(twice) + " twice");
            return;
        }
        // The guard for the lookups below: each index must be in range and the first frame must
        // hold that many vertices.
        if (!inside || m_first.size() < vertices)
            return;
        const SmfVertex& a = m_first[static_cast<std::size_t>(index[0])];
        const SmfVertex& b = m_first[static_cast<std::size_t>(index[1])];
        const SmfVertex& c = m_first[static_cast<std::size_t>(index[2])];
        const auto d = [](float to, float from) { return static_cast<double>(to) - static_cast<double>(from); };
        const double ux = d(b.x, a.x), uy = d(b.y, a.y), uz = d(b.z, a.z);
        const double vx = d(c.x, a.x), vy = d(c.y, a.y), vz = d(c.z, a.z);
        // The cross product of the two edges from a, zero when they lie along one line. Corners at
        // x 0, 1 and 2 on the x axis give edges 1, 0, 0 and 2, 0, 0 and a product of 0, 0, 0; only
        // exact zeros are reported.
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        if (cx == 0.0 && cy == 0.0 && cz == 0.0)
            Warn(line, "no area", where() + " has no area in frame 1");
    }

    struct Alike {
        std::size_t count = 0;
        // 0 until one of the kind has been folded.
        std::size_t firstFolded = 0;
        Severity severity = Severity::Warning;
    };

    Cursor m_cursor;
    std::size_t m_taken = 0; // items taken so far
    const std::string& m_folder;
    const CheckOptions& m_options;
    CheckReport& m_report;
    const ReadResult& m_strict;
    bool m_firstErrorSeen = false;
    std::size_t m_lost = 0; // the line of the last fault, until the layout is found again
    std::int16_t m_version = 0;
    std::size_t m_partCount = 0;
    // Stays true when the walk stops inside a part, so the last Fold can still name that part.
    bool m_inPart = false;
    std::string m_partShown;
    std::size_t m_materialLine = 0;
    // The index of the first part with each name, kept for the whole model, unlike m_alike, which
    // is emptied after each part.
    std::map<std::string, std::size_t> m_names;
    std::map<std::string, Alike> m_alike;
    std::vector<SmfVertex> m_first; // the current part's first frame, for the faces' areas
};

} // namespace

CheckReport CheckModelText(std::string_view bytes, const std::string& folder, const CheckOptions& options) {
    CheckReport report;
    ReadRules rules;
    rules.stop = options.stop;
    if (options.progress) {
        // The strict read is the first half of the work, the walk the second.
        rules.progress = [&options](std::uint64_t done, std::uint64_t total) { options.progress(done, 2 * total); };
    }
    const ReadResult strict = ReadModelText(bytes, rules);
    // The stop is looked at once more, since it may be asked for after the reader has finished.
    if (strict.cancelled || options.stop.stop_requested()) {
        report.cancelled = true;
        return report;
    }
    Walk(bytes, folder, options, report, strict).Run();
    // Walk reports only now and then and may stop early, so the full amount is told here, unless
    // it was cancelled.
    if (!report.cancelled && options.progress)
        options.progress(2 * bytes.size(), 2 * bytes.size());
    return report;
}

CheckReport CheckModelFile(const std::string& path, const CheckOptions& options) {
    try {
        FileBytes bytes;
        if (!bytes.Read(path)) {
            ReadResult cannot;
            cannot.fault = fault::kCannotOpen;
            cannot.found = found::CannotOpenReason(path);
            CheckReport report;
            report.errors = 1;
            report.problems.push_back(Problem{0, Severity::Error, ReadFaultLine(cannot), cannot.fault});
            return report;
        }
        const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
        // A bare file name has no parent folder. It becomes "." because an empty folder would make
        // the walk leave out the texture check.
        return CheckModelText(bytes.view(), folder.empty() ? "." : folder, options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Reached only when memory ran out or a container was asked for too great a length. The report
    // starts afresh, so anything found before that is dropped.
    CheckReport report;
    report.errors = 1;
    report.problems.push_back(Problem{0, Severity::Error, std::string(fault::kOutOfMemory), std::string(fault::kOutOfMemory)});
    return report;
}

} // namespace quorvel
