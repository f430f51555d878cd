#include "model/read_file.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "model/file_bytes.h"
#include "model/items.h"

namespace quorvel {

namespace {

// The least bytes an element can take in a file, so that a count never reserves memory that
// the rest of the file could not fill.
constexpr std::size_t kMinPartBytes = 16;  // name, six counts, the material line, one vertex, one face
constexpr std::size_t kMinVertexBytes = 8; // seven commas and a line end of empty items
constexpr std::size_t kMinFaceBytes = 3;

std::size_t Reservable(std::size_t count, std::size_t remaining, std::size_t elementBytes) {
    return std::min(count, remaining / elementBytes + 1);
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

// One read in progress: the item stream, the model it fills and the first fault.
class Reader {
public:
    Reader(std::string_view bytes, const ReadRules& rules, ReadResult& result)
        : m_items(bytes), m_rules(rules), m_result(result) {}

    void Run() {
        SmfModel& m = m_result.model;
        Item item;
        if (!Take(item))
            return;
        if (ToUpperAscii(item.text) != kHeader)
            return Fail(m_rules.notSmfText);
        m.header = std::string(item.text);

        if (!Integer(m.version, fault::kInvalidVersion))
            return;
        if (m.version <= 1 || m.version >= 5)
            return Fail(fault::kInvalidVersion);
        if (!Integer(m.partCount, fault::kNoPartCount))
            return;
        if (m.version > 3) {
            if (!Integer(m.autoDetail, fault::kAutoDetail) || !Number(m.pixelHeight, fault::kPixelHeight))
                return;
        }
        if (m.partCount < 1)
            return Fail(fault::kNoPartCount);
        const auto partCount = static_cast<std::size_t>(m.partCount);
        m.parts.reserve(Reservable(partCount, m_items.Remaining(), kMinPartBytes));
        for (std::size_t p = 0; p < partCount; ++p) {
            m.parts.emplace_back(); // parts not reached stay out of the model
            if (!Part(p))
                return;
        }
    }

private:
    bool Part(std::size_t index) {
        SmfModel& m = m_result.model;
        SmfPart& part = m.parts[index];
        Item item;
        if (!Take(item))
            return false;
        if (!IsTextItem(item))
            return Fail(fault::kPartName), false;
        part.name = std::string(item.text);

        if (!Integer(part.status, fault::kPartStatus) || !Integer(part.partVersion, fault::kPartVersion) ||
            !Count(index, CountField::Vertex, part.vertexCount, fault::kVertexCount) ||
            !Count(index, CountField::Frame, part.frameCount, fault::kFrameCount) ||
            !Count(index, CountField::Face, part.faceCount, fault::kFaceCount) ||
            !Integer(part.dummy, fault::kDummy))
            return false;

        // The marker, or whatever stands in the material factor's place.
        if (!Take(item))
            return false;
        if (item.text == "v1") { // quoted or not: the item's text decides
            m.version = 5;
            part.marker = "v1";
            if (!Number(part.materialFactor, fault::kMaterialFactor))
                return false;
        } else {
            switch (ParseNumberItem(item, part.materialFactor)) {
            case NumberParse::Ok:
                break;
            case NumberParse::NotNumber:
                part.materialFactor = 1.0F;
                break;
            case NumberParse::TooLarge:
                return Fail(fault::kMaterialFactor), false;
            }
        }

        if (!Number(part.specularComponent, fault::kSpecularComponent) ||
            !Number(part.specularPower, fault::kSpecularPower) ||
            !Integer(part.useTransparency, fault::kTransparency) ||
            !Integer(part.useEnvMapping, fault::kEnvMapping))
            return false;

        if (!Take(item))
            return false;
        part.textureName = std::string(item.text);

        if (m.version == 5) {
            if (!Take(item))
                return false;
            if (!IsTextItem(item))
                return Fail(fault::kBump), false;
            part.bumpName = std::string(item.text);
        }

        return Frames(part) && Faces(part);
    }

    bool Frames(SmfPart& part) {
        if (part.frameCount < 1)
            return Fail(fault::kFrameCount), false;
        if (part.vertexCount < 1)
            return Fail(fault::kVertexCount), false;
        const auto vertexCount = static_cast<std::size_t>(part.vertexCount);
        const auto frameCount = static_cast<std::size_t>(part.frameCount);
        part.frames.reserve(Reservable(frameCount, m_items.Remaining(), kMinVertexBytes * vertexCount));
        for (std::size_t f = 0; f < frameCount; ++f) {
            SmfFrame& frame = part.frames.emplace_back();
            frame.vertices.reserve(Reservable(vertexCount, m_items.Remaining(), kMinVertexBytes));
            for (std::size_t v = 0; v < vertexCount; ++v) {
                SmfVertex vertex;
                if (!Number(vertex.x, "Vert X") || !Number(vertex.y, "Vert Y") ||
                    !Number(vertex.z, "Vert Z") || !Number(vertex.nx, "Normal X") ||
                    !Number(vertex.ny, "Normal Y") || !Number(vertex.nz, "Normal Z") ||
                    !Number(vertex.u, "U") || !Number(vertex.v, "V"))
                    return false;
                frame.vertices.push_back(vertex);
            }
        }
        return true;
    }

    bool Faces(SmfPart& part) {
        if (part.faceCount < 1)
            return Fail(fault::kFaceCount), false;
        const auto faceCount = static_cast<std::size_t>(part.faceCount);
        part.faces.reserve(Reservable(faceCount, m_items.Remaining(), kMinFaceBytes));
        for (std::size_t f = 0; f < faceCount; ++f) {
            SmfFace face;
            if (!Integer(face.v1, "Face v1") || !Integer(face.v2, "Face v2") || !Integer(face.v3, "Face v3"))
                return false;
            part.faces.push_back(face);
        }
        return true;
    }

    bool Take(Item& item) {
        if (m_items.Next(item))
            return true;
        m_result.fault = fault::kUnexpectedEnd;
        m_result.line = m_items.Line();
        return false;
    }

    bool Integer(std::int16_t& value, std::string_view faultText) {
        Item item;
        if (!Take(item))
            return false;
        if (!ParseIntegerItem(item, value))
            return Fail(faultText), false;
        return true;
    }

    bool Count(std::size_t part, CountField field, std::int16_t& value, std::string_view faultText) {
        if (!Integer(value, faultText))
            return false;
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
        if (m_items.NextPlainNumber(value))
            return true;
        Item item;
        if (!Take(item))
            return false;
        if (ParseNumberItem(item, value) != NumberParse::Ok)
            return Fail(faultText), false;
        return true;
    }

    void Fail(std::string_view text) {
        m_result.fault = std::string(text);
        m_result.line = m_items.Line();
    }

    ItemStream m_items;
    const ReadRules& m_rules;
    ReadResult& m_result;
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

ReadResult CannotOpen() {
    ReadResult result;
    result.fault = fault::kCannotOpen;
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

} // namespace

ReadResult ReadModelText(std::string_view bytes, const ReadRules& rules) {
    return UnlessMemoryRunsOut([&] {
        ReadResult result;
        Reader(bytes, rules, result).Run();
        return result;
    });
}

ReadResult ReadModelFile(const std::string& path, const ReadRules& rules) {
    if (path.empty())
        return CannotOpen();
    return UnlessMemoryRunsOut([&] {
        const std::optional<std::string> start = ReadFileStart(path, kStartBytes);
        if (!start)
            return CannotOpen();
        // The reader refuses the start as it would refuse the whole file.
        if (StartRulesOutSmf(*start, start->size() < kStartBytes))
            return ReadModelText(*start, rules);
        FileBytes file;
        if (!file.Read(path))
            return CannotOpen();
        return ReadModelText(file.view(), rules);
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
    return read.fault + "\r\n" + FaultPlace(read, path);
}

} // namespace quorvel
