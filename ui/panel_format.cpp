#include "ui/panel_format.h"

#include "io/path_names.h"
#include "operations/format.h"
#include "operations/output_names.h"
#include "platform/qt_prompter.h"

namespace quorvel {

namespace {

constexpr std::array<const char*, 7> kCaptions{"File Name", "SMF Version", "Part Count", "Verticies",
                                               "Faces",     "Frame Count", "Animated"};
constexpr std::array<const char*, 7> kStartValues{"*.SMF", "0", "0", "0", "0", "0", "- -"};

} // namespace

FormatPanel::FormatPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent)
    : ModelPanel(0, host, parent) {
    for (int k = 0; k < 7; ++k) {
        const auto at = static_cast<std::size_t>(k);
        auto* caption = new QLabel(QString::fromLatin1(kCaptions[at]), this);
        caption->setObjectName(QStringLiteral("lblFormat_%1").arg(k));
        caption->setFont(PanelFont());
        layout.Place(caption, {240, 360 + 360 * k, 1155, 240});
        m_lblFormat[at] = caption;

        auto* value = new QLabel(QString::fromLatin1(kStartValues[at]), this);
        value->setObjectName(QStringLiteral("lblStats_%1").arg(k));
        value->setFont(PanelFont());
        MakeValueLabel(value);
        layout.Place(value, {1515, 360 + 360 * k, 1995, 240});
        caption->setBuddy(value);
        m_lblStats[at] = value;
    }

    m_cmdFormat = MakeOpenAndSave(QStringLiteral("cmdFormat"), layout);
}

bool FormatPanel::Show(const std::string& path) {
    SetTitle(FileNameFromPath(path), path);
    FillFormatStats();
    return true;
}

void FormatPanel::SetTitle(const std::string& title, const std::string& path) {
    m_title = title;
    ShowFileName(m_lblStats[0], path);
}

void FormatPanel::FillFormatStats() {
    const FormatStats stats = quorvel::FillFormatStats(Model());
    m_lblStats[1]->setText(QString::number(stats.version));
    m_lblStats[2]->setText(QString::number(stats.partCount));
    m_lblStats[3]->setText(QString::number(stats.vertices));
    m_lblStats[4]->setText(QString::number(stats.faces));
    m_lblStats[5]->setText(QString::number(stats.frames));
    m_lblStats[6]->setText(stats.animated ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void FormatPanel::Save() {
    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    const SmfModel& model = Model();
    const Outcome outcome = RunSave(m_host, LineCount(model), [&](const WriteControl& control) {
        return WriteFormat(m_title, model, options, folder, ExistingFiles::Replace, control);
    });
    // The model takes what was written only when the whole save went through.
    if (outcome.done)
        ApplyWriteRules(Model(), options);
}

void FormatPanel::Reset() {
    SetTitle(std::string(kNoFileName), {});
    for (std::size_t k = 1; k < m_lblStats.size(); ++k)
        m_lblStats[k]->clear();
    Forget();
}

} // namespace quorvel
