// Frame(3), the Part-strip panel: one or all parts of a model saved as single-part models.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "ui/panel_common.h"

namespace quorvel {

class StripPanel final : public ModelPanel {
    Q_OBJECT
public:
    StripPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent);

    // The Part-strip part of ResetPanels; the naming choice stays as the user left it.
    void Reset();

protected:
    bool Show(const std::string& path) override;
    // The part picked, the others dimmed.
    void Focus(PreviewRequest& request) const override;

private:
    void ComboStripClick(int index);
    void OptStripClick(int index);
    bool FillPartList();
    void Save() override;

    std::array<QLabel*, 4> m_lblStrip{};
    QLabel* m_lblFilestrip = nullptr;
    std::array<QPushButton*, 2> m_cmdStrip{};
    QComboBox* m_comboStrip = nullptr;
    std::array<QRadioButton*, 2> m_optStrip{};
    QButtonGroup m_optStripGroup;
    QFrame* m_frameStrip = nullptr;
    std::array<QRadioButton*, 2> m_optPartName{};
    QButtonGroup m_optPartNameGroup;
    QLineEdit* m_txtStrip = nullptr;
    // The part names as the model holds them: the combo shows them decoded for the screen.
    std::vector<std::string> m_entries;
    int m_picked = -1; // see RipPanel
};

} // namespace quorvel
