#include "decimal/form_decimal.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/qt_prompter.h"
#include "platform/qt_twips.h"

namespace quorvel {

namespace {

QRect Twips(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// The window's font at 8.25 points: the platform's sans-serif in place of "MS Sans Serif".
QFont FormFont(bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// Grows a control placed by its twips until its content fits: text controls to the right, and
// up and down alike so that their text stays on the row it was given; boxes around their
// middle so that they stay centred over their column.
void FitText(QWidget* control, const QRect& place, QSize needed) {
    QRect fitted = place;
    if (needed.width() > fitted.width())
        fitted.setWidth(needed.width());
    if (needed.height() > fitted.height()) {
        const int grow = needed.height() - fitted.height();
        fitted.adjust(0, -grow / 2, 0, grow - grow / 2);
    }
    control->setGeometry(fitted);
}

void FitBox(QWidget* control, const QRect& place, QSize needed) {
    QRect fitted = place;
    if (needed.width() > fitted.width()) {
        const int grow = needed.width() - fitted.width();
        fitted.adjust(-grow / 2, 0, grow - grow / 2, 0);
    }
    if (needed.height() > fitted.height()) {
        const int grow = needed.height() - fitted.height();
        fitted.adjust(0, -grow / 2, 0, grow - grow / 2);
    }
    control->setGeometry(fitted);
}

// Room for one wide character in a bordered label or a custom box, whatever the font.
QSize OneCharacterLabel(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const int frame = 2 * label->frameWidth();
    return {metrics.horizontalAdvance(QLatin1Char('W')) + frame + 2, metrics.height() + frame};
}

QSize OneCharacterBox(const QLineEdit* box) {
    // The box's minimum width assumes a text that scrolls; a single character needs its
    // frame, its margins and the character itself.
    const QSize minimum = box->minimumSizeHint();
    const QFontMetrics metrics(box->font());
    const int chrome = minimum.width() - metrics.maxWidth();
    return {std::max(chrome, 0) + metrics.horizontalAdvance(QLatin1Char('W')), minimum.height()};
}

// A frame's options on the left and its column of value boxes on the right.
struct FrameRows {
    const QWidget* frame;
    std::vector<QWidget*> options;
    std::vector<QWidget*> column;
};

// Keeps each column of value boxes clear of the option texts beside it: a column moves right as
// far as its frame allows, then the options of both frames move left alike, so the two frames
// still look the same.
void KeepColumnsClear(const std::vector<FrameRows>& frames) {
    constexpr int kGap = 2;
    constexpr int kEdge = 3;     // between the column and the frame's right line
    constexpr int kLeftEdge = 4; // between the frame's left line and the options
    struct Need {
        int overlap; // how far the column must move away from the options
        int room;    // how far the column may move right
        int slack;   // how far the options may move left
    };
    std::vector<Need> needs;
    int optionShift = 0;
    for (const FrameRows& rows : frames) {
        int optionsLeft = rows.frame->width();
        int optionsRight = 0;
        for (const QWidget* option : rows.options) {
            optionsLeft = std::min(optionsLeft, option->x());
            optionsRight = std::max(optionsRight, option->geometry().right() + 1);
        }
        int columnLeft = rows.frame->width();
        int columnRight = 0;
        for (const QWidget* box : rows.column) {
            columnLeft = std::min(columnLeft, box->x());
            columnRight = std::max(columnRight, box->geometry().right() + 1);
        }
        const Need need{optionsRight + kGap - columnLeft,
                        std::max(rows.frame->width() - kEdge - columnRight, 0),
                        std::max(optionsLeft - kLeftEdge, 0)};
        optionShift = std::max(optionShift, std::min(need.overlap - need.room, need.slack));
        needs.push_back(need);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int columnShift = std::clamp(needs[i].overlap - optionShift, 0, needs[i].room);
        for (QWidget* box : frames[i].column)
            box->move(box->x() + columnShift, box->y());
        for (QWidget* option : frames[i].options)
            option->move(option->x() - optionShift, option->y());
    }
}

QRadioButton* NewOption(QWidget* container, const QString& name, const QString& text) {
    auto* option = new QRadioButton(text, container);
    option->setObjectName(name);
    return option;
}

QLabel* NewValueLabel(QWidget* container, const QString& name, const QFont& bold) {
    auto* label = new QLabel(container);
    label->setObjectName(name);
    label->setFont(bold);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit* NewCustomBox(QWidget* container, const QString& name) {
    auto* box = new QLineEdit(container);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QPushButton* NewCommand(QWidget* container, const QString& name, const QString& text) {
    auto* command = new QPushButton(text, container);
    command->setObjectName(name);
    command->setAutoDefault(false);
    return command;
}

} // namespace

FormDecimal::FormDecimal(SettingsStore& store, RegionalSettings& regional, Prompter& prompter,
                         QWidget* parent)
    : FormDecimal(store, regional, &prompter, parent) {}

FormDecimal::FormDecimal(SettingsStore& store, RegionalSettings& regional, QWidget* parent)
    : FormDecimal(store, regional, nullptr, parent) {}

FormDecimal::FormDecimal(SettingsStore& store, RegionalSettings& regional, Prompter* prompter,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_logic(store, regional), m_prompter(prompter) {
    if (m_prompter == nullptr) {
        m_ownPrompter = std::make_unique<QtPrompter>(this, QStringLiteral("Dottrin"));
        m_prompter = m_ownPrompter.get();
    }
    setObjectName(QStringLiteral("formDecimal"));
    setWindowTitle(QStringLiteral("Dottrin"));
    // Fixed single border with a minimize button and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(FormFont(false));

    BuildControls();
    PlaceControls();

    // Load: the first refresh, which on the very first run also remembers the separator.
    ShowReset(m_logic.RefreshWindow());
    // Neither custom box may take the focus by itself: it would select its Custom option.
    m_option1[0]->setFocus(Qt::OtherFocusReason);
}

FormDecimal::~FormDecimal() = default;

void FormDecimal::BuildControls() {
    const QFont bold = FormFont(true);

    m_lblHeading = new QLabel(QStringLiteral("Regional Settings : Decimal Character"), this);
    m_lblHeading->setObjectName(QStringLiteral("lblHeading"));
    m_lblHeading->setFont(bold);

    m_frame1 = new QGroupBox(QStringLiteral("Save options"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_option1[0] = NewOption(m_frame1, QStringLiteral("Option1_0"), QStringLiteral("Current Setting"));
    m_lblCurrent = NewValueLabel(m_frame1, QStringLiteral("lblCurrent"), bold);
    m_option1[1] = NewOption(m_frame1, QStringLiteral("Option1_1"), QStringLiteral("Custom"));
    m_customSave = NewCustomBox(m_frame1, QStringLiteral("CustomSave"));
    m_command1 = NewCommand(m_frame1, QStringLiteral("Command1"), QStringLiteral("Save"));

    m_frame2 = new QGroupBox(QStringLiteral("Set options"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_option2[0] = NewOption(m_frame2, QStringLiteral("Option2_0"), QStringLiteral("Dot"));
    m_option2[1] = NewOption(m_frame2, QStringLiteral("Option2_1"), QStringLiteral("Comma"));
    m_option2[2] = NewOption(m_frame2, QStringLiteral("Option2_2"), QStringLiteral("Restore Saved"));
    m_lblSaved = NewValueLabel(m_frame2, QStringLiteral("lblSaved"), bold);
    m_option2[3] = NewOption(m_frame2, QStringLiteral("Option2_3"), QStringLiteral("Custom"));
    m_customSet = NewCustomBox(m_frame2, QStringLiteral("CustomSet"));
    m_command2 = NewCommand(m_frame2, QStringLiteral("Command2"), QStringLiteral("Set"));

    // Each frame is one group of options; the groups carry the control indices.
    m_group1 = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(m_option1.size()); ++i)
        m_group1->addButton(m_option1[static_cast<std::size_t>(i)], i);
    m_group2 = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(m_option2.size()); ++i)
        m_group2->addButton(m_option2[static_cast<std::size_t>(i)], i);

    QWidget* order[] = {m_option1[0], m_option1[1], m_customSave, m_command1,  m_option2[0],
                        m_option2[1], m_option2[2], m_option2[3], m_customSet, m_command2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_group1, &QButtonGroup::idClicked, this, [this](int index) {
        if (index == static_cast<int>(SaveOption::Custom))
            m_customSave->setFocus(Qt::OtherFocusReason);
    });
    connect(m_group2, &QButtonGroup::idClicked, this, [this](int index) {
        if (index == static_cast<int>(SetOption::Custom))
            m_customSet->setFocus(Qt::OtherFocusReason);
    });
    m_customSave->installEventFilter(this);
    m_customSet->installEventFilter(this);
    connect(m_command1, &QPushButton::clicked, this, &FormDecimal::OnSaveClicked);
    connect(m_command2, &QPushButton::clicked, this, &FormDecimal::OnSetClicked);
}

void FormDecimal::PlaceControls() {
    // The window's client area is 4200 x 2760 twips: the frames end 40 and 25 twips short of
    // its right and bottom edges.
    setFixedSize(Twips(0, 0, 4200, 2760).size());
    FitText(m_lblHeading, Twips(180, 60, 3255, 195), m_lblHeading->sizeHint());
    m_frame1->setGeometry(Twips(40, 320, 2040, 2415));
    m_frame2->setGeometry(Twips(2120, 320, 2040, 2415));
    PlaceFrameContents();

    CenterOnScreen(this);
}

void FormDecimal::PlaceFrameContents() {
    FitText(m_option1[0], Twips(120, 360, 1455, 195), m_option1[0]->sizeHint());
    FitBox(m_lblCurrent, Twips(1620, 330, 225, 255), OneCharacterLabel(m_lblCurrent));
    FitText(m_option1[1], Twips(120, 720, 975, 195), m_option1[1]->sizeHint());
    FitBox(m_customSave, Twips(1620, 660, 225, 285), OneCharacterBox(m_customSave));
    FitText(m_command1, Twips(415, 1800, 1215, 495), m_command1->sizeHint());

    FitText(m_option2[0], Twips(120, 360, 1215, 195), m_option2[0]->sizeHint());
    FitText(m_option2[1], Twips(120, 720, 1215, 195), m_option2[1]->sizeHint());
    FitText(m_option2[2], Twips(120, 1080, 1395, 195), m_option2[2]->sizeHint());
    FitBox(m_lblSaved, Twips(1640, 1050, 225, 255), OneCharacterLabel(m_lblSaved));
    FitText(m_option2[3], Twips(120, 1440, 975, 195), m_option2[3]->sizeHint());
    FitBox(m_customSet, Twips(1640, 1380, 225, 285), OneCharacterBox(m_customSet));
    FitText(m_command2, Twips(415, 1800, 1215, 495), m_command2->sizeHint());

    KeepColumnsClear(
        {{m_frame1, {m_option1[0], m_option1[1]}, {m_lblCurrent, m_customSave}},
         {m_frame2, {m_option2[0], m_option2[1], m_option2[2], m_option2[3]}, {m_lblSaved, m_customSet}}});

    // A separator of several characters widens its label about its middle, inside the frame;
    // the rest of the layout stays as it is for one character.
    for (QLabel* label : {m_lblCurrent, m_lblSaved}) {
        const int grow = label->sizeHint().width() - label->width();
        if (grow <= 0)
            continue;
        const int limit = label->parentWidget()->width() - 3;
        QRect wide = label->geometry().adjusted(-grow / 2, 0, grow - grow / 2, 0);
        wide.moveRight(std::min(wide.right(), limit - 1));
        label->setGeometry(wide);
    }
}

bool FormDecimal::eventFilter(QObject* watched, QEvent* event) {
    // GotFocus of a custom box selects its frame's Custom option, however the focus came.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_customSave)
            m_option1[static_cast<std::size_t>(SaveOption::Custom)]->setChecked(true);
        else if (watched == m_customSet)
            m_option2[static_cast<std::size_t>(SetOption::Custom)]->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void FormDecimal::OnSaveClicked() {
    const SaveOption option = m_group1->checkedId() == static_cast<int>(SaveOption::Custom)
                                  ? SaveOption::Custom
                                  : SaveOption::CurrentSetting;
    Show(m_logic.Save(option, m_customSave->text().toStdString()));
}

void FormDecimal::OnSetClicked() {
    const int checked = m_group2->checkedId();
    std::optional<SetOption> option;
    if (checked >= 0)
        option = static_cast<SetOption>(checked);
    Show(m_logic.Set(option, m_customSet->text().toStdString()));
}

void FormDecimal::Show(const HandlerOutcome& outcome) {
    if (const auto* reset = std::get_if<WindowReset>(&outcome)) {
        ShowReset(*reset);
        return;
    }
    const auto& refused = std::get<CustomRefused>(outcome);
    m_prompter->Show(refused.message);
    QLineEdit* box = refused.box == CustomBox::CustomSave ? m_customSave : m_customSet;
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
}

void FormDecimal::ShowReset(const WindowReset& reset) {
    m_lblCurrent->setText(DisplayText(reset.current));
    m_lblSaved->setText(DisplayText(reset.saved));
    PlaceFrameContents();
    m_customSave->clear();
    m_customSet->clear();
    m_option1[static_cast<std::size_t>(SaveOption::CurrentSetting)]->setChecked(true);
    // An exclusive group keeps one option selected; no Set option at all is wanted here.
    m_group2->setExclusive(false);
    for (QRadioButton* option : m_option2)
        option->setChecked(false);
    m_group2->setExclusive(true);
}

} // namespace quorvel
