#include "ui/prefs_dialog.h"

#include <QScreen>

#include "operations/options.h"
#include "platform/qt_controls.h"
#include "ui/panel_common.h"
#include "ui/window_layout.h"

namespace quorvel {

namespace {

QRadioButton* AddOption(QWidget* container, TwipsLayout& layout, QButtonGroup& group, int index,
                        const QString& name, const char* caption, int left, int top, int width) {
    auto* option = new OptionButton(QString::fromLatin1(caption), container);
    option->setObjectName(name);
    layout.Place(option, {left, top, width, 255});
    group.addButton(option, index);
    return option;
}

void Select(QButtonGroup& group, int index) {
    if (QAbstractButton* option = group.button(index))
        option->setChecked(true);
}

} // namespace

PrefsDialog::PrefsDialog(AppState& state, SettingsStore& store, QWidget* parent)
    : QDialog(parent), m_state(state), m_store(store) {
    setObjectName(QStringLiteral("formPrefs"));
    setWindowTitle(QStringLiteral("Save Preferences"));
    // A fixed tool window: no minimize or maximize, no task-bar entry.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TwipsLayout layout;

    m_frame2 = new QGroupBox(QStringLiteral("SMF Version"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    layout.Place(m_frame2, {120, 120, 2100, 3015});
    // Each option has an access key of its own; "v4&a" because "4" is v4's.
    constexpr std::array<const char*, 6> kVersions{"", "&Bin", "v&2", "v&3", "v&4", "v4&a"};
    for (int i = 1; i <= 5; ++i) {
        QRadioButton* option =
            AddOption(m_frame2, layout, m_versionGroup, i, QStringLiteral("optVersion_%1").arg(i),
                      kVersions[static_cast<std::size_t>(i)], 240, 360 * i, 615);
        OnChosen(option, [this, i] { OptVersionClick(i); });
        m_optVersion[static_cast<std::size_t>(i)] = option;
    }
    m_optVersion[1]->setEnabled(false); // the binary format is not written

    m_frame3 = new QFrame(m_frame2);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setFrameStyle(QFrame::NoFrame);
    m_frame3->setAccessibleName(QStringLiteral("Bump names"));
    layout.Place(m_frame3, {600, 2040, 1335, 800});
    m_optBump[0] =
        AddOption(m_frame3, layout, m_bumpGroup, 0, QStringLiteral("optBump_0"), "&with bump", 120, 160, 1095);
    m_optBump[1] =
        AddOption(m_frame3, layout, m_bumpGroup, 1, QStringLiteral("optBump_1"), "&no bump", 120, 460, 1095);
    m_frame3->hide();

    m_frame1 = new QGroupBox(QStringLiteral("Face Type"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    layout.Place(m_frame1, {2360, 120, 1740, 3015});
    m_optFaceType[0] = AddOption(m_frame1, layout, m_faceTypeGroup, 0, QStringLiteral("optFaceType_0"),
                                 "N&ormalized", 240, 360, 1200);
    m_optFaceType[1] = AddOption(m_frame1, layout, m_faceTypeGroup, 1, QStringLiteral("optFaceType_1"),
                                 "&Unchanged", 240, 720, 1200);

    // Not a save option of the file's own, but one of how saves treat the files already there.
    m_askReplace = new QCheckBox(QStringLiteral("Ask before &replacing files"), this);
    m_askReplace->setObjectName(QStringLiteral("chkAskReplace"));
    layout.Place(m_askReplace, {120, 3240, 3975, 255});

    auto* okay = new QPushButton(QStringLiteral("OK"), this);
    okay->setObjectName(QStringLiteral("cmdOkay"));
    layout.Place(okay, {1560, 3600, 1215, 495});
    connect(okay, &QPushButton::clicked, this, &PrefsDialog::CmdOkayClick);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout.Place(cancel, {2880, 3600, 1215, 495});
    // The measures are the area inside the tool window's border, which the controls fill.
    m_twips = layout.Apply();
    setFixedSize(m_twips.Px(4275), m_twips.Px(kHeight));
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    // Load: the dialog keeps nothing of its own, it shows the globals.
    // The groups' button ids are the values the settings store.
    Select(m_faceTypeGroup, static_cast<int>(m_state.gFaceType));
    Select(m_versionGroup, static_cast<int>(m_state.gVersion));
    Select(m_bumpGroup, static_cast<int>(m_state.gBump));
    m_askReplace->setChecked(m_state.askBeforeReplacing);
    if (m_state.gVersion == OutputVersion::V4a)
        OptVersionClick(static_cast<int>(OutputVersion::V4a));
    // The dialog opens on the choice it shows, where the arrow keys move it as in any radio
    // group; with none checked, on the first that can be chosen.
    const int checked = m_versionGroup.checkedId();
    QAbstractButton* start = m_versionGroup.button(checked >= 2 ? checked : 4);
    if (checked == 1)
        start = m_optVersion[1]; // a stored Bin: not choosable, but it is what is checked
    start->setFocus();

    CenterOnScreen(this);
}

void PrefsDialog::OptVersionClick(int index) {
    // The bump choice keeps its selection while hidden.
    m_frame3->setVisible(index == static_cast<int>(OutputVersion::V4a));
}

void PrefsDialog::CmdOkayClick() {
    // A group with nothing selected leaves its global as it was.
    if (const int face = m_faceTypeGroup.checkedId(); face >= 0)
        m_state.gFaceType = static_cast<FaceType>(face);
    if (const int version = m_versionGroup.checkedId(); version >= 1)
        m_state.gVersion = static_cast<OutputVersion>(version);
    if (const int bump = m_bumpGroup.checkedId(); bump >= 0)
        m_state.gBump = static_cast<BumpNaming>(bump);
    m_state.askBeforeReplacing = m_askReplace->isChecked();
    WriteSaveOptions(m_store, m_state.SaveOptions());
    WriteAskBeforeReplacing(m_store, m_state.askBeforeReplacing);
    emit OptionsSaved();
    close();
}

} // namespace quorvel
