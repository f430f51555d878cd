// Pieces the five panels share: the panel font, file names shown whole or shortened, labels and
// Tab order, option pairs that can stand with neither selected, file drops, and the open step
// of the single-file panels.
#pragma once

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "operations/outcome.h"
#include "operations/write_files.h"
#include "platform/qt_twips.h"
#include "ui/panel_host.h"
#include "viewer/preview_request.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QMimeData;
class QLabel;

namespace quorvel {

// The most entries a frame or part list can have: its count is a signed 16-bit number.
inline constexpr std::size_t kMostEntries = std::numeric_limits<std::int16_t>::max();

// The font of the panel labels and of the Extract options, "MS Sans Serif" at 9.75 points in a
// window of 8.25: the system font, larger by as much.
QFont PanelFont();

// A label with the single sunken border and centred text of the file-name and value labels.
void MakeValueLabel(QLabel* label);

// Shows in a value label the name of the file at path, shortened in its middle with "…" where
// the label is too narrow for it, and the whole path in its tooltip. No path shows "*.SMF".
void ShowFileName(QLabel* label, const std::string& path);

// A combo box whose text can stand apart from its entries (a summary, a typed name): typing
// adds no entry and completes nothing.
void MakeListCombo(QComboBox* combo);

// A text box of a panel; a file dropped on it opens in the panel rather than pasting a path.
void MakeNameBox(QLineEdit* box);

// Makes caption the label of an input control beside it: its buddy, and the name a screen
// reader reads for it (an editable combo box would read its text instead).
void LabelControl(QLabel* caption, QWidget* control);

// Tab goes through the controls in this order: as they stand on screen, top to bottom and left
// to right, whatever the order in which they were made.
void SetTabOrder(const std::vector<QWidget*>& order);

// An exclusive pair of options that can also be left with none selected.
void ClearOptions(QButtonGroup& group);

// The folder that outputs go to: the current one, which the open-file dialogs move.
std::string OutputFolder();

// Local files among dropped data that begin as SMF files do, in drop order. The content decides,
// not the name: "*.smf" is also the name of files of another kind. With models, the files of the
// other formats that the importer reads are taken too, by their extension.
std::vector<std::string> DroppedSmfFiles(const QMimeData* data, bool models = false);

// A panel frame (captionless, etched) that takes SMF files dropped from a file manager.
class DropPanel : public QFrame {
    Q_OBJECT
public:
    DropPanel(int index, QWidget* parent);

    // The button that brings files in ("..." or "Add") and the one that saves.
    virtual QAbstractButton* OpenButton() const = 0;
    virtual QAbstractButton* SaveButton() const = 0;
    // What the Preview window shows while this panel is the current mode's.
    virtual PreviewRequest Preview() const = 0;
    // The name the window's title shows for this panel: the open file's, or the output name of
    // a list that holds files; empty when there is none.
    virtual std::string TitleName() const = 0;

    // Opens the files as a drop of them would (File > Open Recent); false when the panel does
    // not take them.
    bool Take(const std::vector<std::string>& paths);

signals:
    // What Preview gives may have changed: a file, a pick in a list, a reset.
    void PreviewChanged();
    // What TitleName gives may have changed.
    void TitleChanged();

protected:
    // Whether the panel takes these files, and what it does with them.
    virtual bool TakesDrop(const std::vector<std::string>& paths) const = 0;
    // Whether models of other formats may be dropped here, to be imported.
    virtual bool TakesModels() const { return false; }
    virtual void Dropped(const std::vector<std::string>& paths) = 0;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Decided when the drag enters, so that a move over the panel reads no file.
    bool m_takesDrag = false;
};

// A panel of one opened model: Format, Ani-rip, Part-strip. Its "..." and a dropped file (or
// one named on the command line) read the model into the loaded one and, when the whole file
// was read, reset every panel (code 0) and show the model here. A fault is shown and leaves
// model and panels as they were.
class ModelPanel : public DropPanel {
    Q_OBJECT
public:
    ModelPanel(int index, PanelHost& host, QWidget* parent) : DropPanel(index, parent), m_host(host) {}

    QAbstractButton* OpenButton() const override { return m_open; }
    QAbstractButton* SaveButton() const override { return m_save; }

    // Opens the file at path as the "..." opens the one chosen in the dialog: the current
    // folder moves to the file's, where the outputs then go, and the file is read.
    void OpenPath(const std::string& path);
    // The model the panel shows, with its frame and part in focus; nothing when it shows none.
    PreviewRequest Preview() const override;
    std::string TitleName() const override;

protected:
    // The "..." button and the "Save" button, at the places the three panels give them,
    // named name_0 and name_1. A click goes to ButtonClicked with the button's index.
    std::array<QPushButton*, 2> MakeOpenAndSave(const QString& name, TwipsLayout& layout);
    // The buttons' handler: 0 opens a file, 1 saves.
    void ButtonClicked(int index);

    // The "..." button: the open-file dialog, then the read.
    void Open();
    // What the panel shows of the newly loaded model read from path; false when the panel
    // turned it down (a model with too few frames or parts) and shows no file.
    virtual bool Show(const std::string& path) = 0;
    // The part of Preview that differs between the panels: the frame and the part in focus.
    virtual void Focus(PreviewRequest& /*request*/) const {}
    // The panel no longer shows a model; its reset calls this.
    void Forget();
    // The panel's Save, through its core operation.
    virtual void Save() = 0;

    bool TakesDrop(const std::vector<std::string>& paths) const override { return paths.size() == 1; }
    void Dropped(const std::vector<std::string>& paths) override;

    // The loaded model, or an empty one before any file was read (the Save checks then refuse).
    SmfModel& Model();
    // A whole model read from path becomes the loaded one: every panel is reset and this one
    // shows it.
    void Loaded(SmfModel model, const std::string& path);
    // The file whose model the panel shows, or empty.
    const std::string& ShownPath() const { return m_shownPath; }

    PanelHost& m_host;

private:
    void Read(const std::string& path);

    SmfModel m_none;
    QAbstractButton* m_open = nullptr;
    QAbstractButton* m_save = nullptr;
    std::string m_shownPath; // the file whose model the panel shows, or empty
};

// Tells the fault a job threw (memory ran out) under the title of the action.
void ShowJobFault(PanelHost& host, const std::string& fault, const char* title);

// The box that asks whether a save may replace a file: one it reads (Replace, Cancel), or one
// that exists (Replace, Replace All for a save of several files, Skip, Cancel); Cancel is the
// default. Asked on the window's thread, from whichever thread the save runs on.
ReplaceAnswer AskReplace(PanelHost& host, const ReplaceQuestion& question);

// Runs a save that writes that many vertex and face lines, in the background when they are
// many, and shows its outcome unless the user cancelled it before its files went in. The save
// gets the rules for what it may replace: never one of sources (the files it reads) without
// asking, nor another existing file while the Preferences say to ask. The outcome is returned
// for what the panel does after a save that is done.
Outcome RunSave(PanelHost& host, std::size_t lines, const std::vector<std::string>& sources,
                const std::function<Outcome(const ReplaceRules&, const WriteControl&)>& save);

// Text of the program's own (or a model's) bytes, for the screen.
QString Shown(std::string_view text);

} // namespace quorvel
