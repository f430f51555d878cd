# main window
