// Frame(1), the Ani-rip panel: one or all frames of a model saved as single-frame models.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "ui/panel_common.h"

namespace quorvel {

class RipPanel final : public ModelPanel {
    Q_OBJECT
public:
    RipPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent);

    // The Ani-rip part of ResetPanels.
    void Reset();

protected:
    bool Show(const std::string& path) override;
    // The frame picked, or frame 1.
    void Focus(PreviewRequest& request) const override;

private:
    void ComboRipClick(int index);
    void OptRipClick(int index);
    bool FillFrameList();
    void Save() override;

    std::array<QLabel*, 4> m_lblRip{};
    QLabel* m_lblFilerip = nullptr;
    std::array<QPushButton*, 2> m_cmdRip{};
    QComboBox* m_comboRip = nullptr;
    std::array<QRadioButton*, 2> m_optRip{};
    QButtonGroup m_optRipGroup;
    QLineEdit* m_txtRip = nullptr;
    // The entry the user picked; typing in the combo's text drops the pick, as the list
    // then no longer says which frame the text means.
    int m_picked = -1;
};

} // namespace quorvel
