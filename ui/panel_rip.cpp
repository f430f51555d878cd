/*
 * Lets the user take frames out of an animated model and save them, either the one picked in the
 * combo box or all of them. Show fills the combo from the loaded model; a pick there, or the
 * choice of all frames, then sets the options and proposes a base name. Save gathers the controls
 * into a RipRequest for WriteRips. m_picked ties these together: it is the index of the picked
 * entry or -1 for none, read by Focus for the preview and by Save for the write, and it must be
 * set back whenever the combo is refilled.
 */
#include "ui/panel_rip.h"

#include "io/path_names.h"
#include "operations/output_names.h"
#include "operations/write_rips.h"
#include "platform/qt_controls.h"
#include "platform/qt_prompter.h"

namespace quorvel {

RipPanel::RipPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent) : ModelPanel(1, host, parent) {
    struct Caption {
        const char* text;
        int top;
        int width;
    };
    constexpr std::array<Caption, 4> kCaptions{{{"File Name", 360, 1155},
                                                {"Frame Num", 765, 1155},
                                                {"Extract", 1440, 1005},
                                                {"Base Name", 2800, 1155}}};
    for (int k = 0; k < 4; ++k) {
        const Caption& caption = kCaptions[static_cast<std::size_t>(k)];
        auto* label = new QLabel(QString::fromLatin1(caption.text), this);
        label->setObjectName(QStringLiteral("lblRip_%1").arg(k));
        label->setFont(PanelFont());
        layout.Place(label, {240, caption.top, caption.width, 240});
        m_lblRip[static_cast<std::size_t>(k)] = label;
    }
    m_lblRip[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_lblFilerip = new QLabel(Shown(kNoFileName), this);
    m_lblFilerip->setObjectName(QStringLiteral("lblFilerip"));
    m_lblFilerip->setFont(PanelFont());
    MakeValueLabel(m_lblFilerip);
    layout.Place(m_lblFilerip, {1515, 360, 1995, 240});

    m_comboRip = new QComboBox(this);
    m_comboRip->setObjectName(QStringLiteral("ComboRip"));
    MakeListCombo(m_comboRip);
    m_comboRip->setEditText(QStringLiteral("Frame Number"));
    // The combo's text comes to read "Total Frames : N", for as many frames as a part may have.
    layout.Place(m_comboRip, {1515, 720, 2000, 315},
                 {QStringLiteral("Frame List"), DisplayText(FrameSummary(kMostEntries))});
    connect(m_comboRip, &QComboBox::activated, this, &RipPanel::ComboRipClick);
    // textEdited comes only from the user's typing, so the setEditText calls in this class do not
    // lose the pick. Typed text matches no entry for certain, hence -1. MakeListCombo must have
    // made the combo editable, or there is no lineEdit() to connect to.
    connect(m_comboRip->lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_picked = -1;
        emit PreviewChanged();
    });

    constexpr std::array<const char*, 2> kOptions{"S&elected Frame", "&All Frames"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new OptionButton(QString::fromLatin1(kOptions[static_cast<std::size_t>(i)]), this);
        option->setObjectName(QStringLiteral("optRip_%1").arg(i));
        option->setFont(PanelFont());
        // Both options start disabled: Show enables the second, and only a pick in the combo
        // enables the first.
        option->setEnabled(false);
        layout.Place(option, {1515, 1320 + 360 * i, 1800, 240});
        m_optRipGroup.addButton(option, i);
        OnChosen(option, [this, i] { OptRipClick(i); });
        m_optRip[static_cast<std::size_t>(i)] = option;
    }

    m_txtRip = new QLineEdit(Shown(kDefaultBaseName), this);
    m_txtRip->setObjectName(QStringLiteral("txtRip"));
    MakeNameBox(m_txtRip);
    layout.Place(m_txtRip, {1515, 2800, 2000, 285});

    m_cmdRip = MakeOpenAndSave(QStringLiteral("cmdRip"), layout);
    // Each caption names the control beside it, for a screen reader.
    m_lblRip[0]->setBuddy(m_lblFilerip);
    LabelControl(m_lblRip[1], m_comboRip);
    m_lblRip[2]->setBuddy(m_optRip[0]);
    LabelControl(m_lblRip[3], m_txtRip);
    SetTabOrder({m_cmdRip[0], m_comboRip, m_optRip[0], m_optRip[1], m_txtRip, m_cmdRip[1]});
}

