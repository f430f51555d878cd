// frmProj, the main window of Quorvel: menus, toolbar, the five mode panels and the shared
// routines that the panels use.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/prompter.h"
#include "platform/qt_twips.h"
#include "platform/settings_store.h"
#include "ui/app_state.h"
#include "ui/panel_host.h"
#include "ui/window_layout.h"
#include "viewer/preview_surface.h"

class QDialog;
class QLabel;
class QStatusBar;
class QPushButton;
class QStyle;

namespace quorvel {

class DropPanel;
class FormatPanel;
class ExtractPanel;
class ListPanel;
class PrefsDialog;

class MainWindow final : public QMainWindow, public PanelHost {
    Q_OBJECT
public:
    // The program's window, on the platform's message box and open-file dialog.
    explicit MainWindow(SettingsStore& store);
    // The window with the given dialogs, as the tests drive it.
    MainWindow(SettingsStore& store, Prompter& prompter, FileChooser& chooser);
    ~MainWindow() override;

    // Opens the file at path on the Format panel, as its "..." would: "Quorvel FILE.smf".
    void OpenFile(const std::string& path);

    // The shared routines of the panels.
    void ResetPanels(std::int16_t code) override;
    void LayoutPanels();
    void ShowNote(const std::string& text) override;
    void Opened(const std::vector<std::string>& paths) override;
    void Saved(const std::vector<std::string>& written, const std::string& folder) override;

    AppState& State() override { return m_state; }
    Prompter& Messages() override { return *m_prompter; }
    FileChooser& Chooser() override { return *m_chooser; }
    JobRunner& Jobs() override { return *m_jobs; }

    // Runs work off the window's thread, its caption (a word or two) and progress in the status
    // bar with a Cancel button, the rest of the window at rest until it has ended: what the
    // window's own job runner does with a job in the background.
    JobEnd RunBusy(const std::string& caption, const BusyWork& work);
    // The panels' jobs go to jobs instead, as a test holds them; jobs may hand them on to
    // RunBusy.
    void UseJobs(JobRunner& jobs) { m_jobs = &jobs; }

    // The window's outer height in twips, as the toolbar style sets it.
    int OuterHeightTwips() const { return m_outerHeight; }
    // How the window turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

    // The HTML help pages that Help and F1 open, in place of the program's own.
    void UseHelpFolder(const QString& folder) { m_helpFolder = folder; }

    // The Preview window while it is open, else null.
    PreviewSurface* Preview() const;
    // How the Preview window is made; without a maker there is no Preview to open.
    void UsePreviews(PreviewMaker make);

    // The window offers no menu to hide its toolbar: the View menu alone sets the style.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    void Unload();

    void BuildMenus();
    void BuildToolbar(TwipsLayout& layout);
    void BuildPanels(TwipsLayout& layout);
    void SizeToolbarButtons(int height);

    void ApplyToolbarStyle(int style);
    void ModeSwitch(int mode);
    // The ButtonClick of the toolbar: a button pressed or let go, by a click or otherwise.
    void ButtonToggled(int index, bool pressed);

    void ShowPreferences();
    void ShowFixer();
    void ShowAbout();
    void ShowHelp();
    void ShowModeHelp();
    void ShowHelpAt(const QString& topic);
    // Ctrl+O and Ctrl+S: the current panel's "..." (Add in the list panels) and its "Save".
    void OpenCommand();
    void SaveCommand();
    void ImportCommand();
    void ExportCommand();
    void ShowPreview();
    // View > Model Details, of the model open on the Format panel.
    void ShowDetails();
    // The Format panel's model with that part alone (from 0) in the Preview; -1 for all.
    void PreviewPartAlone(int part);
    // Tells the Preview window what the current mode has; many changes in one event make one
    // update.
    void UpdatePreview();
    void Exit();

    // The title names the current panel's file: "robot.smf - Quorvel".
    void UpdateTitle();
    // What the Save buttons and the status line say Save writes, after the Preferences.
    void ShowOutputOptions();
    // The status line: what the last save wrote and where, else what Save will write.
    void UpdateStatus();
    // File > Open Recent, rebuilt from the stored list.
    void FillRecentMenu();
    void OpenRecent(const std::string& path);
    void ClearRecent();
    // Brings a window up once; later calls only raise it.
    void ShowOnce(QPointer<QDialog>& window, const std::function<QDialog*()>& make);

    SettingsStore& m_store;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<FileChooser> m_ownChooser;
    Prompter* m_prompter = nullptr;
    // The open-file dialogs as every window of the program gets them: through m_folders,
    // which starts them where the last file was opened.
    FileChooser* m_chooser = nullptr;
    std::unique_ptr<FileChooser> m_folders;
    std::unique_ptr<JobRunner> m_ownJobs;
    JobRunner* m_jobs = nullptr;

    AppState m_state;
    bool m_unloaded = false;
    bool m_switching = false;
    QPushButton* m_busyCancel = nullptr; // while work runs in the background
    bool m_closeWhenIdle = false;        // the window was closed while it ran
    int m_outerHeight = 0;
    TwipsScale m_twips;
    QString m_helpFolder;

    QWidget* m_client = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_statusText = nullptr;
    std::vector<std::string> m_savedFiles; // the last save's, until the next open or new options
    std::string m_savedFolder;
    QMenu* m_recentMenu = nullptr;
    QToolBar* m_toolbar = nullptr;
    std::unique_ptr<QStyle> m_toolbarStyle;
    std::array<QAction*, kModes> m_buttons{}; // Toolbar buttons 1 to 5
    std::array<QAction*, kToolbarStyles> m_menuToolbar{};
    std::array<QAction*, kModes> m_menuMode{};
    std::array<DropPanel*, kModes> m_frames{};

    FormatPanel* m_format = nullptr;
    ExtractPanel* m_rip = nullptr;
    ListPanel* m_ani = nullptr;
    ExtractPanel* m_strip = nullptr;
    ListPanel* m_merge = nullptr;

    QPointer<QDialog> m_prefs;
    QPointer<QDialog> m_fixer;
    QPointer<QDialog> m_about;
    QPointer<QDialog> m_details;
    PreviewMaker m_makePreview;
    QPointer<PreviewSurface> m_preview;
    QTimer m_previewUpdate;
};

} // namespace quorvel
