#include "model/read_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "io/file_bytes.h"
#include "io/utf8_path.h"
#include "model/fault_found.h"
#include "model/item_blocks.h"
#include "model/items.h"

namespace quorvel {

namespace {

// The least items an element takes, so that a count never reserves memory that the rest of
// the text could not fill. Every item but the last ends with a separator byte.
constexpr std::size_t kMinPartItems = 24; // name, six counts, the material line, a vertex, a face
constexpr std::size_t kMinVertexItems = 8;
constexpr std::size_t kMinFaceItems = 3;

std::size_t Reservable(std::size_t count, std::size_t remaining, std::size_t elementItems) {
    return std::min(count, remaining / elementItems + 1);
}

constexpr std::string_view kHeader = "C3DMODEL";

// The start of a file that is read before the rest: enough for the first item of any file
// that is not SMF, small enough to cost nothing beside the read of a model.
constexpr std::size_t kStartBytes = 4096;

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The items one at a time, each cut and judged by the general rules: the reference that the
// typed blocks must agree with.
class GeneralItems {
public:
    explicit GeneralItems(std::string_view bytes) noexcept : m_stream(bytes) {}

    bool Next(TypedItem& typed) {
        if (!m_stream.Next(m_item))
            return false;
        typed = Classify(m_item);
        return true;
    }
    std::string_view Text() const noexcept { return m_item.text; }
    std::size_t Line() const noexcept { return m_stream.Line(); }
    std::size_t Remaining() const noexcept { return m_stream.Remaining() + 1; }
    // Every item goes the general way.
    bool TakeVertex(SmfVertex& /*vertex*/) noexcept { return false; }
    bool TakeFace(SmfFace& /*face*/) noexcept { return false; }
    std::size_t TakeVertices(std::vector<SmfVertex>& /*to*/, std::size_t /*most*/) noexcept { return 0; }
    std::size_t TakeFaces(std::vector<SmfFace>& /*to*/, std::size_t /*most*/) noexcept { return 0; }
    void Reserved(void* /*data*/, std::size_t /*bytes*/) noexcept {}
    bool Cancelled() const noexcept { return false; }
    bool Failed() const noexcept { return false; }

private:
    ItemStream m_stream;
    Item m_item;
};

// The typed items of a block stream, block after block.
class BlockItems {
public:
    BlockItems(BlockStream& blocks, const ReadRules& rules) noexcept : m_blocks(blocks), m_rules(rules) {}

    bool Next(TypedItem& typed) {
        if (m_at == m_count && !NextBlock())
            return false;
        typed.kinds = m_kinds[m_at];
        typed.value = m_values[m_at];
        ++m_at;
        return true;
    }

    std::string_view Text() const {
        const std::size_t offset = m_block->ItemOffset(m_at - 1);
        ItemStream stream(m_block->Text().substr(offset));
        Item item;
        stream.Next(item);
        return item.text;
    }

    // The line of the last item taken: the block's first line and the line ends before it.
    std::size_t Line() const {
        if (m_at == 0)
            return m_lastLine;
        std::size_t line = m_firstLine;
        for (std::size_t i = 0; i + 1 < m_at; ++i)
            line += (m_kinds[i] & kEndsLine) != 0 ? 1 : 0;
        return line;
    }

    std::size_t Remaining() const noexcept {
        const std::uint64_t taken = m_block != nullptr ? m_block->endOffset : 0;
        const std::uint64_t after = m_blocks.Size() > taken ? m_blocks.Size() - taken : 0;
        return (m_count - m_at) + static_cast<std::size_t>(after) + 1;
    }

