/*
 * Runs the panel that collects files in a list and saves them joined into one model, as an
 * animation or as merged parts depending on m_kind. The FileList in the shared AppState is the
 * true list, and the list box only mirrors its rows. Adding, moving and removing change Files()
 * first, then FillList rebuilds the box, drops the selection and asks for a new preview. The
 * selected row is read from the box and used as an index into Files(), so the two must stay in the
 * same order. Save reads the listed files, joins them in memory and writes the result.
 */
#include "ui/panel_lists.h"

#include <QLabel>
#include <QStyledItemDelegate>
#include <algorithm>

#include "io/file_bytes.h"
#include "model/write_steps.h"
#include "operations/output_names.h"
#include "operations/write_joined.h"
#include "operations/write_rips.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "preview/preview_texts.h"

namespace quorvel {

namespace {

// The caption marks its access key with &, and top is in twips, the unit TwipsLayout places by.
struct ButtonPlace {
    const char* caption;
    int top;
};

// Rows no wider than the list box, so that a long name is shortened in its middle where the
// box would cut it off at its edge.
class RowDelegate final : public QStyledItemDelegate {
public:
    // The view is also the Qt parent: it deletes this delegate, so m_view stays valid for as long
    // as the delegate is in use.
    explicit RowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A row that wants 400 pixels in a viewport of 180 is given 180, and the list's middle
        // elision then shortens the text. Shorter rows keep their own width.
        size.setWidth(std::min(size.width(), m_view->viewport()->width()));
        return size;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

// Builds both twins. They differ in frame number, object names and accessible name, and in the two
// Move buttons, which exist only for Kind::Ani.
ListPanel::ListPanel(Kind kind, PanelHost& host, TwipsLayout& layout, QWidget* parent)
    : DropPanel(kind == Kind::Ani ? 2 : 4, parent), m_kind(kind), m_host(host) {
    const bool ani = kind == Kind::Ani;

    m_list = new QListWidget(this);
    m_list->setObjectName(ani ? QStringLiteral("ListAni") : QStringLiteral("ListMerge"));
    m_list->setAccessibleName(ani ? QStringLiteral("Ani-mate files") : QStringLiteral("Part-mate files"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Drops go to the panel, which adds files the way Add does.
    m_list->setAcceptDrops(false);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows follow the box's width when its scroll bar comes and goes.
    m_list->setResizeMode(QListView::Adjust);
    layout.Place(m_list, {120, 240, 2000, 2415});
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ListPanel::PreviewChanged);

    m_name = new QLineEdit(DisplayText(kDefaultBaseName), this);
    m_name->setObjectName(ani ? QStringLiteral("txtAni") : QStringLiteral("txtMerge"));
    MakeNameBox(m_name);
    // The name box's caption, above it, with the access key that reaches it.
    auto* caption = new QLabel(QStringLiteral("&Base Name"), this);
    caption->setObjectName(ani ? QStringLiteral("lblAni") : QStringLiteral("lblMerge"));
    layout.Place(caption, {120, 3100, 2000, 240});
    caption->setBuddy(m_name);
    m_name->setAccessibleName(QStringLiteral("Base Name"));
    layout.Place(m_name, {120, 3340, 2000, 285});
    connect(m_name, &QLineEdit::textChanged, this, &DropPanel::TitleChanged);

    struct Button {
        ButtonPlace place;
        Action action;
    };
    // Access keys clear of the menu bar's F, V, M and H.
    const std::vector<Button> buttons = ani ? std::vector<Button>{{{"&Add", 240}, Action::Add},
                                                                  {{"Move &up", 720}, Action::MoveUp},
                                                                  {{"Move &down", 1200}, Action::MoveDown},
                                                                  {{"&Remove", 1680}, Action::Remove},
                                                                  {{"Remove a&ll", 2160}, Action::RemoveAll},
                                                                  {{"&Save", 3240}, Action::Save}}
                                            : std::vector<Button>{{{"&Add", 240}, Action::Add},
                                                                  {{"&Remove", 1680}, Action::Remove},
                                                                  {{"Remove a&ll", 2160}, Action::RemoveAll},
                                                                  {{"&Save", 3240}, Action::Save}};
    const QString prefix = ani ? QStringLiteral("cmdAni_%1") : QStringLiteral("cmdMerge_%1");
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(buttons[i].place.caption), this);
        // The suffix is the place in the list and not the action, so Save is cmdAni_5 in one panel
        // and cmdMerge_3 in the other.
        button->setObjectName(prefix.arg(i));
        // 495 twips high at 480 apart would overlap by a pixel: the stacked buttons touch instead.
        const bool stacked = buttons[i].action != Action::Save;
        layout.Place(button, {2280, buttons[i].place.top, 1215, stacked ? 480 : 495});
        // Captured by value, because the buttons vector is gone by the time a click arrives.
        const Action action = buttons[i].action;
        connect(button, &QPushButton::clicked, this, [this, action] { ButtonClick(action); });
        // The order counts: OpenButton() returns the front and SaveButton() the back, so Add has
        // to stay first and Save last.
        m_buttons.push_back(button);
        if (action == Action::MoveUp)
            m_moveUp = button;
        else if (action == Action::MoveDown)
            m_moveDown = button;
        else if (action == Action::Remove)
            m_remove = button;
    }
    // The buttons that act on the selected row rest while they cannot act.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ListPanel::EnableRowButtons);
    // Both signals are needed, since SelectedRow looks at the current item as well as at whether
    // it is selected, and either can change without the other.
    connect(m_list, &QListWidget::currentRowChanged, this, &ListPanel::EnableRowButtons);
    // The list starts out empty, so this disables the row buttons. It must follow the loop, which
    // sets the m_remove it uses.
    EnableRowButtons();
    m_buttons.front()->setToolTip(QStringLiteral("Add files (Ctrl+O)"));
    // The list, the buttons beside it, then the name box and Save on the bottom row.
    std::vector<QWidget*> order{m_list};
    // The end() - 1 holds back Save, which is added after the name box.
    order.insert(order.end(), m_buttons.begin(), m_buttons.end() - 1);
    order.insert(order.end(), {m_name, m_buttons.back()});
    SetTabOrder(order);
}

// Returns a reference that can be changed even from a const method, because the list belongs to
// AppState and not to the panel.
FileList& ListPanel::Files() const {
    AppState& state = m_host.State();
    return m_kind == Kind::Ani ? state.gAniFiles : state.gMergeFiles;
}

void ListPanel::ButtonClick(Action action) {
    switch (action) {
    case Action::Add:
        AddFiles();
        break;
    case Action::MoveUp:
        MoveUp();
        break;
    case Action::MoveDown:
        MoveDown();
        break;
    case Action::Remove:
        Remove();
        break;
    case Action::RemoveAll:
        RemoveAll();
        break;
    case Action::Save:
        Save();
        break;
    }
}

void ListPanel::AddFiles() {
    // The reset comes before the dialog, so a cancel still leaves the other panels cleared.
    m_host.ResetPanels(m_kind == Kind::Ani ? 1 : 2);
    const std::vector<std::string> paths = m_host.Chooser().OpenMany(FileFilter{});
    if (paths.empty())
        return;
    AddPaths(paths);
}

// Takes the same path as AddFiles without the dialog: the same reset first, then the current
// folder moves to where the files came from. TakesDrop refuses an empty list, which makes front()
// valid here.
void ListPanel::Dropped(const std::vector<std::string>& paths) {
    m_host.ResetPanels(m_kind == Kind::Ani ? 1 : 2);
    MoveCurrentFolderTo(QString::fromStdString(paths.front()));
    AddPaths(paths);
}

void ListPanel::AddPaths(const std::vector<std::string>& paths) {
    FileList& files = Files();
    // A refused addition returns before the sort, the notice to the host and the refill, so the
    // box stays as it was.
    if (!files.Add(paths)) {
        m_host.Messages().Show(Refusal(kTooManyFiles).message);
        return;
    }
    if (m_kind == Kind::Ani)
        files.Sort(); // also when nothing new was added: an order made by hand is given up
    // The host gets the paths as they were passed in, including those that were already in the
    // list.
    m_host.Opened(paths);
    FillList();
}

// The file list answers with the row the file has moved to, or kNoRow when nothing moved. FillList
// drops the selection, so the row is selected again afterwards and a second click moves the same
// file on.
void ListPanel::MoveUp() {
    const int row = Files().MoveUp(SelectedRow());
    if (row == kNoRow)
        return;
    FillList();
    SelectRow(row);
}

// Same steps and same order as MoveUp, towards the end of the list.
void ListPanel::MoveDown() {
    const int row = Files().MoveDown(SelectedRow());
    if (row == kNoRow)
        return;
    FillList();
    SelectRow(row);
}

// After a removal no row is selected, so Remove is disabled until the user picks another row.
void ListPanel::Remove() {
    if (Files().Remove(SelectedRow()))
        FillList();
}

// Empties the list but keeps the name typed in the box; Reset puts back the default name as well.
void ListPanel::RemoveAll() {
    Files().Clear();
    FillList();
}

// Reads everything before it writes anything: a cancel, a failed job or a single bad file ends the
// save with no output. The lists themselves are not changed by any of these.
void ListPanel::Save() {
    if (m_list->count() == 0) {
        m_host.Messages().Show(Message{"No files in list box", kTitleNotSaved, MessageIcon::Exclamation});
        return;
    }
    JobResult<BatchResult> job = ReadInBackgroundIfLong(Files().Paths());
    // A Cancel that came after the read's last look at its stop still cancels: nothing is saved.
    if (job.cancelled || (job.result && job.result->cancelled))
        return;
    if (!job.fault.empty()) {
        ShowJobFault(m_host, job.fault, kTitleReadError);
        return;
    }
    BatchResult& batch = *job.result;
    if (!batch.ok()) {
        // Both lists stay as the user built them; the file at fault is the one selected, so that
        // Remove takes it out.
        if (batch.faultAt)
            SelectRow(static_cast<int>(batch.faultAt->file));
        // The row is selected before the message shows, so the user can see which file it speaks
        // of. A fault without a faultAt leaves the selection alone.
        m_host.Messages().Show(*batch.fault);
        return;
    }
    const std::string baseName = m_name->text().toStdString();
    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    // The save is sized by the sum over all models, so three of 15000 lines count as 45000. The
    // count must come before RunSave, whose callback moves the models away.
    std::size_t lines = 0;
    for (const SmfModel& model : batch.models)
        lines += LineCount(model);
    RunSave(m_host, lines, Files().Paths(), [&](const ReplaceRules& rules, const WriteControl& control) {
        // The models are moved into the writer, so the callback can do its work only once for each
        // read.
        return m_kind == Kind::Ani ? WriteAni(baseName, std::move(batch.models), options, folder, rules, control)
                                   : WriteMerge(baseName, std::move(batch.models), options, folder, rules, control);
    });
}

JobResult<BatchResult> ListPanel::ReadInBackgroundIfLong(std::vector<std::string> paths) {
    const ListSelector selector = m_kind == Kind::Ani ? ListSelector::Ani : ListSelector::Merge;
    std::uint64_t bytes = 0;
    for (const std::string& path : paths)
        bytes += FileSize(path);
    // Either limit is enough: six small files go to the background by their number, since 6 > 5,
    // and a single file of 4194304 bytes goes by its size. Five files of 100000 bytes meet neither
    // limit.
    const JobPlan plan{"Reading...",
                       static_cast<int>(paths.size()) > kProgressAbove || bytes >= kBusyFromBytes};
    // The callback captures only the selector, by value, so it touches nothing of the panel when
    // it runs off the window's thread.
    return RunJob(
        m_host.Jobs(), plan, std::move(paths),
        [selector](const std::vector<std::string>& files, std::stop_token stop, const ProgressTeller& tell) {
            BatchControl control;
            control.stop = std::move(stop);
            control.bytes = tell;
            return ReadBatch(files, selector, {}, control);
        });
}

// Must follow a change to the file list, because SelectedRow is used as an index into Files().
// Whoever wants a row selected afterwards has to call SelectRow.
void ListPanel::FillList() {
    m_list->clear();
    const std::vector<std::string> rows = Files().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Passing m_list as the parent also appends the item, so rows appear in the order of the
        // file list.
        auto* item = new QListWidgetItem(DisplayText(rows[i]), m_list);
        // Two files of one name in two folders read alike; the tooltip tells them apart.
        item->setToolTip(DisplayText(Files().Paths()[i]));
    }
    m_list->setCurrentRow(-1);
    // Called outright, as is the signal below: when no row was selected before either, the box has
    // no change of selection to report.
    EnableRowButtons();
    emit PreviewChanged();
}

// With three rows last is 2: row 0 can move down only, row 1 both ways and row 2 up only. With
// nothing selected all of them are off. The Move pointers are null in Part-mate and need their
// test; m_remove is set in both panels.
void ListPanel::EnableRowButtons() {
    const int row = SelectedRow();
    const int last = m_list->count() - 1;
    m_remove->setEnabled(row != kNoRow);
    if (m_moveUp != nullptr)
        m_moveUp->setEnabled(row != kNoRow && row > 0);
    if (m_moveDown != nullptr)
        m_moveDown->setEnabled(row != kNoRow && row < last);
}

// A row can be current without being selected, for instance after a Ctrl+click that deselects it.
// Such a row counts as none, so the buttons do not act on a row that is not highlighted.
int ListPanel::SelectedRow() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item != nullptr && item->isSelected() ? m_list->currentRow() : kNoRow;
}

