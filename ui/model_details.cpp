/*
 * Builds a window that lists a model's parts at once from memory, then the problems of its file
 * once a check has ended. ShowModel is the way in: it skips a model already checked, refills the
 * parts table, then hands the model and its path to Check. While Check waits for its job, window
 * events can call ShowModel again; m_checking and m_next turn such a call into one waiting
 * request, which Check shows when the job is over. m_checked is set only by a check that ran to
 * its end, so a cancelled or failed one can be asked for again. The window's place is read on
 * construction and stored at each hide.
 */
#include "ui/model_details.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QPointer>
#include <QVBoxLayout>

#include "check/check_model.h"
#include "check/part_table.h"
#include "io/file_bytes.h"
#include "io/path_names.h"

namespace quorvel {

namespace {

// RestorePlace and hideEvent must use the same section and key, or the stored place is never found
// again.
constexpr const char* kSection = "DisplayOptions";
constexpr const char* kPlaceKey = "DetailsPlace";

// Text from a model file: UTF-8 where it is valid, else Latin-1, as every window shows it.
QString Decoded(const std::string& bytes) {
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD where bytes are not valid UTF-8. A lone byte E9 gives that mark, so the
    // whole text is read again as Latin-1 and shows é. Latin-1 maps every byte to a character, so
    // this second reading cannot fail.
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes);
    return text;
}

QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable keeps the cell read-only, while it can still be selected.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(text); // a long name or problem stays readable where its column is narrow
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Makes an empty table with one column per heading. It has no parent yet: the layout it is added
// to gives it one, and with that an owner.
QTableWidget* Table(const QString& name, const QStringList& headings, const QString& accessible) {
    auto* table = new QTableWidget(0, static_cast<int>(headings.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->setAccessibleName(accessible);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false); // Tab goes on to the next control, arrows move in the table
    table->setWordWrap(false);
    return table;
}

} // namespace

ModelDetails::ModelDetails(SettingsStore& store, PanelHost& host, QWidget* parent)
    : QDialog(parent), m_store(store), m_host(host) {
    setObjectName(QStringLiteral("ModelDetails"));
    setWindowTitle(QStringLiteral("Model Details"));

    m_partsCaption = new QLabel;
    m_partsCaption->setObjectName(QStringLiteral("lblParts"));
    m_parts = Table(QStringLiteral("tblParts"),
                    {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Vertices"), QStringLiteral("Faces"),
                     QStringLiteral("Frames"), QStringLiteral("Texture"), QStringLiteral("Bounding box")},
                    QStringLiteral("Parts"));
    m_parts->setAccessibleDescription(QStringLiteral("Picking a part shows it alone in the Preview"));
    m_partsCaption->setBuddy(m_parts);

    m_problemsCaption = new QLabel;
    m_problemsCaption->setObjectName(QStringLiteral("lblProblems"));
    m_problems = Table(QStringLiteral("tblProblems"),
                       {QStringLiteral("Line"), QStringLiteral("Kind"), QStringLiteral("Problem")},
                       QStringLiteral("Problems"));
    // The captions carry an & before a letter, so with these buddies Alt+P goes to the parts and
    // Alt+R to the problems.
    m_problemsCaption->setBuddy(m_problems);

    // The two tables share the height; the user moves the line between them.
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("splitDetails"));
    // Neither table can be dragged down to nothing, so both stay in sight.
    split->setChildrenCollapsible(false);
    for (const auto& [caption, table] : {std::pair{m_partsCaption, m_parts}, std::pair{m_problemsCaption, m_problems}}) {
        auto* pane = new QWidget;
        auto* column = new QVBoxLayout(pane);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(caption);
        column->addWidget(table);
        split->addWidget(pane);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(m_parts, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> picked = m_parts->selectedItems();
        // A pick selects a whole row, so the first selected cell is enough to tell which. The
        // table is never sorted, so the row is the part's place in PartTable's list: the row
        // numbered 3 sends 2.
        emit PartChosen(picked.isEmpty() ? -1 : picked.front()->row());
    });
    RestorePlace();
}

void ModelDetails::ShowModel(const PreviewRequest& format) {
    // Only the latest request waits: if B and then C are shown while A is checked, C replaces B in
    // m_next and B is never shown.
    if (m_checking) {
        // The running check's window loop brought this: it waits for that check to end.
        m_next = format;
        return;
    }
    // Asked for again (Ctrl+D on the open window): what it shows stands, unless cancelled.
    if (m_checked != nullptr && format.source == PreviewRequest::Source::Model && format.model == m_checked)
        return;
    // Cleared before the new check, so that one which does not finish leaves null here and the
    // same model can be checked again. Models are compared by pointer; holding the shared pointer
    // keeps a later model from getting the same address.
    m_checked.reset();
    FillParts(format);
    if (format.source == PreviewRequest::Source::Model && format.model != nullptr)
        Check(format.model, format.modelPath);
}