    // Eight number items at once when the block has them; otherwise nothing is taken.
    bool TakeVertex(SmfVertex& vertex) noexcept {
        constexpr std::uint64_t kAllNumbers = 0x0101010101010101ULL * kind::kNumber;
        if (m_count - m_at < 8)
            return false;
        std::uint64_t kinds = 0;
        std::memcpy(&kinds, m_kinds + m_at, sizeof kinds);
        if ((kinds & kAllNumbers) != kAllNumbers)
            return false;
        const float* v = m_values + m_at;
        vertex = SmfVertex{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        m_at += 8;
        return true;
    }

    bool TakeFace(SmfFace& face) noexcept {
        if (m_count - m_at < 3)
            return false;
        const std::uint8_t* k = m_kinds + m_at;
        if ((k[0] & k[1] & k[2] & kind::kInteger) == 0)
            return false;
        const float* v = m_values + m_at;
        face = SmfFace{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]),
                       static_cast<std::int16_t>(v[2])};
        m_at += 3;
        return true;
    }

    // Up to `most` whole vertices appended to `to`, as far as the block has them and each of
    // their items is a number: the values lie in the block as the vertices lie in memory.
    std::size_t TakeVertices(std::vector<SmfVertex>& to, std::size_t most) {
        static_assert(sizeof(SmfVertex) == 8 * sizeof(float) && std::is_trivially_copyable_v<SmfVertex>);
        constexpr std::uint64_t kAllNumbers = 0x0101010101010101ULL * kind::kNumber;
        const std::size_t fit = std::min(most, (m_count - m_at) / 8);
        const std::uint8_t* const kinds = m_kinds + m_at;
        std::size_t n = 0;
        for (; n < fit; ++n) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, kinds + 8 * n, sizeof eight);
            if ((eight & kAllNumbers) != kAllNumbers)
                break;
        }
        if (n == 0)
            return 0;
        const std::size_t old = to.size();
        to.resize(old + n);
        std::memcpy(static_cast<void*>(to.data() + old), m_values + m_at, n * sizeof(SmfVertex));
        m_at += 8 * n;
        return n;
    }

    // The same for faces, each of three integer items.
    std::size_t TakeFaces(std::vector<SmfFace>& to, std::size_t most) {
        const std::size_t fit = std::min(most, (m_count - m_at) / 3);
        const std::uint8_t* const kinds = m_kinds + m_at;
        std::size_t n = 0;
        while (n < fit && (kinds[3 * n] & kinds[3 * n + 1] & kinds[3 * n + 2] & kind::kInteger) != 0)
            ++n;
        if (n == 0)
            return 0;
        const std::size_t old = to.size();
        to.resize(old + n);
        const float* const v = m_values + m_at;
        for (std::size_t f = 0; f < n; ++f) {
            to[old + f] = SmfFace{static_cast<std::int16_t>(v[3 * f]), static_cast<std::int16_t>(v[3 * f + 1]),
                                  static_cast<std::int16_t>(v[3 * f + 2])};
        }
        m_at += 3 * n;
        return n;
    }

    // Fresh memory that the reader is about to fill.
    void Reserved(void* data, std::size_t bytes) { m_blocks.Prefault(data, bytes); }

    bool Cancelled() const noexcept { return m_blocks.Cancelled(); }
    bool Failed() const noexcept { return m_blocks.Failed(); }

private:
    bool NextBlock() {
        for (;;) {
            if (m_block != nullptr) {
                // Kept for a fault at the end of the data, whose line is the last item's.
                if (m_count != 0)
                    m_lastLine =
                        m_firstLine + m_block->lineEnds - ((m_kinds[m_count - 1] & kEndsLine) != 0 ? 1 : 0);
                m_firstLine += m_block->lineEnds;
            }
            m_block = m_blocks.Next();
            m_at = 0;
            m_count = 0;
            if (m_block == nullptr)
                return false;
            if (m_rules.progress)
                m_rules.progress(m_block->endOffset, std::max(m_blocks.Size(), m_block->endOffset));
            m_kinds = m_block->kinds.get();
            m_values = m_block->values.get();
            m_count = m_block->count;
            if (m_count != 0)
                return true;
        }
    }

    BlockStream& m_blocks;
    const ReadRules& m_rules;
    const ItemBlock* m_block = nullptr;
    const std::uint8_t* m_kinds = nullptr;
    const float* m_values = nullptr;
    std::size_t m_at = 0;
    std::size_t m_count = 0;
    std::size_t m_firstLine = 1;
    std::size_t m_lastLine = 1;
};

