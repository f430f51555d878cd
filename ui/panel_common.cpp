#include "ui/panel_common.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "interchange/import_model.h"
#include "io/file_bytes.h"
#include "io/path_names.h"
#include "model/read_file.h"
#include "operations/output_names.h"
#include "platform/message.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "preview/preview_texts.h"
#include "ui/window_layout.h"

namespace quorvel {

namespace {

constexpr const char* kTitleReplaceFile = "Replace File";

// Runs ask on the window's thread, where boxes must be shown, and waits for its answer. A save
// in the background asks from its own thread while the window takes events, so the call is
// handed over and answered there.
std::size_t RunOnWindowThread(const std::function<std::size_t()>& ask) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread())
        return ask();
    std::size_t answer = 0;
    QMetaObject::invokeMethod(
        application, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace

QFont PanelFont() {
    return DesignFont(9.75);
}

void MakeValueLabel(QLabel* label) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
}

void ShowFileName(QLabel* label, const std::string& path) {
    const QString name = path.empty() ? Shown(kNoFileName) : DisplayText(FileNameFromPath(path));
    // Eliding counts in whole advances, drawing in the glyphs' outline, which may stand a pixel
    // further out: the text is shortened until that fits too.
    label->setText(ElideToWidth(label->fontMetrics(), name, TextRect(label).width()));
    label->setToolTip(path.empty() ? QString() : DisplayText(path));
    // A screen reader reads the name whole.
    label->setAccessibleName(name);
}

void MakeListCombo(QComboBox* combo) {
    combo->setEditable(true);
    // A long part name in the list is shortened in its middle, as file names are.
    combo->view()->setTextElideMode(Qt::ElideMiddle);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->lineEdit()->setAcceptDrops(false);
}

void MakeNameBox(QLineEdit* box) {
    box->setAcceptDrops(false);
}

void LabelControl(QLabel* caption, QWidget* control) {
    caption->setBuddy(control);
    control->setAccessibleName(caption->text());
    // An editable combo box's text field is a control of its own to a screen reader.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->setAccessibleName(caption->text());
}

void SetTabOrder(const std::vector<QWidget*>& order) {
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void ClearOptions(QButtonGroup& group) {
    // An exclusive group refuses to uncheck its checked button.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons())
        button->setChecked(false);
    group.setExclusive(true);
}

std::string OutputFolder() {
    return QDir::currentPath().toStdString();
}

std::vector<std::string> DroppedSmfFiles(const QMimeData* data, bool models) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string path =
            QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath()).toStdString();
#if QUORVEL_IMPORT
        const bool importable = models && IsImportable(path);
#else
        const bool importable = false; // nothing reads other formats in this build
        static_cast<void>(models);
#endif
        if (StartsLikeSmf(path) || importable)
            paths.push_back(path);
    }
    return paths;
}

DropPanel::DropPanel(int index, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame_%1").arg(index));
    setAccessibleName(QString::fromLatin1(kModeNames[static_cast<std::size_t>(index)]));
    setFrameStyle(QFrame::Box | QFrame::Sunken); // the etched line of a captionless frame
    setAcceptDrops(true);
    // A new file, a reset or a changed list is also a new name for the title.
    connect(this, &DropPanel::PreviewChanged, this, &DropPanel::TitleChanged);
}

bool DropPanel::Take(const std::vector<std::string>& paths) {
    if (!TakesDrop(paths))
        return false;
    Dropped(paths);
    return true;
}

void DropPanel::dragEnterEvent(QDragEnterEvent* event) {
    m_takesDrag = TakesDrop(DroppedSmfFiles(event->mimeData(), TakesModels()));
    if (m_takesDrag)
        event->acceptProposedAction();
}

void DropPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (m_takesDrag)
        event->acceptProposedAction();
}

void DropPanel::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedSmfFiles(event->mimeData(), TakesModels());
    if (!TakesDrop(paths))
        return;
    event->acceptProposedAction();
    Dropped(paths);
}

std::array<QPushButton*, 2> ModelPanel::MakeOpenAndSave(const QString& name, TwipsLayout& layout) {
    std::array<QPushButton*, 2> buttons{new QPushButton(QStringLiteral("..."), this),
                                        new QPushButton(QStringLiteral("&Save"), this)};
    layout.Place(buttons[0], {3525, 360, 300, 240});
    layout.Place(buttons[1], {2280, 3240, 1215, 495});
    m_open = buttons[0];
    m_save = buttons[1];
    // "..." says nothing to a screen reader; its name says what it opens.
    m_open->setAccessibleName(QStringLiteral("Open model file"));
    m_open->setToolTip(QStringLiteral("Open model file (Ctrl+O)"));
    for (int i = 0; i < 2; ++i) {
        QPushButton* button = buttons[static_cast<std::size_t>(i)];
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { ButtonClicked(i); });
    }
    return buttons;
}

void ModelPanel::ButtonClicked(int index) {
    if (index == 0)
        Open();
    else if (index == 1)
        Save();
}

void ModelPanel::Open() {
    if (const std::optional<std::string> path = m_host.Chooser().OpenOne(FileFilter{}))
        Read(*path);
}

void ModelPanel::Dropped(const std::vector<std::string>& paths) {
    OpenPath(paths.front());
}

void ModelPanel::OpenPath(const std::string& path) {
    // As the dialog does: the outputs go beside the file.
    MoveCurrentFolderTo(QString::fromStdString(path));
    Read(path);
}

