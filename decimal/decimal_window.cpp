#include "decimal/decimal_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "platform/qt_controls.h"
#include "platform/qt_prompter.h"
#include "platform/qt_twips.h"

namespace quorvel {

namespace {

// The bold texts are "MS Sans Serif" at 8.25 points, the window's own size: the system font, bold.
QFont BoldFont() {
    return DesignFont(kDesignFontPoints, true);
}

// What a value label or a custom box must have room for: one character, of the widest.
const QStringList kOneCharacter{QStringLiteral("W")};

constexpr TwipsRect kCurrentPlace{1620, 330, 225, 255};
constexpr TwipsRect kSavedPlace{1640, 1050, 225, 255};

QRadioButton* NewOption(QWidget* container, const QString& name, const QString& text) {
    auto* option = new OptionButton(text, container);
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

DecimalWindow::DecimalWindow(SettingsStore& store, RegionalSettings& regional, Prompter& prompter,
                             QWidget* parent)
    : DecimalWindow(store, regional, &prompter, parent) {}

DecimalWindow::DecimalWindow(SettingsStore& store, RegionalSettings& regional, QWidget* parent)
    : DecimalWindow(store, regional, nullptr, parent) {}

DecimalWindow::DecimalWindow(SettingsStore& store, RegionalSettings& regional, Prompter* prompter,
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
    BuildControls();
    PlaceControls();
    // Where the separator is only Dottrin's own, the heading, the Set frame and its button say so.
    if (const QString note = DisplayText(OwnRecordNote(regional)); !note.isEmpty()) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_lblHeading, m_setBox, m_setButton})
            control->setToolTip(note);
    }

    // Load: the first refresh, which on the very first run also remembers the separator.
    ShowReset(m_logic.RefreshWindow());
    // Neither custom box may take the focus by itself: it would select its Custom option.
    m_saveOptions[0]->setFocus(Qt::OtherFocusReason);
}

DecimalWindow::~DecimalWindow() = default;

void DecimalWindow::BuildControls() {
    const QFont bold = BoldFont();

    m_lblHeading = new QLabel(QStringLiteral("Regional Settings : Decimal Character"), this);
    m_lblHeading->setObjectName(QStringLiteral("lblHeading"));
    m_lblHeading->setFont(bold);

    m_saveBox = new QGroupBox(QStringLiteral("Save options"), this);
    m_saveBox->setObjectName(QStringLiteral("Frame1"));
    m_saveOptions[0] = NewOption(m_saveBox, QStringLiteral("Option1_0"), QStringLiteral("Current Setting"));
    m_lblCurrent = NewValueLabel(m_saveBox, QStringLiteral("lblCurrent"), bold);
    m_saveOptions[1] = NewOption(m_saveBox, QStringLiteral("Option1_1"), QStringLiteral("Custom"));
    m_customSave = NewCustomBox(m_saveBox, QStringLiteral("CustomSave"));
    m_saveButton = NewCommand(m_saveBox, QStringLiteral("Command1"), QStringLiteral("Save"));

    m_setBox = new QGroupBox(QStringLiteral("Set options"), this);
    m_setBox->setObjectName(QStringLiteral("Frame2"));
    m_setOptions[0] = NewOption(m_setBox, QStringLiteral("Option2_0"), QStringLiteral("Dot"));
    m_setOptions[1] = NewOption(m_setBox, QStringLiteral("Option2_1"), QStringLiteral("Comma"));
    m_setOptions[2] = NewOption(m_setBox, QStringLiteral("Option2_2"), QStringLiteral("Restore Saved"));
    m_lblSaved = NewValueLabel(m_setBox, QStringLiteral("lblSaved"), bold);
    m_setOptions[3] = NewOption(m_setBox, QStringLiteral("Option2_3"), QStringLiteral("Custom"));
    m_customSet = NewCustomBox(m_setBox, QStringLiteral("CustomSet"));
    m_setButton = NewCommand(m_setBox, QStringLiteral("Command2"), QStringLiteral("Set"));

    // The two "Custom" options read alike; their names tell them apart.
    m_saveOptions[1]->setAccessibleName(QStringLiteral("Save a custom separator"));
    m_customSave->setAccessibleName(QStringLiteral("Custom separator to save"));
    m_setOptions[3]->setAccessibleName(QStringLiteral("Set a custom separator"));
    m_customSet->setAccessibleName(QStringLiteral("Custom separator to set"));

    // Each frame is one group of options; the groups carry the control indices.
    m_saveGroup = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(m_saveOptions.size()); ++i)
        m_saveGroup->addButton(m_saveOptions[static_cast<std::size_t>(i)], i);
    m_setGroup = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(m_setOptions.size()); ++i)
        m_setGroup->addButton(m_setOptions[static_cast<std::size_t>(i)], i);

    QWidget* order[] = {m_saveOptions[0], m_saveOptions[1], m_customSave,    m_saveButton, m_setOptions[0],
                        m_setOptions[1],  m_setOptions[2],  m_setOptions[3], m_customSet,  m_setButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Choosing a Custom option, however it is chosen, puts the focus in its box.
    OnChosen(m_saveOptions[static_cast<std::size_t>(SaveOption::Custom)],
             [this] { m_customSave->setFocus(Qt::OtherFocusReason); });
    OnChosen(m_setOptions[static_cast<std::size_t>(SetOption::Custom)],
             [this] { m_customSet->setFocus(Qt::OtherFocusReason); });
    m_customSave->installEventFilter(this);
    m_customSet->installEventFilter(this);
    connect(m_saveButton, &QPushButton::clicked, this, &DecimalWindow::OnSaveClicked);
    connect(m_setButton, &QPushButton::clicked, this, &DecimalWindow::OnSetClicked);
}