// One read in progress: the items, the model they fill and the first fault.
template <class Items> class Reader {
public:
    Reader(Items& items, const ReadRules& rules, ReadResult& result)
        : m_items(items), m_rules(rules), m_result(result) {}

    // Whether the whole model was read; the fault is in the result otherwise.
    bool Run() {
        SmfModel& m = m_result.model;
        TypedItem item;
        if (!Take(item, kFirstItem))
            return false;
        if (ToUpperAscii(m_items.Text()) != kHeader)
            return Fail(m_rules.notSmfText, found::NotHeader(m_items.Text()));
        m.header = std::string(m_items.Text());

        if (!Integer(m.version, fault::kInvalidVersion))
            return false;
        if (m.version <= 1 || m.version >= 5)
            return Fail(fault::kInvalidVersion, found::UnknownVersion(m.version));
        if (!Take(item, fault::kNoPartCount))
            return false;
        if ((item.kinds & kind::kInteger) == 0)
            return Fail(fault::kNoPartCount, found::BadPartCount(m_items.Text(), item.kinds, item.value));
        m.partCount = static_cast<std::int16_t>(item.value);
        // Refused only once the header is read, as sizing the parts comes after it; the fault
        // still names the count's own line.
        const std::size_t partCountLine = m.partCount < 1 ? m_items.Line() : 0;
        if (m.version > 3) {
            if (!Integer(m.autoDetail, fault::kAutoDetail) || !Number(m.pixelHeight, fault::kPixelHeight))
                return false;
        }
        if (m.partCount < 1)
            return FailOn(partCountLine, fault::kNoPartCount, found::PartCountBelowOne(m.partCount));
        const auto partCount = static_cast<std::size_t>(m.partCount);
        m.parts.reserve(Reservable(partCount, m_items.Remaining(), kMinPartItems));
        for (std::size_t p = 0; p < partCount; ++p) {
            m_part = p;
            m.parts.emplace_back(); // parts not reached stay out of the model
            if (!Part(p))
                return false;
        }
        return true;
    }

private:
    bool Part(std::size_t index) {
        SmfModel& m = m_result.model;
        SmfPart& part = m.parts[index];
        TypedItem item;
        if (!Take(item, fault::kPartName))
            return false;
        if ((item.kinds & kind::kText) == 0)
            return Fail(fault::kPartName, found::NotText(m_items.Text(), "part name"));
        part.name = std::string(m_items.Text());

        if (!Integer(part.status, fault::kPartStatus) || !Integer(part.partVersion, fault::kPartVersion) ||
            !Count(index, CountField::Vertex, part.vertexCount, fault::kVertexCount) ||
            !Count(index, CountField::Frame, part.frameCount, fault::kFrameCount) ||
            !Count(index, CountField::Face, part.faceCount, fault::kFaceCount) ||
            !Integer(part.dummy, fault::kDummy))
            return false;

        // The marker, or whatever stands in the material factor's place.
        if (!Take(item, kMaterialItem))
            return false;
        if ((item.kinds & kind::kMarker) != 0) {
            m.version = 5;
            part.marker = "v1";
            if (!Number(part.materialFactor, fault::kMaterialFactor))
                return false;
        } else if ((item.kinds & kind::kNumber) != 0) {
            part.materialFactor = item.value;
        } else if ((item.kinds & kind::kTooLarge) != 0) {
            return Fail(fault::kMaterialFactor, found::NotNumber(m_items.Text(), item.kinds));
        } else {
            part.materialFactor = 1.0F;
        }

        if (!Number(part.specularComponent, fault::kSpecularComponent) ||
            !Number(part.specularPower, fault::kSpecularPower) ||
            !Integer(part.useTransparency, fault::kTransparency) ||
            !Integer(part.useEnvMapping, fault::kEnvMapping))
            return false;

        if (!Take(item, kTextureItem))
            return false;
        part.textureName = std::string(m_items.Text());

        if (m.version == 5) {
            if (!Take(item, fault::kBump))
                return false;
            if ((item.kinds & kind::kText) == 0)
                return Fail(fault::kBump, found::NotText(m_items.Text(), "bump name"));
            part.bumpName = std::string(m_items.Text());
        }

        return Frames(part) && Faces(part);
    }

    bool Frames(SmfPart& part) {
        if (part.frameCount < 1)
            return FailOn(m_countLines[1], fault::kFrameCount,
                          found::CountBelowOne(part.frameCount, "frames"));
        if (part.vertexCount < 1)
            return FailOn(m_countLines[0], fault::kVertexCount,
                          found::CountBelowOne(part.vertexCount, "vertices"));
        const auto vertexCount = static_cast<std::size_t>(part.vertexCount);
        const auto frameCount = static_cast<std::size_t>(part.frameCount);
        part.frames.reserve(Reservable(frameCount, m_items.Remaining(), kMinVertexItems * vertexCount));
        for (std::size_t f = 0; f < frameCount; ++f) {
            SmfFrame& frame = part.frames.emplace_back();
            frame.vertices.reserve(Reservable(vertexCount, m_items.Remaining(), kMinVertexItems));
            m_items.Reserved(frame.vertices.data(), frame.vertices.capacity() * sizeof(SmfVertex));
            while (frame.vertices.size() < vertexCount) {
                if (m_items.TakeVertices(frame.vertices, vertexCount - frame.vertices.size()) != 0)
                    continue;
                // One vertex at a time where a block ends or an item is no number.
                SmfVertex& vertex = frame.vertices.emplace_back();
                if (!m_items.TakeVertex(vertex) && !VertexByItems(vertex)) {
                    frame.vertices.pop_back(); // a vertex not read whole stays out
                    return false;
                }
            }
        }
        return true;
    }

    bool VertexByItems(SmfVertex& vertex) {
        return Number(vertex.x, "Vert X") && Number(vertex.y, "Vert Y") && Number(vertex.z, "Vert Z") &&
               Number(vertex.nx, "Normal X") && Number(vertex.ny, "Normal Y") &&
               Number(vertex.nz, "Normal Z") && Number(vertex.u, "U") && Number(vertex.v, "V");
    }

    bool Faces(SmfPart& part) {
        if (part.faceCount < 1)
            return FailOn(m_countLines[2], fault::kFaceCount, found::CountBelowOne(part.faceCount, "faces"));
        const auto faceCount = static_cast<std::size_t>(part.faceCount);
        part.faces.reserve(Reservable(faceCount, m_items.Remaining(), kMinFaceItems));
        m_items.Reserved(part.faces.data(), part.faces.capacity() * sizeof(SmfFace));
        while (part.faces.size() < faceCount) {
            if (m_items.TakeFaces(part.faces, faceCount - part.faces.size()) != 0)
                continue;
            SmfFace& face = part.faces.emplace_back();
            if (!m_items.TakeFace(face) && !FaceByItems(face)) {
                part.faces.pop_back();
                return false;
            }
        }
        return true;
    }

    bool FaceByItems(SmfFace& face) {
        return Integer(face.v1, "Face v1") && Integer(face.v2, "Face v2") && Integer(face.v3, "Face v3");
    }

    // Takes the next item, where the item at fault would be the one of faultText.
    bool Take(TypedItem& item, std::string_view faultText) {
        if (m_items.Next(item))
            return true;
        if (m_items.Cancelled()) {
            m_result.cancelled = true;
            return false;
        }
        if (m_items.Failed()) {
            m_result.fault = fault::kCannotOpen;
        } else {
            m_result.fault = fault::kUnexpectedEnd;
            m_result.found = "the file ends " + Awaited(faultText);
        }
        m_result.line = m_items.Line();
        return false;
    }

    // Where the reader stood when the data ended: "before the part count", "in face 2 of 3 of
    // part 1 'BODY'".
    std::string Awaited(std::string_view faultText) const {
        const SmfModel& m = m_result.model;
        if (faultText == kFirstItem)
            return "before its first item";
        if (m.parts.empty()) {
            if (faultText == fault::kInvalidVersion)
                return "before the version";
            if (faultText == fault::kNoPartCount)
                return "before the part count";
            return faultText == fault::kAutoDetail ? "before the auto detail flag" : "before the pixel height";
        }
        const SmfPart& part = m.parts[m_part];
        std::string where = "part " + std::to_string(m_part + 1);
        if (!part.name.empty())
            where += " " + found::Shown(part.name);
        if (!part.faces.empty()) {
            return "in face " + std::to_string(part.faces.size()) + " of " + std::to_string(part.faceCount) +
                   " of " + where;
        }
        if (!part.frames.empty()) {
            return "in vertex " + std::to_string(part.frames.back().vertices.size()) + " of frame " +
                   std::to_string(part.frames.size()) + " of " + where;
        }
        static constexpr std::pair<std::string_view, std::string_view> kPlaces[] = {
            {fault::kPartName, "before the name of "},
            {fault::kPartStatus, "before the status of "},
            {fault::kPartVersion, "before the part version of "},
            {fault::kVertexCount, "in the counts of "},
            {fault::kFrameCount, "in the counts of "},
            {fault::kFaceCount, "in the counts of "},
            {fault::kDummy, "in the counts of "},
            {kMaterialItem, "before the material of "},
            {kTextureItem, "before the texture name of "},
            {fault::kBump, "before the bump name of "},
        };
        for (const auto& [text, place] : kPlaces) {
            if (faultText == text)
                return std::string(place) + where;
        }
        return "in the material of " + where;
    }

    bool Integer(std::int16_t& value, std::string_view faultText) {
        TypedItem item;
        if (!Take(item, faultText))
            return false;
        if ((item.kinds & kind::kInteger) == 0)
            return Fail(faultText, found::NotInteger(m_items.Text(), item.kinds, item.value));
        value = static_cast<std::int16_t>(item.value);
        return true;
    }

    bool Count(std::size_t part, CountField field, std::int16_t& value, std::string_view faultText) {
        static constexpr std::string_view kNouns[] = {"vertices", "frames", "faces"};
        const auto at = static_cast<std::size_t>(field);
        TypedItem item;
        if (!Take(item, faultText))
            return false;
        if ((item.kinds & kind::kInteger) == 0)
            return Fail(faultText, found::BadCount(m_items.Text(), item.kinds, item.value, kNouns[at]));
        value = static_cast<std::int16_t>(item.value);
        // A count below 1 is refused when its array is sized, after later items; its line is
        // kept for the fault then. Counts that pass cost nothing here.
        if (value < 1)
            m_countLines[at] = m_items.Line();
        if (m_rules.checkCount) {
            if (auto mismatch = m_rules.checkCount(part, field, value)) {
                m_result.fault = std::move(*mismatch);
                m_result.line = m_items.Line();
                return false;
            }
        }
        return true;
    }

    bool Number(float& value, std::string_view faultText) {
        TypedItem item;
        if (!Take(item, faultText))
            return false;
        if ((item.kinds & kind::kNumber) == 0)
            return Fail(faultText, found::NotNumber(m_items.Text(), item.kinds));
        value = item.value;
        return true;
    }

    // Keeps the fault; false, so that the step that found it ends with it.
    bool Fail(std::string_view text, std::string found) {
        return FailOn(m_items.Line(), text, std::move(found));
    }

    bool FailOn(std::size_t line, std::string_view text, std::string found) {
        m_result.fault = std::string(text);
        m_result.found = std::move(found);
        m_result.line = line;
        return false;
    }

    // Places without a fault text of their own, for Awaited.
    static constexpr std::string_view kFirstItem = "first item";
    static constexpr std::string_view kMaterialItem = "material";
    static constexpr std::string_view kTextureItem = "texture";

    Items& m_items;
    const ReadRules& m_rules;
    ReadResult& m_result;
    std::size_t m_part = 0;
    std::size_t m_countLines[3] = {}; // of a vertex, frame and face count below 1
};