void ListPanel::SelectRow(int row) {
    // In single selection mode this selects the row too, which in turn updates the buttons and the
    // preview through the connected signals.
    m_list->setCurrentRow(row);
}

void ListPanel::Reset() {
    // The list is emptied before the name box changes, so a TitleName asked for in answer to
    // TitleChanged already finds no files.
    Files().Clear();
    m_list->clear();
    m_name->setText(DisplayText(kDefaultBaseName));
    EnableRowButtons();
    emit PreviewChanged();
}

std::string ListPanel::TitleName() const {
    if (Files().empty())
        return {};
    // A typed name that yields no output name gives an empty title, the same answer as for an
    // empty list.
    return JoinedOutputName(m_name->text().toStdString()).value_or(std::string());
}

// An empty list yields only the text to show in place of a model; otherwise the request carries
// all paths and leaves the joining to whoever draws it.
PreviewRequest ListPanel::Preview() const {
    PreviewRequest request;
    const FileList& files = Files();
    if (files.empty()) {
        request.emptyText = kNoFilesInList;
        return request;
    }
    const bool ani = m_kind == Kind::Ani;
    request.source = ani ? PreviewRequest::Source::AniList : PreviewRequest::Source::MergeList;
    request.paths = files.Paths();
    const int row = SelectedRow();
    if (ani) {
        // With no row selected the animation is shown at frame 0. This and the title below rely on
        // kNoRow being negative.
        request.frame = std::max(row, 0);
    } else {
        // Passed on as it is, so kNoRow reaches the preview when no part is selected.
        request.focus = row;
        request.highlightFocus = true;
    }
    // The selected row's text, or else the count: "1 file", "3 files".
    request.title = row >= 0 ? files.Rows()[static_cast<std::size_t>(row)]
                             : std::to_string(files.size()) + (files.size() == 1 ? " file" : " files");
    return request;
}

} // namespace quorvel