void DecimalWindow::PlaceControls() {
    TwipsLayout layout;
    layout.Place(m_lblHeading, {180, 60, 3255, 195});
    layout.Place(m_saveBox, {40, 320, 2040, 2415});
    layout.Place(m_saveOptions[0], {120, 360, 1455, 195});
    layout.Place(m_lblCurrent, kCurrentPlace, kOneCharacter);
    layout.Place(m_saveOptions[1], {120, 720, 975, 195});
    layout.Place(m_customSave, {1620, 660, 225, 285}, kOneCharacter);
    layout.Place(m_saveButton, {415, 1800, 1215, 495});

    layout.Place(m_setBox, {2120, 320, 2040, 2415});
    layout.Place(m_setOptions[0], {120, 360, 1215, 195});
    layout.Place(m_setOptions[1], {120, 720, 1215, 195});
    layout.Place(m_setOptions[2], {120, 1080, 1395, 195});
    layout.Place(m_lblSaved, kSavedPlace, kOneCharacter);
    layout.Place(m_setOptions[3], {120, 1440, 975, 195});
    layout.Place(m_customSet, {1640, 1380, 225, 285}, kOneCharacter);
    layout.Place(m_setButton, {415, 1800, 1215, 495});

    // The window's client area is 4200 x 2760 twips: the frames end 40 and 25 twips short of
    // its right and bottom edges.
    m_twips = layout.Apply();
    setFixedSize(m_twips.Px(4200), m_twips.Px(2760));
    CenterOnScreen(this);
}

void DecimalWindow::FitSeparator(QLabel* label, const TwipsRect& oneCharacter) {
    // A separator of several characters widens its label about its middle, inside the frame;
    // the rest of the layout stays as it is for one character.
    label->setGeometry(ToRect(m_twips.Place(oneCharacter)));
    QRect place = label->geometry();
    const int grow = label->fontMetrics().horizontalAdvance(label->text()) - TextRect(label).width();
    if (grow > 0) {
        place.adjust(-grow / 2, 0, grow - grow / 2, 0);
        place.moveRight(std::min(place.right(), label->parentWidget()->width() - 4));
    }
    label->setGeometry(place);
}

bool DecimalWindow::eventFilter(QObject* watched, QEvent* event) {
    // GotFocus of a custom box selects its frame's Custom option, however the focus came.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_customSave)
            m_saveOptions[static_cast<std::size_t>(SaveOption::Custom)]->setChecked(true);
        else if (watched == m_customSet)
            m_setOptions[static_cast<std::size_t>(SetOption::Custom)]->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void DecimalWindow::OnSaveClicked() {
    const SaveOption option = m_saveGroup->checkedId() == static_cast<int>(SaveOption::Custom)
                                  ? SaveOption::Custom
                                  : SaveOption::CurrentSetting;
    Show(m_logic.Save(option, m_customSave->text().toStdString()));
}

void DecimalWindow::OnSetClicked() {
    const int checked = m_setGroup->checkedId();
    std::optional<SetOption> option;
    if (checked >= 0)
        option = static_cast<SetOption>(checked);
    Show(m_logic.Set(option, m_customSet->text().toStdString()));
}

void DecimalWindow::Show(const HandlerOutcome& outcome) {
    if (const auto* reset = std::get_if<WindowReset>(&outcome)) {
        ShowReset(*reset);
        return;
    }
    if (const auto* refused = std::get_if<SetRefused>(&outcome)) {
        ShowReset(refused->reset);
        m_prompter->Show(refused->message);
        return;
    }
    const auto& refused = std::get<CustomRefused>(outcome);
    m_prompter->Show(refused.message);
    QLineEdit* box = refused.box == CustomBox::CustomSave ? m_customSave : m_customSet;
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
}

void DecimalWindow::ShowReset(const WindowReset& reset) {
    m_lblCurrent->setText(DisplayText(reset.current));
    m_lblSaved->setText(DisplayText(reset.saved));
    // A separator alone means little when read out: the names say which one it is.
    m_lblCurrent->setAccessibleName(QStringLiteral("Current separator %1").arg(m_lblCurrent->text()));
    m_lblSaved->setAccessibleName(QStringLiteral("Saved separator %1").arg(m_lblSaved->text()));
    FitSeparator(m_lblCurrent, kCurrentPlace);
    FitSeparator(m_lblSaved, kSavedPlace);
    m_customSave->clear();
    m_customSet->clear();
    m_saveOptions[static_cast<std::size_t>(SaveOption::CurrentSetting)]->setChecked(true);
    // An exclusive group keeps one option selected; no Set option at all is wanted here.
    m_setGroup->setExclusive(false);
    for (QRadioButton* option : m_setOptions)
        option->setChecked(false);
    m_setGroup->setExclusive(true);
}

} // namespace quorvel
