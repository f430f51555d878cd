// formPrefs, "Save Preferences": the output version, the bump naming of v4a, the face type, and
// whether a save asks before it replaces a file.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "platform/settings_store.h"
#include "platform/twips.h"
#include "ui/app_state.h"

namespace quorvel {

class PrefsDialog final : public QDialog {
    Q_OBJECT
public:
    // Shows the state's choices; OK writes them to the state and the store.
    PrefsDialog(AppState& state, SettingsStore& store, QWidget* parent = nullptr);

    // The dialog's height in twips: the two option frames, the check box under them, the buttons.
    static constexpr int kHeight = 4200;

    // How the dialog turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

signals:
    // OK wrote the choices: what Save writes may have changed.
    void OptionsSaved();

private:
    void OptVersionClick(int index);
    void CmdOkayClick();

    AppState& m_state;
    SettingsStore& m_store;
    TwipsScale m_twips;
    QGroupBox* m_frame2 = nullptr;
    QFrame* m_frame3 = nullptr;
    QGroupBox* m_frame1 = nullptr;
    std::array<QRadioButton*, 6> m_optVersion{}; // 1 to 5; the array has no element 0
    std::array<QRadioButton*, 2> m_optBump{};
    std::array<QRadioButton*, 2> m_optFaceType{};
    QCheckBox* m_askReplace = nullptr;
    QButtonGroup m_versionGroup;
    QButtonGroup m_bumpGroup;
    QButtonGroup m_faceTypeGroup;
};

} // namespace quorvel
