// Frame(0), the Format panel: one model's statistics and its copy in the output version.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>

#include "ui/panel_common.h"

namespace quorvel {

class FormatPanel final : public ModelPanel {
    Q_OBJECT
public:
    FormatPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent);

    // The Format part of ResetPanels: no file, blank statistics.
    void Reset();

protected:
    bool Show(const std::string& path) override;

private:
    void SetTitle(const std::string& title, const std::string& path);
    void FillFormatStats();
    void Save() override;

    std::string m_title{"*.SMF"}; // lblStats(0) as the file's bytes: what Save names the copy after
    std::array<QLabel*, 7> m_lblFormat{};
    std::array<QLabel*, 7> m_lblStats{};
    std::array<QPushButton*, 2> m_cmdFormat{};
};

} // namespace quorvel
