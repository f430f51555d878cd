/*
 * Drives a main window the way a user would and hands back what it showed. The constructor and
 * Restart share one path that builds the store and then the window on it, while prompter and
 * chooser outlive each window. Input goes in as synthetic Qt events or triggered actions on
 * widgets found by object name. HeldJobs wraps the window's busy runner, so that a test can act on
 * the window's thread while a job stands still on its own.
 */
#include "tests/ui/ui_fixture.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QUrl>

#include "model/read_file.h"
#include "tests/support/one_shot.h"

namespace quorvel::test {

JobEnd HeldJobs::Run(const JobPlan& plan, const BusyWork& work) {
    // Such a job runs on the calling thread, where Hold would wait for a loop that cannot turn. It
    // is never held, and the counters stay as they were.
    if (!plan.background)
        return RunCatching(work, {}, [](std::uint64_t, std::uint64_t) {});
    return m_window.RunBusy(plan.caption, [this, &work](std::stop_token stop, const ProgressTeller& tell) {
        bool heldOnce = false;
        const ProgressTeller held = [&](std::uint64_t done, std::uint64_t total) {
            // Told to the window before the hold, so whileHeld acts after this progress was passed
            // on. With (0, 10), (4, 10), (8, 10) the hold comes at 4 and leaves 4 and 10 in the
            // fields; heldOnce lets 8 pass.
            tell(done, total);
            if (m_at == At::FirstProgress && !heldOnce && done > 0) {
                heldOnce = true;
                m_heldDone = done;
                m_heldTotal = total;
                Hold();
            }
        };
        work(stop, held);
        if (m_at == At::End)
            Hold();
    });
}

void HeldJobs::Hold() {
    ++m_held;
    OneShot acted;
    // Queued, so the call runs from the window's event loop and not on this thread. The lambda
    // refers to acted on this stack, which the Wait below keeps alive until Set.
    QMetaObject::invokeMethod(
        &m_window,
        [this, &acted] {
            m_whileHeld();
            acted.Set();
        },
        Qt::QueuedConnection);
    acted.Wait();
}

WindowTest::WindowTest() : m_startFolder(std::filesystem::current_path()) {
    iniPath = dir / "settings.ini";
    Restart();
}

WindowTest::~WindowTest() {
    // Both steps come before the members are destroyed, so the process is back in its start folder
    // when dir goes.
    window.reset();
    std::filesystem::current_path(m_startFolder);
}

void WindowTest::Restart() {
    // The old window goes first because it was built on the store that the next line replaces.
    window.reset();
    store = std::make_unique<QtSettingsStore>(QString::fromStdString(iniPath));
    window = std::make_unique<MainWindow>(*store, prompter, chooser);
    if (m_previews)
        window->UsePreviews(m_previews);
    window->show();
}

void WindowTest::UsePreviews(PreviewMaker make) {
    m_previews = std::move(make);
    window->UsePreviews(m_previews);
}

std::string WindowTest::Model(const std::string& name, const std::vector<PartShape>& parts) {
    const std::filesystem::path path = dir.path() / name;
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path.string(), SmfText(parts));
    // Read back at once, so that a shape the reader refuses fails here by name and line, not later
    // in the window.
    const ReadResult read = ReadModelFile(path.string());
    EXPECT_TRUE(read.ok()) << name << ": " << read.fault << " at line " << read.line;
    return path.string();
}

void WindowTest::Click(const QString& name) const {
    auto* button = Find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    // A failed ASSERT leaves only this method; the calling test runs on.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString() << " cannot be clicked";
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowTest::Trigger(const QString& name) const {
    QAction* action = Action(name);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

void WindowTest::Pick(const QString& name, int index) const {
    QComboBox* combo = Combo(name);
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(index, combo->count());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    // An entry further down the list may lie outside the viewport, where a click at its centre
    // would miss it.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
    EXPECT_FALSE(view->isVisible()) << "the list stays open";
}

void WindowTest::Type(const QString& name, const QString& text) const {
    QLineEdit* box = Text(name);
    ASSERT_NE(box, nullptr);
    box->selectAll();
    // Deleted by a key of its own, since an empty text sends no keys and would leave the old one
    // standing.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

namespace {

// The widget that takes a drop at a place, found the way the window system finds it: the
// nearest one that accepts drops, from the widget under the pointer outwards.
QWidget* DropTarget(QWidget* widget) {
    while (widget != nullptr && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget;
}

std::unique_ptr<QMimeData> FileUrls(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

} // namespace

bool WindowTest::TakesDrag(QWidget* widget, const std::vector<std::string>& paths) const {
    QWidget* target = DropTarget(widget);
    if (target == nullptr)
        return false;
    const auto data = FileUrls(paths);
    // The position is in the target's coordinates; mapTo needs the target to be widget or an
    // ancestor, which DropTarget's walk ensures.
    QDragEnterEvent enter(widget->mapTo(target, widget->rect().center()), Qt::CopyAction, data.get(),
                          Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so that only a handler's own accept counts.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

void WindowTest::Drop(QWidget* widget, const std::vector<std::string>& paths) const {
    // The drag enters before it drops, and passing this also means the target below is not null.
    ASSERT_TRUE(TakesDrag(widget, paths));
    QWidget* target = DropTarget(widget);
    const auto data = FileUrls(paths);
    const QPointF at = widget->mapTo(target, QPointF(widget->rect().center()));
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

std::vector<std::string> WindowTest::Rows(const QString& name) const {
    std::vector<std::string> rows;
    if (const QListWidget* list = List(name))
        for (int row = 0; row < list->count(); ++row)
            rows.push_back(list->item(row)->text().toStdString());
    return rows;
}

std::vector<Message> WindowTest::TakeMessages() {
    std::vector<Message> shown;
    // The swap empties the record, so the next call gives only newer messages.
    shown.swap(prompter.shown);
    return shown;
}

void WindowTest::OpenIn(const QString& button, const std::string& path) {
    // Queued before the click, because the dialog is asked while the click is handled.
    chooser.answers.push_back({path});
    Click(button);
}

void WindowTest::AddTo(const QString& button, const std::vector<std::string>& paths) {
    chooser.answers.push_back(paths);
    Click(button);
}

} // namespace quorvel::test