// Whether the first item, as far as the start of a file holds it, can no longer be
// "C3DMODEL": when the start ends inside the item, what it holds so far must begin the word.
bool StartRulesOutSmf(std::string_view start, bool wholeFile) {
    ItemStream items(start);
    Item item;
    if (!items.Next(item))
        return false; // an empty file: the reader tells how it ends
    const bool complete = wholeFile || items.Remaining() > 0;
    const std::string text = ToUpperAscii(item.text);
    return complete ? text != kHeader : !kHeader.starts_with(text);
}

ReadResult CannotOpen(const std::string& path) {
    ReadResult result;
    result.fault = fault::kCannotOpen;
    result.found = found::CannotOpenReason(path);
    return result;
}

// A file too large for memory ends the read in a fault like any other, once the partly read
// model and the file's bytes have been let go.
template <typename Read> ReadResult UnlessMemoryRunsOut(Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    ReadResult result;
    result.fault = fault::kOutOfMemory;
    return result;
}

ReadResult ReadBlocks(ByteSource& source, const ReadRules& rules) {
    ReadResult result;
    BlockStream blocks(source, ReadThreads(rules.threads, source.Size()), rules.blockBytes, rules.stop);
    BlockItems items(blocks, rules);
    Reader(items, rules, result).Run();
    return result;
}

} // namespace

