// Frame(0), the Format panel: one model's statistics and its copy in the output version.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>

#include "interchange/import_model.h"
#include "ui/panel_common.h"

namespace quorvel {

class FormatPanel final : public ModelPanel {
    Q_OBJECT
public:
    FormatPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent);

    // The Format part of ResetPanels: no file, blank statistics.
    void Reset();

    // File > Import: the model of another format at path read as if from SMF, in the background
    // when it is large; its embedded images are written beside the copy that Save makes.
    void Import(const std::string& path);
    // File > Export: the model shown written in another format, to a file the save dialog names.
    void Export();

protected:
    bool Show(const std::string& path) override;
    bool TakesModels() const override { return true; }
    void Dropped(const std::vector<std::string>& paths) override;

private:
    void SetTitle(const std::string& title, const std::string& path);
    void FillFormatStats();
    void Save() override;

    std::vector<EmbeddedImage> m_images; // of an imported model, for its Save
    std::string m_title{"*.SMF"}; // lblStats(0) as the file's bytes: what Save names the copy after
    std::array<QLabel*, 7> m_lblFormat{};
    std::array<QLabel*, 7> m_lblStats{};
    std::array<QPushButton*, 2> m_cmdFormat{};
};

} // namespace quorvel
