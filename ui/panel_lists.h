// Frame(2) and Frame(4), the Ani-mate and Part-mate panels: a list of files joined into one
// model. The two are twins; the Ani-mate list is kept sorted and has Move buttons.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <vector>

#include "operations/read_batch.h"
#include "ui/panel_common.h"

namespace quorvel {

class ListPanel final : public DropPanel {
    Q_OBJECT
public:
    enum class Kind { Ani, Merge };

    ListPanel(Kind kind, PanelHost& host, TwipsLayout& layout, QWidget* parent);

    QAbstractButton* OpenButton() const override { return m_buttons.front(); }
    QAbstractButton* SaveButton() const override { return m_buttons.back(); }

    // ClearAniList / ClearMergeList: list box, name box and the file list itself.
    void Reset();

    // Ani-mate: the list as the animation it becomes, at the selected file's frame.
    // Part-mate: the list as the model it becomes, the selected file's part highlighted.
    PreviewRequest Preview() const override;
    // The output name the list will be saved under, once it holds files.
    std::string TitleName() const override;

    // A batch of more files than this, or of large ones, reads in the background with its
    // progress in the status bar.
    static constexpr int kProgressAbove = 5;

protected:
    bool TakesDrop(const std::vector<std::string>& paths) const override { return !paths.empty(); }
    void Dropped(const std::vector<std::string>& paths) override;

private:
    enum class Action { Add, MoveUp, MoveDown, Remove, RemoveAll, Save };

    void ButtonClick(Action action);
    // AddAniFiles / AddMergeFiles, with the paths chosen in the dialog or dropped.
    void AddFiles();
    void AddPaths(const std::vector<std::string>& paths);
    void MoveUp();
    void MoveDown();
    void Remove();
    void RemoveAll();
    void Save();
    JobResult<BatchResult> ReadInBackgroundIfLong(std::vector<std::string> paths);

    // FillAniList / FillMergeList: the list box rebuilt from the file list, no row selected.
    void FillList();
    int SelectedRow() const;
    // Move up, Move down and Remove, enabled only where they can act on the selected row.
    void EnableRowButtons();
    void SelectRow(int row);

    FileList& Files() const;

    Kind m_kind;
    PanelHost& m_host;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    std::vector<QPushButton*> m_buttons;
    QPushButton* m_moveUp = nullptr; // none in Part-mate
    QPushButton* m_moveDown = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace quorvel
