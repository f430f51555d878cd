// formDecimal: Dottrin's one window. It reads its controls, hands them to DecimalLogic and shows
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

class DecimalWindow final : public QWidget {
    Q_OBJECT

public:
    // Messages go through prompter; the window refreshes itself from the two stores at once.
    DecimalWindow(SettingsStore& store, RegionalSettings& regional, Prompter& prompter,
                  QWidget* parent = nullptr);
    // The same with message boxes of its own, titled "Dottrin".
    DecimalWindow(SettingsStore& store, RegionalSettings& regional, QWidget* parent = nullptr);
    ~DecimalWindow() override;

    // How the window turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // prompter null: message boxes of its own.
    DecimalWindow(SettingsStore& store, RegionalSettings& regional, Prompter* prompter, QWidget* parent);

    void BuildControls();
    void PlaceControls();
    void FitSeparator(QLabel* label, const TwipsRect& oneCharacter);
    void OnSaveClicked();
    void OnSetClicked();
    void Show(const HandlerOutcome& outcome);
    void ShowReset(const WindowReset& reset);

    DecimalLogic m_logic;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;

    QLabel* m_lblHeading = nullptr;
    QGroupBox* m_saveBox = nullptr;
    std::array<QRadioButton*, 2> m_saveOptions{};
    QLabel* m_lblCurrent = nullptr;
    QLineEdit* m_customSave = nullptr;
    QPushButton* m_saveButton = nullptr;
    QGroupBox* m_setBox = nullptr;
    std::array<QRadioButton*, 4> m_setOptions{};
    QLabel* m_lblSaved = nullptr;
    QLineEdit* m_customSet = nullptr;
    QPushButton* m_setButton = nullptr;
    QButtonGroup* m_saveGroup = nullptr;
    QButtonGroup* m_setGroup = nullptr;
    TwipsScale m_twips;
};

} // namespace quorvel
