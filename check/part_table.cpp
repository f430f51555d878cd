/*
 * Boils each part of a model down to a row of counts and a bounding box, then lays the rows out as
 * aligned text. PartTable makes the rows, and PartTableText turns them into string cells, with
 * BoundsText for the last column, before it measures and pads. The rows point back into the model
 * for names and textures, so the model must stay alive and unmoved until the text is made.
 */
#include "check/part_table.h"

#include <algorithm>

#include "model/number_text.h"
#include "preview/mesh.h"

namespace quorvel {

std::vector<PartRow> PartTable(const SmfModel& model) {
    std::vector<PartRow> rows;
    rows.reserve(model.parts.size());
    for (const SmfPart& part : model.parts) {
        PartRow& row = rows.emplace_back();
        row.part = &part;
        // front() on an empty vector is undefined, so a part without frames counts 0 vertices.
        row.vertices = part.frames.empty() ? 0 : part.frames.front().vertices.size();
        row.faces = part.faces.size();
        row.frames = part.frames.size();
        const Bounds bounds = PartBounds(part);
        // Without bounds, min and max keep their zeros, which look like a real box at the origin;
        // test hasBounds before using them.
        row.hasBounds = !bounds.Empty();
        if (row.hasBounds) {
            row.min[0] = bounds.min.x;
            row.min[1] = bounds.min.y;
            row.min[2] = bounds.min.z;
            row.max[0] = bounds.max.x;
            row.max[1] = bounds.max.y;
            row.max[2] = bounds.max.z;
        }
        row.skippedFaces = SkippedFaces(part);
    }
    return rows;
}

std::string BoundsText(const PartRow& row) {
    if (!row.hasBounds)
        return "-";
    const auto corner = [](const float (&at)[3]) {
        return SingleText(at[0]) + "," + SingleText(at[1]) + "," + SingleText(at[2]);
    };
    return corner(row.min) + " .. " + corner(row.max);
}

std::string PartTableText(const std::vector<PartRow>& rows) {
    // The heading is the first line of cells, so it counts towards the widths, and front() below
    // is valid even for a model without parts.
    std::vector<std::vector<std::string>> cells = {
        {"#", "name", "vertices", "faces", "frames", "texture", "bounding box"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        cells.push_back({std::to_string(i + 1), row.part->name, std::to_string(row.vertices), std::to_string(row.faces),
                         std::to_string(row.frames), row.part->textureName.empty() ? "-" : row.part->textureName,
                         BoundsText(row)});
    }
    // Numbers right-aligned, words left-aligned; the last column is not padded.
    static constexpr bool kRight[] = {true, false, true, true, true, false, false};
    std::vector<std::size_t> widths(cells.front().size(), 0);
    for (const auto& line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    std::string text;
    for (const auto& line : cells) {
        std::string out;
        for (std::size_t c = 0; c < line.size(); ++c) {
            // Each width is the longest cell of its column, so this subtraction cannot wrap below
            // zero. Under "faces", 5 wide, the cell "12" gets three spaces in front.
            const std::string pad(widths[c] - line[c].size(), ' ');
            if (c > 0)
                out += "  ";
            // kRight is indexed by column, so a new column needs an entry there as well as in the
            // heading and the rows.
            if (kRight[c])
                out += pad + line[c];
            else
                out += c + 1 < line.size() ? line[c] + pad : line[c];
        }
        text += out + "\n";
    }
    return text;
}

} // namespace quorvel
