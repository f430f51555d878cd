// formDecimal: Dottrin's one window. It reads its controls, hands them to ModDecimal and shows
// what comes back.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "decimal/decimal_logic.h"
#include "platform/prompter.h"
#include "platform/twips.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorvel {

class FormDecimal final : public QWidget {
    Q_OBJECT

public:
    // Messages go through prompter; the window refreshes itself from the two stores at once.
    FormDecimal(SettingsStore& store, RegionalSettings& regional, Prompter& prompter,
                QWidget* parent = nullptr);
    // The same with message boxes of its own, titled "Dottrin".
    FormDecimal(SettingsStore& store, RegionalSettings& regional, QWidget* parent = nullptr);
    ~FormDecimal() override;

    // How the window turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // prompter null: message boxes of its own.
    FormDecimal(SettingsStore& store, RegionalSettings& regional, Prompter* prompter, QWidget* parent);

    void BuildControls();
    void PlaceControls();
    void FitSeparator(QLabel* label, const TwipsRect& oneCharacter);
    void OnSaveClicked();
    void OnSetClicked();
    void Show(const HandlerOutcome& outcome);
    void ShowReset(const WindowReset& reset);

    ModDecimal m_logic;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;

    QLabel* m_lblHeading = nullptr;
    QGroupBox* m_frame1 = nullptr;
    std::array<QRadioButton*, 2> m_option1{};
    QLabel* m_lblCurrent = nullptr;
    QLineEdit* m_customSave = nullptr;
    QPushButton* m_command1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    std::array<QRadioButton*, 4> m_option2{};
    QLabel* m_lblSaved = nullptr;
    QLineEdit* m_customSet = nullptr;
    QPushButton* m_command2 = nullptr;
    QButtonGroup* m_group1 = nullptr;
    QButtonGroup* m_group2 = nullptr;
    TwipsScale m_twips;
};

} // namespace quorvel
