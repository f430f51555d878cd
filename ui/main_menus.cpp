// The menus of frmProj and the windows they open.
#include <QApplication>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "fixer/fixer_window.h"
#include "interchange/import_model.h"
#include "operations/recent_files.h"
#include "platform/message.h"
#include "platform/qt_prompter.h"
#include "ui/about_box.h"
#include "ui/help.h"
#include "ui/main_window.h"
#include "ui/panel_common.h"
#include "ui/panel_format.h"
#include "ui/prefs_dialog.h"

namespace quorvel {

namespace {

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Title"));
    return menu;
}

QAction* AddItem(QMenu* menu, const QString& name, const char* caption) {
    QAction* item = menu->addAction(QString::fromLatin1(caption));
    item->setObjectName(name);
    return item;
}

} // namespace

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setAccessibleName(QStringLiteral("Menus"));

    // "&" marks a caption's access key; "&&" is one literal ampersand.
    QMenu* file = AddMenu(bar, "menuFile", "&File");
    // Open and Save act on the current panel, as its "..." (Add in the lists) and Save do.
    QAction* open = AddItem(file, QStringLiteral("menuOpen"), "&Open...");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &MainWindow::OpenCommand);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("menuRecent"));
    m_recentMenu->menuAction()->setObjectName(QStringLiteral("menuRecentTitle"));
    QAction* save = AddItem(file, QStringLiteral("menuSave"), "&Save");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &MainWindow::SaveCommand);
    file->addSeparator();
    // Models of other programs' formats, in and out through the Format panel.
#if QUORVEL_IMPORT
    QAction* import = AddItem(file, QStringLiteral("menuImport"), "&Import...");
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(import, &QAction::triggered, this, &MainWindow::ImportCommand);
#endif
    QAction* exportItem = AddItem(file, QStringLiteral("menuExport"), "&Export...");
    exportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportItem, &QAction::triggered, this, &MainWindow::ExportCommand);
    file->addSeparator();
    QAction* prefs = AddItem(file, QStringLiteral("menuPrefs"), "&Preferences");
    prefs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(prefs, &QAction::triggered, this, &MainWindow::ShowPreferences);
    connect(AddItem(file, QStringLiteral("menuFix"), "&Fix"), &QAction::triggered, this,
            &MainWindow::ShowFixer);
    connect(AddItem(file, QStringLiteral("menuClose"), "&Close"), &QAction::triggered, this,
            [this] { ResetPanels(0); });
    QAction* exit = AddItem(file, QStringLiteral("menuExit"), "E&xit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &MainWindow::Exit);

    // The styles and the modes are each one choice among several, shown as radio items.
    constexpr std::array<const char*, kToolbarStyles> kStyles{"&Icons", "&Text", "Icons && Te&xt",
                                                              "&No Toolbar"};
    QMenu* view = AddMenu(bar, "menuView", "&View");
    auto* styles = new QActionGroup(view);
    for (int s = 0; s < kToolbarStyles; ++s) {
        QAction* item =
            AddItem(view, QStringLiteral("menuToolbar_%1").arg(s), kStyles[static_cast<std::size_t>(s)]);
        item->setCheckable(true);
        styles->addAction(item);
        connect(item, &QAction::triggered, this, [this, s] { ApplyToolbarStyle(s); });
        m_menuToolbar[static_cast<std::size_t>(s)] = item;
    }
    view->addSeparator();
    QAction* preview = AddItem(view, QStringLiteral("menuPreview"), "&Preview");
    preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(preview, &QAction::triggered, this, &MainWindow::ShowPreview);
    QAction* details = AddItem(view, QStringLiteral("menuDetails"), "Model &Details");
    details->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(details, &QAction::triggered, this, &MainWindow::ShowDetails);

    constexpr std::array<const char*, kModes> kModeItems{"&Format", "Ani-&rip", "&Ani-mate", "Part-&strip",
                                                         "&Part-mate"};
    QMenu* task = AddMenu(bar, "menuTask", "&Mode");
    auto* modes = new QActionGroup(task);
    for (int m = 0; m < kModes; ++m) {
        QAction* item =
            AddItem(task, QStringLiteral("menuMode_%1").arg(m), kModeItems[static_cast<std::size_t>(m)]);
        item->setCheckable(true);
        item->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + m)));
        modes->addAction(item);
        connect(item, &QAction::triggered, this, [this, m] { ModeSwitch(m); });
        m_menuMode[static_cast<std::size_t>(m)] = item;
    }

    QMenu* help = AddMenu(bar, "menuHelp", "&Help");
    connect(AddItem(help, QStringLiteral("menuContents"), "&Contents"), &QAction::triggered, this,
            &MainWindow::ShowHelp);
    connect(AddItem(help, QStringLiteral("menuAbout"), "&About"), &QAction::triggered, this,
            &MainWindow::ShowAbout);

    // F1 has no menu item of its own: the help page of the current mode.
    auto* modeHelp = new QAction(this);
    modeHelp->setObjectName(QStringLiteral("keyModeHelp"));
    modeHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(modeHelp, &QAction::triggered, this, &MainWindow::ShowModeHelp);
    addAction(modeHelp);
}

