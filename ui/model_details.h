// View > Model Details: the parts of the model open on the Format panel, one row each, and
// below them every problem that quorvel-cli check finds in its file, each with its line.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QTableWidget>

#include "platform/settings_store.h"
#include "viewer/preview_request.h"

namespace quorvel {

class ModelDetails final : public QDialog {
    Q_OBJECT
public:
    ModelDetails(SettingsStore& store, QWidget* parent);

    // Shows the model of the Format panel's preview request, or says that there is none.
    void ShowModel(const PreviewRequest& format);

signals:
    // A part picked in the table (from 0), or -1 when the pick is cleared.
    void PartChosen(int part);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void RestorePlace();

    SettingsStore& m_store;
    QLabel* m_partsCaption = nullptr;
    QTableWidget* m_parts = nullptr;
    QLabel* m_problemsCaption = nullptr;
    QTableWidget* m_problems = nullptr;
};

} // namespace quorvel
