/*
 * Runs the panel that cuts parts out of a loaded model into files of their own. Showing a model
 * fills the combo with its part names; the user then picks one entry or chooses all parts, and
 * each choice sets up the controls that belong to it. The pick is an index from 0 into both the
 * combo and the list of names, with -1 for none, and it feeds the preview as well as the save.
 * Saving gathers the controls into one request, hands it to the writer and, on success, brings the
 * model in memory into line with the files.
 */
#include "ui/panel_strip.h"

#include "io/path_names.h"
#include "operations/output_names.h"
#include "operations/write_strips.h"
#include "platform/qt_controls.h"
#include "platform/qt_prompter.h"

namespace quorvel {

// Places are left, top, width and height in twips. Both extract options start disabled: Show
// enables "All Parts", and a pick in the combo enables "Selected Part".
StripPanel::StripPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent) : ModelPanel(3, host, parent) {
    struct Caption {
        const char* text;
        int top;
        int width;
    };
    constexpr std::array<Caption, 4> kCaptions{{{"File Name", 360, 1155},
                                                {"Part Name", 765, 1155},
                                                {"Extract", 1440, 1005},
                                                {"Base Name", 2800, 1155}}};
    for (int k = 0; k < 4; ++k) {
        const Caption& caption = kCaptions[static_cast<std::size_t>(k)];
        auto* label = new QLabel(QString::fromLatin1(caption.text), this);
        label->setObjectName(QStringLiteral("lblStrip_%1").arg(k));
        label->setFont(PanelFont());
        layout.Place(label, {240, caption.top, caption.width, 240});
        m_lblStrip[static_cast<std::size_t>(k)] = label;
    }
    m_lblStrip[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_lblFilestrip = new QLabel(Shown(kNoFileName), this);
    m_lblFilestrip->setObjectName(QStringLiteral("lblFilestrip"));
    m_lblFilestrip->setFont(PanelFont());
    MakeValueLabel(m_lblFilestrip);
    layout.Place(m_lblFilestrip, {1515, 360, 1995, 240});

    m_comboStrip = new QComboBox(this);
    m_comboStrip->setObjectName(QStringLiteral("ComboStrip"));
    MakeListCombo(m_comboStrip);
    m_comboStrip->setEditText(QStringLiteral("Part Name"));
    // The combo's text comes to read "Total Parts : N", for as many parts as a model may have.
    layout.Place(m_comboStrip, {1515, 720, 2000, 315},
                 {QStringLiteral("Part List"), DisplayText(PartSummary(kMostEntries))});
    connect(m_comboStrip, &QComboBox::activated, this, &StripPanel::ComboStripClick);
    // textEdited comes only from the user's typing, not from setEditText, so the summaries this
    // class writes into the combo leave the pick alone.
    connect(m_comboStrip->lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_picked = -1;
        emit PreviewChanged();
    });

    constexpr std::array<const char*, 2> kOptions{"Selec&ted Part", "&All Parts"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new OptionButton(QString::fromLatin1(kOptions[static_cast<std::size_t>(i)]), this);
        option->setObjectName(QStringLiteral("optStrip_%1").arg(i));
        option->setFont(PanelFont());
        option->setEnabled(false);
        layout.Place(option, {1515, 1320 + 360 * i, 1800, 240});
        m_optStripGroup.addButton(option, i);
        OnChosen(option, [this, i] { OptStripClick(i); });
        m_optStrip[static_cast<std::size_t>(i)] = option;
    }

    m_frameStrip = new QFrame(this);
    m_frameStrip->setObjectName(QStringLiteral("FrameStrip"));
    m_frameStrip->setFrameStyle(QFrame::NoFrame);
    m_frameStrip->setAccessibleName(QStringLiteral("Output names"));
    layout.Place(m_frameStrip, {1920, 1920, 1600, 750});
    constexpr std::array<const char*, 2> kNaming{"use &part name", "use bas&e name"};
    for (int i = 0; i < 2; ++i) {
        // The frame is the parent of both options, so hiding it takes them off the panel together
        // while their checks stay.
        auto* option =
            new OptionButton(QString::fromLatin1(kNaming[static_cast<std::size_t>(i)]), m_frameStrip);
        option->setObjectName(QStringLiteral("optPartName_%1").arg(i));
        layout.Place(option, {120, 160 + 300 * i, 1400, 195});
        m_optPartNameGroup.addButton(option, i);
        m_optPartName[static_cast<std::size_t>(i)] = option;
    }
    m_optPartName[0]->setChecked(true);
    m_frameStrip->hide();

    m_txtStrip = new QLineEdit(Shown(kDefaultBaseName), this);
    m_txtStrip->setObjectName(QStringLiteral("txtStrip"));
    MakeNameBox(m_txtStrip);
    layout.Place(m_txtStrip, {1515, 2800, 2000, 285});

    m_cmdStrip = MakeOpenAndSave(QStringLiteral("cmdStrip"), layout);
    // Each caption names the control beside it, for a screen reader.
    m_lblStrip[0]->setBuddy(m_lblFilestrip);
    LabelControl(m_lblStrip[1], m_comboStrip);
    m_lblStrip[2]->setBuddy(m_optStrip[0]);
    LabelControl(m_lblStrip[3], m_txtStrip);
    SetTabOrder({m_cmdStrip[0], m_comboStrip, m_optStrip[0], m_optStrip[1], m_optPartName[0],
                 m_optPartName[1], m_txtStrip, m_cmdStrip[1]});
}