void MainWindow::FillRecentMenu() {
    m_recentMenu->clear();
    const std::vector<std::string> recent = ReadRecentFiles(m_store);
    const QFontMetrics metrics = m_recentMenu->fontMetrics();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const QString path = DisplayText(recent[i]);
        // A deep folder is shortened in its middle; the file's own name stays whole at the end.
        QString shown = metrics.elidedText(path, Qt::ElideMiddle, metrics.averageCharWidth() * 60);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString caption = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown)
                                      : QStringLiteral("1&0 %1").arg(shown);
        QAction* item = m_recentMenu->addAction(caption);
        item->setObjectName(QStringLiteral("menuRecent_%1").arg(i));
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, file = recent[i]] { OpenRecent(file); });
    }
    m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(QStringLiteral("&Clear Recent"));
    clear->setObjectName(QStringLiteral("menuClearRecent"));
    clear->setEnabled(!recent.empty());
    connect(clear, &QAction::triggered, this, &MainWindow::ClearRecent);
    m_recentMenu->setToolTipsVisible(true);
}

void MainWindow::OpenRecent(const std::string& path) {
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        // Gone since: say so, and keep it off the list.
        m_prompter->Show(Message{"File cannot be opened\r\nNo such file or directory\r\n" + path,
                                 kTitleReadError, MessageIcon::Information});
        std::vector<std::string> recent = ReadRecentFiles(m_store);
        std::erase(recent, path);
        WriteRecentFiles(m_store, recent);
        FillRecentMenu();
        return;
    }
    m_frames[static_cast<std::size_t>(m_state.gMode)]->Take({path});
}

void MainWindow::ClearRecent() {
    WriteRecentFiles(m_store, {});
    FillRecentMenu();
}

void MainWindow::ShowOnce(QPointer<QDialog>& window, const std::function<QDialog*()>& make) {
    QDialog* shown = window.data();
    // A closed window is on its way out (it deletes itself); the next one is a new load.
    if (shown == nullptr || !shown->isVisible()) {
        shown = make();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // Parentless, so that the process lives on while it is open after the main window
        // was closed by its close box.
        shown->setAttribute(Qt::WA_QuitOnClose, true);
        // Some window managers (xfwm4) give the focus to no window when the one that had it
        // goes: the main window takes it back, unless another of the program's has it.
        connect(shown, &QObject::destroyed, this, [this] {
            if (isVisible() && QApplication::activeWindow() == nullptr)
                activateWindow();
        });
        window = shown;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void MainWindow::ShowPreferences() {
    ShowOnce(m_prefs, [this] {
        auto* prefs = new PrefsDialog(m_state, m_store);
        connect(prefs, &PrefsDialog::OptionsSaved, this, &MainWindow::ShowOutputOptions);
        return prefs;
    });
}

void MainWindow::ShowFixer() {
    ShowOnce(m_fixer, [this] { return new FixerWindow(*m_chooser, *m_prompter); });
}

void MainWindow::ShowAbout() {
    ShowOnce(m_about, [] { return new AboutBox(); });
}

void MainWindow::ShowHelp() {
    ShowHelpAt(QString::fromLatin1(kHelpOverviewTopic));
}

void MainWindow::ShowModeHelp() {
    constexpr std::array<const char*, kModes> kTopics{"format.html", "anirip.html", "animate.html",
                                                      "partstrip.html", "partmate.html"};
    ShowHelpAt(QString::fromLatin1(kTopics[static_cast<std::size_t>(m_state.gMode)]));
}

void MainWindow::ShowHelpAt(const QString& topic) {
    if (m_helpFolder.isEmpty())
        ShowHelpTopic(this, topic);
    else
        ShowHelpTopic(this, m_helpFolder, topic);
}

void MainWindow::OpenCommand() {
    m_frames[static_cast<std::size_t>(m_state.gMode)]->OpenButton()->click();
}

void MainWindow::SaveCommand() {
    m_frames[static_cast<std::size_t>(m_state.gMode)]->SaveButton()->click();
}

// Without the interchange library (the Windows build) neither command is on the menu.
#if QUORVEL_IMPORT
void MainWindow::ImportCommand() {
    std::string patterns;
    for (const std::string& extension : ImportExtensions())
        patterns += (patterns.empty() ? "*" : " *") + extension;
    const std::optional<std::string> path = m_chooser->OpenOne(FileFilter{"Import Model", "Models (" + patterns + ")"});
    if (!path)
        return;
    ModeSwitch(0);
    m_format->Import(*path);
}
#endif

void MainWindow::ExportCommand() {
    ModeSwitch(0);
    m_format->Export();
}

void MainWindow::Exit() {
    // The other windows end with the program, without their own handlers running.
    delete m_prefs.data();
    // A fixer in the middle of its conversion goes once the file is whole again: its work still
    // runs under it.
    if (auto* fixer = qobject_cast<FixerWindow*>(m_fixer.data()); fixer != nullptr && fixer->Converting())
        fixer->close();
    else
        delete m_fixer.data();
    delete m_about.data();
    close();
    QCoreApplication::quit();
}

} // namespace quorvel
