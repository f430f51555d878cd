// View > Model Details: the parts of the model open on the Format panel, one row each, and
// below them every problem that quorvel-cli check finds in its file, each with its line.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <memory>
#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "ui/panel_host.h"
#include "viewer/preview_request.h"

namespace quorvel {

class ModelDetails final : public QDialog {
    Q_OBJECT
public:
    // The window on host's job runner, which checks the model's file.
    ModelDetails(SettingsStore& store, PanelHost& host, QWidget* parent);

    // Shows the model of the Format panel's preview request, or says that there is none. The
    // file is checked through the host's jobs: a large one off the window's thread, with its
    // progress and Cancel in the main window's status bar. A model shown while a check runs
    // takes its turn once that check has ended.
    void ShowModel(const PreviewRequest& format);

    // Whether a check is on its way.
    bool Checking() const { return m_checking; }

signals:
    // A part picked in the table (from 0), or -1 when the pick is cleared.
    void PartChosen(int part);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void RestorePlace();
    void FillParts(const PreviewRequest& format);
    void Check(const std::shared_ptr<const SmfModel>& shownModel, const std::string& path);

    SettingsStore& m_store;
    PanelHost& m_host;
    bool m_checking = false;
    std::optional<PreviewRequest> m_next; // shown once the check on its way has ended
    std::shared_ptr<const SmfModel> m_checked; // the model whose check the window shows, if whole
    QLabel* m_partsCaption = nullptr;
    QTableWidget* m_parts = nullptr;
    QLabel* m_problemsCaption = nullptr;
    QTableWidget* m_problems = nullptr;
};

} // namespace quorvel
