// The program's help: Help > Contents opens its overview topic, F1 the topic of the mode in use.
#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The topic that Help > Contents opens.
inline constexpr const char* kHelpOverviewTopic = "00overview.html";

// Opens the help at a topic in the program's help window, on every platform: the HTML pages
// of FindHelpFolder. False when there is no help to show; nothing is reported then and the
// program goes on as before.
bool ShowHelpTopic(QWidget* mainWindow, const QString& topic);

// Opens topic of the HTML pages of helpFolder in the program's help window, whose Home is the
// overview, or brings that window to the front there. False, showing nothing, when the folder
// has no overview or no such topic.
bool ShowHelpTopic(QWidget* mainWindow, const QString& helpFolder, const QString& topic);

// The same at the overview topic.
bool ShowHelpContents(QWidget* mainWindow);
bool ShowHelpContents(QWidget* mainWindow, const QString& helpFolder);

// The folder of HTML help pages for a program in programFolder: the first of "../help" (the
// build tree), the help folder of the installed tree ("../share/quorvel/help" in the usual
// layout) and "help" that holds the overview topic; empty when none does.
QString FindHelpFolder(const QString& programFolder);

} // namespace quorvel
