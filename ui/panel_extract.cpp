/*
 * Builds the panel that saves one entry of the loaded model, or all of them, as files, and turns
 * what the user does there into a save request. An ExtractPanelKind supplies texts, object names
 * and entry kind, so one class serves both panels. Show fills the list from the loaded model,
 * clicks and typing settle on a pick, and Save hands pick, options and base name to WriteExtracts
 * through RunSave. Combo rows, m_entries and m_picked share one zero-based index, with -1 for no
 * pick, so they have to change together.
 */
#include "ui/panel_extract.h"

#include <algorithm>

#include "io/path_names.h"
#include "operations/output_names.h"
#include "platform/qt_controls.h"
#include "platform/qt_prompter.h"

namespace quorvel {

const ExtractPanelKind kRipPanel{ExtractKind::Frames,
                                 1,
                                 "Rip",
                                 "lblFilerip",
                                 "ComboRip",
                                 "Frame Num",
                                 "Frame Number",
                                 "Frame List",
                                 {"S&elected Frame", "&All Frames"},
                                 false};

// The first option's mnemonic is T here because "use bas&e name" in the same panel takes E; the
// same letter on both would make the shortcut ambiguous.
const ExtractPanelKind kStripPanel{ExtractKind::Parts,
                                   3,
                                   "Strip",
                                   "lblFilestrip",
                                   "ComboStrip",
                                   "Part Name",
                                   "Part Name",
                                   "Part List",
                                   {"Selec&ted Part", "&All Parts"},
                                   true};

// The panel keeps a reference to kind, not a copy, so kind must outlive it, as the two constants
// above do.
ExtractPanel::ExtractPanel(const ExtractPanelKind& kind, PanelHost& host, TwipsLayout& layout,
                           QWidget* parent)
    : ModelPanel(kind.index, host, parent), m_kind(kind) {
    const QString name = QString::fromLatin1(kind.name);
    struct Caption {
        const char* text;
        int top;
        int width;
    };
    // A caption's position here is also its number in the object name, and the alignment and buddy
    // lines below pick captions by it, so reordering these rows would break them.
    const std::array<Caption, 4> captions{{{"File Name", 360, 1155},
                                           {kind.listCaption, 765, 1155},
                                           {"Extract", 1440, 1005},
                                           {"Base Name", 2800, 1155}}};
    for (int k = 0; k < 4; ++k) {
        const Caption& caption = captions[static_cast<std::size_t>(k)];
        auto* label = new QLabel(QString::fromLatin1(caption.text), this);
        label->setObjectName(QStringLiteral("lbl%1_%2").arg(name).arg(k));
        label->setFont(PanelFont());
        layout.Place(label, {240, caption.top, caption.width, 240});
        m_captions[static_cast<std::size_t>(k)] = label;
    }
    // setAlignment replaces the whole alignment, so the vertical flag is given again to keep the
    // text centred in height.
    m_captions[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_fileName = new QLabel(Shown(kNoFileName), this);
    m_fileName->setObjectName(QString::fromLatin1(kind.fileLabel));
    m_fileName->setFont(PanelFont());
    MakeValueLabel(m_fileName);
    layout.Place(m_fileName, {1515, 360, 1995, 240});

    m_entryList = new QComboBox(this);
    m_entryList->setObjectName(QString::fromLatin1(kind.combo));
    MakeListCombo(m_entryList);
    m_entryList->setEditText(QString::fromLatin1(kind.startText));
    // The combo's text comes to read "Total Frames : N", for as many entries as a model may have.
    layout.Place(m_entryList, {1515, 720, 2000, 315},
                 {QString::fromLatin1(kind.resetText), DisplayText(EntrySummary(kind.kind, kMostEntries))});
    connect(m_entryList, &QComboBox::activated, this, &ExtractPanel::ComboClick);
    // Both signals come from the user's actions alone: setCurrentIndex and setEditText elsewhere
    // in this class do not lead back here and drop a pick. The combo must be editable by now, or
    // lineEdit() would be null.
    connect(m_entryList->lineEdit(), &QLineEdit::textEdited, this, &ExtractPanel::TextTyped);

    for (int i = 0; i < 2; ++i) {
        auto* option = new OptionButton(QString::fromLatin1(kind.choice[static_cast<std::size_t>(i)]), this);
        option->setObjectName(QStringLiteral("opt%1_%2").arg(name).arg(i));
        option->setFont(PanelFont());
        // Off until there is something to extract: Show enables the second option, and
        // ChooseSelected the first.
        option->setEnabled(false);
        layout.Place(option, {1515, 1320 + 360 * i, 1800, 240});
        m_choiceGroup.addButton(option, i);
        OnChosen(option, [this, i] { OptionClick(i); });
        m_choice[static_cast<std::size_t>(i)] = option;
    }

    if (kind.naming) {
        m_namingFrame = new QFrame(this);
        m_namingFrame->setObjectName(QStringLiteral("Frame%1").arg(name));
        m_namingFrame->setFrameStyle(QFrame::NoFrame);
        m_namingFrame->setAccessibleName(QStringLiteral("Output names"));
        layout.Place(m_namingFrame, {1920, 1920, 1600, 750});
        constexpr std::array<const char*, 2> kNaming{"use &part name", "use bas&e name"};
        for (int i = 0; i < 2; ++i) {
            auto* option =
                new OptionButton(QString::fromLatin1(kNaming[static_cast<std::size_t>(i)]), m_namingFrame);
            option->setObjectName(QStringLiteral("optPartName_%1").arg(i));
            layout.Place(option, {120, 160 + 300 * i, 1400, 195});
            // A group of its own keeps this choice independent of the Extract pair: checking one
            // here unchecks nothing there.
            m_namingGroup.addButton(option, i);
            m_naming[static_cast<std::size_t>(i)] = option;
        }
        m_naming[0]->setChecked(true);
        m_namingFrame->hide();
    }

    m_baseName = new QLineEdit(Shown(kDefaultBaseName), this);
    m_baseName->setObjectName(QStringLiteral("txt%1").arg(name));
    MakeNameBox(m_baseName);
    layout.Place(m_baseName, {1515, 2800, 2000, 285});

    m_buttons = MakeOpenAndSave(QStringLiteral("cmd%1").arg(name), layout);
    // Each caption names the control beside it, for a screen reader.
    m_captions[0]->setBuddy(m_fileName);
    LabelControl(m_captions[1], m_entryList);
    m_captions[2]->setBuddy(m_choice[0]);
    LabelControl(m_captions[3], m_baseName);
    std::vector<QWidget*> order{m_buttons[0], m_entryList, m_choice[0], m_choice[1]};
    // Without the naming frame the m_naming pointers are null and must stay out of the order.
    if (kind.naming)
        order.insert(order.end(), {m_naming[0], m_naming[1]});
    order.insert(order.end(), {m_baseName, m_buttons[1]});
    SetTabOrder(order);
}

// The path serves the label alone; the entries come from Model(), so the new model must already be
// the loaded one. The name goes up first because FillEntryList takes it down again when it turns
// the model away.
bool ExtractPanel::Show(const std::string& path) {
    ShowFileName(m_fileName, path);
    const bool listed = FillEntryList();
    // Also for a model with one entry: "All ..." then says there is nothing to extract.
    m_choice[1]->setEnabled(true);
    return listed;
}

// With no pick m_picked is -1: a frame request then becomes 0, the first frame, while a part
// request passes -1 on unchanged.
void ExtractPanel::Focus(PreviewRequest& request) const {
    if (m_kind.kind == ExtractKind::Frames)
        request.frame = std::max(m_picked, 0);
    else
        request.focus = m_picked;
}

bool ExtractPanel::FillEntryList() {
    m_entryList->clear();
    m_picked = -1;
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // arguments and hides the free function.
    EntryList list = quorvel::FillEntryList(m_kind.kind, Model());
    m_entries = std::move(list.entries);
    // By now the former model's rows, entries and pick are gone, so a model turned away here
    // leaves nothing stale behind.
    if (m_entries.empty()) {
        m_host.ShowNote(OnlyOneEntry(m_kind.kind));
        ShowFileName(m_fileName, {});
        return false;
    }
    for (const std::string& entry : m_entries)
        m_entryList->addItem(DisplayText(entry));
    // No entry is current until the user picks one, so the keyboard's first step is entry 1.
    m_entryList->setCurrentIndex(-1);
    // Set last, since setCurrentIndex(-1) empties the edit line. Moving list.entries out above
    // left the summary intact.
    m_entryList->setEditText(DisplayText(list.summary));
    return true;
}

// Pick indexes m_entries unchecked, so the range is tested here: with 5 entries, 0 to 4 pass.
void ExtractPanel::ComboClick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return;
    Pick(index);
}

void ExtractPanel::TextTyped(const QString& text) {
    m_picked = -1;
    if (!m_entries.empty()) {
        // Typed as shown: a part's name is matched as the list shows it.
        std::vector<std::string> shown;
        for (int i = 0; i < m_entryList->count(); ++i)
            shown.push_back(m_entryList->itemText(i).toStdString());
        const std::string typed = text.toStdString();
        // A match leaves through Pick, which emits PreviewChanged itself, so the signal is not
        // sent twice. With 3 entries, typing 9 matches none: the first option gets checked,
        // m_picked stays -1, and Save passes the text on.
        if (const int entry = TypedEntry(shown, typed); entry >= 0) {
            Pick(entry);
            return;
        }
        // A number past the end means one entry too; Save then says what the model has.
        if (!PastTheEntries(m_kind.kind, typed, m_entries.size()).empty())
            ChooseSelected();
    }
    emit PreviewChanged();
}

// The Extract group is exclusive, so checking the first option unchecks "All". The naming frame
// matters for files of all parts only, so it goes too.
void ExtractPanel::ChooseSelected() {
    m_choice[0]->setEnabled(true);
    m_choice[0]->setChecked(true);
    if (m_namingFrame)
        m_namingFrame->hide();
}

// The index must be valid for m_entries. The proposed name replaces whatever stood in the base
// name box, and is made from the entry as the model holds it, not from the decoded row. The
// combo's text is left alone, so typing is not disturbed.
void ExtractPanel::Pick(int index) {
    m_picked = index;
    ChooseSelected();
    m_baseName->setText(DisplayText(ProposedName(m_kind.kind, m_entries[static_cast<std::size_t>(index)])));
    emit PreviewChanged();
}

// The first option needs no work here, as ChooseSelected has set the panel up for it. Choosing
// "All" puts the summary in place of the entry's text and disables the first option until an entry
// is picked or typed again. m_picked keeps its value, so the preview stays on the last pick.
void ExtractPanel::OptionClick(int index) {
    if (index != 1)
        return;
    m_entryList->setEditText(
        DisplayText(EntrySummary(m_kind.kind, static_cast<std::size_t>(m_entryList->count()))));
    m_choice[0]->setEnabled(false);
    if (m_namingFrame)
        m_namingFrame->show();
    m_baseName->setText(Shown(kDefaultBaseName));
}

void ExtractPanel::Save() {
    ExtractRequest request;
    request.baseName = m_baseName->text().toStdString();
    if (m_choice[0]->isChecked())
        request.choice = ExtractChoice::Selected;
    else if (m_choice[1]->isChecked())
        request.choice = ExtractChoice::All;
    request.selectedEntry = m_picked;
    request.entryCount = m_entryList->count();
    // Without a pick the text itself goes along, so that a number past the end can be answered
    // with what the model has.
    if (m_picked < 0)
        request.typed = m_entryList->currentText().toStdString();
    if (m_kind.naming)
        request.naming = m_naming[1]->isChecked() ? NameChoice::BaseName : NameChoice::PartName;

    // Options are copied once, so the files written and the rules applied to the model afterwards
    // follow the same settings. The lambda holds these locals by reference, which works because
    // RunSave returns only with the save's outcome.
    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    const SmfModel& model = Model();
    const Outcome outcome =
        RunSave(m_host, LineCount(model), {ShownPath()}, [&](const ReplaceRules& rules, const WriteControl& control) {
            return WriteExtracts(m_kind.kind, request, model, options, folder, rules, control);
        });
    // The model takes what was written only when the whole save went through.
    if (outcome.done)
        ApplyExtractRules(m_kind.kind, request, Model(), options);
}

// Reading a whole model resets the panels before its own panel shows it, so this must leave no
// trace of the former one. The list's text goes in after clear(), which can empty the edit line.
// With both options unchecked, a Save now leaves the request's choice at its default.
void ExtractPanel::Reset() {
    ShowFileName(m_fileName, {});
    m_entryList->clear();
    m_entries.clear();
    m_picked = -1;
    m_entryList->setEditText(QString::fromLatin1(m_kind.resetText));
    ClearOptions(m_choiceGroup);
    for (QRadioButton* option : m_choice)
        option->setEnabled(false);
    if (m_namingFrame)
        m_namingFrame->hide();
    m_baseName->setText(Shown(kDefaultBaseName));
    Forget();
}

} // namespace quorvel
