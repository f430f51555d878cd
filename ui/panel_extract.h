// Frame(1) and Frame(3), the Ani-rip and Part-strip panels: one or all frames, or parts, of a
// model saved as models of their own. The two are twins; Part-strip adds the frame with the
// naming choice for its files of all parts.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <string>
#include <vector>

#include "operations/write_extracts.h"
#include "ui/panel_common.h"

namespace quorvel {

// What sets one extract panel apart from the other: its entries, its controls' object names
// and captions.
struct ExtractPanelKind {
    ExtractKind kind;
    int index;                         // the panel's mode: 1 Ani-rip, 3 Part-strip
    const char* name;                  // "Rip": lblRip_k, cmdRip_i, optRip_i, txtRip
    const char* fileLabel;             // the file-name label's object name
    const char* combo;                 // the list's object name
    const char* listCaption;           // lblRip_1's text
    const char* startText;             // the list's text at the start
    const char* resetText;             // the list's text after a reset
    std::array<const char*, 2> choice; // the two Extract options
    bool naming;                       // the "use part name" / "use base name" frame
};

extern const ExtractPanelKind kRipPanel;
extern const ExtractPanelKind kStripPanel;

class ExtractPanel final : public ModelPanel {
    Q_OBJECT
public:
    ExtractPanel(const ExtractPanelKind& kind, PanelHost& host, TwipsLayout& layout, QWidget* parent);

    // The panel's part of ResetPanels; the naming choice stays as the user left it.
    void Reset();

protected:
    bool Show(const std::string& path) override;
    // Ani-rip: the frame picked, or frame 1. Part-strip: the part picked, the others dimmed.
    void Focus(PreviewRequest& request) const override;

private:
    void ComboClick(int index);
    // Text typed over the list picks the entry it names, as a click on it would.
    void TextTyped(const QString& text);
    void Pick(int index);
    void ChooseSelected();
    void OptionClick(int index);
    bool FillEntryList();
    void Save() override;

    const ExtractPanelKind& m_kind;
    std::array<QLabel*, 4> m_captions{};
    QLabel* m_fileName = nullptr;
    std::array<QPushButton*, 2> m_buttons{};
    QComboBox* m_entryList = nullptr;
    std::array<QRadioButton*, 2> m_choice{};
    QButtonGroup m_choiceGroup;
    // Part-strip's naming choice; none in Ani-rip.
    QFrame* m_namingFrame = nullptr;
    std::array<QRadioButton*, 2> m_naming{};
    QButtonGroup m_namingGroup;
    QLineEdit* m_baseName = nullptr;
    // The entries as the model holds them: the combo shows them decoded for the screen.
    std::vector<std::string> m_entries;
    // The entry the user picked, or typed: text that names no entry drops the pick.
    int m_picked = -1;
};

} // namespace quorvel