bool RipPanel::Show(const std::string& path) {
    // The name has to be shown before FillFrameList, which blanks it again for a model that is not
    // animated.
    ShowFileName(m_lblFilerip, path);
    const bool animated = FillFrameList();
    // Also for a model that is not animated: "All Frames" then says there is nothing to rip.
    m_optRip[1]->setEnabled(true);
    return animated;
}

void RipPanel::Focus(PreviewRequest& request) const {
    // With nothing picked, -1 becomes 0 and the preview shows the first frame.
    request.frame = std::max(m_picked, 0);
}

// Clears the old entries and the pick before looking at the new model, so the early return leaves
// an empty combo and no index from the model before.
bool RipPanel::FillFrameList() {
    m_comboRip->clear();
    m_picked = -1;
    const FrameList list = quorvel::FillFrameList(Model());
    if (!list.animated) {
        m_host.ShowNote(kNotAnimated);
        ShowFileName(m_lblFilerip, {});
        return false;
    }
    for (const std::string& entry : list.entries)
        m_comboRip->addItem(DisplayText(entry));
    // No entry is current until the user picks one, so the keyboard's first step is entry 1.
    m_comboRip->setCurrentIndex(-1);
    // Must come after setCurrentIndex(-1), which empties the edit text of an editable combo.
    m_comboRip->setEditText(DisplayText(list.summary));
    return true;
}

// Runs when the user picks an entry. The option is enabled as well as checked because it is off
// until the first pick and again after All Frames.
void RipPanel::ComboRipClick(int index) {
    m_picked = index;
    m_optRip[0]->setEnabled(true);
    m_optRip[0]->setChecked(true);
    m_txtRip->setText(DisplayText(ProposedRipName(m_comboRip->itemText(index).toStdString())));
    emit PreviewChanged();
}

// Only index 1 has work to do, as ComboRipClick has already set the name for a single frame. The
// summary replaces the picked entry's text, and the first option rests until the next pick.
// m_picked is kept, so the preview stays at its frame.
void RipPanel::OptRipClick(int index) {
    if (index != 1)
        return;
    m_comboRip->setEditText(DisplayText(FrameSummary(static_cast<std::size_t>(m_comboRip->count()))));
    m_optRip[0]->setEnabled(false);
    m_txtRip->setText(Shown(kDefaultBaseName));
}

void RipPanel::Save() {
    // With neither option checked, choice keeps the default that RipRequest gives it.
    RipRequest request;
    request.baseName = m_txtRip->text().toStdString();
    if (m_optRip[0]->isChecked())
        request.choice = ExtractChoice::Selected;
    else if (m_optRip[1]->isChecked())
        request.choice = ExtractChoice::All;
    // An index into the combo's entries, or -1 when none is picked; entryCount goes along as its
    // upper bound.
    request.selectedEntry = m_picked;
    request.entryCount = m_comboRip->count();

    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    const SmfModel& model = Model();
    // The writer is told to replace existing files whatever askBeforeReplacing says, so this
    // callback takes no ReplaceRules, unlike those of the other two panels.
    const Outcome outcome = RunSave(m_host, LineCount(model), [&](const WriteControl& control) {
        return WriteRips(request, model, options, folder, ExistingFiles::Replace, control);
    });
    // The model takes what was written only when the whole save went through.
    if (outcome.done)
        ApplyWriteRules(Model(), options);
}

void RipPanel::Reset() {
    ShowFileName(m_lblFilerip, {});
    m_comboRip->clear();
    m_picked = -1;
    // Set after clear(), which also empties the edit text.
    m_comboRip->setEditText(QStringLiteral("Frame List"));
    ClearOptions(m_optRipGroup);
    for (QRadioButton* option : m_optRip)
        option->setEnabled(false);
    m_txtRip->setText(Shown(kDefaultBaseName));
    Forget();
}

} // namespace quorvel
