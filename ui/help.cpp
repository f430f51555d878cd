#include "ui/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace quorvel {

namespace {

// A page viewer whose pictures shrink to the width it has, so that a narrow screen never
// makes a page scroll sideways; text wraps anyway.
class PageBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // A table as wide as the page draws its border a pixel past it: the page is laid out
        // that much narrower than the view.
        setLineWrapColumnOrWidth(std::max(viewport()->width() - 2, 1));
        QTextBrowser::resizeEvent(event);
        FitPictures();
    }
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        QTextBrowser::doSetSource(name, type);
        m_natural.clear();
        FitPictures();
    }

private:
    void FitPictures() {
        // Room for a picture: the viewport less the page's margins and some air.
        const qreal room = viewport()->width() - 2 * document()->documentMargin() - 2 * fontMetrics().height();
        QTextCursor cursor(document());
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat image = fragment.charFormat().toImageFormat();
                const QString key = image.name();
                if (!m_natural.contains(key))
                    m_natural.insert(key, QSizeF(image.width(), image.height()));
                const QSizeF natural = m_natural.value(key);
                if (natural.width() <= 0)
                    continue;
                const qreal width = std::min(natural.width(), std::max(room, natural.width() / 4));
                if (qFuzzyCompare(image.width(), width))
                    continue;
                image.setWidth(width);
                image.setHeight(natural.height() * width / natural.width());
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(image);
            }
        }
    }

    QHash<QString, QSizeF> m_natural; // the pictures' sizes as the page gives them
};

// The HTML pages in a window of the program, with the usual way back and forth.
class HelpWindow final : public QWidget {
public:
    explicit HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Quorvel Help"));
        setAttribute(Qt::WA_DeleteOnClose);

        auto* back = new QPushButton(QStringLiteral("Back"), this);
        back->setObjectName(QStringLiteral("helpBack"));
        back->setShortcut(QKeySequence::Back);
        back->setEnabled(false);
        auto* forward = new QPushButton(QStringLiteral("Forward"), this);
        forward->setObjectName(QStringLiteral("helpForward"));
        forward->setShortcut(QKeySequence::Forward);
        forward->setEnabled(false);
        auto* home = new QPushButton(QStringLiteral("Home"), this);
        home->setObjectName(QStringLiteral("helpHome"));

        m_browser = new PageBrowser(this);
        m_browser->setObjectName(QStringLiteral("helpBrowser"));
        m_browser->setAccessibleName(QStringLiteral("Help page"));
        m_browser->setOpenExternalLinks(true);
        // The pages wrap to the window; what cannot wrap (a picture, a long word) is kept
        // narrower than the window by SizeToFont, so no page needs to scroll sideways.
        m_browser->setLineWrapMode(QTextEdit::FixedPixelWidth);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addWidget(home);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser);

        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(home, &QPushButton::clicked, this, [this] { ShowTopic(m_home); });
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

        // A window to read and put away: Esc and Ctrl+W close it, as they close a viewer.
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
            connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
    }

    // A size for reading at the system font: lines of about 80 characters, some 34 of them,
    // and room beside the pages' pictures (460 pixels) and tables at a small font; no larger
    // than the screen's free area; placed on that screen, centred on it.
    void SizeToFont(const QScreen* screen) {
        const QFontMetrics metrics(m_browser->font());
        constexpr int kWidestPicture = 460;
        const int width = std::max(metrics.averageCharWidth() * 80, kWidestPicture + 100) + 4 * metrics.height();
        QSize size(width, metrics.lineSpacing() * 34);
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            resize(size);
            return;
        }
        const QRect free = screen->availableGeometry();
        // The window manager's frame and title come around it.
        const QSize room = free.size() - QSize(8, metrics.height() * 3);
        size = size.boundedTo(room);
        resize(size);
        QRect place(QPoint(0, 0), size);
        place.moveCenter(free.center());
        move(place.topLeft().x() < free.left() ? free.left() : place.left(),
             place.topLeft().y() < free.top() ? free.top() : place.top());
    }

    // Shows a page of the pages whose overview is home; a different set of pages starts a
    // fresh history.
    void ShowPage(const QUrl& home, const QUrl& page) {
        if (home != m_home) {
            m_browser->clearHistory();
            m_home = home;
        }
        ShowTopic(page);
    }

private:
    void ShowTopic(const QUrl& topic) {
        if (m_browser->source() != topic)
            m_browser->setSource(topic);
    }

    QTextBrowser* m_browser;
    QUrl m_home;
};

QPointer<HelpWindow>& OpenHelpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The build tells where it installs the pages; the usual layout for a build that does not.
#ifndef QUORVEL_HELP_FROM_PROGRAM
#define QUORVEL_HELP_FROM_PROGRAM "../share/quorvel/help"
#endif

QString TopicPath(const QString& helpFolder, const QString& topic) {
    return QDir(helpFolder).filePath(topic);
}

QString OverviewPath(const QString& helpFolder) {
    return TopicPath(helpFolder, QString::fromLatin1(kHelpOverviewTopic));
}

} // namespace

QString FindHelpFolder(const QString& programFolder) {
    const QDir program(programFolder);
    for (const char* candidate : {"../help", QUORVEL_HELP_FROM_PROGRAM, "help"}) {
        const QString folder = QDir::cleanPath(program.filePath(QString::fromLatin1(candidate)));
        if (QFileInfo(OverviewPath(folder)).isFile())
            return folder;
    }
    return {};
}

bool ShowHelpTopic(QWidget* mainWindow, const QString& helpFolder, const QString& topic) {
    const QFileInfo overview(OverviewPath(helpFolder));
    const QFileInfo page(TopicPath(helpFolder, topic));
    if (helpFolder.isEmpty() || !overview.isFile() || !page.isFile())
        return false;

    QPointer<HelpWindow>& window = OpenHelpWindow();
    if (!window) {
        window = new HelpWindow(mainWindow);
        window->SizeToFont(mainWindow != nullptr ? mainWindow->screen() : nullptr);
    }
    window->ShowPage(QUrl::fromLocalFile(overview.absoluteFilePath()),
                     QUrl::fromLocalFile(page.absoluteFilePath()));
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool ShowHelpTopic(QWidget* mainWindow, const QString& topic) {
    return ShowHelpTopic(mainWindow, FindHelpFolder(QCoreApplication::applicationDirPath()), topic);
}

bool ShowHelpContents(QWidget* mainWindow) {
    return ShowHelpTopic(mainWindow, QString::fromLatin1(kHelpOverviewTopic));
}

bool ShowHelpContents(QWidget* mainWindow, const QString& helpFolder) {
    return ShowHelpTopic(mainWindow, helpFolder, QString::fromLatin1(kHelpOverviewTopic));
}

} // namespace quorvel
