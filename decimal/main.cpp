// Dottrin: shows, remembers and sets the user's decimal separator.
#include <QApplication>
#include <QIcon>

#include "decimal/form_decimal.h"
#include "decimal/user_regional_settings.h"
#include "operations/file_system.h"
#include "platform/qt_settings_store.h"

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dottrin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/decimal/dottrin.svg")));

    quorvel::QtSettingsStore store;
    const auto regional = quorvel::UserRegionalSettings();
    quorvel::FormDecimal form(store, *regional);
    form.show();
    return QApplication::exec();
}