void ModelPanel::Read(const std::string& path) {
    const JobPlan plan{"Reading...", FileSize(path) >= kBusyFromBytes};
    JobResult<ReadResult> job =
        RunJob(m_host.Jobs(), plan, path,
               [](const std::string& file, std::stop_token stop, const ProgressTeller& tell) {
                   ReadRules rules;
                   rules.stop = std::move(stop);
                   rules.progress = tell;
                   return ReadModelFile(file, rules);
               });
    if (job.cancelled || (job.result && job.result->cancelled))
        return; // the loaded model and the panels stay as they were
    if (!job.fault.empty()) {
        ShowJobFault(m_host, job.fault, kTitleReadError);
        return;
    }
    ReadResult& read = *job.result;
    if (!read.ok()) {
        m_host.Messages().Show(Message{ReadFaultText(read, path), kTitleReadError, MessageIcon::Information});
        return;
    }
    Loaded(std::move(read.model), path);
}

void ModelPanel::Loaded(SmfModel model, const std::string& path) {
    m_host.State().loadedModel = std::make_shared<SmfModel>(std::move(model));
    m_host.ResetPanels(0);
    if (Show(path))
        m_shownPath = path;
    m_host.Opened({path});
    emit PreviewChanged();
}

void ModelPanel::Forget() {
    m_shownPath.clear();
    emit PreviewChanged();
}

PreviewRequest ModelPanel::Preview() const {
    PreviewRequest request;
    const std::shared_ptr<SmfModel>& loaded = m_host.State().loadedModel;
    if (m_shownPath.empty() || loaded == nullptr) {
        request.emptyText = kNoModelOpen;
        return request;
    }
    request.source = PreviewRequest::Source::Model;
    request.model = loaded;
    request.modelPath = m_shownPath;
    request.title = FileNameFromPath(m_shownPath);
    Focus(request);
    return request;
}

std::string ModelPanel::TitleName() const {
    return m_shownPath.empty() ? std::string() : FileNameFromPath(m_shownPath);
}

SmfModel& ModelPanel::Model() {
    const std::shared_ptr<SmfModel>& loaded = m_host.State().loadedModel;
    return loaded ? *loaded : m_none;
}

void ShowJobFault(PanelHost& host, const std::string& fault, const char* title) {
    host.Messages().Show(Message{fault, title, MessageIcon::Exclamation});
}

ReplaceAnswer AskReplace(PanelHost& host, const ReplaceQuestion& question) {
    constexpr std::size_t kCancelOfTwo = 1;
    if (question.source) {
        const Question box{Message{question.name + " is the model being read.\r\nReplacing it loses the model "
                                                   "as the file holds it now. Replace it?",
                                   kTitleReplaceFile, MessageIcon::Exclamation},
                           {"&Replace", "Cancel"},
                           kCancelOfTwo,
                           kCancelOfTwo};
        return RunOnWindowThread([&] { return host.Messages().Ask(box); }) == 0 ? ReplaceAnswer::Replace
                                                                                   : ReplaceAnswer::Cancel;
    }
    std::vector<std::pair<std::string, ReplaceAnswer>> choices{{"&Replace", ReplaceAnswer::Replace}};
    if (question.several)
        choices.emplace_back("Replace &All", ReplaceAnswer::ReplaceAll);
    choices.emplace_back("&Skip", ReplaceAnswer::Skip);
    choices.emplace_back("Cancel", ReplaceAnswer::Cancel);
    Question box{Message{question.name + " already exists. Replace it?", kTitleReplaceFile, MessageIcon::Exclamation},
                 {},
                 choices.size() - 1,
                 choices.size() - 1};
    for (const auto& choice : choices)
        box.buttons.push_back(choice.first);
    const std::size_t chosen = RunOnWindowThread([&] { return host.Messages().Ask(box); });
    return chosen < choices.size() ? choices[chosen].second : ReplaceAnswer::Cancel;
}

Outcome RunSave(PanelHost& host, std::size_t lines, const std::vector<std::string>& sources,
                const std::function<Outcome(const ReplaceRules&, const WriteControl&)>& save) {
    ReplaceRules rules(ExistingFiles::Replace, sources);
    // Read now: the Preferences cannot change while the save holds the window.
    const bool askAll = host.State().askBeforeReplacing;
    rules.ask = [&host, askAll](const ReplaceQuestion& question) {
        return question.source || askAll ? AskReplace(host, question) : ReplaceAnswer::Replace;
    };
    const JobPlan plan{"Saving...", lines >= kBusyFromLines};
    struct NoInputs {};
    JobResult<Outcome> job = RunJob(
        host.Jobs(), plan, NoInputs{}, [&save, &rules](NoInputs, std::stop_token stop, const ProgressTeller& tell) {
            WriteControl control;
            control.stop = std::move(stop);
            control.progress = [&tell](std::size_t done, std::size_t total) { tell(done, total); };
            return save(rules, control);
        });
    if (!job.fault.empty()) {
        ShowJobFault(host, job.fault, kTitleNotSaved);
        return Refusal(job.fault);
    }
    // The writer alone knows whether its files went in before a late Cancel: a save that
    // committed them says so, one that abandoned them says nothing.
    Outcome outcome = job.result ? std::move(*job.result) : Cancelled();
    if (outcome.cancelled)
        return outcome;
    // The status bar first, so that it tells the same behind the message box.
    if (!outcome.written.empty())
        host.Saved(outcome.written, OutputFolder());
    host.Messages().Show(outcome.message);
    return outcome;
}

QString Shown(std::string_view text) {
    return DisplayText(std::string(text));
}

} // namespace quorvel
