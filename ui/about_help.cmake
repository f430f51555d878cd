# About box and help