// The name goes up before the list is filled, because FillPartList takes it down again when the
// model is not multi-part. The result is false in that case.
bool StripPanel::Show(const std::string& path) {
    ShowFileName(m_lblFilestrip, path);
    const bool multiPart = FillPartList();
    // Also for a one-part model: "All Parts" then says there is nothing to strip.
    m_optStrip[1]->setEnabled(true);
    return multiPart;
}

void StripPanel::Focus(PreviewRequest& request) const {
    request.focus = m_picked;
}

// The old pick goes before the new list comes, since an index into the previous model's parts
// means nothing in this one.
bool StripPanel::FillPartList() {
    m_comboStrip->clear();
    m_picked = -1;
    // The qualifier is needed: inside the class the plain name would find this method, not the
    // function that builds the list.
    PartList list = quorvel::FillPartList(Model());
    m_entries = std::move(list.entries);
    if (!list.multiPart) {
        m_host.ShowNote(kOnlyOnePart);
        ShowFileName(m_lblFilestrip, {});
        return false;
    }
    for (const std::string& entry : m_entries)
        m_comboStrip->addItem(DisplayText(entry));
    // No entry is current until the user picks one, so the keyboard's first step is entry 1.
    m_comboStrip->setCurrentIndex(-1);
    // This must follow setCurrentIndex(-1), which empties the combo's edit text.
    m_comboStrip->setEditText(DisplayText(list.summary));
    return true;
}

void StripPanel::ComboStripClick(int index) {
    // The combo was filled in the order of m_entries, so one index serves both; with three
    // entries, 0 to 2 pass.
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return;
    m_picked = index;
    m_optStrip[0]->setEnabled(true);
    // Should this check reach OptStripClick, it changes nothing there: that method returns at once
    // for an index other than 1.
    m_optStrip[0]->setChecked(true);
    m_frameStrip->hide();
    m_txtStrip->setText(DisplayText(ProposedStripName(m_entries[static_cast<std::size_t>(index)])));
    emit PreviewChanged();
}

void StripPanel::OptStripClick(int index) {
    if (index != 1)
        return;
    m_comboStrip->setEditText(DisplayText(PartSummary(static_cast<std::size_t>(m_comboStrip->count()))));
    // "Selected Part" stays disabled until a new pick in the combo enables and checks it again.
    m_optStrip[0]->setEnabled(false);
    m_frameStrip->show();
    m_txtStrip->setText(Shown(kDefaultBaseName));
}

void StripPanel::Save() {
    StripRequest request;
    request.baseName = m_txtStrip->text().toStdString();
    if (m_optStrip[0]->isChecked())
        request.choice = ExtractChoice::Selected;
    else if (m_optStrip[1]->isChecked())
        request.choice = ExtractChoice::All;
    // Typing in the combo after a pick leaves "Selected Part" checked, so the request can carry
    // that choice together with entry -1.
    request.selectedEntry = m_picked;
    request.entryCount = m_comboStrip->count();
    // Only the base-name button is asked, so part names are also the answer if neither button is
    // checked.
    request.naming = m_optPartName[1]->isChecked() ? NameChoice::BaseName : NameChoice::PartName;

    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    const SmfModel& model = Model();
    const Outcome outcome = RunSave(m_host, LineCount(model), [&](const WriteControl& control) {
        return WriteStrips(request, model, options, folder, ExistingFiles::Replace, control);
    });
    // The model takes what was written only when the whole save went through, and only in the
    // parts that were written.
    if (!outcome.done)
        return;
    // The rules are applied with the same options the files were written with, to the one entry or
    // to the whole model.
    if (request.choice == ExtractChoice::Selected)
        ApplyWriteRules(Model(), options, static_cast<std::size_t>(request.selectedEntry));
    else
        ApplyWriteRules(Model(), options);
}

void StripPanel::Reset() {
    ShowFileName(m_lblFilestrip, {});
    m_comboStrip->clear();
    m_entries.clear();
    m_picked = -1;
    m_comboStrip->setEditText(QStringLiteral("Part List"));
    ClearOptions(m_optStripGroup);
    for (QRadioButton* option : m_optStrip)
        option->setEnabled(false);
    m_frameStrip->hide();
    m_txtStrip->setText(Shown(kDefaultBaseName));
    Forget();
}

} // namespace quorvel