void ModelDetails::FillParts(const PreviewRequest& format) {
    const QSignalBlocker quiet(m_parts); // a refill is no pick of the user's
    m_parts->clearContents();
    m_parts->setRowCount(0);
    m_problems->clearContents();
    m_problems->setRowCount(0);
    if (format.source != PreviewRequest::Source::Model || format.model == nullptr) {
        m_partsCaption->setText(QStringLiteral("&Parts: no model is open on the Format panel"));
        m_problemsCaption->setText(QStringLiteral("P&roblems: none to tell"));
        return;
    }
    const QString file = Decoded(FileNameFromPath(format.modelPath));
    m_partsCaption->setText(QStringLiteral("&Parts of %1:").arg(file));
    const std::vector<PartRow> rows = PartTable(*format.model);
    m_parts->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PartRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {QString::number(r + 1),
                                 Decoded(row.part->name),
                                 QString::number(row.vertices),
                                 QString::number(row.faces),
                                 QString::number(row.frames),
                                 row.part->textureName.empty() ? QStringLiteral("-") : Decoded(row.part->textureName),
                                 QString::fromStdString(BoundsText(row))};
        // The 7 must match both the cells array and the headings given to the table. Column 0 and
        // columns 2 to 4 hold numbers and are aligned right.
        for (int c = 0; c < 7; ++c)
            m_parts->setItem(r, c, Cell(cells[c], c == 0 || (c >= 2 && c <= 4)));
    }
    m_parts->resizeColumnsToContents();
}

void ModelDetails::Check(const std::shared_ptr<const SmfModel>& shownModel, const std::string& path) {
    m_checking = true;
    m_problemsCaption->setText(QStringLiteral("P&roblems: checking..."));
    // The window can be deleted while the job runs, so this pointer is tested before any member is
    // touched again.
    const QPointer<ModelDetails> alive(this);
    // The check reads the whole file again: a large one goes to the background, as a read does.
    const JobPlan plan{"Checking...", FileSize(path) >= kBusyFromBytes};
    // The work captures nothing of the window and gets the path as its input, since it may run on
    // another thread.
    const JobResult<CheckReport> job =
        RunJob(m_host.Jobs(), plan, path, [](const std::string& file, std::stop_token stop, const ProgressTeller& tell) {
            CheckOptions options;
            options.stop = std::move(stop);
            options.progress = tell;
            return CheckModelFile(file, options);
        });
    if (alive.isNull())
        return;
    // Must be cleared before ShowModel is called below, which would otherwise only put the request
    // back into m_next.
    m_checking = false;
    if (m_next) {
        // A model came meanwhile: its parts and problems replace these, whatever they were.
        const PreviewRequest next = std::move(*m_next);
        // A moved-from optional still counts as filled. Without the reset, the next check would
        // find it at its end and show it once more.
        m_next.reset();
        ShowModel(next);
        return;
    }
    // A cancel can show in the job itself or in the report the checker returned. Either way the
    // problems table stays empty, as FillParts left it, and no partial list is shown.
    if (job.cancelled || (job.result && job.result->cancelled)) {
        m_problemsCaption->setText(QStringLiteral("P&roblems: not known, the check was cancelled"));
        return;
    }
    if (!job.result) {
        m_problemsCaption->setText(QStringLiteral("P&roblems: not known, the check stopped: %1")
                                       .arg(QString::fromStdString(job.fault)));
        return;
    }
    const CheckReport& report = *job.result;
    m_checked = shownModel;
    m_problemsCaption->setText(QStringLiteral("P&roblems: %1").arg(QString::fromStdString(Verdict(report))));
    m_problems->setRowCount(static_cast<int>(report.problems.size()));
    for (int r = 0; r < static_cast<int>(report.problems.size()); ++r) {
        const Problem& problem = report.problems[static_cast<std::size_t>(r)];
        // A problem without a line number above 0 shows a dash.
        m_problems->setItem(r, 0, Cell(problem.line > 0 ? QString::number(problem.line) : QStringLiteral("-"), true));
        m_problems->setItem(r, 1, Cell(QString::fromStdString(std::string(SeverityName(problem.severity)))));
        m_problems->setItem(r, 2, Cell(Decoded(problem.text)));
    }
    m_problems->resizeColumnsToContents();
}

void ModelDetails::RestorePlace() {
    const QStringList place = QString::fromStdString(m_store.Get(kSection, kPlaceKey, "")).split(QLatin1Char(','));
    if (place.size() == 4) {
        // The order is x, y, width, height, as hideEvent writes it. toInt gives 0 for text that is
        // no number, so a damaged width or height fails the test below and the default size is
        // used.
        const QRect stored(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
        // A place on a screen that is no longer there would put the window out of reach.
        for (const QScreen* screen : QGuiApplication::screens()) {
            // Any overlap with one screen's usable area is enough; the window need not fit on it
            // whole.
            if (stored.width() > 0 && stored.height() > 0 && screen->availableGeometry().intersects(stored)) {
                move(stored.topLeft());
                resize(stored.size());
                return;
            }
        }
    }
    // Wide enough for the table's seven columns at the user's font.
    const int line = fontMetrics().height();
    // With a line height of 16 pixels this gives 640 by 416. Only the size is set here, not the
    // position.
    resize(line * 40, line * 26);
}

void ModelDetails::hideEvent(QHideEvent* event) {
    const QRect place = geometry();
    m_store.Set(kSection, kPlaceKey,
                QStringLiteral("%1,%2,%3,%4")
                    .arg(place.x())
                    .arg(place.y())
                    .arg(place.width())
                    .arg(place.height())
                    .toStdString());
    QDialog::hideEvent(event);
}

} // namespace quorvel