ReadResult ReadModelText(std::string_view bytes, const ReadRules& rules) {
    return UnlessMemoryRunsOut([&] {
        MemorySource source(bytes);
        return ReadBlocks(source, rules);
    });
}

ReadResult ReadModelItemByItem(std::string_view bytes, const ReadRules& rules) {
    ReadResult result;
    GeneralItems items(bytes);
    Reader(items, rules, result).Run();
    return result;
}

ReadResult ReadModelFile(const std::string& path, const ReadRules& rules) {
    if (path.empty())
        return CannotOpen(path);
    return UnlessMemoryRunsOut([&] {
        FileSource source(path);
        if (!source.IsOpen())
            return CannotOpen(path);
        std::string start(kStartBytes, '\0');
        start.resize(source.ReadAt(0, start.data(), start.size()));
        if (source.Failed())
            return CannotOpen(path);
        // The reader refuses the start as it would refuse the whole file.
        ReadResult result = StartRulesOutSmf(start, start.size() < kStartBytes) ? ReadModelText(start, rules)
                                                                                : ReadBlocks(source, rules);
        // A model made of two versions of the file is no model of either.
        if (!result.cancelled && source.Changed()) {
            result = ReadResult();
            result.fault = fault::kFileChanged;
        }
        return result;
    });
}

bool StartsLikeSmf(const std::string& path) {
    const std::optional<std::string> start = ReadFileStart(path, kStartBytes);
    return start && !start->empty() && !StartRulesOutSmf(*start, start->size() < kStartBytes);
}

std::string FaultPlace(const ReadResult& read, const std::string& path) {
    return read.line > 0 ? path + ", line " + std::to_string(read.line) : path;
}

std::string ReadFaultText(const ReadResult& read, const std::string& path) {
    const std::string found = read.found.empty() ? std::string() : read.found + "\r\n";
    return read.fault + "\r\n" + found + FaultPlace(read, path);
}

std::string ReadFaultLine(const ReadResult& read) {
    std::string line = read.fault;
    // "Invalid Auto Detail Flag " keeps its blank in the window, not before the colon.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return read.found.empty() ? line : line + ": " + read.found;
}

} // namespace quorvel
